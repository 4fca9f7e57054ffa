/*
 * Moves the active document's selection to and from the system clipboard; each command looks up
 * that document's edit control first, and its step runs only when one is found.
 */
#include "documents/ClipboardCommands.h"

#include "documents/frmDocument.h"
#include "platform/editor/RichTextBox.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// Gives null for a null child or any widget that is not a frmDocument, so every caller tests it
// before acting.
RichTextBox *editControlOf(QWidget *activeChild)
{
    auto *document = qobject_cast<frmDocument *>(activeChild);
    return document ? document->rtfText : nullptr;
}

} // namespace

namespace ClipboardCommands {

void Copy(QWidget *activeChild)
{
    if (RichTextBox *rtfText = editControlOf(activeChild))
        QGuiApplication::clipboard()->setText(rtfText->SelRTF());
}

void Cut(QWidget *activeChild)
{
    Copy(activeChild);
    if (RichTextBox *rtfText = editControlOf(activeChild))
        rtfText->setSelText(QString());
}

void Paste(QWidget *activeChild)
{
    if (RichTextBox *rtfText = editControlOf(activeChild))
        rtfText->setSelRTF(QGuiApplication::clipboard()->text());
}

} // namespace ClipboardCommands
