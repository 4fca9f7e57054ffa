/*
 * Routes each download request through the current asker, which is an installed test asker if
 * there is one and otherwise a file save dialog. An empty answer cancels the download; any other
 * path sets the download's directory and file name before accepting it.
 */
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

DialogAsker dialog;
DownloadAsker *installed = nullptr;

} // namespace

DownloadAsker &DownloadAsker::current()
{
    return installed ? *installed : dialog;
}

void DownloadAsker::install(DownloadAsker *asker)
{
    installed = asker;
}

namespace Downloads {

void handle(QWebEngineDownloadRequest *download)
{
    // Without a page, the dialog gets no parent.
    QWidget *parent = download->page() ? QWebEngineView::forPage(download->page()) : nullptr;
    const QString suggested = QDir(download->downloadDirectory()).filePath(download->downloadFileName());
    const QString path = DownloadAsker::current().askSavePath(parent, suggested);
    if (path.isEmpty()) {
        download->cancel();
        return;
    }
    // The chosen path is split into the directory and file name that the request takes separately.
    const QFileInfo target(path);
    download->setDownloadDirectory(target.absolutePath());
    download->setDownloadFileName(target.fileName());
    download->accept();
}

} // namespace Downloads
