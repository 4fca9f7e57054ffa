// The start-up baseline: the least a Qt program does to show its main window.
// It is ready by the same rule as Vellumark's probe, and then ends.
#include "bench/probes/ProbeMain.h"

#include <QApplication>
#include <QMainWindow>

#include <memory>

namespace {

std::unique_ptr<QMainWindow> window;

} // namespace

Probe describeProbe()
{
    Probe probe;
    probe.program = QStringLiteral("bench_emptywindow");
    probe.prepare = [] { window = std::make_unique<QMainWindow>(); };
    probe.start = [] { window->showMaximized(); };
    probe.window = [] { return static_cast<QWidget *>(window.get()); };
    probe.alsoReady = [] { return QApplication::activeWindow() == window.get(); };
    probe.finish = [] { window.reset(); };
    probe.modes = {{{}, {}, [](const QStringList &) { return true; }, [](const QStringList &) { return 0; }}};
    return probe;
}
