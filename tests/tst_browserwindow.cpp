/*
 * Drives browser windows inside a fresh MDI area the way a user would, against a local web server
 * that addTestPages fills with pages, and checks controls, twip-based layout, the address box's
 * history, the busy caption and the toolbar. init makes a new QMdiArea before each test function,
 * and openWindow puts a frmBrowser in it whose search page points at the server. cleanup releases
 * the server and deletes every window, so each function starts with no top-level widgets.
 * Addresses in the data tables carry {base} and {port} placeholders that expand fills from the
 * server's live address, because its port is known only at run time. waitIdle is the usual
 * barrier: a step counts as done only when the window's timer has stopped and the view is no
 * longer busy.
 */
#include "BrowserTestPages.h"
#include "TestSupport.h"
#include "browser/WebBrowser.h"
#include "browser/frmBrowser.h"
#include "platform/forms/Twips.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

// The browser window: its controls, its layout, the address box with its
// history, the busy caption and the toolbar, driven the way a person would.
class tst_BrowserWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensEmpty();
    void controls();
    void toolbarButtons_data();
    void toolbarButtons();
    void altAMovesToAddressBox_data();
    void altAMovesToAddressBox();
    void altAWinsOverTheMenuBar();
    void layout_data();
    void layout();

    void startingAddress_data();
    void startingAddress();
    void historyUpdate_data();
    void historyUpdate();
    void enterNavigatesOnceAsTyped_data();
    void enterNavigatesOnceAsTyped();
    void leavingTheBoxDoesNotNavigate();
    void enterWithEmptyText();
    void choosingEntryNavigates();

    void busyCaption();
    void stopWhileLoading();
    void toolbarEnablesTimer_data();
    void toolbarEnablesTimer();
    void backForwardRefresh();

private:
    // An empty starting address opens a blank window with no entries and no load started, as
    // opensEmpty expects.
    frmBrowser *openWindow(const QString &startingAddress = QString());
    QString expand(QString text) const;
    static QStringList entries(const QComboBox *box);
    static bool waitIdle(frmBrowser *window);
    static void typeAndEnter(frmBrowser *window, const QString &text, bool keypad = false);
    static void clickButton(frmBrowser *window, const QString &key);

    // m_server lives for the whole run and listens from initTestCase on. m_area is rebuilt by each
    // init, and the QPointer becomes null when cleanup deletes the area.
    LocalWebServer m_server;
    QPointer<QMdiArea> m_area;
};

void tst_BrowserWindow::initTestCase()
{
    // Turns off this logging category so the engine's context messages do not flood the test
    // output.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext=false"));
    // Every test function loads pages from this server, so a server that is not listening fails
    // the run here, before any pages are added.
    QVERIFY(m_server.isListening());
    addTestPages(m_server);
}

void tst_BrowserWindow::init()
{
    m_area = new QMdiArea;
    m_area->resize(900, 700);
    m_area->show();
}

