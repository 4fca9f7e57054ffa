#include "browser/frmBrowser.h"

#include "browser/AddressHistory.h"
#include "browser/WebBrowser.h"
#include "platform/forms/ThemeIcons.h"
#include "platform/forms/Twips.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QToolBar>

namespace {

struct ToolbarButton
{
    const char *key;
    const char *iconName;
};

const ToolbarButton ToolbarButtons[] = {
    {"Back", "go-previous"},     {"Forward", "go-next"}, {"Stop", "process-stop"},
    {"Refresh", "view-refresh"}, {"Home", "go-home"},    {"Search", "edit-find"},
};

constexpr int ToolbarHeight = 540;
constexpr int StripHeight = 675;
constexpr int BrowserLeft = 50;
constexpr int BrowserTop = 1215;

int heightInTwips(const QWidget *widget)
{
    return qRound(Twips::fromPixelsY(widget->height()));
}

int topInTwips(const QWidget *widget)
{
    return qRound(Twips::fromPixelsY(widget->y()));
}

// A control refuses a negative size and keeps the one it has.
bool setWidthInTwips(QWidget *widget, int twips)
{
    if (twips < 0)
        return false;
    widget->resize(Twips::toPixelsX(twips), widget->height());
    return true;
}

bool setHeightInTwips(QWidget *widget, int twips)
{
    if (twips < 0)
        return false;
    widget->resize(widget->width(), Twips::toPixelsY(twips));
    return true;
}

} // namespace

frmBrowser::frmBrowser(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmBrowser"));
    resize(sizeHint());

    createToolbar();
    createAddressStrip();
    createBrowser();

    timTimer = new QTimer(this);
    timTimer->setObjectName(QStringLiteral("timTimer"));
    timTimer->setInterval(5);
    connect(timTimer, &QTimer::timeout, this, &frmBrowser::timTimer_Timer);

    setTabOrder(brwWebBrowser, cboAddress);
    setTabOrder(cboAddress, tbToolBar);
    alignStrips();
}

QSize frmBrowser::sizeHint() const
{
    return Twips::sizeToPixels(6540, 5130);
}

frmBrowser *frmBrowser::open(QMdiArea *area, const QString &startingAddress)
{
    auto *window = new frmBrowser;
    window->StartingAddress = startingAddress;
    QMdiSubWindow *child = area->addSubWindow(window);
    child->setAttribute(Qt::WA_DeleteOnClose);
    window->Form_Load();
    return window;
}

void frmBrowser::createToolbar()
{
    tbToolBar = new QToolBar(this);
    tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    tbToolBar->setMovable(false);
    tbToolBar->setFloatable(false);
    tbToolBar->setIconSize(QSize(24, 24));
    tbToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const ToolbarButton &button : ToolbarButtons) {
        imlToolbarIcons.append(ThemeIcons::icon(QLatin1String(button.iconName), 24));
        const QString key = QLatin1String(button.key);
        QAction *action = tbToolBar->addAction(imlToolbarIcons.last(), key);
        action->setObjectName(key);
        action->setData(key);
        action->setToolTip(key);
    }
    connect(tbToolBar, &QToolBar::actionTriggered, this, &frmBrowser::tbToolBar_ButtonClick);
}

void frmBrowser::createAddressStrip()
{
    picAddress = new QWidget(this);
    picAddress->setObjectName(QStringLiteral("picAddress"));

    lblAddress = new QLabel(tr("&Address:"), picAddress);
    lblAddress->setObjectName(QStringLiteral("lblAddress"));
    lblAddress->setGeometry(Twips::toPixels(45, 60, 3075, 255));

    cboAddress = new QComboBox(picAddress);
    cboAddress->setObjectName(QStringLiteral("cboAddress"));
    cboAddress->setEditable(true);
    cboAddress->setInsertPolicy(QComboBox::NoInsert);
    // Typed text is taken exactly as typed: no completion from the list, and
    // no picking of a matching entry when Enter is pressed or the box is left,
    // which would navigate a second time or where nobody asked.
    cboAddress->setCompleter(nullptr);
    disconnect(cboAddress->lineEdit(), &QLineEdit::editingFinished, cboAddress, nullptr);
    cboAddress->setEditText(QStringLiteral("Combo1"));
    cboAddress->setGeometry(Twips::toPixels(45, 300, 3795, 315));
    // The box keeps the keyboard focus and hands keys to its line edit
    // itself, past any filter there: Enter is watched on the box.
    cboAddress->installEventFilter(this);
    connect(cboAddress, &QComboBox::activated, this, &frmBrowser::cboAddress_Click);

    lblAddress->setBuddy(cboAddress);
    lblAddress->installEventFilter(this);
}

void frmBrowser::createBrowser()
{
    brwWebBrowser = new WebBrowser(this);
    brwWebBrowser->setObjectName(QStringLiteral("brwWebBrowser"));
    brwWebBrowser->setGeometry(Twips::toPixels(BrowserLeft, BrowserTop, 5393, 3734));
    brwWebBrowser->setWindowOpener([this] { return openPageWindow(); });
    connect(brwWebBrowser, &WebBrowser::DownloadComplete, this, &frmBrowser::brwWebBrowser_DownloadComplete);
    connect(brwWebBrowser, &WebBrowser::NavigateComplete2, this, &frmBrowser::brwWebBrowser_NavigateComplete2);
}

