#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QWebEngineView;

// Both sides of the browser comparison wait for their page in the same way.
namespace PageLoad {

// Calls `start`, then runs the event loop until `view` has finished loading
// `url`; false with `error` set when it failed or took longer than timeoutMs.
bool wait(QWebEngineView *view, const QUrl &url, const std::function<void()> &start, int timeoutMs,
          QString *error);

} // namespace PageLoad
