#include "bench/support/Settle.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// Ends `loop` when the watched widget receives an event of the awaited type.
// The loop finishes the event it is handling before it returns, so an event
// seen here has been handled by the time the caller goes on.
class Waiter : public QObject
{
public:
    Waiter(QEventLoop *loop, QWidget *widget, QEvent::Type type)
        : m_loop(loop)
        , m_widget(widget)
        , m_type(type)
    {
        widget->installEventFilter(this);
    }

    ~Waiter() override
    {
        if (m_widget)
            m_widget->removeEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == m_type)
            m_loop->quit();
        return false;
    }

private:
    QEventLoop *m_loop;
    QPointer<QWidget> m_widget;
    QEvent::Type m_type;
};

bool runUntil(QEventLoop &loop, int timeoutMs)
{
    bool timedOut = false;
    QTimer::singleShot(timeoutMs, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    loop.exec();
    return !timedOut;
}

} // namespace

namespace Settle {

bool untilPainted(QWidget *widget, int timeoutMs)
{
    QEventLoop loop;
    Waiter waiter(&loop, widget, QEvent::Paint);
    return runUntil(loop, timeoutMs);
}

bool untilRepainted(QWidget *widget, int timeoutMs)
{
    QEventLoop loop;
    Waiter waiter(&loop, widget, QEvent::Paint);
    widget->update();
    return runUntil(loop, timeoutMs);
}

bool typeKey(QWidget *target, int key, const QString &text, int timeoutMs)
{
    QEventLoop loop;
    Waiter waiter(&loop, target, QEvent::KeyRelease);
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
    if (!runUntil(loop, timeoutMs))
        return false;
    QCoreApplication::sendPostedEvents();
    return true;
}

void drain()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace Settle
