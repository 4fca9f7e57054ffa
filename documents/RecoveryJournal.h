#pragma once

#include "platform/files/TextFile.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <memory>

// The edits made to a document since its recovery entry was written, kept
// beside the entry so that a crash loses none of them. Each edit is handed
// to the system as it is made, which a killed process cannot take back, and
// made durable (against a power cut) whenever sync() runs.
//
// The file is a header that names the entry it belongs to by a token the
// entry holds too, then one record per edit, in the text as saved (lines
// separated by '\n', positions counted in UTF-16 units):
//
//     u32 length of what follows the checksum
//     u32 CRC-32 of the length and what follows
//     u64 number of the edit, one more than the one before
//     u64 position, u64 characters removed, u64 length of the text after it
//     the characters added, UTF-16LE
//
// all little-endian. A record is written in one go, so a kill leaves it
// whole or not at all; a power cut can leave the last one torn, which is
// dropped and never applied in part.
class RecoveryJournal
{
public:
    ~RecoveryJournal();
    RecoveryJournal(const RecoveryJournal &) = delete;
    RecoveryJournal &operator=(const RecoveryJournal &) = delete;

    // A new journal for the entry with that token, named name in the folder
    // open as folder. It is made under a name of its own and renamed into
    // place, so that whatever had the name before (a file, a symbolic link) is
    // replaced and never written through. It starts with the records that
    // from holds from offset on, when from is given.
    static std::shared_ptr<RecoveryJournal> create(int folder, const QString &name, quint64 token,
                                                   const RecoveryJournal *from, qint64 offset, FileResult *result);
    // The same with the records of a file left behind, up to offset.
    static std::shared_ptr<RecoveryJournal> carry(int folder, const QString &name, quint64 token, const QString &file,
                                                  qint64 offset, FileResult *result);

    // Hands one edit to the system; false, with the file as it was before,
    // when it could not be written.
    bool append(quint64 number, qint64 position, qint64 removed, qint64 lengthAfter, QStringView added);
    // Where the next record goes, the bytes of the file so far.
    qint64 size() const { return m_size; }
    // Waits until what was appended is on the disk. Any thread may call it.
    bool sync() const;

    static constexpr qint64 HeaderSize = 24;

    // What a journal adds to the text of its entry.
    struct Replay
    {
        enum class Ending {
            None,    // there was no journal, or one of another entry
            Clean,   // every record was applied
            Torn,    // the last record was cut short and was dropped
            Damaged, // a record could not be read or does not fit the text
        };
        Ending ending = Ending::None;
        int applied = 0;
        quint64 last = 0; // the number of the last edit in the text
        qint64 sound = 0; // the bytes of the file up to the end of the last sound record
        QString why;      // for Damaged
    };
    // Applies to text, the entry's text as it was after edit number base,
    // every later edit the journal at path holds for the entry with that
    // token, in order, as far as they are sound. The text is never left
    // half way through an edit.
    static Replay replay(const QString &path, quint64 token, quint64 base, QString *text);

private:
    RecoveryJournal(int fd, qint64 size);
    static std::shared_ptr<RecoveryJournal> make(int folder, const QString &name, quint64 token, int sourceFd,
                                                 qint64 from, qint64 to, FileResult *result);

    int m_fd;
    qint64 m_size;
    QByteArray m_record; // reused by every append
};
