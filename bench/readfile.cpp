// The end-to-end baseline of opening a file: what any editor needs before it
// can show one, its bytes read and decoded, in a process of its own.
//   bench_readfile FILE     reports readMs
#include "ChildReport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringDecoder>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2)
        return ChildReport::fail(QStringLiteral("usage: bench_readfile FILE"));
    QElapsedTimer clock;
    clock.start();
    QFile file(app.arguments().at(1));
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
