#pragma once

#include "platform/files/DocumentFile.h"

#include <QString>

// Reads and decodes a document file. A large one is read on a thread of its
// own while the calling thread goes on answering its events, all but the
// user's input: a window that opens it keeps painting and answering the
// desktop, and no command can start halfway through.
namespace DocumentReader {

struct Loaded
{
    FileResult result;
    DocumentFile file; // the file as loaded, to take the place of the old one
    QString text;
    bool lineSeparators = false;
};

Loaded read(const QString &path);

} // namespace DocumentReader
