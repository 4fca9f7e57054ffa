#pragma once

#include <QByteArray>
#include <QString>

// How a document's bytes map to its text, remembered at load so that saving an
// unchanged document writes the very same bytes.
struct TextFormat
{
    QByteArray encoding = "UTF-8"; // a name QStringConverter or iconv knows
    bool byteOrderMark = false;
    QString lineEnding = QStringLiteral("\n");

    bool operator==(const TextFormat &other) const
    {
        return encoding == other.encoding && byteOrderMark == other.byteOrderMark
            && lineEnding == other.lineEnding;
    }
};

struct FileResult
{
    bool ok = false;
    QString error; // the system's reason, for the user
};

struct TextLoadResult
{
    bool ok = false;
    QString error;
    QString text; // lines separated by '\n' whatever the file used
    TextFormat format;
};

// Plain text file I/O with no widgets involved: decoding, line endings and the
// atomic save.
namespace TextFile {

QString decode(const QByteArray &bytes, TextFormat *format);
QByteArray encode(const QString &text, const TextFormat &format);

TextLoadResult load(const QString &path);
FileResult save(const QString &path, const QString &text, const TextFormat &format);

} // namespace TextFile
