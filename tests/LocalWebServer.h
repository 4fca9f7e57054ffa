/*
 * Serves HTTP over loopback from a table of routes keyed by the exact request path. Each
 * connection's bytes are gathered until the blank line that ends the headers, and the path in the
 * request line picks the route. The answer is written whole and the connection closed, except for
 * a stalling route, whose socket is held until release() writes the rest and closes it. Every path
 * asked for is recorded in order, unknown ones included, and those get a 404 page.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// A web server on 127.0.0.1 for the browser tests, so that no test needs any
// other address. Each path answers with a fixed page, a redirect, or a page
// that starts and then stalls until the test releases it.
class LocalWebServer : public QObject
{
public:
    LocalWebServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, &LocalWebServer::accept);
        // With no port given the system picks a free one, which url() reads back; if listening
        // fails, isListening() is false.
        m_server.listen(QHostAddress::LocalHost);
    }

    bool isListening() const { return m_server.isListening(); }

    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

    void addHtml(const QString &path, const QByteArray &html) { m_routes.insert(path, {200, html, {}, false, {}}); }

    void addPage(const QString &path, const QString &title, const QByteArray &body = {})
    {
        addHtml(path,
                "<!DOCTYPE html><html><head><title>" + title.toUtf8() + "</title></head><body>" + body
                    + "</body></html>");
    }

    void addRedirect(const QString &path, const QString &target)
    {
        // serve() treats only status 301 as a redirect and sends location as the Location header.
        m_routes.insert(path, {301, {}, target.toUtf8(), false, {}});
    }

    // The page sends its head and then nothing more until release(): the
    // browser stays busy for as long as the test needs.
    void addStallingPage(const QString &path, const QString &title)
    {
        m_routes.insert(path,
                        {200,
                         "<!DOCTYPE html><html><head><title>" + title.toUtf8() + "</title></head><body>loading",
                         {},
                         true,
                         {}});
    }

    void addDownload(const QString &path, const QByteArray &bytes, const QByteArray &fileName)
    {
        Route route{200, bytes, {}, false, {}};
        // Because these headers name a Content-Type, respond() leaves out its own text/html.
        route.extraHeaders = "Content-Type: application/octet-stream\r\n"
                             "Content-Disposition: attachment; filename=\""
            + fileName + "\"\r\n";
        m_routes.insert(path, route);
    }

    void release()
    {
        // A socket the browser has already closed was deleted on disconnect, and its guard is now
        // null, so it is skipped.
        for (const QPointer<QTcpSocket> &socket : std::as_const(m_stalled)) {
            if (socket) {
                socket->write("</body></html>");
                socket->disconnectFromHost();
            }
        }
        m_stalled.clear();
    }

    QList<QString> requests() const { return m_requests; }
    int stalledCount() const { return m_stalled.size(); }

private:
    struct Route
    {
        int status = 200;
        QByteArray body;
        QByteArray location;
        bool stall = false;
        QByteArray extraHeaders;
    };

    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            // Each socket frees itself once the client disconnects.
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        }
    }

    void serve(QTcpSocket *socket)
    {
        // A request may arrive over several readyRead signals, so its bytes pile up per socket
        // until the blank line ending the headers appears; anything after that line is not read.
        QByteArray &pending = m_pending[socket];
        pending += socket->readAll();
        const int end = pending.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // "GET /a?x=1 HTTP/1.1" gives "/a?x=1" as the path, so a query string must be part of the
        // route's key to match.
        const QList<QByteArray> requestLine = pending.left(pending.indexOf("\r\n")).split(' ');
        m_pending.remove(socket);
        const QString path = requestLine.size() > 1 ? QString::fromUtf8(requestLine.at(1)) : QString();
        m_requests.append(path);

        const auto found = m_routes.constFind(path);
        if (found == m_routes.constEnd()) {
            respond(socket, "404 Not Found", "text/html", "<html><head><title>Not found</title></head></html>", {});
            return;
        }
        const Route &route = *found;
        if (route.status == 301) {
            respond(socket, "301 Moved Permanently", "text/html", {}, "Location: " + route.location + "\r\n");
            return;
        }
        if (route.stall) {
            // Without a length the body ends only when the connection closes.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                          "Cache-Control: no-store\r\nConnection: close\r\n\r\n");
            socket->write(route.body);
            // The socket stays open, and stalledCount() counts it until release(), even if the
            // client has gone.
            m_stalled.append(socket);
            return;
        }
        respond(socket, "200 OK", "text/html; charset=utf-8", route.body, route.extraHeaders);
    }

    static void respond(QTcpSocket *socket, const QByteArray &status, const QByteArray &type, const QByteArray &body,
                        const QByteArray &extraHeaders)
    {
        QByteArray head = "HTTP/1.1 " + status + "\r\n";
        // A download route supplies its own type, so only one Content-Type header is sent.
        if (!extraHeaders.contains("Content-Type"))
            head += "Content-Type: " + type + "\r\n";
        head += extraHeaders;
        // The length tells the browser where the body ends; disconnectFromHost then closes only
        // after the pending bytes are written.
        head += "Content-Length: " + QByteArray::number(body.size())
            + "\r\n"
              "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
        socket->write(head + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QString, Route> m_routes;
    QHash<QTcpSocket *, QByteArray> m_pending;
    QList<QPointer<QTcpSocket>> m_stalled;
    QList<QString> m_requests;
};
