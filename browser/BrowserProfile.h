#pragma once

class QWebEngineProfile;

// The one web profile that every browser window shares. It is made on first
// use, so the web engine starts with the first browser window and the editor's
// own start-up never waits for it.
namespace BrowserProfile {

QWebEngineProfile *get();

} // namespace BrowserProfile
