#pragma once

#include <QAbstractPrintDialog>
#include <QString>

class QPrinter;
class QWidget;

// Where the print dialog is shown. The program uses Qt's print dialog; tests
// install a host of their own that answers instead of a person.
class PrinterHost
{
public:
    virtual ~PrinterHost() = default;

    // Shows the dialog modally over printer's settings, which it changes as the
    // user chooses, and returns true when the user confirms. The dialog opens
    // with range as its print range.
    virtual bool askPrinter(QWidget *parent, QPrinter *printer, const QString &title,
                            QAbstractPrintDialog::PrintDialogOptions options,
                            QAbstractPrintDialog::PrintRange range) = 0;

    static PrinterHost &current();
    // Makes host the one every print dialog goes through; nullptr brings back Qt's.
    static void install(PrinterHost *host);
};
