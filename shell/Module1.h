#pragma once

#include <QPointer>

class frmMain;

// The program's start-up: the splash, then the one main window.
namespace Module1 {

// The one main window, set once by Main and kept for the rest of the run.
extern QPointer<frmMain> MainWindow;

void Main();

} // namespace Module1
