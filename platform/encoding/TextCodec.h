#pragma once

#include "platform/encoding/TextFormat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <functional>

struct DecodedText
{
    QString text; // lines separated by '\n' whatever the file used
    TextFormat format;
    // Saving text in format gives back the very bytes; false when the file
    // mixed line-ending styles, which the text no longer tells apart.
    bool exact = true;
    // The text holds characters that the edit control takes as block breaks
    // (U+2029 and the frame marks), or line separators (U+2028).
    bool blockBreaks = false;
    bool lineSeparators = false;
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

// A text handed over in pieces: calling it passes each piece in turn to take.
// It may be called more than once, and gives the same pieces each time.
using Pieces = std::function<void(const std::function<void(QStringView)> &take)>;

// Whether the next one can encode a text in format.
bool encodesInPieces(const TextFormat &format);

// Encodes a text that comes in pieces, in a Unicode format, and hands the
// bytes to put a run at a time, so that a large text is never copied whole;
// together the runs are what encode() gives for the whole text. False when
// the format cannot hold the text (a lone surrogate), or put refused a run.
bool encode(const Pieces &text, const TextFormat &format, const std::function<bool(QByteArrayView)> &put);

// A text handed over in pieces, with bytes already in the text's format
// between them: calling it passes each piece to take, and each run of such
// bytes to ready, in the order they come in the text.
using Parts =
    std::function<void(const std::function<void(QStringView)> &take, const std::function<void(QByteArrayView)> &ready)>;

// The same for such a text: the ready bytes go out as they are, in their
// place among the encoded pieces.
bool encode(const Parts &text, const TextFormat &format, const std::function<bool(QByteArrayView)> &put);

} // namespace TextCodec
