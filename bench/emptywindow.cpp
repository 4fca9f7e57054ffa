// The start-up baseline: the least a Qt program does to show its main window.
// It tells the benchmark "ready" by the same rule as Vellumark's probe.
#include "ChildReport.h"
#include "ReadyWatch.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    ReadyWatch watch([&] { return static_cast<QWidget *>(&window); },
                     [&] { return QApplication::activeWindow() == &window; },
                     [] {
                         ChildReport::ready();
                         QCoreApplication::exit(0);
                     });
    window.showMaximized();
    return app.exec();
}
