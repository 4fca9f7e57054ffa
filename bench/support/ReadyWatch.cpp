#include "bench/support/ReadyWatch.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

ReadyWatch::ReadyWatch(std::function<QWidget *()> window, Condition alsoReady, Action whenReady)
    : m_window(std::move(window))
    , m_alsoReady(std::move(alsoReady))
    , m_whenReady(std::move(whenReady))
{
    qApp->installEventFilter(this);
}

ReadyWatch::~ReadyWatch()
{
    qApp->removeEventFilter(this);
}

// Only events that can complete readiness lead to a look; the look itself
// waits until the event has been handled, so a paint counts once it is done.
bool ReadyWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (m_done)
        return false;
    switch (event->type()) {
    case QEvent::Paint: {
        QWidget *window = m_window();
        auto *widget = qobject_cast<QWidget *>(watched);
        if (window && widget && widget->window() == window && window->windowHandle()
            && window->windowHandle()->isExposed())
            m_painted = true;
        break;
    }
    case QEvent::FocusIn:
    case QEvent::Expose:
    case QEvent::WindowActivate:
    case QEvent::Show:
        break;
    default:
        return false;
    }
    if (!m_checkQueued) {
        m_checkQueued = true;
        QTimer::singleShot(0, this, &ReadyWatch::check);
    }
    return false;
}

void ReadyWatch::check()
{
    m_checkQueued = false;
    QWidget *window = m_window();
    if (m_done || !m_painted || !window || !window->isVisible() || !m_alsoReady())
        return;
    m_done = true;
    m_whenReady();
}
