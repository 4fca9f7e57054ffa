// Bare Qt doing what Vellumark does in a browser case, as its baseline, ready
// once its window is active (ProbeMain.cpp runs it):
//   bench_bare webview URL                  a QWebEngineView loading URL
//   bench_bare idle FILE SECONDS [URL]      a QPlainTextEdit holding FILE (and
//                                           a view of URL) left alone
#include "bench/probes/ProbeMain.h"
#include "bench/support/ChildReport.h"
#include "bench/support/IdleWatch.h"
#include "bench/support/PageLoad.h"
#include "bench/support/Settle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QWebEngineView>

#include <memory>

namespace {

// 600000 ms is ten minutes, the same timeout probe.cpp gives its browser window, so a slow page is
// judged alike on both sides.
constexpr int LoadTimeoutMs = 600000;

// Global because prepare, start, window, alsoReady and finish take no arguments yet must share one
// window; finish resets it, destroying the window and every widget parented under it.
std::unique_ptr<QMainWindow> window;
// Created in prepare and owned by window once it is the central widget, so the modes can only use
// it after prepare has run.
QMdiArea *area = nullptr;

// The subwindow is maximized and the load begun inside the start callback, which PageLoad::wait
// calls only after it has connected to loadFinished, so even a quick load is seen; the local
// window here is the MDI child, not the global main window.
bool showPage(QMdiArea *area, const QUrl &url, QString *error)
{
    auto *view = new QWebEngineView;
    QMdiSubWindow *window = area->addSubWindow(view);
    return PageLoad::wait(
        view, url,
        [&] {
            window->showMaximized();
            view->load(url);
        },
        LoadTimeoutMs, error);
}

// The clock starts before the view is created, so view construction and subwindow setup count in
// loadMs; nanoseconds over 1e6 give fractional milliseconds, for example 1234567 ns reports 1.235.
int webview(QMdiArea *area, const QUrl &url)
{
    QElapsedTimer clock;
    clock.start();
    QString error;
    if (!showPage(area, url, &error))
        return ChildReport::fail(error);
    ChildReport::value("loadMs", clock.nsecsElapsed() / 1e6);
    return 0;
}

int idle(QMdiArea *area, const QString &path, int seconds, const QUrl &url)
{
    QFile file(path);
    // On failure the reason goes out as an error line and the probe ends with 1.
    if (!file.open(QIODevice::ReadOnly))
        return ChildReport::fail(file.errorString());
    auto *editor = new QPlainTextEdit;
    editor->setPlainText(QString::fromUtf8(file.readAll()));
    area->addSubWindow(editor)->showMaximized();
    // The editor is painted before any page is loaded, so the two do not compete.
    Settle::untilRepainted(editor->viewport());
    QString error;
    // An empty URL, as when no third argument was given, skips the browser.
    if (!url.isEmpty() && !showPage(area, url, &error))
        return ChildReport::fail(error);
    Settle::idle(1000);
    // SECONDS comes from toInt, so a word that is not a number gives 0 and a watch of 0 ms.
    IdleWatch::watchAndReport(seconds * 1000);
    return 0;
}

} // namespace

Probe describeProbe()
{
    Probe probe;
    probe.program = QStringLiteral("bench_bare");
    probe.sharesOpenGlContexts = true;
    probe.prepare = [] {
        window = std::make_unique<QMainWindow>();
        area = new QMdiArea;
        window->setCentralWidget(area);
    };
    probe.start = [] { window->showMaximized(); };
    probe.window = [] { return static_cast<QWidget *>(window.get()); };
    probe.alsoReady = [] { return QApplication::activeWindow() == window.get(); };
    probe.finish = [] { window.reset(); };
    probe.modes = {
        {QStringLiteral("webview"), QStringLiteral("URL"),
         [](const QStringList &arguments) { return arguments.size() == 1; },
         [](const QStringList &arguments) { return webview(area, QUrl(arguments.at(0))); }},
        {QStringLiteral("idle"), QStringLiteral("FILE SECONDS [URL]"),
         [](const QStringList &arguments) { return arguments.size() >= 2; },
         [](const QStringList &arguments) {
             // value(2) yields an empty string when only FILE and SECONDS are given, which makes
             // an empty QUrl and so no browser.
             return idle(area, arguments.at(0), arguments.at(1).toInt(), QUrl(arguments.value(2)));
         }},
    };
    return probe;
}
