#include "documents/CrashRecovery.h"

#include "documents/DocumentParent.h"
#include "documents/FileCommands.h"
#include "documents/FileOnDisk.h"
#include "documents/RecoveryPrompt.h"
#include "documents/frmDocument.h"
#include "platform/editor/RichTextBox.h"
#include "platform/text/TextModel.h"
#include "platform/hosts/MessageHost.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>

namespace {

bool isTitled(const QString &caption)
{
    return !FileCommands::isUntitled(caption);
}

// The file no longer looks as it did when the run that kept the entry last
// loaded or saved it.
bool fileChangedSince(const RecoveryHeader &header)
{
    const QFileInfo file(header.path);
    return file.size() != header.diskSize || file.lastModified().toMSecsSinceEpoch() != header.diskModified;
}

bool isModified(const frmDocument *document)
{
    return document->rtfText->document()->isModified();
}

qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// A text this short is kept at once when it first has changes, before its
// first edit goes into the journal; a longer one is written on the writer's
// thread like any snapshot.
constexpr qint64 KeptAtOnce = 1 << 16;

// One edit as the journal keeps it: in the text as saved, lines separated by
// '\n', with no cuts between the pieces of a long line.
struct JournalEdit
{
    qint64 position = 0;
    qint64 removed = 0;
    QString added;
    qint64 lengthAfter = 0;
};

// The edit that the document reported as contentsChange(position, removed,
// added), which the model has taken in by now, in the terms of the text. The
// document's positions count the cuts, and a block's mark (which says
// whether the break before it is a cut) changes with its format: an edit
// that begins at a block's start reaches back over the break before it. The
// document reports some edits larger than they were, never smaller, and
// what it removed is no longer there to count: that comes from the lengths.
// False when the edit does not fit the text as the journal last left it.
bool journalEdit(const TextModel *model, int position, int added, qint64 lengthBefore, JournalEdit *edit)
{
    const int end = model->endPosition();
    int from = qBound(0, position, end);
    if (from > 0 && model->document()->findBlock(from).position() == from)
        --from;
    const int to = qBound(from, position + added, end);
    edit->position = model->offset(from);
    edit->added = model->text(from, to);
    edit->lengthAfter = model->textLength();
    edit->removed = lengthBefore - edit->lengthAfter + edit->added.size();
    return edit->removed >= 0 && edit->position + edit->removed <= lengthBefore;
}

quint64 newToken()
{
    quint64 token = 0;
    while (token == 0)
        token = QRandomGenerator::global()->generate64();
    return token;
}

} // namespace

CrashRecovery *CrashRecovery::begin(DocumentParent *main, const QString &root)
{
    auto *recovery = new CrashRecovery(main, root);
    const FileResult opened = recovery->m_store.open();
    if (!opened.ok) {
        // Told once the start-up is over, like the question would be.
        recovery->m_failed = true;
        QTimer::singleShot(0, recovery, [recovery, reason = opened.error] {
            recovery->m_failed = false;
            recovery->stop(reason);
        });
        return recovery;
    }
    for (QMdiSubWindow *window : main->mdiArea()->subWindowList()) {
        if (auto *document = qobject_cast<frmDocument *>(window->widget()))
            recovery->watch(document);
    }
    main->onDocumentCreated(recovery, [recovery](frmDocument *document) {
        if (!recovery->m_restoring && !recovery->m_failed)
            recovery->watch(document);
    });
    QTimer::singleShot(0, recovery, &CrashRecovery::offer);
    return recovery;
}

CrashRecovery::CrashRecovery(DocumentParent *main, const QString &root)
    : QObject(main->parentWindow())
    , m_main(main)
    , m_store(root)
{
    setObjectName(QStringLiteral("CrashRecovery"));
    m_writer.setMaxThreadCount(1);
    m_syncer.setMaxThreadCount(1);
    m_clock.start();
}

CrashRecovery::~CrashRecovery()
{
    m_writer.waitForDone();
    m_syncer.waitForDone();
}

