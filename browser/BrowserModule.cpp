#include "browser/frmBrowser.h"

#include <QtGlobal>

// The one entry point the editor looks up when it loads this library.
extern "C" Q_DECL_EXPORT QWidget *vellumarkOpenBrowserWindow(QMdiArea *area, const QString &startingAddress)
{
    return frmBrowser::open(area, startingAddress);
}
