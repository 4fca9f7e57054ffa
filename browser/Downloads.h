#pragma once

#include <QString>

class QWebEngineDownloadRequest;
class QWidget;

// Asks where a download goes. The program shows a save dialog; tests install
// a host of their own that answers instead of a person. It lives here rather
// than with the other hosts because this library, loaded when the first
// browser window opens, carries its own hidden copy of those.
class DownloadAsker
{
public:
    virtual ~DownloadAsker() = default;
    // The full path to save to, or empty when nothing is to be saved.
    virtual QString askSavePath(QWidget *parent, const QString &suggestedPath) = 0;

    static DownloadAsker &current();
    // Makes asker the one every download asks; nullptr brings back the save
    // dialog.
    static void install(DownloadAsker *asker);
};

namespace Downloads {

// A page may offer a file, but it is saved only where the person chooses;
// otherwise the download is cancelled.
void handle(QWebEngineDownloadRequest *download);

} // namespace Downloads
