#pragma once

#include <QFont>
#include <QString>

class QPrinter;

// Prints plain text on a printer: in the given font, wrapped to the width
// inside the page's margins and broken into as many pages as it needs.
namespace TextPrinter {

// tabStop is the distance between tab stops in the screen's pixels, as an edit
// control measures it; the layout scales it to the printer's resolution.
// False when the printer cannot take a job or a page cannot be started.
bool print(QPrinter *printer, const QString &text, const QFont &font, qreal tabStop);

} // namespace TextPrinter
