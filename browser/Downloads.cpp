#include "browser/Downloads.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QWebEngineDownloadRequest>
#include <QWebEngineView>

namespace {

class DialogAsker : public DownloadAsker
{
public:
    QString askSavePath(QWidget *parent, const QString &suggestedPath) override
    {
        return QFileDialog::getSaveFileName(parent, QCoreApplication::translate("Downloads", "Save File"),
                                            suggestedPath);
    }
};

DownloadAsker *installedAsker = nullptr;

DownloadAsker *asker()
{
    static DialogAsker dialog;
    return installedAsker ? installedAsker : &dialog;
}

} // namespace

namespace Downloads {

void setAsker(DownloadAsker *asker)
{
    installedAsker = asker;
}

void handle(QWebEngineDownloadRequest *download)
{
    QWidget *parent = download->page() ? QWebEngineView::forPage(download->page()) : nullptr;
    const QString suggested = QDir(download->downloadDirectory()).filePath(download->downloadFileName());
    const QString path = asker()->askSavePath(parent, suggested);
    if (path.isEmpty()) {
        download->cancel();
        return;
    }
    const QFileInfo target(path);
    download->setDownloadDirectory(target.absolutePath());
    download->setDownloadFileName(target.fileName());
    download->accept();
}

} // namespace Downloads
