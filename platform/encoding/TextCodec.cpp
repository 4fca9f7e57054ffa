#include "platform/encoding/TextCodec.h"

#include "platform/encoding/CharsetDeclaration.h"
#include "platform/encoding/LineEndings.h"
#include "platform/encoding/PageAdvice.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <optional>

namespace {

struct ByteOrderMark
{
    QByteArrayView bytes;
    const char *encoding;
};

// Four bytes are enough to tell UTF-32 LE from UTF-16 LE, so the longer marks
// are tried first; a body that does not decode lets the next one try.
const ByteOrderMark ByteOrderMarks[] = {
    {QByteArrayView("\xEF\xBB\xBF", 3), "UTF-8"},        {QByteArrayView("\xFF\xFE\x00\x00", 4), "UTF-32LE"},
    {QByteArrayView("\x00\x00\xFE\xFF", 4), "UTF-32BE"}, {QByteArrayView("\xFF\xFE", 2), "UTF-16LE"},
    {QByteArrayView("\xFE\xFF", 2), "UTF-16BE"},
};

QByteArrayView markFor(const QByteArray &encoding)
{
    for (const ByteOrderMark &mark : ByteOrderMarks) {
        if (encoding == mark.encoding)
            return mark.bytes;
    }
    return {};
}

// A mark inside the text is a character like any other, and an incomplete
// sequence at the end is an error rather than something to wait for.
constexpr QStringConverter::Flags Flags = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

QStringDecoder decoderFor(const QByteArray &encoding)
{
    if (const auto builtin = QStringConverter::encodingForName(encoding.constData()))
        return QStringDecoder(*builtin, Flags);
    return QStringDecoder(encoding.constData(), Flags);
}

QStringEncoder encoderFor(const QByteArray &encoding)
{
    if (const auto builtin = QStringConverter::encodingForName(encoding.constData()))
        return QStringEncoder(*builtin, Flags);
    return QStringEncoder(encoding.constData(), Flags);
}

bool isUnicode(const QByteArray &encoding)
{
    return encoding.startsWith("UTF-");
}

// The bytes as text, but only when encoding the text gives the same bytes
// back: a converter that guesses, substitutes or drops anything is no use.
std::optional<QString> decodeExactly(QByteArrayView bytes, const QByteArray &encoding)
{
    QStringDecoder decoder = decoderFor(encoding);
    if (!decoder.isValid())
        return std::nullopt;
    // The text's buffer is asked for here, before anything is in it, so
    // that a large one can take huge pages.
    QString text(decoder.requiredSpace(bytes.size()), Qt::Uninitialized);
    PageAdvice::preferHugePages(text.data(), text.size() * qsizetype(sizeof(QChar)));
    text.resize(decoder.appendToBuffer(text.data(), bytes) - text.constData());
    if (decoder.hasError())
        return std::nullopt;
    // UTF-8 maps each valid sequence to one code point and back, and the
    // decoder flags everything else (overlong forms, surrogates, sequences
    // cut short), so for it the check would only cost a second copy of a
    // large file.
    if (encoding == "UTF-8")
        return text;
    QStringEncoder encoder = encoderFor(encoding);
    const QByteArray back = encoder.encode(text);
    if (encoder.hasError() || back != bytes)
        return std::nullopt;
    return text;
}

std::optional<QByteArray> encodeExactly(const QString &text, const QByteArray &encoding)
{
    QStringEncoder encoder = encoderFor(encoding);
    if (!encoder.isValid())
        return std::nullopt;
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    // Some converters stand in a near character for one they lack without
    // calling it an error; reading the bytes back shows it.
    if (!isUnicode(encoding)) {
        const std::optional<QString> back = decodeExactly(bytes, encoding);
        if (!back || *back != text)
            return std::nullopt;
    }
    return bytes;
}

// A declaration counts only when the encoding reads plain ASCII as itself:
// the tag was found by reading the bytes as ASCII, so a "UTF-16" or EBCDIC
// claim contradicts the very bytes that made it.
QByteArray usableDeclaration(const QByteArray &bytes)
{
    QByteArray label = CharsetDeclaration::find(bytes);
    if (label.isEmpty())
        return label;
    if (const auto builtin = QStringConverter::encodingForName(label.constData()))
        label = QStringConverter::nameForEncoding(*builtin);
    QByteArray ascii("\t\n\r");
    for (char c = 0x20; c < 0x7f; ++c)
        ascii.append(c);
    const std::optional<QString> probe = decodeExactly(ascii, label);
    return probe && *probe == QLatin1String(ascii) ? label : QByteArray();
}

// Returns the text and sets the encoding and mark of format.
QString decodeBytes(const QByteArray &bytes, TextFormat *format)
{
    for (const ByteOrderMark &mark : ByteOrderMarks) {
        if (!bytes.startsWith(mark.bytes))
            continue;
        if (std::optional<QString> text = decodeExactly(QByteArrayView(bytes).sliced(mark.bytes.size()),
                                                        mark.encoding)) {
            format->encoding = mark.encoding;
            format->byteOrderMark = true;
            return *text;
        }
    }

    format->byteOrderMark = false;
    const QByteArray declared = usableDeclaration(bytes);
    if (std::optional<QString> text = decodeExactly(bytes, "UTF-8")) {
        // Non-ASCII text that is valid UTF-8 is UTF-8 whatever the page
        // claims; plain ASCII follows the declaration, which then decides
        // how characters typed later are written.
        const bool ascii = text->size() == bytes.size();
        if (ascii && !declared.isEmpty()) {
            if (std::optional<QString> asDeclared = decodeExactly(bytes, declared)) {
                format->encoding = declared;
                return *asDeclared;
            }
        }
        format->encoding = "UTF-8";
        return *text;
    }
    if (!declared.isEmpty()) {
        if (std::optional<QString> text = decodeExactly(bytes, declared)) {
            format->encoding = declared;
            return *text;
        }
    }
    format->encoding = "ISO-8859-1";
    return QString::fromLatin1(bytes);
}

// What LineEndings::find would find in the text of valid UTF-8, found in the
// bytes, which are half its size: '\r' is a byte of its own, and U+2028,
// U+2029, U+FDD0 and U+FDD1 are E2 80 A8, E2 80 A9, EF B7 90 and EF B7 91.
// One pass tests stretches of a fixed length for any of the three bytes
// without a branch, which the compiler does many bytes at a time; only a
// stretch with one is looked at closely.
LineEndings::Found findInUtf8(QByteArrayView bytes)
{
    LineEndings::Found found;
    const auto *data = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype size = bytes.size();
    const auto look = [&](qsizetype from, qsizetype to) {
        for (qsizetype at = from; at < to; ++at) {
            const uchar byte = data[at];
            if (byte == '\r') {
                found.carriageReturn = true;
            } else if ((byte == 0xE2 || byte == 0xEF) && size - at >= 3) {
                const uchar second = data[at + 1];
                const uchar third = data[at + 2];
                if (byte == 0xE2 && second == 0x80) {
                    found.lineSeparator |= third == 0xA8;
                    found.blockBreak |= third == 0xA9;
                } else if (byte == 0xEF && second == 0xB7) {
                    found.blockBreak |= third == 0x90 || third == 0x91;
                }
            }
        }
    };
    constexpr qsizetype Stretch = 64;
    qsizetype from = 0;
    for (; size - from >= Stretch; from += Stretch) {
        uchar hit = 0;
        for (qsizetype i = 0; i < Stretch; ++i) {
            const uchar byte = data[from + i];
            hit |= uchar(byte == '\r') | uchar(byte == 0xE2) | uchar(byte == 0xEF);
        }
        if (hit)
            look(from, from + Stretch);
    }
    look(from, size);
    return found;
}

// The bytes go out in runs of about this size: large enough that the writes
// cost little, small enough to stay in the processor's cache.
constexpr qsizetype RunSize = qsizetype(1) << 20;

} // namespace

