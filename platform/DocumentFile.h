#pragma once

#include "platform/TextCodec.h"
#include "platform/TextFile.h"

#include <QByteArray>
#include <QString>

// The edit control's side of a document file: the format found at load, and
// the file's own bytes for as long as they are still what a save must write.
class DocumentFile
{
public:
    // On failure nothing changes, neither here nor in text. The text comes
    // as the control keeps it: every line break is '\n'. lineSeparators, if
    // given, tells whether it holds any U+2028.
    FileResult load(const QString &path, QString *text, bool *lineSeparators = nullptr);
    FileResult save(const QString &path, const QString &text);
    // The text in pieces, about sizeHint characters in all, for a document
    // too large to copy into one string first.
    FileResult save(const QString &path, const TextCodec::Pieces &text, qsizetype sizeHint);

    // The text is no longer the one last loaded or saved.
    void textChanged();

    const TextFormat &format() const { return m_format; }

private:
    TextFormat m_format;
    // The bytes last loaded, or saved where they had to be made whole first.
    // They are kept while the text is still theirs, so that saving it again
    // only writes them, and while they differ from what the text would be
    // saved as (mixed line endings, or characters the control takes as line
    // breaks), so that a text edited and then put back as it was still saves
    // byte for byte.
    QByteArray m_bytes;
    QByteArray m_textDigest;
    bool m_unchanged = false;
};
