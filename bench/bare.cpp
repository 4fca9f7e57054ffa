// Bare Qt doing what Vellumark does in a browser case, as its baseline:
//   bench_bare webview URL                  a QWebEngineView loading URL
//   bench_bare idle FILE SECONDS [URL]      a QPlainTextEdit holding FILE (and
//                                           a view of URL) left alone
#include "ChildReport.h"
#include "IdleWatch.h"
#include "PageLoad.h"
#include "ReadyWatch.h"
#include "Settle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QWebEngineView>

namespace {

// How long showPage waits for the page to finish loading: 600000 ms, ten minutes.
constexpr int LoadTimeoutMs = 600000;

// The view is placed in the MDI area first. PageLoad::wait then calls the lambda, so showing the
// window and starting the load happen only once the wait is in place to see the load finish.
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

int webview(QMdiArea *area, const QUrl &url)
{
    // The clock starts before the view exists, so loadMs covers creating the view and its window
    // as well as the load. It is reported in milliseconds, so 1234000000 ns gives 1234.
    QElapsedTimer clock;
    clock.start();
    QString error;
    if (!showPage(area, url, &error))
        return ChildReport::fail(error);
    ChildReport::value("loadMs", clock.nsecsElapsed() / 1e6);
    return 0;
}

// A SECONDS argument that is not a number gives 0. An absent URL gives an empty QUrl, and the
// browser window is then skipped.
int idle(QMdiArea *area, const QString &path, int seconds, const QUrl &url)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ChildReport::fail(file.errorString());
    auto *editor = new QPlainTextEdit;
    // The file's bytes are decoded as UTF-8 and the editor is filled in one call.
    editor->setPlainText(QString::fromUtf8(file.readAll()));
    area->addSubWindow(editor)->showMaximized();
    Settle::untilRepainted(editor->viewport());
    QString error;
    if (!url.isEmpty() && !showPage(area, url, &error))
        return ChildReport::fail(error);
    Settle::idle(1000);
    IdleWatch::watchAndReport(seconds * 1000);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt WebEngine needs contexts shared, and the attribute must be set before the application
    // object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QMainWindow window;
    auto *area = new QMdiArea;
    window.setCentralWidget(area);

    const QStringList arguments = app.arguments().mid(1);
    const QString mode = arguments.value(0);
    std::function<int()> measure;
    // webview takes exactly one argument after the mode and idle at least two; anything else fails
    // with the usage text before any window is shown.
    if (mode == QLatin1String("webview") && arguments.size() == 2)
        measure = [=] { return webview(area, QUrl(arguments.at(1))); };
    else if (mode == QLatin1String("idle") && arguments.size() >= 3)
        measure = [=] { return idle(area, arguments.at(1), arguments.at(2).toInt(), QUrl(arguments.value(3))); };
    else
        return ChildReport::fail(QStringLiteral("usage: bench_bare webview URL | idle FILE SECONDS [URL]"));

    // Measuring starts from the watch's last callback, which reports ready and then hands
    // measure's return code to QCoreApplication::exit, so app.exec() returns it as the process's
    // exit status.
    ReadyWatch watch([&] { return static_cast<QWidget *>(&window); },
                     [&] { return QApplication::activeWindow() == &window; },
                     [&] {
                         ChildReport::ready();
                         QCoreApplication::exit(measure());
                     });
    // The window is shown only after the watch exists, so the watch is in place before the window
    // first appears.
    window.showMaximized();
    return app.exec();
}
