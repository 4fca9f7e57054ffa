#include "browser/BrowserProfile.h"

#include "browser/Downloads.h"

#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace {

// Pages come from anywhere, so they get nothing beyond showing themselves: no
// reach from local pages into the network, no windows or focus of their own
// making, no clipboard, no screen, no full screen.
void restrict(QWebEngineSettings *settings)
{
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    settings->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    settings->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
    settings->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    settings->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowUnknownUrlSchemesFromUserInteraction);
}

} // namespace

namespace BrowserProfile {

QWebEngineProfile *get()
{
    // The default profile keeps its cookies and cache in memory only: nothing
    // of a browser window outlives the run.
    static QWebEngineProfile *const profile = [] {
        QWebEngineProfile *created = QWebEngineProfile::defaultProfile();
        restrict(created->settings());
        QObject::connect(created, &QWebEngineProfile::downloadRequested, &Downloads::handle);
        return created;
    }();
    return profile;
}

} // namespace BrowserProfile