namespace TextCodec {

DecodedText decode(const QByteArray &bytes)
{
    DecodedText decoded;
    QString text = decodeBytes(bytes, &decoded.format);
    const LineEndings::Found found = decoded.format.encoding == "UTF-8" ? findInUtf8(bytes) : LineEndings::find(text);
    decoded.blockBreaks = found.blockBreak;
    decoded.lineSeparators = found.lineSeparator;
    LineEndings::Split split = LineEndings::toNewlines(std::move(text), found.carriageReturn);
    decoded.text = std::move(split.text);
    decoded.format.lineEnding = split.style;
    decoded.exact = !split.mixed;
    return decoded;
}

bool encodesInPieces(const TextFormat &format)
{
    return isUnicode(format.encoding);
}

bool encode(const Pieces &text, const TextFormat &format, const std::function<bool(QByteArrayView)> &put)
{
    return encode([&text](const std::function<void(QStringView)> &take,
                          const std::function<void(QByteArrayView)> &) { text(take); },
                  format, put);
}

bool encode(const Parts &text, const TextFormat &format, const std::function<bool(QByteArrayView)> &put)
{
    if (!encodesInPieces(format))
        return false;
    QStringEncoder encoder = encoderFor(format.encoding);
    if (!encoder.isValid())
        return false;
    const QByteArray lineBreak = encoder.encode(format.lineEnding);
    const bool plainBreaks = format.lineEnding == QLatin1String("\n");
    QByteArray run;
    run.reserve(RunSize + 64);
    if (format.byteOrderMark)
        run.append(markFor(format.encoding));

    bool ok = true;
    const auto flush = [&] {
        ok = ok && !encoder.hasError() && (run.isEmpty() || put(run));
        run.resize(0);
    };
    const auto add = [&](QStringView characters) {
        const qsizetype at = run.size();
        run.resize(at + encoder.requiredSpace(characters.size()));
        const char *end = encoder.appendToBuffer(run.data() + at, characters);
        run.resize(end - run.constData());
        if (run.size() >= RunSize)
            flush();
    };
    const auto addLines = [&](QStringView piece) {
        if (plainBreaks)
            return add(piece);
        qsizetype from = 0;
        for (qsizetype at = piece.indexOf(u'\n'); at >= 0; at = piece.indexOf(u'\n', from)) {
            add(piece.sliced(from, at - from));
            run.append(lineBreak);
            from = at + 1;
        }
        add(piece.sliced(from));
    };
    // The encoder takes each piece on its own, so a surrogate pair that two
    // pieces share is put together first; one that ready bytes come between
    // is half a pair, which the encoder refuses.
    QString pending;
    const auto ready = [&](QByteArrayView bytes) {
        if (!ok)
            return;
        if (!pending.isEmpty()) {
            addLines(pending);
            pending.clear();
        }
        if (run.size() + bytes.size() > RunSize) {
            flush();
            ok = ok && (bytes.isEmpty() || put(bytes));
        } else {
            run.append(bytes);
        }
    };
    text(
        [&](QStringView piece) {
            if (!ok)
                return;
            if (!pending.isEmpty()) {
                if (piece.isEmpty())
                    return;
                pending.append(piece.first());
                addLines(pending);
                pending.clear();
                piece = piece.sliced(1);
            }
            if (!piece.isEmpty() && piece.last().isHighSurrogate()) {
                pending = piece.last();
                piece.chop(1);
            }
            addLines(piece);
        },
        ready);
    if (!pending.isEmpty())
        addLines(pending);
    flush();
    return ok;
}

EncodedText encode(const QString &text, const TextFormat &format)
{
    const QString withBreaks = LineEndings::fromNewlines(text, format.lineEnding);
    if (std::optional<QByteArray> bytes = encodeExactly(withBreaks, format.encoding)) {
        if (format.byteOrderMark)
            bytes->prepend(markFor(format.encoding));
        return {*bytes, format};
    }
    TextFormat utf8 = format;
    utf8.encoding = "UTF-8";
    utf8.byteOrderMark = true;
    return {markFor(utf8.encoding).toByteArray() + withBreaks.toUtf8(), utf8};
}

} // namespace TextCodec
