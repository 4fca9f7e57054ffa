#pragma once

#include <QHash>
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
        // Wake-ups after the first, per second, of the timer that woke most:
        // a timer of one second reads at most 1 however the watch falls
        // between its wake-ups.
        double busiestPerSecond = 0;
        QString busiest;         // which timer that was
        double allPerSecond = 0; // wake-ups of all timers together
        QString timers;          // the busiest few, with their rates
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
        int wakeUps = 0;

        double perSecond(double watchedSeconds) const;
    };
    QHash<QPair<QObject *, int>, Timer> m_timers;
    QObject *m_end = nullptr; // the watch's own timer, which is not counted
};
