#include "documents/PrintCommands.h"

#include "documents/DocumentParent.h"
#include "documents/frmDocument.h"
#include "platform/editor/RichTextBox.h"
#include "platform/hosts/CommonDialog.h"

#include <QPointer>

void PrintCommands::Print(DocumentParent &main)
{
    QPointer<QWidget> window = main.activeChild();
    if (!window)
        return;
    CommonDialog *dialog = main.dlgCommonDialog();
    dialog->setDialogTitle(tr("Print"));
    dialog->setCancelError(true);
    dialog->setFlags(CommonDialog::ReturnDCFlag | CommonDialog::NoPageNumbersFlag);
    // A browser window has no text to select, so its dialog opens on all pages.
    auto *document = qobject_cast<frmDocument *>(window.data());
    if (document && document->rtfText->SelLength() != 0)
        dialog->setFlags(dialog->Flags() + CommonDialog::PrintSelectionFlag);
    if (dialog->ShowPrinter() == CommonDialog::CancelFailure)
        return;

    // What is printed follows the selection alone, whatever range was picked
    // in the dialog. The window is looked up again: it may be gone by now.
    if ((document = qobject_cast<frmDocument *>(window.data())))
        document->rtfText->SelPrint(dialog->hDC());
}

void PrintCommands::PageSetup(DocumentParent &main)
{
    CommonDialog *dialog = main.dlgCommonDialog();
    dialog->setDialogTitle(tr("Page Setup"));
    dialog->setCancelError(true);
    // A cancel changes nothing, and whatever was chosen stays with the dialog.
    dialog->ShowPrinter();
}