void CrashRecovery::watch(frmDocument *document)
{
    const int id = m_nextId++;
    Watched &watched = m_documents[id];
    watched.document = document;
    watched.timer = new QTimer(this);
    watched.timer->setSingleShot(true);
    connect(watched.timer, &QTimer::timeout, this, [this, id] { due(id); });

    watched.syncTimer = new QTimer(this);
    watched.syncTimer->setSingleShot(true);
    connect(watched.syncTimer, &QTimer::timeout, this, [this, id] { journalDue(id); });
    watched.textLength = document->rtfText->model()->textLength();

    TextModel *text = document->rtfText->model();
    // Every edit, for the journal, from the model's one signal of changes:
    // the model has taken the edit in by then.
    connect(text, &TextModel::changed, this, [this, id](const TextChange &change) {
        edited(id, change.from, 0, change.to - change.from);
        changed(id);
    });
    connect(text, &TextModel::modificationChanged, this, [this, id](bool modified) {
        if (modified) {
            changed(id);
        } else {
            forget(id);
            noteDisk(id);
        }
    });
    // A new caption is a new name in the entry, and maybe a new file.
    connect(document, &QWidget::windowTitleChanged, this, [this, id] {
        noteDisk(id);
        changed(id);
    });
    connect(document, &QObject::destroyed, this, [this, id] {
        forget(id);
        delete m_documents.value(id).timer;
        delete m_documents.value(id).syncTimer;
        m_documents.remove(id);
    });
    noteDisk(id);
}

// Called for every edit as the document reports it, with the document's
// count of what it removed, which the lengths tell better: the edit is in
// the system before the next key is read.
void CrashRecovery::edited(int id, int position, int removed, int added)
{
    Q_UNUSED(removed);
    const auto it = m_documents.find(id);
    if (it == m_documents.end() || m_failed)
        return;
    RichTextBox *box = it->document->rtfText;
    const qint64 lengthBefore = it->textLength;
    if (!it->journal || it->paused || box->isLoading()) {
        it->textLength = box->model()->textLength();
        if (it->journal)
            pauseJournal(*it);
        return;
    }
    JournalEdit edit;
    if (!journalEdit(box->model(), position, added, lengthBefore, &edit)) {
        it->textLength = edit.lengthAfter;
        pauseJournal(*it);
        return;
    }
    it->textLength = edit.lengthAfter;
    if (!it->journal->append(it->edits + 1, edit.position, edit.removed, edit.lengthAfter, edit.added)) {
        pauseJournal(*it);
        return;
    }
    ++it->edits;
    it->lastAppend = m_clock.elapsed();
    if (it->firstUnsynced == 0)
        it->firstUnsynced = qMax<qint64>(1, it->lastAppend);
    if (!it->syncing && !it->syncTimer->isActive())
        it->syncTimer->start(m_timing.syncPause);
}

// The edits from now on are the next snapshot's, which is taken at once.
void CrashRecovery::pauseJournal(Watched &watched)
{
    if (!watched.paused) {
        watched.paused = true;
        if (!watched.writing)
            watched.timer->start(0);
    }
    ++watched.edits;
}

void CrashRecovery::journalDue(int id)
{
    const auto it = m_documents.find(id);
    if (it == m_documents.end() || m_failed || !it->journal || it->firstUnsynced == 0 || it->syncing)
        return;
    const qint64 at = m_clock.elapsed();
    const qint64 pause = it->lastAppend + m_timing.syncPause - at;
    const qint64 longest = it->firstUnsynced + m_timing.syncLongest - at;
    if (pause > 0 && longest > 0) {
        it->syncTimer->start(int(qMin(pause, longest)));
        return;
    }
    it->syncing = true;
    it->firstUnsynced = 0;
    m_syncer.start([this, id, journal = it->journal] {
        journal->sync();
        QMetaObject::invokeMethod(
            this, [this, id] { syncDone(id); }, Qt::QueuedConnection);
    });
}

void CrashRecovery::syncDone(int id)
{
    const auto it = m_documents.find(id);
    if (it == m_documents.end())
        return;
    it->syncing = false;
    if (it->firstUnsynced != 0)
        journalDue(id);
}

// Called for every keystroke: it only notes the time and, if none is
// pending, sets the timer.
void CrashRecovery::changed(int id)
{
    if (m_failed)
        return;
    const auto it = m_documents.find(id);
    if (it == m_documents.end() || !isModified(it->document))
        return;
    it->lastChange = now();
    if (it->firstChange == 0)
        it->firstChange = it->lastChange;
    // Until a snapshot is there for them, edits have nothing to go on top of.
    if (!it->writing && (!it->journal || it->paused))
        it->timer->start(0);
    else if (!it->writing && !it->timer->isActive())
        it->timer->start(m_timing.quiet);
}