void tst_BrowserWindow::cleanup()
{
    // busyCaption shows that release() is what lets the held /slow response finish. Calling it
    // before the windows go keeps a page held by a failed function from staying pending into the
    // next one.
    m_server.release();
    TestSupport::deleteAllWindows();
    // Proves that deleteAllWindows also removed the area, or the main window that
    // altAWinsOverTheMenuBar wraps around it.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

frmBrowser *tst_BrowserWindow::openWindow(const QString &startingAddress)
{
    frmBrowser *window = frmBrowser::open(m_area, startingAddress);
    // The Search button then loads the server's /search page, which toolbarEnablesTimer expects as
    // "{base}/search".
    window->brwWebBrowser->setSearchPage(m_server.url(QStringLiteral("/search")));
    return window;
}

// {base} is the server's address, {port} its port.
QString tst_BrowserWindow::expand(QString text) const
{
    // An empty path gives the bare base address. If the port were 40123, "{port}" would become
    // "40123", and "{base}/a" would become the base string followed by "/a".
    const QUrl base = m_server.url(QString());
    return text.replace(QLatin1String("{base}"), base.toString())
        .replace(QLatin1String("{port}"), QString::number(base.port()));
}

QStringList tst_BrowserWindow::entries(const QComboBox *box)
{
    QStringList list;
    // Items are read in display order, so index 0 is the top entry, the most recent location.
    for (int i = 0; i < box->count(); ++i)
        list.append(box->itemText(i));
    return list;
}

bool tst_BrowserWindow::waitIdle(frmBrowser *window)
{
    // Both conditions must hold: the timer can still be running after Busy() has gone false, and
    // the reverse. The function returns waitUntil's result so callers can QVERIFY it and fail on a
    // timeout.
    return waitUntil([window] { return !window->timTimer->isActive() && !window->brwWebBrowser->Busy(); });
}

// As a person does it: a click into the box's text, Ctrl+A, the address typed
// over the old one, Enter. The keys go where the keyboard sends them, to the
// focus widget, which is the box itself and not its line edit.
void tst_BrowserWindow::typeAndEnter(frmBrowser *window, const QString &text, bool keypad)
{
    // Key events reach only the active window, so clicks before activation would be lost.
    QVERIFY(QTest::qWaitForWindowActive(window->window()));
    QTest::mouseClick(window->cboAddress->lineEdit(), Qt::LeftButton);
    QWidget *focus = QApplication::focusWidget();
    // Clicking the line edit leaves focus on the combo box, so that is where the following keys
    // must go.
    QCOMPARE(focus, window->cboAddress);
    QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A has selected the old text. Delete clears it for the empty case, because typing an
    // empty string would leave the old text in place.
    if (text.isEmpty())
        QTest::keyClick(focus, Qt::Key_Delete);
    else
        QTest::keyClicks(focus, text);
    // Checks that the text is exactly as typed before Enter, with nothing completed or replaced by
    // the list.
    QCOMPARE(window->cboAddress->currentText(), text);
    // The keypad Enter arrives with KeypadModifier. enterNavigatesOnceAsTyped runs every row with
    // both keys, so both must navigate.
    if (keypad)
        QTest::keyClick(focus, Qt::Key_Enter, Qt::KeypadModifier);
    else
        QTest::keyClick(focus, Qt::Key_Return);
}

void tst_BrowserWindow::clickButton(frmBrowser *window, const QString &key)
{
    // Buttons are found by object name. The names equal the keys that toolbarButtons reads from
    // each action's data.
    QAction *action = window->tbToolBar->findChild<QAction *>(key);
    QVERIFY(action);
    // Clicks the toolbar's button widget rather than triggering the action, so the press travels
    // the same path as a real click.
    QWidget *button = window->tbToolBar->widgetForAction(action);
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

void tst_BrowserWindow::opensEmpty()
{
    frmBrowser *window = openWindow();
    QCoreApplication::processEvents();

    // Exactly one subwindow, and it is the active one holding this window.
    QCOMPARE(m_area->subWindowList().size(), 1);
    QCOMPARE(m_area->activeSubWindow()->widget(), window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->Caption(), QString());
    // A fresh box shows the text "Combo1" even though it holds no items.
    QCOMPARE(window->cboAddress->currentText(), QStringLiteral("Combo1"));
    QCOMPARE(window->cboAddress->count(), 0);
    QVERIFY(!window->timTimer->isActive());
    QVERIFY(!window->brwWebBrowser->Busy());
    QCOMPARE(window->brwWebBrowser->LocationURL(), QString());
    // The box sits at (50, 330) in twips, converted with the same Twips helpers the form uses.
    QCOMPARE(window->cboAddress->pos(), QPoint(Twips::toPixelsX(50), Twips::toPixelsY(330)));

    // At its designed size, with everything in it laid out for that size.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The designed size is 6540 x 5130 twips. The box is 6540 − 100 = 6440 wide, and the browser
    // is 5130 − 1215 − 100 = 3815 high below its top at 1215.
    QCOMPARE(window->size(), Twips::sizeToPixels(6540, 5130));
    QCOMPARE(window->cboAddress->width(), Twips::toPixelsX(6440));
    QCOMPARE(window->brwWebBrowser->size(), QSize(Twips::toPixelsX(6440), Twips::toPixelsY(3815)));
    QVERIFY(window->tbToolBar->isVisible());
    QVERIFY(window->brwWebBrowser->isVisible());
}

void tst_BrowserWindow::controls()
{
    frmBrowser *window = openWindow();
    // Each named child must exist. QVERIFY2 reports which name is missing.
    for (const char *name : {"tbToolBar", "picAddress", "lblAddress", "cboAddress", "brwWebBrowser"})
        QVERIFY2(window->findChild<QWidget *>(QLatin1String(name)), name);
    QCOMPARE(window->findChild<QTimer *>(QStringLiteral("timTimer")), window->timTimer);

    QCOMPARE(window->lblAddress->text(), QStringLiteral("&Address:"));
    // The buddy is what lets the label's Alt+A take the keyboard to the box, as
    // altAMovesToAddressBox checks.
    QCOMPARE(window->lblAddress->buddy(), window->cboAddress);
    QCOMPARE(window->lblAddress->parentWidget(), window->picAddress);
    QCOMPARE(window->cboAddress->parentWidget(), window->picAddress);
    QVERIFY(window->cboAddress->isEditable());
    // With NoInsert, Enter adds nothing to the list by itself. Entries come only from the window's
    // own history update.
    QCOMPARE(window->cboAddress->insertPolicy(), QComboBox::NoInsert);
    QCOMPARE(window->timTimer->interval(), 5);

    QCOMPARE(window->tbToolBar->geometry(), QRect(0, 0, window->width(), Twips::toPixelsY(540)));
    QCOMPARE(window->picAddress->geometry(), QRect(0, Twips::toPixelsY(540), window->width(), Twips::toPixelsY(675)));
    QCOMPARE(window->brwWebBrowser->pos(), QPoint(Twips::toPixelsX(50), Twips::toPixelsY(1215)));
}

void tst_BrowserWindow::toolbarButtons_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("key");
    QTest::newRow("1") << 0 << "Back";
    QTest::newRow("2") << 1 << "Forward";
    QTest::newRow("3") << 2 << "Stop";
    QTest::newRow("4") << 3 << "Refresh";
    QTest::newRow("5") << 4 << "Home";
    QTest::newRow("6") << 5 << "Search";
}

void tst_BrowserWindow::toolbarButtons()
{
    QFETCH(int, position);
    QFETCH(QString, key);

    frmBrowser *window = openWindow();
    const QList<QAction *> actions = window->tbToolBar->actions();
    // Exactly six actions, in the order of the data table, so position indexes straight into this
    // list.
    QCOMPARE(actions.size(), 6);
    QAction *action = actions.at(position);
    QCOMPARE(action->data().toString(), key);
    QCOMPARE(action->toolTip(), key);
    QVERIFY(!action->icon().isNull());
    // One icon is stored per toolbar button.
    QCOMPARE(window->imlToolbarIcons.size(), 6);
    QCOMPARE(window->tbToolBar->iconSize(), QSize(24, 24));

    auto *button = qobject_cast<QToolButton *>(window->tbToolBar->widgetForAction(action));
    QVERIFY(button);
    QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
}

void tst_BrowserWindow::altAMovesToAddressBox_data()
{
    QTest::addColumn<bool>("fromTheBox");
    QTest::newRow("from the page") << false;
    QTest::newRow("already in the box") << true;
}

// The label's access key takes the keyboard to the box with its whole text
// selected, so that what is typed next replaces the old address.
void tst_BrowserWindow::altAMovesToAddressBox()
{
    QFETCH(bool, fromTheBox);
    frmBrowser *window = openWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_area));
    if (fromTheBox) {
        QTest::mouseClick(window->cboAddress->lineEdit(), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), window->cboAddress);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QVERIFY(!window->cboAddress->lineEdit()->hasSelectedText());
    } else {
        // In this case focus starts on the page view.
        window->brwWebBrowser->setFocus();
    }
    // The key goes to whichever widget holds focus, as a keyboard would send it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
    // waitUntil polls instead of checking at once, so the focus change can arrive through the
    // event loop.
    QVERIFY(waitUntil([&] { return window->cboAddress->hasFocus(); }));
    QCOMPARE(window->cboAddress->lineEdit()->selectedText(), QStringLiteral("Combo1"));
    // The typed text replaces the selection completely, which is the point of selecting it.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed"));
    QCOMPARE(window->cboAddress->currentText(), QStringLiteral("typed"));
}

