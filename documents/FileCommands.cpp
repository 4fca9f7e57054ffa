#include "documents/FileCommands.h"

#include "documents/DocumentParent.h"
#include "documents/FileOnDisk.h"
#include "documents/LoadProgress.h"
#include "documents/UnsavedChanges.h"
#include "documents/frmDocument.h"
#include "platform/editor/RichTextBox.h"
#include "platform/hosts/CommonDialog.h"
#include "platform/hosts/MessageHost.h"

#include <QFileInfo>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTextDocument>

namespace {

// A caption that starts with this marks a document that has no file yet.
const QString untitledPrefix = QStringLiteral("Document");

// Every child window's caption is its window title; a browser window has one
// too, and Save As renames it like a document.
void setCaption(QWidget *window, const QString &caption)
{
    if (auto *document = qobject_cast<frmDocument *>(window))
        document->setCaption(caption);
    else
        window->setWindowTitle(caption);
}

void prepare(CommonDialog *dialog, const QString &title, const QString &filter)
{
    dialog->setDialogTitle(title);
    dialog->setCancelError(false);
    dialog->setFilter(filter);
}

void reportFailure(DocumentParent &main, const QString &text, const QString &path, const QString &reason)
{
    MessageHost::current().ask(main.parentWindow(), QMessageBox::Warning, text.arg(path, reason), QMessageBox::Ok,
                               QMessageBox::Ok);
}

bool write(DocumentParent &main, frmDocument *document, const QString &path)
{
    if (!FileOnDisk::mayWrite(main, document, path))
        return false;
    const FileResult saved = document->rtfText->SaveFile(path);
    if (!saved.ok)
        reportFailure(main, FileCommands::tr("The file \"%1\" could not be saved:\n%2"), path, saved.error);
    else
        FileOnDisk::saved(document, path);
    return saved.ok;
}

// Loads the file into the document and names the document after it; a file
// that cannot be read is reported and leaves the document as it was.
bool load(DocumentParent &main, frmDocument *document, const QString &path)
{
    // A large file comes in a step at a time, and the window may be closed
    // meanwhile; then there is nothing left to name.
    QPointer<frmDocument> window = document;
    QPointer<LoadProgress> progress = new LoadProgress(document, QFileInfo(path).fileName());
    QObject::connect(document->rtfText, &RichTextBox::loadProgress, progress, &LoadProgress::setProgress);
    const FileStamp onDisk = FileStamp::of(path);
    const FileResult loaded = document->rtfText->LoadFile(path);
    delete progress.data();
    if (!window)
        return false;
    if (!loaded.ok) {
        reportFailure(main, FileCommands::tr("The file \"%1\" could not be opened:\n%2"), path, loaded.error);
        return false;
    }
    document->setCaption(path);
    FileOnDisk::loaded(document, path, onDisk);
    return true;
}

// The document that a file may go into without a new window: one that has no
// file, no text and no change yet, as the first document is at start-up.
frmDocument *untouched(QWidget *window)
{
    auto *document = qobject_cast<frmDocument *>(window);
    if (!document || !FileCommands::isUntitled(document->Caption()))
        return nullptr;
    const QTextDocument *text = document->rtfText->document();
    return text->isEmpty() && !text->isModified() ? document : nullptr;
}

} // namespace

void FileCommands::Open(DocumentParent &main)
{
    QPointer<QWidget> window = main.activeChild();
    if (!window)
        window = main.NewDocumentWindow();
    if (!window)
        return;
    auto *document = qobject_cast<frmDocument *>(window.data());
    if (document && !UnsavedChanges::settle(main, document))
        return;

    CommonDialog *dialog = main.dlgCommonDialog();
    prepare(dialog, tr("Open"), QStringLiteral("html file|*.html"));
    dialog->ShowOpen();
    const QString path = dialog->FileName();
    if (path.isEmpty())
        return;

    // A browser window has no text to load into.
    if (!window || !document)
        return;
    load(main, document, path);
}

void FileCommands::OpenFiles(DocumentParent &main, const QStringList &paths)
{
    for (const QString &path : paths) {
        QPointer<frmDocument> document = untouched(main.activeChild());
        const bool own = !document;
        if (own)
            document = main.NewDocumentWindow();
        if (!document)
            return;
        // A window opened only for a file that could not be read would stay
        // behind empty.
        if (!load(main, document, path) && own && document) {
            if (auto *frame = qobject_cast<QMdiSubWindow *>(document->parentWidget()))
                frame->close();
        }
    }
}

bool FileCommands::isUntitled(const QString &caption)
{
    return caption.startsWith(untitledPrefix);
}

void FileCommands::Save(DocumentParent &main)
{
    if (QWidget *window = main.activeChild())
        saveWindow(main, window);
}

bool FileCommands::saveWindow(DocumentParent &main, QWidget *window)
{
    QPointer<QWidget> target = window;
    QString path = window->windowTitle();
    if (isUntitled(path)) {
        CommonDialog *dialog = main.dlgCommonDialog();
        prepare(dialog, tr("Save"), QStringLiteral("html (*.html)|*.html"));
        dialog->ShowSave();
        path = dialog->FileName();
        if (path.isEmpty())
            return false;
    }
    auto *document = qobject_cast<frmDocument *>(target.data());
    return document && write(main, document, path);
}

void FileCommands::SaveAs(DocumentParent &main)
{
    QPointer<QWidget> window = main.activeChild();
    if (!window)
        return;
    CommonDialog *dialog = main.dlgCommonDialog();
    prepare(dialog, tr("Save As"), QStringLiteral("HTML (*.HTML)|*.HTML"));
    dialog->ShowSave();
    const QString path = dialog->FileName();
    if (path.isEmpty() || !window)
        return;

    // The window shows its new name even when the write below fails.
    setCaption(window, path);
    if (auto *document = qobject_cast<frmDocument *>(window.data()))
        write(main, document, path);
}
