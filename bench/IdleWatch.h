#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

// Watches a program that the user has left alone: every timer of the
// user-interface thread that fires, and the CPU time that the process and its
// helpers use meanwhile.
class IdleWatch : public QObject
{
public:
    struct Result
    {
        double seconds = 0;
        // How often the timer that wakes most often wakes, by the typical
        // time between its wake-ups: a timer of one second reads 1 whether
        // the watch caught 10 or 11 of them, or one came late and the next
        // caught up.
        double busiestPerSecond = 0;
        QString busiest;             // which timer that was
        double allPerSecond = 0;     // wake-ups of all timers together
        QString timers;              // the busiest few, with their rates
        double cpuMsPerSecond = 0;
    };

    // Runs the event loop for the given time, counting.
    static Result watch(int ms);
    // The same, handing the figures to the benchmark that started the program.
    static void watchAndReport(int ms);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Timer
    {
        QString name;
        QList<qint64> times; // nanoseconds into the watch

        double perSecond(double watchedSeconds) const;
    };
    QHash<QPair<QObject *, int>, Timer> m_timers;
    QObject *m_end = nullptr; // the watch's own timer, which is not counted
    QElapsedTimer m_clock;
};
