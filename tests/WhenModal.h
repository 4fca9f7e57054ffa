#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace TestSupport {

// Runs act on the first modal window of type W once it is up; a modal dialog
// runs its own event loop, so this is how a test reaches it. A window that
// never comes leaves found false.
template <typename W>
void whenModal(std::function<void(W *)> act, bool *found)
{
    *found = false;
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act, found] {
        if (auto *window = qobject_cast<W *>(QApplication::activeModalWidget()); window && window->isVisible()) {
            timer->deleteLater();
            timer->stop();
            *found = true;
            act(window);
        }
    });
    timer->start();
    QTimer::singleShot(20000, timer, [timer] {
        // Unblocks a test whose window never came up as expected.
        if (QWidget *stuck = QApplication::activeModalWidget())
            stuck->close();
        timer->deleteLater();
    });
}

} // namespace TestSupport
