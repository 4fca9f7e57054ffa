#include "documents/CrashRecovery.h"

#include "documents/DocumentParent.h"
#include "documents/FileCommands.h"
#include "documents/FileOnDisk.h"
#include "documents/RecoveryPrompt.h"
#include "documents/frmDocument.h"
#include "platform/editor/RichTextBox.h"
#include "platform/hosts/MessageHost.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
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
}

CrashRecovery::~CrashRecovery()
{
    m_writer.waitForDone();
}

void CrashRecovery::watch(frmDocument *document)
{
    const int id = m_nextId++;
    Watched &watched = m_documents[id];
    watched.document = document;
    watched.timer = new QTimer(this);
    watched.timer->setSingleShot(true);
    connect(watched.timer, &QTimer::timeout, this, [this, id] { due(id); });

    QTextDocument *text = document->rtfText->document();
    connect(text, &QTextDocument::contentsChanged, this, [this, id] { changed(id); });
    connect(text, &QTextDocument::modificationChanged, this, [this, id](bool modified) {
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
        m_documents.remove(id);
    });
    noteDisk(id);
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
    if (!it->writing && !it->timer->isActive())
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
    m_grabs.insert(id, Grab{it->document->rtfText->document()->revision(), 0, {}});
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
    if (box->document()->revision() != taking->revision || !isModified(it->document) || m_failed) {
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
    const QString file = m_store.entryPath(id);

    // Encoding and writing the text, the slow part, happen on the writer's
    // thread.
    it->stored = true;
    it->firstChange = 0;
    it->lastSnapshot = now();
    m_writer.start([this, id, file, header, text] {
        const FileResult result = RecoveryStore::write(file, header, text);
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
    if (!it->stored)
        return;
    emit written(it->document);
    if (it->again)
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
    if (it->stored) {
        it->stored = false;
        const QString file = m_store.entryPath(id);
        m_writer.start([file] { RecoveryStore::remove(file); });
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
    for (const Watched &watched : std::as_const(m_documents))
        watched.timer->stop();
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
    for (int index = 0; index < entries.size(); ++index) {
        const RecoveryEntry &entry = entries.at(index);
        if (!answer.chosen.contains(index)) {
            if (answer.discardOthers)
                m_store.discard(entry);
            continue;
        }
        QString text;
        const FileResult read = RecoveryStore::readText(entry, &text);
        if (!read.ok) {
            m_store.setAside(entry.file, read.error);
            unreadable << entry.header.caption;
            continue;
        }
        if (!restore(entry, text))
            break;
    }
    if (!unreadable.isEmpty())
        MessageHost::current().ask(m_main->parentWindow(), QMessageBox::Warning,
                                   tr("These documents could not be read back and were set aside in %1:\n%2")
                                       .arg(m_store.damagedFolder(), unreadable.join(QLatin1Char('\n'))),
                                   QMessageBox::Ok, QMessageBox::Ok);
}

// The document comes back in a new window, numbered as any new one is, with
// its file's name and format, and with changes to save.
frmDocument *CrashRecovery::restore(const RecoveryEntry &entry, const QString &text)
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
    // The entry, as it stands, is the new document's: no need to write it
    // again. Where it cannot be taken over, a fresh one is written.
    if (m_store.adopt(entry, id).ok) {
        watched.stored = true;
        watched.lastSnapshot = now();
    } else {
        changed(id);
    }
    return document;
}
