#pragma once

#include "platform/encoding/TextFormat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>

struct FileResult
{
    bool ok = false;
    QString error; // the system's reason, for the user
};

// Whole-file reading and writing with no widgets or text involved.
namespace TextFile {

// Larger files are refused rather than risk exhausting memory: the text takes
// several times the file's size once it is in the edit control.
constexpr qint64 MaximumSize = qint64(256) * 1024 * 1024;

// Only a regular file is read: a folder, a FIFO or a device is refused before
// anything is read from it, so that nothing can block or run without end.
FileResult read(const QString &path, QByteArray *bytes);

// Atomic: either the file holds all of bytes afterwards or it is as it was.
FileResult write(const QString &path, const QByteArray &bytes);

// Hands one run of bytes on to the file; false when it could not be written.
using Put = std::function<bool(QByteArrayView)>;
// The same for bytes that produce hands to put a run at a time, so that a
// large file never needs to be in memory whole. produce returns false to give
// up, and the file then stays as it was too.
FileResult write(const QString &path, const std::function<bool(const Put &put)> &produce);

} // namespace TextFile
