#include "documents/CrashRecovery.h"
#include "platform/editor/CaretBlink.h"
#include "platform/forms/AppInfo.h"
#include "shell/CommandLine.h"
#include "shell/Module1.h"
#include "shell/frmMain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Qt WebEngine needs this set before the application object exists, even
    // though it only starts with the first browser window.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // An answer on the terminal shows no window, and so does not need a
    // display: it is given where there is none too.
    if (CommandLine::answersOnly(argc, argv) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppInfo::registerIdentity();
    CaretBlink::limitToOncePerSecond();
    if (const std::optional<int> exitCode = CommandLine::start(QCoreApplication::arguments()))
        return *exitCode;
    // Once the start-up has run its course: documents are kept from now on,
    // and what a crash left behind is offered.
    CrashRecovery::begin(Module1::MainWindow);
    return app.exec();
}
