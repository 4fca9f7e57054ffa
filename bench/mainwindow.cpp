// The end-to-end start-up baseline: Vellumark's own main window, with its
// menus, toolbar, status bar and MDI area, shown empty the moment the program
// starts: no splash screen, no document window, nothing offered from a crash.
// It then runs until it is ended, so that it can be watched from outside.
#include "platform/editor/CaretBlink.h"
#include "platform/forms/AppInfo.h"
#include "shell/frmMain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    AppInfo::registerIdentity();
    CaretBlink::limitToOncePerSecond();
    auto *window = new frmMain;
    window->showMaximized();
    return app.exec();
}