// The main window's menu bar has an entry with the label's access key. In a
// browser window the label's key wins every time; elsewhere the menu's does.
void tst_BrowserWindow::altAWinsOverTheMenuBar()
{
    // The menu's "&About..." shares the letter A with the label's "&Address:".
    auto *main = new QMainWindow;
    QAction *about = main->menuBar()->addAction(QStringLiteral("&About..."));
    QSignalSpy aboutChosen(about, &QAction::triggered);
    // The main window takes ownership of m_area, so cleanup's deleteAllWindows removes both, and
    // the QPointer turns null.
    main->setCentralWidget(m_area);
    main->resize(900, 700);
    main->show();
    // A second subwindow with no address label, used later to show that the menu gets Alt+A there.
    auto *other = new QPlainTextEdit;
    m_area->addSubWindow(other)->show();
    frmBrowser *window = openWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));

    // Each round presses Alt+A from the page, then again from inside the box. The selection must
    // hold and About must never fire. Three rounds catch a shortcut that wins once and then gives
    // way.
    for (int press = 0; press < 3; ++press) {
        window->brwWebBrowser->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
        QVERIFY(waitUntil([&] { return window->cboAddress->hasFocus(); }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
        QCOMPARE(window->cboAddress->lineEdit()->selectedText(), QStringLiteral("Combo1"));
        QCOMPARE(aboutChosen.count(), 0);
    }
    // Only Alt keys were pressed, so the text must be unchanged.
    QCOMPARE(window->cboAddress->currentText(), QStringLiteral("Combo1"));

    // With the other subwindow active, Alt+A must trigger About exactly once and must not pull
    // focus into the browser's box.
    m_area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(other->parentWidget()));
    QVERIFY(waitUntil([&] { return other->hasFocus(); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
    QCOMPARE(aboutChosen.count(), 1);
    QVERIFY(!window->cboAddress->hasFocus());
}

void tst_BrowserWindow::layout_data()
{
    // All sizes are in twips: the window's size, then the expected box width, browser width and
    // browser height.
    QTest::addColumn<QSize>("client");
    QTest::addColumn<int>("boxWidth");
    QTest::addColumn<int>("browserWidth");
    QTest::addColumn<int>("browserHeight");

    // Each window first has its designed size, 6540 x 5130, then this one.
    QTest::newRow("designed") << QSize(6540, 5130) << 6440 << 6440 << 3815;
    // The widths are 9000 − 100 = 8900, and the height is 6000 − 1215 − 100 = 4685.
    QTest::newRow("larger") << QSize(9000, 6000) << 8900 << 8900 << 4685;
    // 100 − 100 = 0, so both widths shrink to nothing but do not go negative.
    QTest::newRow("exactly the margins wide") << QSize(100, 5130) << 0 << 0 << 3815;
    // 90 − 100 would be negative, so both widths stay at 6440, the value from the designed size.
    QTest::newRow("narrower than 100: widths kept") << QSize(90, 5130) << 6440 << 6440 << 3815;
    // 1200 is less than 1215 + 100 = 1315, so the height stays at 3815 while the widths still
    // follow the width.
    QTest::newRow("shorter than strip and margin: height kept") << QSize(6540, 1200) << 6440 << 6440 << 3815;
    QTest::newRow("both too small: all kept") << QSize(60, 600) << 6440 << 6440 << 3815;
}

void tst_BrowserWindow::layout()
{
    QFETCH(QSize, client);
    QFETCH(int, boxWidth);
    QFETCH(int, browserWidth);
    QFETCH(int, browserHeight);

    // The window lives on the stack outside the MDI area, so its own size is the client size being
    // tested, and it is destroyed when the function returns.
    frmBrowser window;
    window.show();
    // Resizing to the designed size first means every "kept" value in the table is the designed
    // layout's value.
    window.resize(Twips::sizeToPixels(6540, 5130));
    window.resize(Twips::sizeToPixels(client.width(), client.height()));
    // The window must accept even tiny sizes, or the rows below would measure some other size.
    QCOMPARE(window.size(), Twips::sizeToPixels(client.width(), client.height()));

    QCOMPARE(window.cboAddress->width(), Twips::toPixelsX(boxWidth));
    QCOMPARE(window.brwWebBrowser->width(), Twips::toPixelsX(browserWidth));
    QCOMPARE(window.brwWebBrowser->height(), Twips::toPixelsY(browserHeight));
    // The browser's top-left corner stays fixed at every size.
    QCOMPARE(window.brwWebBrowser->pos(), QPoint(Twips::toPixelsX(50), Twips::toPixelsY(1215)));
}

void tst_BrowserWindow::startingAddress_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<QString>("caption");

    QTest::newRow("reported as given") << "{base}/a" << QStringList{"{base}/a"} << "Page A";
    // The server sends /dir on to /dir/. The landing address goes on top, and the given address
    // stays below it.
    QTest::newRow("redirect adds a slash") << "{base}/dir" << QStringList{"{base}/dir/", "{base}/dir"} << "Directory";
    // The address given without a scheme loads as {base}/b, which goes on top, above the text as
    // given.
    QTest::newRow("scheme added") << "127.0.0.1:{port}/b" << QStringList{"{base}/b", "127.0.0.1:{port}/b"} << "Page B";
}

void tst_BrowserWindow::startingAddress()
{
    QFETCH(QString, start);
    QFETCH(QStringList, history);
    QFETCH(QString, caption);
    // Placeholders are expanded in the start address and in every expected entry before comparing.
    start = expand(start);
    for (QString &entry : history)
        entry = expand(entry);

    frmBrowser *window = openWindow(start);
    QCOMPARE(window->cboAddress->currentText(), start);
    // Before anything loads, the given address is the only entry and loading has already begun.
    QCOMPARE(entries(window->cboAddress), QStringList{start});
    QVERIFY(window->timTimer->isActive());

    QVERIFY(waitIdle(window));
    QCOMPARE(entries(window->cboAddress), history);
    // After loading, the top entry is the one shown in the box.
    QCOMPARE(window->cboAddress->currentIndex(), 0);
    QCOMPARE(window->cboAddress->currentText(), history.first());
    QCOMPARE(window->Caption(), caption);
}

void tst_BrowserWindow::historyUpdate_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("history");

    QTest::newRow("new locations, most recent first")
        << QStringList{"{base}/a", "{base}/b"} << QStringList{"{base}/b", "{base}/a"};
    // a, b, c and d give d, c, b, a. Reaching b again moves it from index 2 to the top, giving b,
    // d, c, a with no duplicate.
    QTest::newRow("location at position k moves to the top")
        << QStringList{"{base}/a", "{base}/b", "{base}/c", "{base}/d", "{base}/b"}
        << QStringList{"{base}/b", "{base}/d", "{base}/c", "{base}/a"};
    QTest::newRow("location on top reached again")
        << QStringList{"{base}/a", "{base}/b", "{base}/b"} << QStringList{"{base}/b", "{base}/a"};
    // Entries compare by exact text, so two addresses that differ only in case both stay.
    QTest::newRow("differing only in case")
        << QStringList{"{base}/page", "{base}/Page"} << QStringList{"{base}/Page", "{base}/page"};
    // A page with frames adds a single entry, not one per frame.
    QTest::newRow("page with frames stands once")
        << QStringList{"{base}/a", "{base}/frames"} << QStringList{"{base}/frames", "{base}/a"};
    // Unlike a starting address, a typed address that redirects records only where the load
    // arrived.
    QTest::newRow("redirect: only where it arrived")
        << QStringList{"{base}/a", "{base}/dir"} << QStringList{"{base}/dir/", "{base}/a"};
    // Unlike startingAddress, typing an address without a scheme adds only the loaded address.
    QTest::newRow("typed text never enters the list") << QStringList{"127.0.0.1:{port}/a"} << QStringList{"{base}/a"};
}

void tst_BrowserWindow::historyUpdate()
{
    QFETCH(QStringList, typed);
    QFETCH(QStringList, history);
    for (QString &entry : history)
        entry = expand(entry);

    frmBrowser *window = openWindow();
    // Each Enter must start the timer, and the next address waits until the load has settled.
    for (const QString &text : std::as_const(typed)) {
        typeAndEnter(window, expand(text));
        QVERIFY(window->timTimer->isActive());
        QVERIFY(waitIdle(window));
    }
    QCOMPARE(entries(window->cboAddress), history);
    QCOMPARE(window->cboAddress->currentText(), history.first());
    // After loading, the caption follows the page's name.
    QCOMPARE(window->Caption(), window->brwWebBrowser->LocationName());
}

void tst_BrowserWindow::enterNavigatesOnceAsTyped_data()
{
    QTest::addColumn<QStringList>("visited");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<bool>("keypad");

    for (const bool keypad : {false, true}) {
        const char *key = keypad ? "keypad Enter" : "Return";
        // b is on top and a is further down. Typing a's exact text loads a and moves it up, with
        // no second entry.
        QTest::addRow("%s, text of an entry further down", key)
            << QStringList{"/a", "/b"} << "{base}/a" << QStringList{"{base}/a", "{base}/b"} << keypad;
        QTest::addRow("%s, an entry's text in other case", key)
            << QStringList{"/page"} << "{base}/Page" << QStringList{"{base}/Page", "{base}/page"} << keypad;
        // "{base}/d" is the start of the "{base}/dir/" entry, but it loads as typed and is
        // recorded as its own entry.
        QTest::addRow("%s, the start of an entry", key)
            << QStringList{"/dir"} << "{base}/d" << QStringList{"{base}/d", "{base}/dir/"} << keypad;
    }
}

// Enter loads the text as it stands, once: the list neither completes it nor
// picks an entry that looks like it.
void tst_BrowserWindow::enterNavigatesOnceAsTyped()
{
    QFETCH(QStringList, visited);
    QFETCH(QString, typed);
    QFETCH(QStringList, history);
    QFETCH(bool, keypad);
    for (QString &entry : history)
        entry = expand(entry);

    frmBrowser *window = openWindow();
    for (const QString &path : std::as_const(visited)) {
        typeAndEnter(window, m_server.url(path).toString(), keypad);
        QVERIFY(waitIdle(window));
    }

    // The spy is made after the setup visits, so only the final Enter's loads are counted.
    QSignalSpy loads(window->brwWebBrowser, &QWebEngineView::loadStarted);
    typeAndEnter(window, expand(typed), keypad);
    QVERIFY(waitIdle(window));
    QCOMPARE(loads.count(), 1);
    QCOMPARE(window->brwWebBrowser->LocationURL(), expand(typed));
    QCOMPARE(entries(window->cboAddress), history);
}

void tst_BrowserWindow::leavingTheBoxDoesNotNavigate()
{
    frmBrowser *window = openWindow();
    typeAndEnter(window, expand("{base}/a"));
    QVERIFY(waitIdle(window));
    typeAndEnter(window, expand("{base}/b"));
    QVERIFY(waitIdle(window));
    QVERIFY(QTest::qWaitForWindowActive(m_area));

    // The text is replaced with a's address and the user leaves with Tab instead of Enter.
    QTest::mouseClick(window->cboAddress->lineEdit(), Qt::LeftButton);
    QWidget *focus = QApplication::focusWidget();
    QCOMPARE(focus, window->cboAddress);
    QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(focus, expand("{base}/a"));
    QTest::keyClick(focus, Qt::Key_Tab);
    QVERIFY(!window->cboAddress->hasFocus());
    // Leaving must not start a load: the timer stays off, the view stays idle, and b is still
    // shown.
    QVERIFY(!window->timTimer->isActive());
    QVERIFY(!window->brwWebBrowser->Busy());
    QCOMPARE(window->brwWebBrowser->LocationURL(), expand("{base}/b"));
}

void tst_BrowserWindow::enterWithEmptyText()
{
    frmBrowser *window = openWindow(expand("{base}/a"));
    QVERIFY(waitIdle(window));
    const QStringList before = entries(window->cboAddress);

    // An empty Enter still starts the timer, but the entries, location and caption stay the same.
    typeAndEnter(window, QString());
    QVERIFY(window->timTimer->isActive());
    QVERIFY(waitIdle(window));
    QCOMPARE(entries(window->cboAddress), before);
    QCOMPARE(window->brwWebBrowser->LocationURL(), expand("{base}/a"));
    QCOMPARE(window->Caption(), QStringLiteral("Page A"));
}

void tst_BrowserWindow::choosingEntryNavigates()
{
    frmBrowser *window = openWindow();
    for (const char *path : {"/a", "/b", "/c"}) {
        typeAndEnter(window, expand("{base}") + QLatin1String(path));
        QVERIFY(waitIdle(window));
    }
    QCOMPARE(entries(window->cboAddress), (QStringList{expand("{base}/c"), expand("{base}/b"), expand("{base}/a")}));

    QSignalSpy loads(window->brwWebBrowser, &QWebEngineView::loadStarted);
    QComboBox *box = window->cboAddress;
    // The list drops down from the box's arrow.
    QStyleOptionComboBox option;
    // The option is built as an editable combo box paints itself, so the arrow rectangle matches
    // what is drawn.
    option.initFrom(box);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QRect arrow = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, arrow.center());
    QAbstractItemView *list = box->view();
    // The list pops up in a window of its own, which must be shown before a row can be clicked.
    QVERIFY(QTest::qWaitForWindowExposed(list->window()));
    // A person's next click comes later than a double click's would.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    // The list reads c, b, a, so row 2 is {base}/a.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(2, 0)).center());
    QVERIFY(window->timTimer->isActive());
    QVERIFY(waitIdle(window));

    // The update selects the new top entry itself; that must not load again.
    QCOMPARE(loads.count(), 1);
    QCOMPARE(window->brwWebBrowser->LocationURL(), expand("{base}/a"));
    // Choosing a moves it to the top: a, c, b.
    QCOMPARE(entries(box), (QStringList{expand("{base}/a"), expand("{base}/c"), expand("{base}/b")}));
    QCOMPARE(box->currentText(), expand("{base}/a"));
}

