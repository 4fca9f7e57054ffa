#pragma once

#include <QUrl>
#include <QWebEngineView>

#include <functional>

class BrowserPage;
class QWebEngineLoadingInfo;
class QWebEngineNewWindowRequest;

// The web-browser control of a browser window. It offers the window the
// operations and events it relies on; an operation the control refuses
// (nothing to go back to, nothing loaded, an address that is no address)
// reports false and changes nothing.
class WebBrowser : public QWebEngineView
{
    Q_OBJECT

public:
    // A page title can be any length; the caption shows this much of it.
    static constexpr int MaxNameLength = 256;
    // Windows that pages open stay few, however often a page asks.
    static constexpr int MaxPageWindows = 10;

    explicit WebBrowser(QWidget *parent = nullptr);

    // Takes what a person would type into an address bar ("example.org",
    // a local path, a full address).
    bool Navigate(const QString &address);
    bool GoBack();
    bool GoForward();
    bool GoHome();
    bool GoSearch();
    bool Refresh();
    bool Stop();

    QString LocationName() const;
    QString LocationURL() const;
    bool Busy() const;

    QUrl homePage() const { return m_homePage; }
    void setHomePage(const QUrl &url) { m_homePage = url; }
    QUrl searchPage() const { return m_searchPage; }
    void setSearchPage(const QUrl &url) { m_searchPage = url; }

    // Makes the control of a new window for a page that asks for one; without
    // an opener such requests are refused.
    using WindowOpener = std::function<WebBrowser *()>;
    void setWindowOpener(WindowOpener opener) { m_windowOpener = std::move(opener); }

signals:
    // A load of the page has ended: finished, stopped or failed.
    void DownloadComplete();
    // The page, or a frame inside it, has arrived at a new location.
    void NavigateComplete2();

private:
    bool startLoading(const QUrl &url);
    void navigationAccepted(const QUrl &url, bool mainFrame, bool reload);
    void urlArrived();
    void loadingChanged(const QWebEngineLoadingInfo &info);
    void newWindowRequested(QWebEngineNewWindowRequest &request);
    void reportNavigation();

    BrowserPage *m_page = nullptr;
    QUrl m_homePage;
    QUrl m_searchPage;
    WindowOpener m_windowOpener;
    // Set from the moment an operation starts a navigation until the engine
    // reports on it, which it does only a little later.
    bool m_requested = false;
    // Where a top-level navigation under way is headed, until it arrives; one
    // to the address already shown arrives without a change of address.
    QUrl m_awaitingArrival;
};