void CrashRecovery::due(int id)
{
    const auto it = m_documents.find(id);
    if (it == m_documents.end() || m_failed || it->firstChange == 0)
        return;
    // A file coming in is no text to keep yet.
    if (it->document->rtfText->isLoading()) {
        it->timer->start(m_timing.quiet);
        return;
    }
    if (!it->journal || it->paused) {
        snapshot(id);
        return;
    }
    qint64 at = std::min(it->lastChange + m_timing.quiet, it->firstChange + m_timing.longest);
    if (it->lastSnapshot > 0)
        at = std::max(at, it->lastSnapshot + m_timing.gap);
    const qint64 wait = at - now();
    if (wait > 0)
        it->timer->start(int(wait));
    else
        snapshot(id);
}

void CrashRecovery::snapshotNow(frmDocument *document)
{
    for (auto it = m_documents.begin(); it != m_documents.end(); ++it) {
        if (it->document == document) {
            if (it->writing)
                it->again = true;
            else
                snapshot(it.key());
            return;
        }
    }
}

void CrashRecovery::snapshot(int id)
{
    const auto it = m_documents.find(id);
    if (it == m_documents.end() || m_failed || it->writing || !isModified(it->document))
        return;
    it->timer->stop();
    it->writing = true;
    it->again = false;
    TextSnapshot kept;
    if (it->document->rtfText->keptSnapshot(&kept)) {
        write(id, kept);
        return;
    }
    m_grabs.insert(id, Grab{it->document->rtfText->model()->revision(), it->edits, 0, {}});
    grab(id);
}

// Any other text is taken a piece at a time, a few milliseconds' worth
// before the event loop runs again, so that a keystroke never waits for a
// large one. A change meanwhile makes the pieces taken worthless: the
// snapshot is then tried again once typing stops.
void CrashRecovery::grab(int id)
{
    constexpr int PieceLength = 1 << 18;
    constexpr qint64 TurnLength = 4; // milliseconds
    const auto it = m_documents.find(id);
    const auto taking = m_grabs.find(id);
    if (it == m_documents.end() || taking == m_grabs.end())
        return;
    RichTextBox *box = it->document->rtfText;
    if (box->model()->revision() != taking->revision || it->edits != taking->edits || !isModified(it->document)
        || m_failed) {
        m_grabs.erase(taking);
        it->writing = false;
        if (isModified(it->document) && !m_failed)
            it->timer->start(m_timing.quiet);
        return;
    }
    QElapsedTimer turn;
    turn.start();
    do {
        int next = -1;
        taking->text.addPiece(box->textPiece(taking->position, PieceLength, &next));
        if (next < 0) {
            const TextSnapshot text = std::move(taking->text);
            m_grabs.erase(taking);
            write(id, text);
            return;
        }
        taking->position = next;
    } while (turn.elapsed() < TurnLength);
    QTimer::singleShot(0, this, [this, id] { grab(id); });
}

void CrashRecovery::write(int id, const TextSnapshot &text)
{
    const auto it = m_documents.find(id);
    if (it == m_documents.end())
        return;
    frmDocument *document = it->document;
    RecoveryHeader header;
    header.caption = document->Caption();
    if (isTitled(header.caption))
        header.path = header.caption;
    header.format = document->rtfText->fileFormat();
    header.changed = QDateTime::fromMSecsSinceEpoch(it->lastChange ? it->lastChange : now());
    header.diskSize = it->diskSize;
    header.diskModified = it->diskModified;

    // The edits after this text go into the journal from now on: a journal
    // of its own for the first snapshot, which is in place before the entry
    // and holds nothing the entry does not; otherwise the one there is, until
    // this snapshot is in place and the edits it holds can go.
    const bool first = !it->journal;
    if (first) {
        it->token = newToken();
        FileResult made;
        it->journal = RecoveryJournal::create(m_store.folder(), RecoveryStore::journalName(id), it->token, nullptr, 0,
                                              &made);
        if (!made.ok) {
            it->writing = false;
            stop(made.error);
            return;
        }
        it->keptFrom = -1;
    } else {
        it->keptFrom = it->journal->size();
    }
    it->paused = false;
    it->textLength = document->rtfText->model()->textLength();
    header.journal = it->token;
    header.journalBase = it->edits;
    header.textLength = it->textLength;

    it->stored = true;
    it->firstChange = 0;
    it->lastSnapshot = now();
    // A short text's first snapshot is in place before the next key is read,
    // and made durable afterwards.
    if (first && it->textLength <= KeptAtOnce) {
        const FileResult result = m_store.write(id, header, text, false);
        if (result.ok)
            m_writer.start([this, id] { m_store.sync(id); });
        QMetaObject::invokeMethod(
            this, [this, id, result] { snapshotDone(id, result); }, Qt::QueuedConnection);
        return;
    }
    // Encoding and writing the text, the slow part, happen on the writer's
    // thread.
    m_writer.start([this, id, header, text] {
        const FileResult result = m_store.write(id, header, text);
        QMetaObject::invokeMethod(
            this, [this, id, result] { snapshotDone(id, result); }, Qt::QueuedConnection);
    });
}