void tst_BrowserWindow::busyCaption()
{
    frmBrowser *window = openWindow();
    // NavigateComplete2 marks the page's arrival, and captionSpy records every title change in
    // order.
    QSignalSpy arrivals(window->brwWebBrowser, &WebBrowser::NavigateComplete2);
    QSignalSpy captionSpy(window, &QWidget::windowTitleChanged);
    typeAndEnter(window, expand("{base}/slow"));
    // The wait's result is not checked here. The QCOMPARE after it reports the actual caption if
    // the wait runs out.
    waitUntil([&] { return window->Caption() == QStringLiteral("Working..."); });
    QCOMPARE(window->Caption(), QStringLiteral("Working..."));
    QVERIFY(window->timTimer->isActive());

    // The page has arrived and named itself, but it is still loading: the
    // next tick puts "Working..." back over the name.
    QVERIFY(waitUntil([&] { return arrivals.count() > 0; }));
    waitUntil([&] { return window->brwWebBrowser->LocationName() == QStringLiteral("Slow"); });
    QCOMPARE(window->brwWebBrowser->LocationName(), QStringLiteral("Slow"));
    // After the arrival, the last title change must be "Working..." again, set over the page's
    // name.
    QVERIFY(
        waitUntil([&] { return captionSpy.count() > 0 && captionSpy.last().first() == QStringLiteral("Working..."); }));
    QVERIFY(window->timTimer->isActive());

    // The server finishes the held page, so loading ends and the caption settles on the page's
    // name.
    m_server.release();
    QVERIFY(waitIdle(window));
    QCOMPARE(window->Caption(), QStringLiteral("Slow"));

    QStringList captions;
    for (const QList<QVariant> &change : std::as_const(captionSpy))
        captions.append(change.first().toString());
    // The arrival's name came up while loading and "Working..." replaced it.
    int named = 0;
    // Skips the leading run of "Working...". For ["Working...", "Working...", "Slow",
    // "Working...", "Slow"], named is 2 and the last "Working..." is at 3, so the check passes. It
    // fails if the name never appeared between them.
    while (named < captions.size() && captions.at(named) == QLatin1String("Working..."))
        ++named;
    QVERIFY2(captions.lastIndexOf(QStringLiteral("Working...")) > named, qPrintable(captions.join(QLatin1Char('|'))));
    QCOMPARE(captions.last(), QStringLiteral("Slow"));
}

