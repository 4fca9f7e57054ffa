/*
 * Guards edited text before windows close. settle() asks about one modified document and saves it
 * through FileCommands when told to. closeDocuments() asks about every document first and closes
 * them only afterwards. The filter that watch() installs sends each lone close through settle(),
 * and m_closingSettled keeps it from asking twice.
 */
#include "documents/UnsavedChanges.h"

#include "documents/DocumentParent.h"
#include "documents/FileCommands.h"
#include "documents/frmDocument.h"
#include "platform/editor/RichTextBox.h"
#include "platform/hosts/MessageHost.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

UnsavedChanges::UnsavedChanges(DocumentParent *main)
    : QObject(main->parentWindow())
    , m_main(main)
{
}

bool UnsavedChanges::settle(DocumentParent &main, frmDocument *document)
{
    if (!document->rtfText->document()->isModified())
        return true;
    const QString question = tr("Do you want to save the changes to \"%1\"?").arg(document->Caption());
    const auto answer = MessageHost::current().ask(main.parentWindow(), QMessageBox::Question, question,
                                                   QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                                   QMessageBox::Save);
    // Save counts as settled only when saveWindow() succeeds; Cancel or a dismissed box lands in
    // default and keeps the text.
    switch (answer) {
    case QMessageBox::Save:
        return FileCommands::saveWindow(main, document);
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

bool UnsavedChanges::closeDocuments()
{
    // Guarded pointers, so a window deleted before its turn reads null and is skipped.
    QList<QPointer<QMdiSubWindow>> windows;
    for (QMdiSubWindow *window : m_main->mdiArea()->subWindowList()) {
        if (qobject_cast<frmDocument *>(window->widget()))
            windows.append(window);
    }
    for (const QPointer<QMdiSubWindow> &window : windows) {
        if (!window)
            continue;
        auto *document = qobject_cast<frmDocument *>(window->widget());
        if (!document->rtfText->document()->isModified())
            continue;
        // The user sees the document that the question is about.
        m_main->mdiArea()->setActiveSubWindow(window);
        if (!settle(*m_main, document))
            return false;
    }
    // Set only while the settled windows close, so the filter lets each one go unasked; cleared
    // after, so later single closes ask again.
    m_closingSettled = true;
    for (const QPointer<QMdiSubWindow> &window : windows) {
        if (window)
            window->close();
    }
    m_closingSettled = false;
    return true;
}

void UnsavedChanges::watch(frmDocument *document)
{
    document->installEventFilter(this);
}

bool UnsavedChanges::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close) {
        auto *document = qobject_cast<frmDocument *>(watched);
        // Ignoring the event and returning true keeps the window open.
        if (document && !m_closingSettled && !settle(*m_main, document)) {
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