void CrashRecovery::snapshotDone(int id, const FileResult &result)
{
    const auto it = m_documents.find(id);
    if (it == m_documents.end())
        return;
    it->writing = false;
    if (!result.ok) {
        stop(result.error);
        return;
    }
    // Saved or undone meanwhile: the entry went right after it was written.
    // Changes made since then want a snapshot of their own.
    if (!it->stored) {
        if (it->firstChange != 0 && isModified(it->document))
            due(id);
        return;
    }
    // The journal starts again after the text now in place. Until the new
    // one is renamed over the old, the old one serves: the edits this text
    // holds already are passed over.
    if (it->keptFrom >= 0 && it->journal) {
        FileResult made;
        auto journal = RecoveryJournal::create(m_store.folder(), RecoveryStore::journalName(id), it->token,
                                               it->journal.get(), it->keptFrom, &made);
        if (made.ok) {
            if (journal->size() > RecoveryJournal::HeaderSize && it->firstUnsynced == 0) {
                it->firstUnsynced = qMax<qint64>(1, m_clock.elapsed());
                it->lastAppend = it->firstUnsynced;
                if (!it->syncing)
                    it->syncTimer->start(m_timing.syncPause);
            }
            it->journal = std::move(journal);
        }
    }
    it->keptFrom = -1;
    emit written(it->document);
    if (it->again || it->paused)
        snapshot(id);
    else if (it->firstChange != 0)
        due(id);
}

void CrashRecovery::forget(int id)
{
    const auto it = m_documents.find(id);
    if (it == m_documents.end())
        return;
    it->timer->stop();
    it->firstChange = 0;
    it->again = false;
    if (m_grabs.remove(id))
        it->writing = false;
    // Only this thread writes the journal; it goes at once, before anything
    // can make another under its name.
    if (it->journal) {
        it->journal.reset();
        m_store.removeJournal(id);
    }
    it->syncTimer->stop();
    it->firstUnsynced = 0;
    it->paused = false;
    it->keptFrom = -1;
    it->token = 0;
    if (it->stored) {
        it->stored = false;
        m_writer.start([this, id] { m_store.remove(id); });
    }
}

// How the document's file looks on disk as the document is loaded, saved or
// renamed, for whoever brings the document back.
void CrashRecovery::noteDisk(int id)
{
    const auto it = m_documents.find(id);
    if (it == m_documents.end())
        return;
    const QString caption = it->document->Caption();
    const QFileInfo file(caption);
    const bool exists = isTitled(caption) && file.isFile();
    it->diskSize = exists ? file.size() : -1;
    it->diskModified = exists ? file.lastModified().toMSecsSinceEpoch() : -1;
}

void CrashRecovery::stop(const QString &reason)
{
    if (m_failed)
        return;
    m_failed = true;
    // What is on disk stays for the next start, as far as it goes.
    for (Watched &watched : m_documents) {
        watched.timer->stop();
        watched.syncTimer->stop();
        if (watched.journal && !watched.syncing)
            m_syncer.start([journal = watched.journal] { journal->sync(); });
        watched.journal.reset();
    }
    emit failed(reason);
    MessageHost::current().ask(m_main->parentWindow(), QMessageBox::Warning,
                               tr("Documents with unsaved changes can no longer be kept for recovery after a "
                                  "crash:\n%1\n\nEditing goes on as before; save your work to keep it.")
                                   .arg(reason),
                               QMessageBox::Ok, QMessageBox::Ok);
}