void tst_BrowserWindow::stopWhileLoading()
{
    frmBrowser *window = openWindow();
    typeAndEnter(window, expand("{base}/slow"));
    // The server is holding the /slow request, so the page cannot finish by itself.
    waitUntil([&] { return m_server.stalledCount() == 1; });
    QCOMPARE(m_server.stalledCount(), 1);
    waitUntil([&] { return window->Caption() == QStringLiteral("Working..."); });
    QCOMPARE(window->Caption(), QStringLiteral("Working..."));

    // Stop must halt the timer at once and replace "Working..." with the location's name without
    // waiting for the view.
    clickButton(window, QStringLiteral("Stop"));
    QVERIFY(!window->timTimer->isActive());
    QCOMPARE(window->Caption(), window->brwWebBrowser->LocationName());
    QVERIFY(window->Caption() != QLatin1String("Working..."));

    // Loading ends although the server never finishes the page.
    QVERIFY(waitUntil([&] { return !window->brwWebBrowser->Busy(); }));
    // The count is still 1, so the load ended because of Stop and not because the server finished.
    QCOMPARE(m_server.stalledCount(), 1);
    QVERIFY(!window->timTimer->isActive());
    QCOMPARE(window->Caption(), window->brwWebBrowser->LocationName());
}

void tst_BrowserWindow::toolbarEnablesTimer_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("timerAfterClick");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("caption");

    // A fresh window: nothing to go back or forward to, nothing to reload or stop.
    QTest::newRow("Back refused") << "Back" << true << ""
                                  << "";
    QTest::newRow("Forward refused") << "Forward" << true << ""
                                     << "";
    QTest::newRow("Refresh refused") << "Refresh" << true << ""
                                     << "";
    QTest::newRow("Stop refused") << "Stop" << false << ""
                                  << "";
    // Home loads a page from the application's resources, with no server needed.
    QTest::newRow("Home") << "Home" << true << "qrc:/browser/home.html"
                          << "Vellumark Start Page";
    // Search goes to the page that openWindow set on the view.
    QTest::newRow("Search") << "Search" << true << "{base}/search"
                            << "Search Page";
}

