#pragma once

#include <QString>
#include <QUrl>

class frmMain;

// Opens a browser window the way a user does: View > Web Browser, then the
// address typed into the new window's address box and Enter. Returns once
// the page has loaded; false with `error` set when no browser window came,
// it has no address box or view, or the page did not load.
bool openBrowserWindow(frmMain *main, const QUrl &url, int timeoutMs, QString *error);
