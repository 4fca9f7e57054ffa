#pragma once

#include <QString>

class QFont;

// Writes plain text as a complete RTF 1.x document in one font. Everything the
// markup cannot carry as it stands goes out as an escape that RtfReader reads
// back to the same character, so text survives the trip unchanged.
namespace RtfWriter {

QString write(const QString &text, const QFont &font);

} // namespace RtfWriter
