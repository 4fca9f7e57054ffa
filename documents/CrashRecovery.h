#pragma once

#include "documents/RecoveryStore.h"

#include <QCoreApplication>
#include <QHash>
#include <QObject>
#include <QThreadPool>

class DocumentParent;
class QTimer;
class frmDocument;

// Keeps the text of every document with unsaved changes in the recovery
// store, a short while after the user stops typing, so that a crash loses
// at most the last few seconds; and at the first start after one, offers what
// was left behind. Saving, discarding or closing a document removes its
// entry. Entries are written on a thread of their own, so that a large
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
    };

    CrashRecovery(DocumentParent *main, const QString &root);
    void watch(frmDocument *document);
    void changed(int id);
    void due(int id);
    void snapshot(int id);
    void grab(int id);
    void write(int id, const TextSnapshot &text);
    void snapshotDone(int id, const FileResult &result);
    void forget(int id);
    void noteDisk(int id);
    void stop(const QString &reason);
    frmDocument *restore(const RecoveryEntry &entry, const QString &text);

    DocumentParent *m_main;
    RecoveryStore m_store;
    Timing m_timing;
    QHash<int, Watched> m_documents;
    // Snapshots being taken a piece at a time.
    struct Grab
    {
        int revision;
        int position;
        TextSnapshot text;
    };
    QHash<int, Grab> m_grabs;
    int m_nextId = 1;
    bool m_failed = false;
    bool m_restoring = false;
    // One thread, so that the writes and removals of an entry land in the
    // order they were asked for.
    QThreadPool m_writer;
};
