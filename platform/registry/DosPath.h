#pragma once

#include <QString>

// Paths that come from the registry are written the Windows way, with '\'
// between folders; here they name the same places on this file system.
namespace DosPath {

QString toNative(const QString &path);

// Whether path names a file that a directory listing with the normal
// attribute filter shows: a plain file, not a folder, a hidden file (a name
// starting with '.') or a special file such as a device or a pipe.
bool isNormalFile(const QString &path);

} // namespace DosPath
