#pragma once

#include "LocalWebServer.h"

#include <QEventLoop>
#include <QString>
#include <QTimer>

#include <functional>

// The pages that the browser tests visit, all served on 127.0.0.1.
inline void addTestPages(LocalWebServer &server)
{
    server.addPage(QStringLiteral("/a"), QStringLiteral("Page A"));
    server.addPage(QStringLiteral("/b"), QStringLiteral("Page B"));
    server.addPage(QStringLiteral("/c"), QStringLiteral("Page C"));
    server.addPage(QStringLiteral("/d"), QStringLiteral("Page D"));
    server.addPage(QStringLiteral("/page"), QStringLiteral("Lower Case"));
    server.addPage(QStringLiteral("/Page"), QStringLiteral("Upper Case"));
    server.addPage(QStringLiteral("/frames"), QStringLiteral("Frames"),
                   "<iframe src=\"/a\"></iframe><iframe src=\"/b\"></iframe>");
    server.addRedirect(QStringLiteral("/dir"), QStringLiteral("/dir/"));
    server.addPage(QStringLiteral("/dir/"), QStringLiteral("Directory"));
    server.addStallingPage(QStringLiteral("/slow"), QStringLiteral("Slow"));
    server.addPage(QStringLiteral("/search"), QStringLiteral("Search Page"));
}

// Generous: the first page of a run waits for the engine to start.
constexpr int PageTimeout = 30000;

// Waits in a running event loop until done() holds. The engine's own work
// runs on this thread; Qt Test's waits sleep between rounds of events and so
// make every page take seconds.
inline bool waitUntil(const std::function<bool()> &done, int timeout = PageTimeout)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    poll.start(1);
    loop.exec();
    return done();
}
