#pragma once

#include <QColor>

// Colours as the forms give them: &H00BBGGRR, blue in the high byte and red
// in the low one.
namespace OleColor {

QColor toQColor(quint32 value);

} // namespace OleColor
