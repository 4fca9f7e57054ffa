#include "shell/Module1.h"

#include "shell/frmMain.h"
#include "shell/frmSplash.h"

namespace Module1 {

QPointer<frmMain> MainWindow;

void Main()
{
    auto *splash = new frmSplash;
    splash->show();
    // The event loop does not run until Main returns, so this repaint is what
    // draws the splash while the main window is built.
    splash->repaint();

    MainWindow = new frmMain;
    MainWindow->Form_Load();

    delete splash;

    MainWindow->showMaximized();
}

} // namespace Module1
