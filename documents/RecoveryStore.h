#pragma once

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
// into place, the text and what describes it always belong together.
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

    // Where the entry of this run's document with that number lives.
    QString entryPath(int id) const;

    // Both may run on any thread: they touch nothing but the file.
    static FileResult write(const QString &file, const RecoveryHeader &header, const TextSnapshot &text);
    static FileResult write(const QString &file, const RecoveryHeader &header, const QString &text);
    static void remove(const QString &file);

    // Entries that earlier runs left behind and that no running instance
    // holds; from now on they are this run's to settle, until it ends. An
    // entry that cannot be read is moved into the damaged folder, with a note
    // beside it, and its name goes to setAside.
    QList<RecoveryEntry> leftBehind(QStringList *setAside);
    // The text of such an entry; false when it cannot be read.
    static FileResult readText(const RecoveryEntry &entry, QString *text);

    // Takes an entry into this run's folder as the entry of document id.
    FileResult adopt(const RecoveryEntry &entry, int id);
    void discard(const RecoveryEntry &entry);
    // Moves an entry into the damaged folder, with why in a note beside it.
    QString setAside(const QString &file, const QString &why);

private:
    struct Held
    {
        QString folder;
        std::unique_ptr<QLockFile> lock;
    };
    static void release(Held &held);
    static FileResult readHeader(const QString &file, RecoveryEntry *entry);

    QString m_root;
    std::unique_ptr<Held> m_session;
    std::vector<Held> m_adopted;
};
