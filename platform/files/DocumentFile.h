#pragma once

#include "platform/encoding/TextCodec.h"
#include "platform/encoding/Utf8Positions.h"
#include "platform/files/TextFile.h"
#include "platform/files/TextSnapshot.h"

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

    // A text handed over in pieces, with stretches of the text last loaded
    // between them: calling it passes each piece to take, and each stretch,
    // from one index of the loaded text to another, to keep. Where keep is
    // empty, the whole text comes in pieces.
    using Parts = std::function<void(const std::function<void(QStringView)> &take,
                                     const std::function<void(qsizetype from, qsizetype to)> &keep)>;
    FileResult save(const QString &path, const Parts &text, qsizetype sizeHint);

    // Whether a save can still take stretches of the text last loaded: the
    // file was UTF-8 that its text gives back exactly. Its bytes are then
    // kept after edits too, and a save writes those stretches from them
    // without encoding them again.
    bool keepsLoadedText() const { return m_keeping; }

    // The text, handed over as for a save, as a snapshot that shares the
    // loaded bytes for the stretches it keeps; false when none are kept.
    bool snapshot(const Parts &text, TextSnapshot *snapshot);

    // The text is no longer the one last loaded or saved.
    void textChanged();
    // Nor anything of it: the whole text was replaced.
    void textReplaced();

    const TextFormat &format() const { return m_format; }
    // The text is no longer the one last loaded, and saves in this format.
    void setFormat(const TextFormat &format);

private:
    TextCodec::Parts keptParts(const Parts &parts, bool *fits);

    TextFormat m_format;
    // The bytes last loaded, or saved where they had to be made whole first.
    // They are kept while the text is still theirs, so that saving it again
    // only writes them, and while they differ from what the text would be
    // saved as (mixed line endings, or characters the control takes as line
    // breaks), so that a text edited and then put back as it was still saves
    // byte for byte, and while the loaded text is kept, for the stretches of
    // it that a save takes.
    QByteArray m_bytes;
    QByteArray m_textDigest;
    bool m_unchanged = false;
    bool m_keeping = false;
    // Where the loaded text's characters lie in m_bytes, while it is kept.
    Utf8Positions m_positions;
};
