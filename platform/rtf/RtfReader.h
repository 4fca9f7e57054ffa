#pragma once

#include <QString>

// Reads the text out of RTF markup: the characters of the body, in order, with
// paragraph and line breaks as '\n'; formatting, pictures, tables of fonts and
// colours, headers, footers and other text that is not the body are dropped.
// Damaged or truncated markup yields what can be read of it.
namespace RtfReader {

bool isRtf(const QString &markup);

// Markup that is not RTF is plain text already and comes back as it stands.
QString read(const QString &markup);

} // namespace RtfReader
