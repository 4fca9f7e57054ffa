#include "platform/hosts/DialogHost.h"

#include <QFileDialog>

namespace {

class FileDialogHost : public DialogHost
{
public:
    QString askOpenFile(QWidget *parent, const QString &title, const QStringList &filters,
                        const QString &start) override
    {
        return ask(parent, QFileDialog::AcceptOpen, title, filters, start);
    }

    QString askSaveFile(QWidget *parent, const QString &title, const QStringList &filters,
                        const QString &start) override
    {
        return ask(parent, QFileDialog::AcceptSave, title, filters, start);
    }

private:
    // Any name may be typed, even in the open dialog: a file that cannot be
    // read is reported when it is loaded. No suffix is added, and the save
    // dialog keeps Qt's question before it replaces an existing file.
    static QString ask(QWidget *parent, QFileDialog::AcceptMode mode, const QString &title, const QStringList &filters,
                       const QString &start)
    {
        QFileDialog dialog(parent, title);
        dialog.setAcceptMode(mode);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilters(filters);
        if (!start.isEmpty())
            dialog.selectFile(start);
        if (dialog.exec() != QDialog::Accepted)
            return {};
        return dialog.selectedFiles().value(0);
    }
};

FileDialogHost fileDialogs;
DialogHost *installed = nullptr;

} // namespace

DialogHost &DialogHost::current()
{
    return installed ? *installed : fileDialogs;
}

void DialogHost::install(DialogHost *host)
{
    installed = host;
}
