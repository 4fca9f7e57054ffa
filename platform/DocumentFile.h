#pragma once

#include "platform/TextFile.h"

#include <QByteArray>
#include <QString>

// The edit control's side of a document file: the format found at load, and
// the file's own bytes for the rare file that its text cannot give back.
class DocumentFile
{
public:
    // On failure nothing changes, neither here nor in text.
    FileResult load(const QString &path, QString *text);
    FileResult save(const QString &path, const QString &text);

    const TextFormat &format() const { return m_format; }

private:
    TextFormat m_format;
    // Kept only while they differ from what the text would be saved as (mixed
    // line endings, or characters the control takes as line breaks), so that
    // an unchanged document still saves byte for byte.
    QByteArray m_bytes;
    QByteArray m_textDigest;
};
