#include "platform/hosts/PrinterHost.h"

#include <QGroupBox>
#include <QLabel>
#include <QPrintDialog>

namespace {

class PrintDialogHost : public PrinterHost
{
public:
    bool askPrinter(QWidget *parent, QPrinter *printer, const QString &title,
                    QAbstractPrintDialog::PrintDialogOptions options, QAbstractPrintDialog::PrintRange range) override
    {
        QPrintDialog dialog(printer, parent);
        dialog.setWindowTitle(title);
        dialog.setOptions(options);
        dialog.setPrintRange(range);
        if (!options.testFlag(QAbstractPrintDialog::PrintPageRange))
            hidePageNumbers(&dialog);
        return dialog.exec() == QDialog::Accepted;
    }

private:
    // With CUPS, Qt's dialog offers the server's own choice of pages even when
    // the page range option is off. Hidden widgets stay hidden whatever the
    // dialog enables, so no range of page numbers can be picked at all.
    static void hidePageNumbers(QPrintDialog *dialog)
    {
        auto *range = dialog->findChild<QGroupBox *>(QStringLiteral("gbPrintRange"));
        if (!range)
            return;
        static const QStringList pageNumbers = {QStringLiteral("printRange"), QStringLiteral("from"),
                                                QStringLiteral("to"), QStringLiteral("pagesRadioButton"),
                                                QStringLiteral("pagesLineEdit")};
        for (QWidget *widget : range->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            // The one plain label there is the "to" between the two page numbers.
            const bool between = qobject_cast<QLabel *>(widget)
                && widget->objectName() != QLatin1String("pageSetLabel");
            if (between || pageNumbers.contains(widget->objectName()))
                widget->hide();
        }
    }
};

PrintDialogHost printDialogs;
PrinterHost *installed = nullptr;

} // namespace

PrinterHost &PrinterHost::current()
{
    return installed ? *installed : printDialogs;
}

void PrinterHost::install(PrinterHost *host)
{
    installed = host;
}
