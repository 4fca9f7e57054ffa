// Vellumark itself, started as its own main() starts it, with a way to tell
// the benchmark when it is ready and what it then measured:
//   bench_probe startup                      ready once document 1 has the focus
//   bench_probe memory FILE [ungrouped]      memory growth from opening FILE
//   bench_probe open FILE [normal]           the time to open FILE, in a
//                                            maximized document window or one
//                                            of the default size
//   bench_probe browser URL                  a browser window loading URL
//   bench_probe idle FILE SECONDS [URL]      timers and CPU while left alone
#include "BrowserOpener.h"
#include "ChildReport.h"
#include "IdleWatch.h"
#include "MdiChild.h"
#include "ProcessStats.h"
#include "ReadyWatch.h"
#include "Settle.h"

#include "documents/frmDocument.h"
#include "platform/editor/CaretBlink.h"
#include "platform/editor/RichTextBox.h"
#include "platform/forms/AppInfo.h"
#include "platform/text/TextModel.h"
#include "shell/Module1.h"
#include "shell/frmMain.h"

#include <QApplication>
#include <QElapsedTimer>

namespace {

constexpr int LoadTimeoutMs = 600000;

frmDocument *activeDocument()
{
    return Module1::MainWindow ? qobject_cast<frmDocument *>(Module1::MainWindow->activeChild()) : nullptr;
}

bool documentHasFocus()
{
    frmDocument *document = activeDocument();
    return document && QApplication::focusWidget() == document->rtfText;
}

bool open(frmDocument *document, const QString &path, QString *error, bool maximized = true)
{
    if (maximized)
        maximizeChild(document);
    Settle::untilRepainted(document->rtfText->viewport());
    const FileResult loaded = document->rtfText->LoadFile(path);
    if (!loaded.ok) {
        *error = loaded.error;
        return false;
    }
    document->setCaption(path);
    if (!Settle::untilPainted(document->rtfText->viewport())) {
        *error = QStringLiteral("document not painted in time");
        return false;
    }
    return true;
}

int memory(const QString &path, bool grouped)
{
    if (!grouped) {
        BlockLimits limits;
        limits.groupingFrom = std::numeric_limits<qsizetype>::max();
        activeDocument()->rtfText->model()->setLimits(limits);
    }
    const qint64 before = ProcessStats::residentBytes();
    QElapsedTimer clock;
    clock.start();
    QString error;
    if (!open(activeDocument(), path, &error))
        return ChildReport::fail(error);
    ChildReport::value("loadMs", clock.nsecsElapsed() / 1e6);
    // What the program settles to, once the work that opening left queued is done.
    Settle::idle(200);
    ChildReport::value("growthBytes", double(ProcessStats::residentBytes() - before));
    ChildReport::value("peakGrowthBytes", double(ProcessStats::peakResidentBytes() - before));
    return 0;
}

int openOnly(const QString &path, bool maximized)
{
    QElapsedTimer clock;
    clock.start();
    QString error;
    if (!open(activeDocument(), path, &error, maximized))
        return ChildReport::fail(error);
    ChildReport::value("loadMs", clock.nsecsElapsed() / 1e6);
    return 0;
}

int browser(const QUrl &url)
{
    QElapsedTimer clock;
    clock.start();
    QString error;
    if (!openBrowserWindow(Module1::MainWindow, url, LoadTimeoutMs, &error))
        return ChildReport::fail(error);
    ChildReport::value("loadMs", clock.nsecsElapsed() / 1e6);
    return 0;
}

int idle(const QString &path, int seconds, const QUrl &url)
{
    QString error;
    if (!open(activeDocument(), path, &error))
        return ChildReport::fail(error);
    if (!url.isEmpty() && !openBrowserWindow(Module1::MainWindow, url, LoadTimeoutMs, &error))
        return ChildReport::fail(error);
    // Whatever opening started may finish first; the user is not yet away.
    Settle::idle(1000);
    IdleWatch::watchAndReport(seconds * 1000);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    AppInfo::registerIdentity();
    CaretBlink::limitToOncePerSecond();

    const QStringList arguments = app.arguments().mid(1);
    const QString mode = arguments.value(0);
    std::function<int()> measure;
    if (mode == QLatin1String("startup"))
        measure = [] { return 0; };
    else if (mode == QLatin1String("memory")
             && (arguments.size() == 2 || arguments.value(2) == QLatin1String("ungrouped")))
        measure = [=] { return memory(arguments.at(1), arguments.size() == 2); };
    else if (mode == QLatin1String("open") && (arguments.size() == 2 || arguments.value(2) == QLatin1String("normal")))
        measure = [=] { return openOnly(arguments.at(1), arguments.size() == 2); };
    else if (mode == QLatin1String("browser") && arguments.size() == 2)
        measure = [=] { return browser(QUrl(arguments.at(1))); };
    else if (mode == QLatin1String("idle") && arguments.size() >= 3)
        measure = [=] { return idle(arguments.at(1), arguments.at(2).toInt(), QUrl(arguments.value(3))); };
    else
        return ChildReport::fail(
            QStringLiteral("usage: bench_probe startup | memory FILE [ungrouped] | open FILE [normal] | "
                           "browser URL | idle FILE SECONDS [URL]"));

    ReadyWatch watch([] { return static_cast<QWidget *>(Module1::MainWindow.data()); }, documentHasFocus,
                     [&] {
                         ChildReport::ready();
                         QCoreApplication::exit(measure());
                     });
    Module1::Main();
    const int exitCode = app.exec();
    // Its web views must go before the application object does.
    delete Module1::MainWindow.data();
    return exitCode;
}