void tst_BrowserWindow::toolbarEnablesTimer()
{
    QFETCH(QString, key);
    QFETCH(bool, timerAfterClick);
    QFETCH(QString, location);
    QFETCH(QString, caption);

    frmBrowser *window = openWindow();
    clickButton(window, key);
    // The timer is read straight after the click, before anything settles.
    QCOMPARE(window->timTimer->isActive(), timerAfterClick);
    QVERIFY(waitIdle(window));
    QCOMPARE(window->brwWebBrowser->LocationURL(), expand(location));
    QCOMPARE(window->Caption(), caption);
    // The box gets one entry only when a page actually loaded.
    QCOMPARE(window->cboAddress->count(), location.isEmpty() ? 0 : 1);
}

void tst_BrowserWindow::backForwardRefresh()
{
    frmBrowser *window = openWindow();
    typeAndEnter(window, expand("{base}/a"));
    QVERIFY(waitIdle(window));
    typeAndEnter(window, expand("{base}/b"));
    QVERIFY(waitIdle(window));

    // Back returns to a, and arriving there moves a above b.
    clickButton(window, QStringLiteral("Back"));
    QVERIFY(window->timTimer->isActive());
    QVERIFY(waitIdle(window));
    QCOMPARE(window->brwWebBrowser->LocationURL(), expand("{base}/a"));
    QCOMPARE(window->Caption(), QStringLiteral("Page A"));
    QCOMPARE(entries(window->cboAddress), (QStringList{expand("{base}/a"), expand("{base}/b")}));

    clickButton(window, QStringLiteral("Forward"));
    QVERIFY(waitIdle(window));
    QCOMPARE(window->brwWebBrowser->LocationURL(), expand("{base}/b"));
    // Forward puts b back on top. The list reorders by most recent arrival and still holds two
    // entries.
    QCOMPARE(entries(window->cboAddress), (QStringList{expand("{base}/b"), expand("{base}/a")}));

    // Counting server hits on /b before and after proves that Refresh fetches the page again. The
    // list keeps its order because the location did not change.
    const int requestsBefore = m_server.requests().count(QStringLiteral("/b"));
    clickButton(window, QStringLiteral("Refresh"));
    QVERIFY(window->timTimer->isActive());
    QVERIFY(waitIdle(window));
    QCOMPARE(m_server.requests().count(QStringLiteral("/b")), requestsBefore + 1);
    QCOMPARE(entries(window->cboAddress), (QStringList{expand("{base}/b"), expand("{base}/a")}));
    QCOMPARE(window->Caption(), QStringLiteral("Page B"));
}

QTEST_MAIN(tst_BrowserWindow)
#include "tst_browserwindow.moc"
