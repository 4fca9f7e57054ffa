/*
 * Triggers the main window's web browser menu action, found by its object name. It finds the
 * window this creates by comparing the MDI sub-window lists from before and after, then maximizes
 * it. The load itself is left to PageLoad::wait, which is given the view, the URL and a step that
 * types the address and sends Enter.
 */
#include "bench/probes/BrowserOpener.h"

#include "bench/support/MdiChild.h"
#include "bench/support/PageLoad.h"
#include "bench/support/Settle.h"

#include "shell/frmMain.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

bool openBrowserWindow(frmMain *main, const QUrl &url, int timeoutMs, QString *error)
{
    auto *menuItem = main->findChild<QAction *>(QStringLiteral("mnuViewWebBrowser"));
    if (!menuItem) {
        *error = QStringLiteral("no View > Web Browser item");
        return false;
    }
    const QList<QMdiSubWindow *> before = main->mdiArea()->subWindowList();
    menuItem->trigger();
    // Lets the menu's handler run, so the new sub-window exists before the list is read again; if
    // several appear, the last one in the list is taken.
    Settle::drain();

    QWidget *browser = nullptr;
    for (QMdiSubWindow *window : main->mdiArea()->subWindowList()) {
        if (!before.contains(window))
            browser = window->widget();
    }
    auto *address = browser ? browser->findChild<QComboBox *>(QStringLiteral("cboAddress")) : nullptr;
    QWidget *view = browser ? browser->findChild<QWidget *>(QStringLiteral("brwWebBrowser")) : nullptr;
    if (!address || !view) {
        *error = browser ? QStringLiteral("browser window without address box or view")
                         : QStringLiteral("no browser window opened");
        return false;
    }
    maximizeChild(browser);
    return PageLoad::wait(
        view, url,
        [&] {
            address->setEditText(url.toString());
            // Enter goes where the user's keystroke would: to the box's editor.
            QWidget *target = address->lineEdit() ? static_cast<QWidget *>(address->lineEdit()) : address;
            // postEvent takes ownership of each key event and delivers it from the event loop,
            // after this step has returned.
            QCoreApplication::postEvent(
                target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
            QCoreApplication::postEvent(
                target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
        },
        timeoutMs, error);
}
