#pragma once

#include <QAbstractPrintDialog>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QPrinter;
class QWidget;

// The main window's one dialog component, shared by every command that asks
// for a file or a printer. Each property keeps its value from one use to the
// next, whichever command set it.
class CommonDialog : public QObject
{
    Q_OBJECT

public:
    // What a Show method returns when the user cancels while CancelError is set.
    static constexpr int CancelFailure = 32755;

    // Bits of Flags read by the print dialog.
    static constexpr int PrintSelectionFlag = 1; // open with the range set to the selection
    static constexpr int NoPageNumbersFlag = 8;  // no range of page numbers can be chosen
    static constexpr int ReturnDCFlag = 256;     // hDC gives the chosen printer

    explicit CommonDialog(QWidget *owner);
    ~CommonDialog() override;

    QString DialogTitle() const { return m_dialogTitle; }
    void setDialogTitle(const QString &title) { m_dialogTitle = title; }

    bool CancelError() const { return m_cancelError; }
    void setCancelError(bool cancelError) { m_cancelError = cancelError; }

    // Entries of the form "text|pattern", one after another: "html file|*.html".
    QString Filter() const { return m_filter; }
    void setFilter(const QString &filter) { m_filter = filter; }

    // The full path chosen by the last file dialog; empty after a cancel.
    QString FileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }

    int Flags() const { return m_flags; }
    void setFlags(int flags) { m_flags = flags; }

    // After a confirmed print dialog whose Flags held ReturnDCFlag, the printer
    // chosen there with its settings; nullptr otherwise.
    QPrinter *hDC() const { return m_hDC; }

    // Each shows its dialog modally and returns 0, or CancelFailure.
    int ShowOpen();
    int ShowSave();
    int ShowPrinter();

    // Filter turned into Qt's name filters: "html file|*.html" gives
    // "html file (*.html)".
    static QStringList nameFilters(const QString &filter);

    // Flags turned into the options and the opening range of Qt's print dialog.
    static QAbstractPrintDialog::PrintDialogOptions printOptions(int flags);
    static QAbstractPrintDialog::PrintRange printRange(int flags);

private:
    int finish(const QString &chosen);

    QWidget *m_owner;
    QString m_dialogTitle;
    bool m_cancelError = false;
    QString m_filter;
    QString m_fileName;
    int m_flags = 0;
    // One printer for every print dialog, so that what was chosen in one (even
    // in Page Setup) is where the next one starts.
    std::unique_ptr<QPrinter> m_printer;
    QPrinter *m_hDC = nullptr;
};
