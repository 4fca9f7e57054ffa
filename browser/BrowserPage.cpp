#include "browser/BrowserPage.h"

#include <QWebEngineSettings>

BrowserPage::BrowserPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
}

bool BrowserPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    // A local document may show the pictures beside it; anything else that
    // arrives gets no reach into local files.
    if (isMainFrame)
        settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, url.isLocalFile());
    emit navigationAccepted(url, isMainFrame, type == NavigationTypeReload);
    return true;
}

// Modal dialogs in a loop would keep the person out of every other window, so
// a page's alerts and questions go unanswered: confirm and prompt say no.
void BrowserPage::javaScriptAlert(const QUrl &, const QString &)
{
}

bool BrowserPage::javaScriptConfirm(const QUrl &, const QString &)
{
    return false;
}

bool BrowserPage::javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *)
{
    return false;
}

// The program writes no log, and a page's console is not ours to print.
void BrowserPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &)
{
}
