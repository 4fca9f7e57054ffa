#pragma once

#include "platform/TextFile.h"

#include <QByteArray>
#include <QString>

struct DecodedText
{
    QString text; // lines separated by '\n' whatever the file used
    TextFormat format;
    // Saving text in format gives back the very bytes; false when the file
    // mixed line-ending styles, which the text no longer tells apart.
    bool exact = true;
};

struct EncodedText
{
    QByteArray bytes;
    TextFormat format; // the one used, which differs when the asked one could not hold the text
};

// The mapping between a document file's bytes and its text, with no file or
// widget involved.
namespace TextCodec {

// Byte order marks come first, then UTF-8, then the charset that an HTML file
// declares, and ISO-8859-1 for anything else: it maps every byte, so no file
// is ever refused or changed by reading it.
DecodedText decode(const QByteArray &bytes);

// Text that the format's encoding cannot hold (a character typed into a
// single-byte file) is saved as UTF-8 with a byte order mark rather than lost;
// browsers and this editor both let the mark overrule a declared charset.
EncodedText encode(const QString &text, const TextFormat &format);

} // namespace TextCodec
