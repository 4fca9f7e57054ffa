#include "shell/Module1.h"

#include "shell/frmMain.h"
#include "shell/frmSplash.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLayout>
#include <QThread>
#include <QWindow>

namespace Module1 {

QPointer<frmMain> MainWindow;

namespace {

// A display server maps a new window in its own time, and until then nothing
// drawn into it reaches the screen. Only its answers are taken in meanwhile,
// never the user's input, and not for long: a splash that stays blank is no
// reason to delay the start.
void waitUntilOnScreen(QWidget *widget)
{
    const QWindow *window = widget->windowHandle();
    const QDeadlineTimer deadline(500);
    while (window && !window->isExposed() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        QThread::msleep(5);
    }
}

// Everything that showing a window first does, short of putting it on the
// screen: its styles, its layout and its native window. Done while the splash
// is still up, only the mapping is left once it has gone, so that the screen
// shows neither window for as short a time as can be.
void prepareToShow(QWidget *widget)
{
    widget->ensurePolished();
    if (QLayout *layout = widget->layout())
        layout->activate();
    widget->winId();
}

} // namespace

void Main()
{
    auto *splash = new frmSplash;
    splash->show();
    waitUntilOnScreen(splash);
    // The event loop does not run until Main returns, so this repaint is what
    // draws the splash while the main window is built.
    splash->repaint();

    MainWindow = new frmMain;
    MainWindow->Form_Load();
    prepareToShow(MainWindow);

    delete splash;

    MainWindow->showMaximized();
}

} // namespace Module1
