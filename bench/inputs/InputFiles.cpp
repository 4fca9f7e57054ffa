/*
 * Generates every input document in memory, then writes each one to its path in the given folder,
 * stopping at the first file that cannot be written. Every size grows with the scale factor except
 * the page, which is fixed at 100 KB. sizeText turns byte counts into the labels the results table
 * shows.
 */
#include "bench/inputs/InputFiles.h"

#include "bench/inputs/HtmlGenerator.h"

#include <QDir>
#include <QSaveFile>

namespace {

constexpr qint64 MB = 1024 * 1024;

// QSaveFile writes to a temporary file and replaces the path only on commit(), so a failed or
// short write leaves no partial file; error gets the path and Qt's reason.
bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    *error = QStringLiteral("%1: %2").arg(path, file.errorString());
    return false;
}

} // namespace

InputFiles InputFiles::write(const QString &folder, double scale, QString *error)
{
    const QDir dir(folder);
    InputFiles files;
    files.large = dir.filePath(QStringLiteral("large.html"));
    files.uncommented = dir.filePath(QStringLiteral("uncommented.html"));
    files.oneLine = dir.filePath(QStringLiteral("one-line.html"));
    files.selection = dir.filePath(QStringLiteral("selection.html"));
    files.page = dir.filePath(QStringLiteral("page.html"));

    // Example: scale 0.1 asks for 5,242,880 bytes; the cast drops any fraction.
    const QByteArray large = HtmlGenerator::document(qint64(50 * MB * scale));
    files.largeBytes = large.size();
    // The selection and the page are the beginning of the large document, so
    // that every case reads the same kind of text.
    const QByteArray selection = HtmlGenerator::document(qint64(10 * MB * scale));
    const QByteArray page = HtmlGenerator::document(100 * 1024);
    const QByteArray oneLine = HtmlGenerator::singleLine(qint64(10 * MB * scale));
    files.selectionBytes = selection.size();
    files.oneLineBytes = oneLine.size();
    if (!writeFile(files.large, large, error)
        || !writeFile(files.uncommented, HtmlGenerator::uncommented(qint64(50 * MB * scale)), error)
        || !writeFile(files.selection, selection, error) || !writeFile(files.oneLine, oneLine, error)
        || !writeFile(files.page, page, error))
        return {};
    return files;
}

// From 10 MB up the label is a whole number of MB, from 1 MB it has one decimal, and below that it
// is whole KB: 1,572,864 bytes gives "1.5 MB".
QString InputFiles::sizeText(qint64 bytes)
{
    if (bytes >= 10 * MB)
        return QStringLiteral("%1 MB").arg(qRound(double(bytes) / MB));
    if (bytes >= MB)
        return QStringLiteral("%1 MB").arg(double(bytes) / MB, 0, 'f', 1);
    return QStringLiteral("%1 KB").arg(qRound(double(bytes) / 1024));
}
