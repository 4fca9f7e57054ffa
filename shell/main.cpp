#include "documents/CrashRecovery.h"
#include "platform/AppInfo.h"
#include "platform/CaretBlink.h"
#include "shell/Module1.h"
#include "shell/frmMain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Qt WebEngine needs this set before the application object exists, even
    // though it only starts with the first browser window.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    AppInfo::registerIdentity();
    CaretBlink::limitToOncePerSecond();
    Module1::Main();
    // Once the start-up has run its course: documents are kept from now on,
    // and what a crash left behind is offered.
    CrashRecovery::begin(Module1::MainWindow);
    return app.exec();
}
