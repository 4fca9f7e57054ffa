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
        double busiestPerSecond = 0; // wake-ups of the one timer that fired most
        QString busiest;             // which timer that was
        double allPerSecond = 0;     // wake-ups of all timers together
        QString timers;              // the busiest few, with their rates
        double cpuMsPerSecond = 0;
    };

    // Runs the event loop for the given time, counting.
    static Result watch(int ms);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Timer
    {
        QString name;
        int wakeUps = 0;
    };
    QHash<QPair<QObject *, int>, Timer> m_timers;
    QObject *m_end = nullptr; // the watch's own timer, which is not counted
};