void CrashRecovery::offer()
{
    if (m_failed)
        return;
    QStringList setAside;
    QList<RecoveryEntry> entries = m_store.leftBehind(&setAside);
    std::stable_sort(entries.begin(), entries.end(), [](const RecoveryEntry &a, const RecoveryEntry &b) {
        return a.header.changed < b.header.changed;
    });
    const QString damagedNote = tr("%n recovery file(s) could not be read; they were set aside in %1.", nullptr,
                                   int(setAside.size()))
                                    .arg(m_store.damagedFolder());
    if (entries.isEmpty()) {
        if (!setAside.isEmpty())
            MessageHost::current().ask(m_main->parentWindow(), QMessageBox::Warning, damagedNote, QMessageBox::Ok,
                                       QMessageBox::Ok);
        return;
    }

    QList<RecoveryPrompt::Item> items;
    for (const RecoveryEntry &entry : std::as_const(entries)) {
        RecoveryPrompt::Item item{entry.header.caption, entry.header.changed, entry.textBytes, {}};
        if (!entry.header.path.isEmpty()) {
            if (!QFileInfo(entry.header.path).isFile())
                item.note = tr("its file is no longer there");
            else if (fileChangedSince(entry.header))
                item.note = tr("its file has changed since");
        }
        if (!setAside.isEmpty() && items.isEmpty())
            item.note = item.note.isEmpty() ? damagedNote : item.note + QStringLiteral("; ") + damagedNote;
        items.append(item);
    }
    const RecoveryPrompt::Answer answer = RecoveryPrompt::current().ask(m_main->parentWindow(), items);

    QStringList unreadable;
    QStringList partly;
    for (int index = 0; index < entries.size(); ++index) {
        const RecoveryEntry &entry = entries.at(index);
        if (!answer.chosen.contains(index)) {
            if (answer.discardOthers)
                m_store.discard(entry);
            continue;
        }
        QString text;
        RecoveryJournal::Replay replay;
        const FileResult read = RecoveryStore::readText(entry, &text, &replay);
        if (!read.ok) {
            m_store.setAside(entry.file, read.error);
            unreadable << entry.header.caption;
            continue;
        }
        if (replay.ending == RecoveryJournal::Replay::Ending::Damaged)
            partly << entry.header.caption;
        if (!restore(entry, text, replay))
            break;
    }
    if (!unreadable.isEmpty())
        MessageHost::current().ask(m_main->parentWindow(), QMessageBox::Warning,
                                   tr("These documents could not be read back and were set aside in %1:\n%2")
                                       .arg(m_store.damagedFolder(), unreadable.join(QLatin1Char('\n'))),
                                   QMessageBox::Ok, QMessageBox::Ok);
    if (!partly.isEmpty())
        MessageHost::current().ask(
            m_main->parentWindow(), QMessageBox::Warning,
            tr("The last edits of these documents could not all be read back; they were opened as far as they "
               "could be, and what could not be read was set aside in %1:\n%2")
                .arg(m_store.damagedFolder(), partly.join(QLatin1Char('\n'))),
            QMessageBox::Ok, QMessageBox::Ok);
}

// The document comes back in a new window, numbered as any new one is, with
// its file's name and format, and with changes to save.
frmDocument *CrashRecovery::restore(const RecoveryEntry &entry, const QString &text,
                                    const RecoveryJournal::Replay &replay)
{
    m_restoring = true;
    frmDocument *document = m_main->NewDocumentWindow();
    m_restoring = false;
    if (!document)
        return nullptr;
    if (!entry.header.path.isEmpty())
        document->setCaption(entry.header.path);
    document->rtfText->setPlainText(text);
    document->rtfText->setFileFormat(entry.header.format);
    document->rtfText->document()->setModified(true);
    // A file that another program changed after the crashed run loaded or
    // saved it is not written over unasked: the watch starts from how that
    // run saw it.
    if (!entry.header.path.isEmpty()) {
        FileStamp seen = FileStamp::of(entry.header.path);
        if (seen.exists && fileChangedSince(entry.header))
            seen = FileStamp{true, entry.header.diskSize, -1, 0, 0};
        FileOnDisk::loaded(document, entry.header.path, seen);
    }

    watch(document);
    const int id = m_nextId - 1;
    Watched &watched = m_documents[id];
    watched.diskSize = entry.header.diskSize;
    watched.diskModified = entry.header.diskModified;
    watched.lastChange = entry.header.changed.toMSecsSinceEpoch();
    // The entry and its journal, as they stand, are the new document's: no
    // need to write them again. Where they cannot be taken over, or the entry
    // has no journal, a fresh snapshot is taken.
    std::shared_ptr<RecoveryJournal> journal;
    if (m_store.adopt(entry, id, replay, &journal).ok) {
        watched.stored = true;
        watched.lastSnapshot = now();
        if (journal) {
            watched.journal = std::move(journal);
            watched.token = entry.header.journal;
            watched.edits = std::max(entry.header.journalBase, replay.last);
        }
    }
    if (!watched.journal)
        changed(id);
    return document;
}
