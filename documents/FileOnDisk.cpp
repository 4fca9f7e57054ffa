#include "documents/FileOnDisk.h"

#include "documents/DiskNote.h"
#include "documents/DocumentParent.h"
#include "documents/LoadProgress.h"
#include "documents/frmDocument.h"
#include "platform/editor/RichTextBox.h"
#include "platform/files/PathWatcher.h"
#include "platform/hosts/MessageHost.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>

namespace {

// Two names of one file: links and relative parts lead to the same place.
QString placeOf(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

// How long a changed file must stay as it is before the user hears of it:
// a program that writes a line every tenth of a second gets one question,
// once it stops, not one for every line.
constexpr qint64 QuietMs = 500;

} // namespace

FileOnDisk::FileOnDisk(frmDocument *document)
    : QObject(document)
    , m_document(document)
    , m_watcher(&PathWatcher::instance())
{
    setObjectName(QStringLiteral("fileOnDisk"));
    m_quiet.setSingleShot(true);
    connect(&m_quiet, &QTimer::timeout, this, &FileOnDisk::lookSoon);
    connect(m_watcher, &PathWatcher::changed, this, [this](const QString &file) {
        if (file == m_path)
            lookSoon();
    });
    if (auto *window = qobject_cast<QMdiSubWindow *>(document->parentWidget())) {
        if (QMdiArea *area = window->mdiArea()) {
            connect(area, &QMdiArea::subWindowActivated, this, [this, window](QMdiSubWindow *active) {
                if (active == window)
                    lookSoon();
            });
        }
    }
    // The main window coming back to the front, from another program or a
    // window of this one.
    document->window()->installEventFilter(this);
}

FileOnDisk::~FileOnDisk()
{
    if (m_watcher)
        m_watcher->unwatch(m_path);
}

FileOnDisk *FileOnDisk::of(frmDocument *document)
{
    return document->findChild<FileOnDisk *>(QString(), Qt::FindDirectChildrenOnly);
}

void FileOnDisk::loaded(frmDocument *document, const QString &path, const FileStamp &before)
{
    FileOnDisk *disk = of(document);
    if (!disk)
        disk = new FileOnDisk(document);
    disk->bind(path, before);
}

void FileOnDisk::saved(frmDocument *document, const QString &path)
{
    if (document->Caption() != path)
        return;
    FileOnDisk *disk = of(document);
    if (!disk)
        disk = new FileOnDisk(document);
    disk->bind(path, FileStamp::of(path));
}

bool FileOnDisk::mayWrite(DocumentParent &main, frmDocument *document, const QString &path)
{
    FileOnDisk *disk = of(document);
    if (!disk || disk->m_path.isEmpty() || placeOf(disk->m_path) != placeOf(path))
        return true;
    // A file that is gone holds nobody's work any more.
    const FileStamp now = FileStamp::of(path);
    if (!now.exists || now == disk->m_stamp)
        return true;
    const QString question =
        tr("The file \"%1\" was changed by another program after it was opened or last saved here.\n\n"
           "Do you want to overwrite it? The other program's changes would be lost.")
            .arg(path);
    const auto answer = MessageHost::current().ask(main.parentWindow(), QMessageBox::Warning, question,
                                                   QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer != QMessageBox::Yes)
        return false;
    disk->m_seen = now;
    return true;
}

void FileOnDisk::bind(const QString &path, const FileStamp &stamp)
{
    if (path != m_path) {
        if (m_watcher) {
            m_watcher->unwatch(m_path);
            m_watcher->watch(path);
        }
        m_path = path;
    }
    m_stamp = stamp;
    m_seen = stamp;
}

// Notices come while other work may be under way, even inside it (a large
// file loading lets events through); the look waits for the event loop.
void FileOnDisk::lookSoon()
{
    if (m_lookQueued)
        return;
    m_lookQueued = true;
    QMetaObject::invokeMethod(this, &FileOnDisk::look, Qt::QueuedConnection);
}

void FileOnDisk::look()
{
    m_lookQueued = false;
    if (m_looking || m_path.isEmpty() || !windowIsActive())
        return;
    // The caption is the document's only tie to its file; once it names
    // another (a Save As that failed), this one is none of its business.
    if (m_document->Caption() != m_path) {
        if (m_watcher)
            m_watcher->unwatch(m_path);
        m_path.clear();
        return;
    }
    const FileStamp now = FileStamp::of(m_path);
    if (now == m_seen)
        return;
    if (const qint64 wait = untilQuiet(now); wait > 0) {
        m_quiet.start(int(wait));
        return;
    }
    m_seen = now;

    const QPointer<FileOnDisk> self(this);
    m_looking = true;
    RichTextBox *text = m_document->rtfText;
    QWidget *main = m_document->window();
    if (!now.exists) {
        const QString news = tr("The file \"%1\" was deleted or moved by another program.\n\n"
                                "Its text stays here; save it to keep it.")
                                 .arg(m_path);
        MessageHost::current().ask(main, QMessageBox::Warning, news, QMessageBox::Ok, QMessageBox::Ok);
        if (self)
            text->document()->setModified(true);
    } else if (!text->document()->isModified()) {
        reload(now, true);
    } else {
        const QString question = tr("The file \"%1\" was changed by another program.\n\n"
                                    "Do you want to reload it? The changes made here would be lost.")
                                     .arg(m_path);
        const auto answer = MessageHost::current().ask(main, QMessageBox::Question, question,
                                                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (self && answer == QMessageBox::Yes)
            reload(now, false);
    }
    if (self)
        m_looking = false;
}

// The milliseconds still to wait before the file counts as quiet: it must
// have looked as it does now for a while, by its own time of change or, where
// that tells nothing (a file that is gone, a clock that differs), as seen
// from here.
qint64 FileOnDisk::untilQuiet(const FileStamp &now)
{
    if (now != m_settling || !m_settlingSince.isValid()) {
        m_settling = now;
        m_settlingSince.start();
    }
    qint64 quiet = m_settlingSince.elapsed();
    if (now.exists) {
        const qint64 sinceWritten = (QDateTime::currentMSecsSinceEpoch() * 1000000 - now.modified) / 1000000;
        quiet = qMax(quiet, sinceWritten);
    }
    return QuietMs - quiet;
}

// Told in the window the user is at, and never halfway through something
// else: a box of its own, a menu, or a file still coming into the window.
bool FileOnDisk::windowIsActive() const
{
    auto *window = qobject_cast<QMdiSubWindow *>(m_document->parentWidget());
    return window && window->mdiArea() && window->mdiArea()->currentSubWindow() == window
        && m_document->isActiveWindow() && !QApplication::activeModalWidget() && !QApplication::activePopupWidget()
        && !m_document->rtfText->isLoading();
}

// An unasked reload leaves a note, so that a text that moved is no riddle.
void FileOnDisk::reload(const FileStamp &before, bool unasked)
{
    const QPointer<FileOnDisk> self(this);
    RichTextBox *text = m_document->rtfText;
    const QTextCursor caret = text->textCursor();
    const int anchor = caret.anchor();
    const int position = caret.position();
    const int down = text->verticalScrollBar()->value();
    const int across = text->horizontalScrollBar()->value();

    auto *progress = new LoadProgress(m_document, fileName(m_path));
    connect(text, &RichTextBox::loadProgress, progress, &LoadProgress::setProgress);
    const FileResult loaded = text->LoadFile(m_path);
    // The window may have been closed while a large file came in.
    if (!self)
        return;
    delete progress;
    if (!loaded.ok) {
        const QString news = tr("The file \"%1\" was changed by another program and could not be read again:\n%2\n\n"
                                "The text here stays as it was.")
                                 .arg(m_path, loaded.error);
        MessageHost::current().ask(m_document->window(), QMessageBox::Warning, news, QMessageBox::Ok, QMessageBox::Ok);
        if (self)
            text->document()->setModified(true);
        return;
    }
    m_stamp = before;

    // The same place as well as the new text allows: the same characters
    // from the start, or its end when it became shorter.
    const int end = text->document()->characterCount() - 1;
    QTextCursor restored(text->document());
    restored.setPosition(qBound(0, anchor, end));
    restored.setPosition(qBound(0, position, end), QTextCursor::KeepAnchor);
    text->setTextCursor(restored);
    text->verticalScrollBar()->setValue(down);
    text->horizontalScrollBar()->setValue(across);

    if (!unasked)
        return;
    if (!m_note)
        m_note = new DiskNote(m_document);
    m_note->say(tr("Reloaded: another program changed \"%1\".").arg(fileName(m_path)));
}

bool FileOnDisk::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && watched == m_document->window())
        lookSoon();
    return QObject::eventFilter(watched, event);
}
