#pragma once

#include "documents/RecoveryStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QThreadPool>

#include <memory>

class DocumentParent;
class QTimer;
class frmDocument;

// Keeps the text of every document with unsaved changes in the recovery
// store: a snapshot of the text as soon as it has changes and again a short
// while after the user stops typing, and between snapshots a journal of
// every edit, handed to the system as it is made, so that a crash of the
// program loses nothing, and a power cut at most the last fraction of a
// second. At the first start after a crash, it offers what was left behind.
// Saving, discarding or closing a document removes its entry. Snapshots are
// written and journals made durable on threads of their own, so that a large
// document never holds up typing.
class CrashRecovery : public QObject
{
    Q_OBJECT

public:
    // When a snapshot is taken: quiet milliseconds after the last change,
    // but at least gap after the one before, and while changes go on, no
    // later than longest after the first of them.
    struct Timing
    {
        int quiet = 2000;
        int gap = 5000;
        int longest = 10000;
        // When the journal is made durable: once typing pauses for this long,
        // and while it goes on, no later than syncLongest after the first
        // edit not yet durable.
        int syncPause = 50;
        int syncLongest = 200;
    };

    // Watches the main window's documents, those it has and those it makes,
    // and asks about what an earlier run left behind once the event loop
    // runs. A folder that cannot be used is made known once; the editor goes
    // on without recovery.
    static CrashRecovery *begin(DocumentParent *main, const QString &root = RecoveryStore::defaultRoot());

    // Waits for the entries being written; what was left behind is the next
    // start's.
    ~CrashRecovery() override;

    // The start-up question; begin() leaves it to the event loop.
    void offer();

    void setTiming(const Timing &timing) { m_timing = timing; }
    // A snapshot of the document now, unless it has no changes.
    void snapshotNow(frmDocument *document);
    bool isWorking() const { return !m_failed; }
    const RecoveryStore &store() const { return m_store; }

signals:
    // A document's entry is on disk, as it was when the snapshot was taken.
    void written(frmDocument *document);
    // Recovery has stopped.
    void failed(const QString &reason);

private:
    struct Watched
    {
        frmDocument *document = nullptr;
        QTimer *timer = nullptr;
        qint64 lastChange = 0;
        qint64 firstChange = 0; // of those not yet kept; 0 when none
        qint64 lastSnapshot = 0;
        bool writing = false;
        bool again = false;
        bool stored = false;
        qint64 diskSize = -1;
        qint64 diskModified = -1;

        // The journal of the edits since the last snapshot; none until the
        // first snapshot is taken.
        std::shared_ptr<RecoveryJournal> journal;
        quint64 token = 0;     // which the entry names its journal by
        quint64 edits = 0;     // the number of the last edit
        qint64 textLength = 0; // as the last edit left the text
        // An edit could not be written: none goes in until the next snapshot
        // holds them all.
        bool paused = false;
        // Where the edits after the snapshot being written begin in the
        // journal, which starts there once the snapshot is in place; -1 when
        // no journal is carried over.
        qint64 keptFrom = -1;
        QTimer *syncTimer = nullptr;
        qint64 lastAppend = 0;
        qint64 firstUnsynced = 0; // 0 when everything is durable
        bool syncing = false;
    };

    CrashRecovery(DocumentParent *main, const QString &root);
    void watch(frmDocument *document);
    void edited(int id, int position, int removed, int added);
    void pauseJournal(Watched &watched);
    void journalDue(int id);
    void syncDone(int id);
    void changed(int id);
    void due(int id);
    void snapshot(int id);
    void grab(int id);
    void write(int id, const TextSnapshot &text);
    void snapshotDone(int id, const FileResult &result);
    void forget(int id);
    void noteDisk(int id);
    void stop(const QString &reason);
    frmDocument *restore(const RecoveryEntry &entry, const QString &text, const RecoveryJournal::Replay &replay);

    DocumentParent *m_main;
    RecoveryStore m_store;
    Timing m_timing;
    QHash<int, Watched> m_documents;
    // Snapshots being taken a piece at a time.
    struct Grab
    {
        quint64 revision;
        quint64 edits;
        int position;
        TextSnapshot text;
    };
    QHash<int, Grab> m_grabs;
    int m_nextId = 1;
    bool m_failed = false;
    bool m_restoring = false;
    QElapsedTimer m_clock; // for the journal, which counts every edit
    // One thread, so that the writes and removals of an entry land in the
    // order they were asked for.
    QThreadPool m_writer;
    // And one that waits for the journals to reach the disk.
    QThreadPool m_syncer;
};
