#pragma once

#include <QString>

// How a file looks on disk, enough to tell that someone changed it: written in
// place (size or time of the last change), replaced by another file renamed
// over it (another inode), or gone. Reading the contents is never needed.
struct FileStamp
{
    bool exists = false;
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds since the epoch
    quint64 device = 0;
    quint64 inode = 0;

    // Follows symbolic links: what counts is the file the path leads to.
    static FileStamp of(const QString &path);

    bool operator==(const FileStamp &other) const
    {
        return exists == other.exists && size == other.size && modified == other.modified && device == other.device
            && inode == other.inode;
    }
    bool operator!=(const FileStamp &other) const { return !(*this == other); }
};
