// The main() of every probe program: each only describes itself (see
// ProbeMain.h), so that all start, tell when they are ready and report in
// the same way.
#include "bench/probes/ProbeMain.h"

#include "bench/support/ChildReport.h"
#include "bench/support/ReadyWatch.h"

#include <QApplication>
#include <QCoreApplication>

#include <memory>

namespace {

QString usage(const Probe &probe)
{
    QStringList modes;
    for (const Probe::Mode &mode : probe.modes)
        modes << QStringList{mode.name, mode.arguments}.join(QLatin1Char(' ')).trimmed();
    return QStringLiteral("usage: %1 %2").arg(probe.program, modes.join(QStringLiteral(" | ")));
}

// The mode the arguments ask for, and the arguments that are its own.
const Probe::Mode *chosenMode(const Probe &probe, const QStringList &arguments, QStringList *own)
{
    for (const Probe::Mode &mode : probe.modes) {
        const bool named = !mode.name.isEmpty();
        if (named && arguments.value(0) != mode.name)
            continue;
        const QStringList rest = named ? arguments.mid(1) : arguments;
        if (mode.accepts(rest)) {
            *own = rest;
            return &mode;
        }
    }
    return nullptr;
}

} // namespace

int main(int argc, char *argv[])
{
    const Probe probe = describeProbe();
    if (probe.sharesOpenGlContexts)
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    const std::unique_ptr<QCoreApplication> app(probe.widgets ? new QApplication(argc, argv)
                                                              : new QCoreApplication(argc, argv));
    if (probe.prepare)
        probe.prepare();

    QStringList arguments;
    const Probe::Mode *mode = chosenMode(probe, QCoreApplication::arguments().mid(1), &arguments);
    if (!mode)
        return ChildReport::fail(usage(probe));

    if (!probe.window) {
        if (probe.start)
            probe.start();
        return mode->measure ? mode->measure(arguments) : app->exec();
    }
    ReadyWatch watch(probe.window, probe.alsoReady, [&] {
        ChildReport::ready();
        QCoreApplication::exit(mode->measure(arguments));
    });
    probe.start();
    const int exitCode = app->exec();
    if (probe.finish)
        probe.finish();
    return exitCode;
}
