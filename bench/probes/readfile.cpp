// The end-to-end baseline of opening a file: what any editor needs before it
// can show one, its bytes read and decoded, in a process of its own.
//   bench_readfile FILE     reports readMs
#include "bench/probes/ProbeMain.h"
#include "bench/support/ChildReport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringDecoder>

namespace {

int readFile(const QString &path)
{
    QElapsedTimer clock;
    clock.start();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ChildReport::fail(file.errorString());
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    const double ms = clock.nsecsElapsed() / 1e6;
    if (text.isEmpty() && !bytes.isEmpty())
        return ChildReport::fail(QStringLiteral("nothing decoded"));
    ChildReport::value("readMs", ms);
    return 0;
}

} // namespace

Probe describeProbe()
{
    Probe probe;
    probe.program = QStringLiteral("bench_readfile");
    probe.widgets = false;
    probe.modes = {{{},
                    QStringLiteral("FILE"),
                    [](const QStringList &arguments) { return arguments.size() == 1; },
                    [](const QStringList &arguments) { return readFile(arguments.at(0)); }}};
    return probe;
}
