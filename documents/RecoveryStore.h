#pragma once

#include "documents/RecoveryJournal.h"
#include "platform/files/TextFile.h"
#include "platform/files/TextSnapshot.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QLockFile;

// What an entry tells of the document it keeps, besides its text.
struct RecoveryHeader
{
    QString caption;
    QString path; // empty for a document that has no file yet
    TextFormat format;
    QDateTime changed; // the last change kept
    // The file as it was when the document was loaded or last saved; -1 when
    // there was none.
    qint64 diskSize = -1;
    qint64 diskModified = -1; // milliseconds since the epoch
    // The journal of the edits made after the text was taken: the token it
    // must bear (0 for none), the number of the last edit the text holds,
    // and the text's length in UTF-16 units, which the first edit must meet.
    quint64 journal = 0;
    quint64 journalBase = 0;
    qint64 textLength = -1;
};

struct RecoveryEntry
{
    QString file;
    RecoveryHeader header;
    qint64 textBytes = 0;  // the text's size, as kept
    qint64 textOffset = 0; // where the text begins in the file
};

// The folder where the text of documents with unsaved changes is kept until
// they are saved or discarded, so that a crash does not take it along. Each
// run keeps its entries in a folder of its own and holds a lock there while
// it runs; a folder whose lock nobody holds was left by a run that ended
// without tidying up. Nothing here shows anything: it reports what happened.
//
// An entry is one file: a line with the text's size, a line of JSON that
// describes the document, then the text in UTF-8. Written whole and renamed
// into place, the text and what describes it always belong together. Beside
// it, its journal (see RecoveryJournal) holds the edits made since.
//
// Nothing here follows a symbolic link: every folder below the state folder
// must be a folder of the user's own, and files are made under names of
// their own and renamed over the old ones, so that whatever another user
// planted there is replaced, never written through.
class RecoveryStore
{
public:
    // $XDG_STATE_HOME/vellumark, or ~/.local/state/vellumark.
    static QString defaultRoot();

    explicit RecoveryStore(const QString &root = defaultRoot());
    // Lets go of every folder it holds; those left with no entries go.
    ~RecoveryStore();
    RecoveryStore(const RecoveryStore &) = delete;
    RecoveryStore &operator=(const RecoveryStore &) = delete;

    // Makes this run's folder and takes its lock.
    FileResult open();
    bool isOpen() const { return m_session != nullptr; }
    QString root() const { return m_root; }
    QString damagedFolder() const;

    // Where the entry of this run's document with that number lives, and its
    // journal; the names are in the folder that folder() holds open.
    QString entryPath(int id) const;
    static QString entryName(int id);
    static QString journalName(int id);
    static QString journalOf(const QString &entryFile);
    int folder() const;

    // They may run on any thread: they touch nothing but the files. Written
    // without durable, the entry is in place as soon as this returns, and
    // sync() makes it durable later.
    FileResult write(int id, const RecoveryHeader &header, const TextSnapshot &text, bool durable = true) const;
    void sync(int id) const;
    void remove(int id) const;
    void removeJournal(int id) const;
    // An entry as a run of the program would leave it, wherever file is.
    static FileResult write(const QString &file, const RecoveryHeader &header, const QString &text);

    // Entries that earlier runs left behind and that no running instance
    // holds; from now on they are this run's to settle, until it ends. An
    // entry that cannot be read is moved into the damaged folder, with a note
    // beside it, and its name goes to setAside.
    QList<RecoveryEntry> leftBehind(QStringList *setAside);
    // The text of such an entry, with the edits of its journal on top as far
    // as they are sound; false when the entry's own text cannot be read.
    static FileResult readText(const RecoveryEntry &entry, QString *text, RecoveryJournal::Replay *replay = nullptr);

    // Takes an entry into this run's folder as the entry of document id, with
    // its journal as far as replay found it sound, which goes on as the
    // document's journal. A damaged journal is set aside first.
    FileResult adopt(const RecoveryEntry &entry, int id, const RecoveryJournal::Replay &replay,
                     std::shared_ptr<RecoveryJournal> *journal);
    void discard(const RecoveryEntry &entry);
    // Moves an entry into the damaged folder, with why in a note beside it.
    QString setAside(const QString &file, const QString &why);

private:
    struct Held
    {
        QString folder;
        std::unique_ptr<QLockFile> lock;
        int fd = -1;
    };
    void release(Held &held);
    bool lock(Held &held);
    static FileResult readHeader(const QString &file, RecoveryEntry *entry);
    static FileResult write(int folder, const QString &name, const RecoveryHeader &header, const TextSnapshot &text,
                            bool durable);
    QString moveAside(const QString &file, const QString &why);

    QString m_root;
    int m_rootFd = -1; // the recovery folder, open since open()
    std::unique_ptr<Held> m_session;
    std::vector<Held> m_adopted;
};
