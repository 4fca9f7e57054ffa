// The end-to-end start-up baseline: Vellumark's own main window, with its
// menus, toolbar, status bar and MDI area, shown empty the moment the program
// starts: no splash screen, no document window, nothing offered from a crash.
// It then runs until it is ended, so that it can be watched from outside.
#include "bench/probes/ProbeMain.h"

#include "platform/editor/CaretBlink.h"
#include "platform/forms/AppInfo.h"
#include "shell/frmMain.h"

Probe describeProbe()
{
    Probe probe;
    probe.program = QStringLiteral("bench_mainwindow");
    probe.sharesOpenGlContexts = true;
    probe.prepare = [] {
        AppInfo::registerIdentity();
        CaretBlink::limitToOncePerSecond();
    };
    probe.start = [] {
        auto *window = new frmMain;
        window->showMaximized();
    };
    probe.modes = {{{}, {}, [](const QStringList &) { return true; }, {}}};
    return probe;
}
