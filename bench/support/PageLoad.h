#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

// Both sides of the browser comparison wait for their page in the same way.
// The view is reached through its meta-object only, so that the editor's side
// of the comparison never links the web engine itself: the editor loads it.
namespace PageLoad {

// Calls `start`, then runs the event loop until `view` (a QWebEngineView) has
// finished loading `url`; false with `error` set when it failed or took longer
// than timeoutMs.
bool wait(QObject *view, const QUrl &url, const std::function<void()> &start, int timeoutMs, QString *error);

class Watcher : public QObject
{
    Q_OBJECT

public:
    std::function<void(bool)> onFinished;

public slots:
    void finished(bool ok) { onFinished(ok); }
};

} // namespace PageLoad
