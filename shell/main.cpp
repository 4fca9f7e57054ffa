#include "platform/AppInfo.h"
#include "platform/CaretBlink.h"
#include "shell/Module1.h"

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
    return app.exec();
}
