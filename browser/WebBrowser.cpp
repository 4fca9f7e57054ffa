#include "browser/WebBrowser.h"

#include "browser/BrowserPage.h"
#include "browser/BrowserProfile.h"

#include <QPointer>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>

namespace {

// Addresses the engine loads itself. Others (mailto:, javascript:, schemes of
// other programs) go to another program or run in the page: no load starts
// that could end, so they must not leave the control busy.
bool startsLoad(const QUrl &url)
{
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file"),
                                     QStringLiteral("qrc"),  QStringLiteral("data"),  QStringLiteral("about")};
    return schemes.contains(url.scheme());
}

QString leftWhole(const QString &text, int length)
{
    if (text.size() <= length)
        return text;
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

QList<QPointer<WebBrowser>> &pageWindows()
{
    static QList<QPointer<WebBrowser>> windows;
    windows.removeAll(nullptr);
    return windows;
}

} // namespace

WebBrowser::WebBrowser(QWidget *parent)
    : QWebEngineView(parent)
    , m_homePage(QStringLiteral("qrc:/browser/home.html"))
    , m_searchPage(QStringLiteral("https://duckduckgo.com/"))
{
    m_page = new BrowserPage(BrowserProfile::get(), this);
    setPage(m_page);

    connect(m_page, &BrowserPage::navigationAccepted, this, &WebBrowser::navigationAccepted);
    connect(m_page, &QWebEnginePage::urlChanged, this, &WebBrowser::urlArrived);
    connect(m_page, &QWebEnginePage::loadingChanged, this, &WebBrowser::loadingChanged);
    connect(m_page, &QWebEnginePage::newWindowRequested, this, &WebBrowser::newWindowRequested);
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, [this] { m_requested = false; });
}

bool WebBrowser::Navigate(const QString &address)
{
    return startLoading(QUrl::fromUserInput(address));
}

bool WebBrowser::GoBack()
{
    if (!history()->canGoBack())
        return false;
    m_requested = true;
    back();
    return true;
}

bool WebBrowser::GoForward()
{
    if (!history()->canGoForward())
        return false;
    m_requested = true;
    forward();
    return true;
}

bool WebBrowser::GoHome()
{
    return startLoading(m_homePage);
}

bool WebBrowser::GoSearch()
{
    return startLoading(m_searchPage);
}

bool WebBrowser::Refresh()
{
    if (url().isEmpty())
        return false;
    m_requested = true;
    reload();
    return true;
}

bool WebBrowser::Stop()
{
    if (!Busy())
        return false;
    m_requested = false;
    stop();
    return true;
}

QString WebBrowser::LocationName() const
{
    return leftWhole(title(), MaxNameLength);
}

QString WebBrowser::LocationURL() const
{
    return url().toString();
}

bool WebBrowser::Busy() const
{
    return m_requested || m_page->isLoading();
}

bool WebBrowser::startLoading(const QUrl &url)
{
    if (!url.isValid() || url.isEmpty())
        return false;
    m_requested = startsLoad(url);
    load(url);
    return true;
}

void WebBrowser::navigationAccepted(const QUrl &url, bool mainFrame, bool reload)
{
    if (!mainFrame) {
        reportNavigation();
        return;
    }
    // From here on the engine itself counts as loading.
    m_requested = false;
    if (!reload)
        m_awaitingArrival = url;
}

void WebBrowser::urlArrived()
{
    m_requested = false;
    m_awaitingArrival.clear();
    reportNavigation();
}

// The engine reports the state of a load a little after it changed, possibly
// after the next navigation has begun; only the start of a load says
// something about the navigation just asked for.
void WebBrowser::loadingChanged(const QWebEngineLoadingInfo &info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        m_requested = false;
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
    case QWebEngineLoadingInfo::LoadFailedStatus:
        if (!m_awaitingArrival.isEmpty() && info.url() == m_awaitingArrival) {
            m_awaitingArrival.clear();
            reportNavigation();
        }
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        if (info.url() == m_awaitingArrival)
            m_awaitingArrival.clear();
        break;
    }
    emit DownloadComplete();
}

// Only a click or a key makes a new window, and only a few stay open at once.
void WebBrowser::newWindowRequested(QWebEngineNewWindowRequest &request)
{
    if (!request.isUserInitiated() || !m_windowOpener)
        return;
    QList<QPointer<WebBrowser>> &windows = pageWindows();
    if (windows.size() >= MaxPageWindows)
        return;
    WebBrowser *target = m_windowOpener();
    if (!target)
        return;
    windows.append(target);
    request.openIn(target->page());
}

// The engine tells of arrivals from inside its own work; the window hears of
// them once that work is done, in the order they came.
void WebBrowser::reportNavigation()
{
    QMetaObject::invokeMethod(
        this, [this] { emit NavigateComplete2(); }, Qt::QueuedConnection);
}
