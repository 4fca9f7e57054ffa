/*
 * Waits in a nested event loop until a web view reports loadFinished for one URL. The view is
 * reached only by name: its signal is connected to a Watcher whose slot calls a lambda, and that
 * lambda reads the view's url property.
 */
#include "bench/support/PageLoad.h"

#include <QEventLoop>
#include <QTimer>
#include <QVariant>

namespace PageLoad {

bool wait(QObject *view, const QUrl &url, const std::function<void()> &start, int timeoutMs, QString *error)
{
    QEventLoop loop;
    bool finished = false;
    bool ok = false;
    Watcher watcher;
    // A view may finish other loads first, such as an empty start page.
    watcher.onFinished = [&](bool success) {
        const QUrl shown = view->property("url").toUrl();
        if (shown.adjusted(QUrl::StripTrailingSlash) != url.adjusted(QUrl::StripTrailingSlash))
            return;
        finished = true;
        ok = success;
        loop.quit();
    };
    if (!QObject::connect(view, SIGNAL(loadFinished(bool)), &watcher, SLOT(finished(bool)))) {
        *error = QStringLiteral("not a web view");
        return false;
    }
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    start();
    // A load already finished during start leaves the loop unstarted.
    if (!finished)
        loop.exec();
    if (!finished)
        *error = QStringLiteral("page not loaded in time");
    else if (!ok)
        *error = QStringLiteral("page failed to load");
    return finished && ok;
}

} // namespace PageLoad
