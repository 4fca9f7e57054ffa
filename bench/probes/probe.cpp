// Vellumark itself, started as its own main() starts it, ready once document 1
// has the focus, and then measuring (ProbeMain.cpp runs it):
//   bench_probe startup                      ready once document 1 has the focus
//   bench_probe memory FILE [ungrouped]      memory growth from opening FILE
//   bench_probe open FILE [normal]           the time to open FILE, in a
//                                            maximized document window or one
//                                            of the default size
//   bench_probe browser URL                  a browser window loading URL
//   bench_probe idle FILE SECONDS [URL]      timers and CPU while left alone
#include "bench/probes/BrowserOpener.h"
#include "bench/probes/ProbeMain.h"
#include "bench/support/ChildReport.h"
#include "bench/support/IdleWatch.h"
#include "bench/support/MdiChild.h"
#include "bench/support/ProcessStats.h"
#include "bench/support/Settle.h"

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

Probe describeProbe()
{
    Probe probe;
    probe.program = QStringLiteral("bench_probe");
    probe.sharesOpenGlContexts = true;
    probe.prepare = [] {
        AppInfo::registerIdentity();
        CaretBlink::limitToOncePerSecond();
    };
    probe.start = [] { Module1::Main(); };
    probe.window = [] { return static_cast<QWidget *>(Module1::MainWindow.data()); };
    probe.alsoReady = documentHasFocus;
    // Its web views must go before the application object does.
    probe.finish = [] { delete Module1::MainWindow.data(); };
    // One argument, and a word after it that may be there.
    const auto optional = [](const char *word) {
        return [=](const QStringList &arguments) {
            return arguments.size() == 1 || arguments.value(1) == QLatin1String(word);
        };
    };
    probe.modes = {
        {QStringLiteral("startup"),
         {},
         [](const QStringList &) { return true; },
         [](const QStringList &) { return 0; }},
        {QStringLiteral("memory"), QStringLiteral("FILE [ungrouped]"), optional("ungrouped"),
         [](const QStringList &arguments) { return memory(arguments.at(0), arguments.size() == 1); }},
        {QStringLiteral("open"), QStringLiteral("FILE [normal]"), optional("normal"),
         [](const QStringList &arguments) { return openOnly(arguments.at(0), arguments.size() == 1); }},
        {QStringLiteral("browser"), QStringLiteral("URL"),
         [](const QStringList &arguments) { return arguments.size() == 1; },
         [](const QStringList &arguments) { return browser(QUrl(arguments.at(0))); }},
        {QStringLiteral("idle"), QStringLiteral("FILE SECONDS [URL]"),
         [](const QStringList &arguments) { return arguments.size() >= 2; },
         [](const QStringList &arguments) {
             return idle(arguments.at(0), arguments.at(1).toInt(), QUrl(arguments.value(2)));
         }},
    };
    return probe;
}
