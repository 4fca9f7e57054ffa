/*
 * Finds the browser library's window-opening function by name on the first call and keeps it in a
 * static, so later calls go straight to it.
 */
#include "shell/BrowserLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace {

using OpenWindow = QWidget *(*)(QMdiArea *, const QString &);

QString modulePath()
{
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral(VELLUMARK_BROWSER_DIR "/libvellumark_browser.so"));
}

} // namespace

namespace BrowserLoader {

Opened open(QMdiArea *area, const QString &startingAddress)
{
    // Once loaded, the library stays for the rest of the run.
    static OpenWindow openWindow = nullptr;
    if (!openWindow) {
        QLibrary library(modulePath());
        openWindow = reinterpret_cast<OpenWindow>(library.resolve("vellumarkOpenBrowserWindow"));
        // On failure the static stays null, so the next call tries loading the library again.
        if (!openWindow)
            return {nullptr, library.errorString()};
    }
    return {openWindow(area, startingAddress), {}};
}

} // namespace BrowserLoader
