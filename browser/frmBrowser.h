#pragma once

#include <QIcon>
#include <QList>
#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QMdiArea;
class QTimer;
class QToolBar;
class WebBrowser;

// A browser window: a child window of the main window with a navigation
// toolbar, an address box whose list is the window's address history, and the
// browser control. The caption names the current page, or "Working..." while
// the control is busy.
class frmBrowser : public QWidget
{
    Q_OBJECT

public:
    explicit frmBrowser(QWidget *parent = nullptr);

    // Creates a browser window, gives it its start address and shows it as a
    // child window of area, which runs its load sequence.
    static frmBrowser *open(QMdiArea *area, const QString &startingAddress);

    // Read once, when the window loads; empty opens no page.
    QString StartingAddress;

    QString Caption() const { return windowTitle(); }
    void setCaption(const QString &caption) { setWindowTitle(caption); }

    // The designed size of the client area, which the multiple-document area
    // gives a new window.
    QSize sizeHint() const override;

    QToolBar *tbToolBar = nullptr;
    QWidget *picAddress = nullptr;
    QLabel *lblAddress = nullptr;
    QComboBox *cboAddress = nullptr;
    WebBrowser *brwWebBrowser = nullptr;
    QTimer *timTimer = nullptr;
    // The toolbar's six pictures, in button order.
    QList<QIcon> imlToolbarIcons;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createToolbar();
    void createAddressStrip();
    void createBrowser();
    void alignStrips();
    bool isAddressKey(const QEvent *event) const;
    void focusAddress();

    void Form_Load();
    void Form_Resize();
    void cboAddress_Click();
    void cboAddress_KeyPress(int keyAscii);
    void tbToolBar_ButtonClick(QAction *button);
    void timTimer_Timer();
    void brwWebBrowser_DownloadComplete();
    void brwWebBrowser_NavigateComplete2();

    WebBrowser *openPageWindow();

    bool SuppressNavigation = false;
};