// The toolbar and the address strip are aligned to the top edge: they always
// span the window's width.
void frmBrowser::alignStrips()
{
    tbToolBar->setGeometry(0, 0, width(), Twips::toPixelsY(ToolbarHeight));
    picAddress->setGeometry(0, tbToolBar->height(), width(), Twips::toPixelsY(StripHeight));
}

void frmBrowser::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

bool frmBrowser::event(QEvent *event)
{
    // The main window's menu bar has an entry with the same access key as the
    // address label. While the keyboard is in this window the label's key is
    // the one meant, so it is taken here before the shortcuts share it out.
    if (event->type() == QEvent::ShortcutOverride && isAddressKey(event)) {
        focusAddress();
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

bool frmBrowser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblAddress && event->type() == QEvent::Shortcut)
        focusAddress();
    if (watched == cboAddress && isAddressKey(event)) {
        // The box sees the key first, and the press that follows the taken
        // shortcut must not reach its text.
        if (event->type() == QEvent::ShortcutOverride) {
            focusAddress();
            event->accept();
        }
        return true;
    }
    if (watched == cboAddress && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            cboAddress_KeyPress(13);
    }
    return QWidget::eventFilter(watched, event);
}

bool frmBrowser::isAddressKey(const QEvent *event) const
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    return QKeySequence(key->keyCombination()) == QKeySequence::mnemonic(lblAddress->text());
}

// The label's access key selects the whole address, also when the box has the
// focus already and so gets no new focus that would select it.
void frmBrowser::focusAddress()
{
    cboAddress->setFocus(Qt::ShortcutFocusReason);
    cboAddress->lineEdit()->selectAll();
}

void frmBrowser::Form_Load()
{
    show();
    tbToolBar->repaint();
    Form_Resize();

    const int comboTop = topInTwips(lblAddress) + heightInTwips(lblAddress) + 15;
    cboAddress->move(Twips::toPixelsX(50), Twips::toPixelsY(comboTop));

    if (StartingAddress.isEmpty())
        return;
    cboAddress->setEditText(StartingAddress);
    cboAddress->addItem(cboAddress->currentText());
    timTimer->start();
    brwWebBrowser->Navigate(StartingAddress);
}

void frmBrowser::Form_Resize()
{
    alignStrips();
    const int clientWidth = qRound(Twips::fromPixelsX(width()));
    const int clientHeight = qRound(Twips::fromPixelsY(height()));
    setWidthInTwips(cboAddress, clientWidth - 100);
    setWidthInTwips(brwWebBrowser, clientWidth - 100);
    const int stripBottom = topInTwips(picAddress) + heightInTwips(picAddress);
    setHeightInTwips(brwWebBrowser, clientHeight - stripBottom - 100);
}

void frmBrowser::cboAddress_Click()
{
    if (SuppressNavigation)
        return;
    timTimer->start();
    brwWebBrowser->Navigate(cboAddress->currentText());
}

void frmBrowser::cboAddress_KeyPress(int keyAscii)
{
    if (keyAscii == 13)
        cboAddress_Click();
}

void frmBrowser::tbToolBar_ButtonClick(QAction *button)
{
    timTimer->start();
    const QString key = button->data().toString();
    if (key == QLatin1String("Back")) {
        brwWebBrowser->GoBack();
    } else if (key == QLatin1String("Forward")) {
        brwWebBrowser->GoForward();
    } else if (key == QLatin1String("Refresh")) {
        brwWebBrowser->Refresh();
    } else if (key == QLatin1String("Home")) {
        brwWebBrowser->GoHome();
    } else if (key == QLatin1String("Search")) {
        brwWebBrowser->GoSearch();
    } else if (key == QLatin1String("Stop")) {
        timTimer->stop();
        brwWebBrowser->Stop();
        setCaption(brwWebBrowser->LocationName());
    }
}

void frmBrowser::timTimer_Timer()
{
    if (brwWebBrowser->Busy()) {
        setCaption(tr("Working..."));
        return;
    }
    timTimer->stop();
    setCaption(brwWebBrowser->LocationName());
}

void frmBrowser::brwWebBrowser_DownloadComplete()
{
    setCaption(brwWebBrowser->LocationName());
}

void frmBrowser::brwWebBrowser_NavigateComplete2()
{
    setCaption(brwWebBrowser->LocationName());
    const QString location = brwWebBrowser->LocationURL();
    SuppressNavigation = true;
    AddressHistory::enter(cboAddress, location);
    cboAddress->setCurrentIndex(0);
    SuppressNavigation = false;
}

// A page's new window opens as another browser window beside this one.
WebBrowser *frmBrowser::openPageWindow()
{
    auto *child = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!child || !child->mdiArea())
        return nullptr;
    return open(child->mdiArea(), QString())->brwWebBrowser;
}
