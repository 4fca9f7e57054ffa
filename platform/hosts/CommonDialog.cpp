/*
 * Keeps the settings of the open, save and print dialogs between uses and hands each dialog to
 * whichever host is current. ShowOpen and ShowSave turn Filter into Qt name filters, pass FileName
 * as the starting name, and store the answer back in FileName through finish(). ShowPrinter reuses
 * one QPrinter across calls and exposes it as hDC only after a confirmed dialog with ReturnDCFlag.
 * A cancel returns CancelFailure only when CancelError is set; otherwise it returns 0.
 */
#include "platform/hosts/CommonDialog.h"

#include "platform/hosts/DialogHost.h"
#include "platform/hosts/PrinterHost.h"

#include <QPrinter>
#include <QWidget>

CommonDialog::CommonDialog(QWidget *owner)
    : QObject(owner)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("dlgCommonDialog"));
}

CommonDialog::~CommonDialog() = default;

int CommonDialog::ShowOpen()
{
    return finish(DialogHost::current().askOpenFile(m_owner, m_dialogTitle, nameFilters(m_filter), m_fileName));
}

int CommonDialog::ShowSave()
{
    return finish(DialogHost::current().askSaveFile(m_owner, m_dialogTitle, nameFilters(m_filter), m_fileName));
}

int CommonDialog::ShowPrinter()
{
    // Made on first use: finding the system's printers takes a moment.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Cleared before asking, so after a cancelled dialog, or one without ReturnDCFlag, hDC never
    // still holds the printer from an earlier call.
    m_hDC = nullptr;
    const bool confirmed = PrinterHost::current().askPrinter(m_owner, m_printer.get(), m_dialogTitle,
                                                             printOptions(m_flags), printRange(m_flags));
    if (!confirmed)
        return m_cancelError ? CancelFailure : 0;
    if (m_flags & ReturnDCFlag)
        m_hDC = m_printer.get();
    return 0;
}

QAbstractPrintDialog::PrintDialogOptions CommonDialog::printOptions(int flags)
{
    // These three options are always offered; only the page range and the selection depend on
    // Flags.
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintToFile
        | QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintCollateCopies;
    if (!(flags & NoPageNumbersFlag))
        options |= QAbstractPrintDialog::PrintPageRange;
    if (flags & PrintSelectionFlag)
        options |= QAbstractPrintDialog::PrintSelection;
    return options;
}

QAbstractPrintDialog::PrintRange CommonDialog::printRange(int flags)
{
    return flags & PrintSelectionFlag ? QAbstractPrintDialog::Selection : QAbstractPrintDialog::AllPages;
}

// A cancel empties FileName: that is how the commands tell that no file was
// chosen.
int CommonDialog::finish(const QString &chosen)
{
    m_fileName = chosen;
    // With CancelError off, a cancel still returns 0, so callers must look at FileName to tell it
    // apart from a choice.
    return chosen.isEmpty() && m_cancelError ? CancelFailure : 0;
}

QStringList CommonDialog::nameFilters(const QString &filter)
{
    QStringList filters;
    if (filter.isEmpty())
        return filters;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // A description left without a pattern after it names no files.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString text = parts.at(i).trimmed();
        QString patterns = parts.at(i + 1).trimmed();
        // Qt separates patterns with spaces, so "*.htm;*.html" becomes "*.htm *.html".
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        const QString shown = QStringLiteral("(%1)").arg(patterns);
        // "html (*.html)" already names its pattern, and Qt's dialog reads the
        // last parentheses as the patterns.
        if (text.isEmpty() || text.endsWith(shown))
            filters.append(text.isEmpty() ? shown : text);
        else
            filters.append(QStringLiteral("%1 %2").arg(text, shown));
    }
    return filters;
}
