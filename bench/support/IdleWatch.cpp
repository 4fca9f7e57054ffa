/*
 * Counts the timer events delivered to any object of the application over a fixed span, through an
 * application-wide event filter, and measures the CPU used meanwhile. watch builds a fresh
 * IdleWatch and installs it. It runs a nested event loop until its own single-shot timer ends it,
 * then removes the filter and ranks the timers by rate into a Result. watchAndReport prints that
 * Result as ChildReport values. Timers are keyed by object and timer id, so two timers on one
 * object are counted apart.
 */
#include "bench/support/IdleWatch.h"

#include "bench/support/ChildReport.h"
#include "bench/support/ProcessStats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>

namespace {

QString describe(QObject *object)
{
    QString name = QString::fromLatin1(object->metaObject()->className());
    if (!object->objectName().isEmpty())
        name += QStringLiteral(" '%1'").arg(object->objectName());
    if (auto *timer = qobject_cast<QTimer *>(object))
        name += QStringLiteral(" (%1 ms)").arg(timer->interval());
    // A QTimer is mostly known by what it serves.
    if (QObject *parent = object->parent())
        name += QStringLiteral(" in %1").arg(QString::fromLatin1(parent->metaObject()->className()));
    return name;
}

} // namespace

double IdleWatch::Timer::perSecond(double watchedSeconds) const
{
    // The first wake-up only marks where the timer stood: a 1000 ms timer seen 3 times in 2.5 s
    // gives (3 - 1) / 2.5 = 0.8, while one seen once gives 1 / seconds.
    return (wakeUps > 1 ? wakeUps - 1 : wakeUps) / watchedSeconds;
}

bool IdleWatch::eventFilter(QObject *watched, QEvent *event)
{
    // Returning false lets every event reach its target unchanged; the watch's own end timer is
    // left out.
    if (event->type() == QEvent::Timer && watched != m_end) {
        const int id = static_cast<QTimerEvent *>(event)->timerId();
        Timer &timer = m_timers[qMakePair(watched, id)];
        // The name is built only on the first wake-up; later ones only count.
        if (timer.wakeUps++ == 0)
            timer.name = describe(watched);
    }
    return false;
}

IdleWatch::Result IdleWatch::watch(int ms)
{
    IdleWatch counter;
    QElapsedTimer clock;
    const qint64 cpuBefore = ProcessStats::cpuMilliseconds();
    clock.start();
    QEventLoop loop;
    QTimer end;
    end.setSingleShot(true);
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    counter.m_end = &end;
    // m_end is set before the filter is installed, and the filter is removed before counter goes
    // out of scope.
    qApp->installEventFilter(&counter);
    end.start(ms);
    loop.exec();
    qApp->removeEventFilter(&counter);
    // The measured time is used rather than ms, since the loop may end late.
    const double seconds = clock.nsecsElapsed() / 1e9;
    const qint64 cpu = ProcessStats::cpuMilliseconds() - cpuBefore;

    Result result;
    result.seconds = seconds;
    // For example, 150 ms of CPU over 3 s gives 50 ms/s.
    result.cpuMsPerSecond = cpu / seconds;
    QList<Timer> timers = counter.m_timers.values();
    std::sort(timers.begin(), timers.end(),
              [seconds](const Timer &a, const Timer &b) { return a.perSecond(seconds) > b.perSecond(seconds); });
    int all = 0;
    QStringList busiest;
    for (const Timer &timer : std::as_const(timers)) {
        // All wake-ups are summed, firsts included, unlike perSecond.
        all += timer.wakeUps;
        if (busiest.size() < 4)
            busiest << QStringLiteral("%1 %2/s").arg(timer.name).arg(timer.perSecond(seconds), 0, 'f', 2);
    }
    result.allPerSecond = all / seconds;
    result.timers = busiest.join(QStringLiteral(", "));
    // With no timer seen, busiest stays empty and its rate 0.
    if (!timers.isEmpty()) {
        result.busiestPerSecond = timers.first().perSecond(seconds);
        result.busiest = timers.first().name;
    }
    return result;
}

void IdleWatch::watchAndReport(int ms)
{
    const Result result = watch(ms);
    ChildReport::value("busiestPerSecond", result.busiestPerSecond);
    ChildReport::value("busiest", result.busiest);
    ChildReport::value("allPerSecond", result.allPerSecond);
    ChildReport::value("timers", result.timers);
    ChildReport::value("cpuMsPerSecond", result.cpuMsPerSecond);
}
