#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Tells when a starting program is ready for its user: its main window is on
// screen and painted, and whatever else the caller waits for holds (a
// document with the focus, say). Both sides of a start-up comparison use it,
// so that they are judged by the same rule.
class ReadyWatch : public QObject
{
public:
    using Condition = std::function<bool()>;
    using Action = std::function<void()>;

    // The window may still be null: `window` is asked for it each time.
    ReadyWatch(std::function<QWidget *()> window, Condition alsoReady, Action whenReady);
    ~ReadyWatch() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void check();

    std::function<QWidget *()> m_window;
    Condition m_alsoReady;
    Action m_whenReady;
    bool m_painted = false;
    bool m_checkQueued = false;
    bool m_done = false;
};
