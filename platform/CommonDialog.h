#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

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

    explicit CommonDialog(QWidget *owner);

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

    // The printer chosen in the print dialog; none until that dialog exists.
    QPrinter *hDC() const { return nullptr; }

    // Each shows its dialog modally and returns 0, or CancelFailure.
    int ShowOpen();
    int ShowSave();

    // Filter turned into Qt's name filters: "html file|*.html" gives
    // "html file (*.html)".
    static QStringList nameFilters(const QString &filter);

private:
    int finish(const QString &chosen);

    QWidget *m_owner;
    QString m_dialogTitle;
    bool m_cancelError = false;
    QString m_filter;
    QString m_fileName;
    int m_flags = 0;
};
