/*
 * Maps a document's bytes to '\n'-separated text and back, recording the encoding, byte order mark
 * and line ending in a TextFormat, so that saving with that format writes the same layout again.
 * load() reads the file and decodes it. save() encodes the text and writes through QSaveFile, so
 * the target is replaced only when commit succeeds.
 */
#include "platform/TextFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// Only the first break decides. If a '\r' comes before any '\n', the style is "\r\n" when a '\n'
// follows it and "\r" otherwise, so "a\r\nb\n" gives "\r\n".
QString detectLineEnding(const QByteArray &bytes)
{
    const qsizetype at = bytes.indexOf('\n');
    const qsizetype cr = bytes.indexOf('\r');
    if (cr >= 0 && (at < 0 || cr < at))
        return cr + 1 < bytes.size() && bytes.at(cr + 1) == '\n' ? QStringLiteral("\r\n") : QStringLiteral("\r");
    return QStringLiteral("\n");
}

// Only the detected style is replaced. With "\r\n", a lone '\r' elsewhere stays in the text.
QString normaliseLineEndings(QString text, const QString &lineEnding)
{
    if (lineEnding != QLatin1String("\n"))
        text.replace(lineEnding, QStringLiteral("\n"));
    return text;
}

} // namespace

namespace TextFile {

QString decode(const QByteArray &bytes, TextFormat *format)
{
    TextFormat detected;
    QByteArrayView body(bytes);
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        detected.byteOrderMark = true;
        body = body.sliced(3);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    // Invalid UTF-8 resets the format, dropping the byte order mark flag. All the bytes, mark
    // included, are then read as ISO-8859-1.
    if (utf8.hasError()) {
        detected = TextFormat();
        detected.encoding = "ISO-8859-1";
        text = QString::fromLatin1(bytes);
    }
    // Detected on the raw bytes, since the mark holds no '\r' or '\n'.
    detected.lineEnding = detectLineEnding(bytes);
    if (format)
        *format = detected;
    return normaliseLineEndings(text, detected.lineEnding);
}

QByteArray encode(const QString &text, const TextFormat &format)
{
    QString withEndings = text;
    if (format.lineEnding != QLatin1String("\n"))
        withEndings.replace(QLatin1Char('\n'), format.lineEnding);
    if (format.encoding == "ISO-8859-1")
        return withEndings.toLatin1();
    QByteArray bytes = format.byteOrderMark ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    return bytes + withEndings.toUtf8();
}

TextLoadResult load(const QString &path)
{
    TextLoadResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    const QByteArray bytes = file.readAll();
    // readAll() can stop short on a read error, so the error is checked after it.
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        return result;
    }
    result.text = decode(bytes, &result.format);
    result.ok = true;
    return result;
}

FileResult save(const QString &path, const QString &text, const TextFormat &format)
{
    const QByteArray bytes = encode(text, format);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return {false, file.errorString()};
    return {true, {}};
}

} // namespace TextFile
