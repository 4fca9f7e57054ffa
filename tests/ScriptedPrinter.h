#pragma once

#include "platform/hosts/PrinterHost.h"

#include <QList>
#include <QPrinter>
#include <functional>

// A stand-in for the person at the print dialog: each answer may change the
// printer's settings as a person would, and says whether the dialog is
// confirmed. It records what each dialog showed, and is the installed host
// while it lives.
class ScriptedPrinter : public PrinterHost
{
public:
    using Answer = std::function<bool(QPrinter *)>;

    struct Shown
    {
        QString title;
        QAbstractPrintDialog::PrintDialogOptions options;
        QAbstractPrintDialog::PrintRange range;
        QPrinter *printer;
    };

    ScriptedPrinter() { PrinterHost::install(this); }
    ~ScriptedPrinter() override { PrinterHost::install(nullptr); }

    // Answers in order; a dialog shown once they run out is cancelled.
    QList<Answer> answers;
    QList<Shown> shown;

    static Answer confirm()
    {
        return [](QPrinter *) { return true; };
    }
    static Answer cancel()
    {
        return [](QPrinter *) { return false; };
    }
    // Picks "Print to File (PDF)" with that path, and confirms.
    static Answer printTo(const QString &path)
    {
        return [path](QPrinter *printer) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(path);
            return true;
        };
    }

    bool askPrinter(QWidget *, QPrinter *printer, const QString &title,
                    QAbstractPrintDialog::PrintDialogOptions options, QAbstractPrintDialog::PrintRange range) override
    {
        shown.append({title, options, range, printer});
        return !answers.isEmpty() && answers.takeFirst()(printer);
    }
};
