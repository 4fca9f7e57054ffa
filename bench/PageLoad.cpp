/*
 * Runs a local event loop until a web view finishes loading the given URL or the timeout passes,
 * and gives the reason for failure in *error.
 */
#include "PageLoad.h"

#include <QEventLoop>
#include <QTimer>
#include <QWebEngineView>

namespace PageLoad {

bool wait(QWebEngineView *view, const QUrl &url, const std::function<void()> &start, int timeoutMs,
          QString *error)
{
    QEventLoop loop;
    bool finished = false;
    bool ok = false;
    // A view may finish other loads first, such as an empty start page.
    QObject::connect(view, &QWebEngineView::loadFinished, &loop, [&](bool success) {
        // Compared with any trailing slash removed, so "a/b/" matches "a/b"; loads of other URLs
        // are ignored.
        if (view->url().adjusted(QUrl::StripTrailingSlash) != url.adjusted(QUrl::StripTrailingSlash))
            return;
        finished = true;
        ok = success;
        loop.quit();
    });
    // The timeout quits the same loop.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // Started only after both are connected; if the load finishes inside start, exec is skipped.
    start();
    if (!finished)
        loop.exec();
    if (!finished)
        *error = QStringLiteral("page not loaded in time");
    else if (!ok)
        *error = QStringLiteral("page failed to load");
    return finished && ok;
}

} // namespace PageLoad
