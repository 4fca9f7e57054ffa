#pragma once

#include <QString>

class QWebEngineDownloadRequest;
class QWidget;

// Asks where a download goes; the real one shows a save dialog, tests answer.
class DownloadAsker
{
public:
    virtual ~DownloadAsker() = default;
    // The full path to save to, or empty when nothing is to be saved.
    virtual QString askSavePath(QWidget *parent, const QString &suggestedPath) = 0;
};

namespace Downloads {

// nullptr puts the save dialog back.
void setAsker(DownloadAsker *asker);

// A page may offer a file, but it is saved only where the person chooses;
// otherwise the download is cancelled.
void handle(QWebEngineDownloadRequest *download);

} // namespace Downloads
