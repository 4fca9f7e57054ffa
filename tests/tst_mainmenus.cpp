/*
 * Checks the main window's menu bar, the keys that reach its actions, and what its simplest
 * commands do. Each test starts the program through Module1::Main, looks up menus and actions by
 * object name, then triggers them or sends keystrokes to the focused widget. init clears the
 * stored settings so every test starts as a first run. cleanup deletes every window and requires
 * that no top-level widget remains, so each test gets one fresh main window. The table in
 * menuItem_data fixes each entry's place, caption, shortcut and check state, and
 * menusHoldNothingElse checks that no entry exists beyond it.
 */
#include "TestSupport.h"
#include "documents/frmDocument.h"
#include "platform/editor/RichTextBox.h"
#include "platform/forms/AppInfo.h"
#include "shell/Module1.h"
#include "shell/frmMain.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QToolBar>
#include <QtTest>

class tst_MainMenus : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and before each data row.
    void init();
    void cleanup();
    void menuItem_data();
    void menuItem();
    void menusHoldNothingElse();
    void onlyTheFiveShortcuts();
    void newCommandsOpenTheNextDocument_data();
    void newCommandsOpenTheNextDocument();
    void helpDoesNothing();
    void viewTogglesFlipCheckAndBar_data();
    void viewTogglesFlipCheckAndBar();
    void barsAreShownAfterEveryStart();
    void clipboardKeysReachTheMenu_data();
    void clipboardKeysReachTheMenu();
    void undoKeysStayWithTheControl();
    void exitClosesTheMainWindow_data();
    void exitClosesTheMainWindow();

private:
    // Returns the window that Module1::Main stored in Module1::MainWindow.
    frmMain *start();
    // Finds an action anywhere below the main window by object name; the result is null when no
    // action has that name.
    static QAction *action(frmMain *main, const char *name);
};

void tst_MainMenus::init()
{
    // Clearing the whole store keeps placement and bar visibility saved by an earlier test from
    // shaping this one.
    QSettings(AppInfo::Title(), AppInfo::Title()).clear();
}

void tst_MainMenus::cleanup()
{
    // Must leave no top-level widget behind, or the next start would find two main windows.
    TestSupport::deleteAllWindows();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

frmMain *tst_MainMenus::start()
{
    Module1::Main();
    return Module1::MainWindow;
}

QAction *tst_MainMenus::action(frmMain *main, const char *name)
{
    return main->findChild<QAction *>(QLatin1String(name));
}

// A top-level drop-down is named by its menu; every other entry by its action.
static QString nameOf(const QAction *entry)
{
    return entry->menu() ? entry->menu()->objectName() : entry->objectName();
}

void tst_MainMenus::menuItem_data()
{
    QTest::addColumn<QString>("parent");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("dropDown");

    struct Row
    {
        const char *parent;
        int position;
        const char *name;
        const char *caption;
        const char *shortcut;
        bool checked;
        bool dropDown;
    };
    // An empty parent means the menu bar itself, and position indexes the holder's actions() list.
    // Help and About sit at menu-bar positions 4 and 5 as plain actions, not drop-downs.
    const Row rows[] = {
        {"", 0, "mnuFile", "&File", "", false, true},
        {"mnuFile", 0, "mnuFileNew", "&New", "Ctrl+N", false, false},
        {"mnuFile", 1, "mnuFileOpen", "&Open...", "Ctrl+O", false, false},
        {"mnuFile", 2, "mnuFileSave", "&Save", "", false, false},
        {"mnuFile", 3, "mnuFileSaveAs", "Save &As...", "", false, false},
        {"mnuFile", 4, "mnuFilePageSetup", "Page Set&up...", "", false, false},
        {"mnuFile", 5, "mnuFilePrint", "&Print...", "", false, false},
        {"mnuFile", 6, "mnuFileExit", "E&xit", "", false, false},
        {"", 1, "mnuEdit", "&Edit", "", false, true},
        {"mnuEdit", 0, "mnuEditUndo", "&Undo", "", false, false},
        {"mnuEdit", 1, "mnuEditCut", "Cu&t", "Ctrl+X", false, false},
        {"mnuEdit", 2, "mnuEditCopy", "&Copy", "Ctrl+C", false, false},
        {"mnuEdit", 3, "mnuEditPaste", "&Paste", "Ctrl+V", false, false},
        {"", 2, "mnuView", "&View", "", false, true},
        {"mnuView", 0, "mnuViewToolbar", "&Toolbar", "", true, false},
        {"mnuView", 1, "mnuViewStatusBar", "Status &Bar", "", true, false},
        {"mnuView", 2, "mnuViewWebBrowser", "&Web Browser", "", false, false},
        {"", 3, "mnuWindow", "&Window", "", false, true},
        {"mnuWindow", 0, "mnuWindowNewWindow", "&New Window", "", false, false},
        {"mnuWindow", 1, "mnuWindowCascade", "&Cascade", "", false, false},
        {"mnuWindow", 2, "mnuWindowTileHorizontal", "Tile &Horizontal", "", false, false},
        {"mnuWindow", 3, "mnuWindowTileVertical", "Tile &Vertical", "", false, false},
        {"mnuWindow", 4, "mnuWindowArrangeIcons", "&Arrange Icons", "", false, false},
        {"", 4, "mnuHelp", "&Help", "", false, false},
        {"", 5, "mnuHelpAbout", "&About...", "", false, false},
    };
    for (const Row &row : rows) {
        // The object name doubles as the data tag, so a failure report names the entry.
        QTest::newRow(row.name) << QString::fromLatin1(row.parent) << row.position << QString::fromLatin1(row.name)
                                << QString::fromLatin1(row.caption) << QString::fromLatin1(row.shortcut) << row.checked
                                << row.dropDown;
    }
}

void tst_MainMenus::menuItem()
{
    QFETCH(QString, parent);
    QFETCH(int, position);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, shortcut);
    QFETCH(bool, checked);
    QFETCH(bool, dropDown);

    frmMain *main = start();
    // The cast gives both branches one type; without it QMenuBar* and QMenu* have no common type
    // in the conditional.
    QWidget *holder = parent.isEmpty() ? static_cast<QWidget *>(main->menuBar()) : main->findChild<QMenu *>(parent);
    QVERIFY(holder);
    const QList<QAction *> entries = holder->actions();
    // Checked first so that a short menu fails the test instead of reading past the end of the
    // list.
    QVERIFY(position < entries.size());
    const QAction *entry = entries.at(position);

    QCOMPARE(nameOf(entry), name);
    QCOMPARE(entry->text(), caption);
    // PortableText gives the same "Ctrl+N" spelling on every platform, and an entry with no
    // shortcut yields an empty string that matches the "" rows.
    QCOMPARE(entry->shortcut().toString(QKeySequence::PortableText), shortcut);
    // shortcut() reports only the first sequence, so this rules out hidden extra key sequences.
    QVERIFY(entry->shortcuts().size() <= 1);
    QCOMPARE(entry->isChecked(), checked);
    // The same column drives both checks: only the two bar toggles are checkable, and both start
    // checked.
    QCOMPARE(entry->isCheckable(), checked);
    QCOMPARE(entry->menu() != nullptr, dropDown);
    QVERIFY(entry->isEnabled());
    QVERIFY(entry->isVisible());
}

void tst_MainMenus::menusHoldNothingElse()
{
    frmMain *main = start();
    // Six top-level entries: the four drop-downs plus the Help and About actions.
    QCOMPARE(main->menuBar()->actions().size(), 6);
    // Each count equals that menu's rows in the menuItem table, so the two tests together allow no
    // extra entries.
    const std::pair<const char *, int> dropDowns[] = {{"mnuFile", 7}, {"mnuEdit", 4}, {"mnuView", 3}, {"mnuWindow", 5}};
    for (const auto &[name, count] : dropDowns) {
        auto *menu = main->findChild<QMenu *>(QLatin1String(name));
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), count);
    }
    const auto menus = main->menuBar()->findChildren<QMenu *>();
    for (const QMenu *menu : menus) {
        for (const QAction *entry : menu->actions())
            QVERIFY2(!entry->isSeparator(), qPrintable(menu->objectName()));
    }
    for (const QAction *entry : main->menuBar()->actions())
        QVERIFY(!entry->isSeparator());
}

void tst_MainMenus::onlyTheFiveShortcuts()
{
    frmMain *main = start();
    QStringList shortcuts;
    QList<QAction *> entries = main->menuBar()->actions();
    // The loop is by index because entries grows while it runs. Submenu actions appended here are
    // visited later, so menus nested at any depth are covered; a range-for would be invalidated by
    // the append.
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i)->menu())
            entries += entries.at(i)->menu()->actions();
        // All sequences are collected, not just the first, so a second binding on any action would
        // also show up.
        for (const QKeySequence &keys : entries.at(i)->shortcuts())
            shortcuts << keys.toString(QKeySequence::PortableText);
    }
    // Sorting makes the comparison independent of menu order; the list must hold exactly these
    // five.
    shortcuts.sort();
    QCOMPARE(shortcuts, QStringList({"Ctrl+C", "Ctrl+N", "Ctrl+O", "Ctrl+V", "Ctrl+X"}));
}

void tst_MainMenus::newCommandsOpenTheNextDocument_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("File > New") << "mnuFileNew";
    QTest::newRow("Window > New Window") << "mnuWindowNewWindow";
}

void tst_MainMenus::newCommandsOpenTheNextDocument()
{
    QFETCH(QString, command);
    frmMain *main = start();
    // start opens one document, which is active on arrival.
    auto *first = qobject_cast<frmDocument *>(main->activeChild());
    QVERIFY(first);
    // Text in the first document shows that the new one starts empty instead of copying it; the
    // markup is stored as plain text.
    first->rtfText->setPlainText(QStringLiteral("<p>kept</p>"));

    action(main, qPrintable(command))->trigger();
    QCOMPARE(main->mdiArea()->subWindowList().size(), 2);
    auto *second = qobject_cast<frmDocument *>(main->activeChild());
    QVERIFY(second);
    QVERIFY(second != first);
    // Numbers follow creation order: a second window is "Document 2" and the next is "Document 3".
    QCOMPARE(second->Caption(), QStringLiteral("Document 2"));
    QVERIFY(second->rtfText->toPlainText().isEmpty());

    action(main, qPrintable(command))->trigger();
    QCOMPARE(qobject_cast<frmDocument *>(main->activeChild())->Caption(), QStringLiteral("Document 3"));
}

void tst_MainMenus::helpDoesNothing()
{
    frmMain *main = start();
    QAction *help = action(main, "mnuHelp");
    QVERIFY(help);
    // Help is a bare menu-bar action with no drop-down.
    QVERIFY(!help->menu());
    const int windowsBefore = int(QApplication::topLevelWidgets().size());
    QWidget *activeBefore = main->activeChild();
    help->trigger();
    // Lets any queued window or dialog appear before the count is taken again.
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore);
    QCOMPARE(main->mdiArea()->subWindowList().size(), 1);
    QCOMPARE(main->activeChild(), activeBefore);
    QVERIFY(main->isVisible());
}

void tst_MainMenus::viewTogglesFlipCheckAndBar_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("bar");
    QTest::newRow("toolbar") << "mnuViewToolbar"
                             << "tbToolBar";
    QTest::newRow("status bar") << "mnuViewStatusBar"
                                << "sbStatusBar";
}

void tst_MainMenus::viewTogglesFlipCheckAndBar()
{
    QFETCH(QString, command);
    QFETCH(QString, bar);
    frmMain *main = start();
    QAction *toggle = action(main, qPrintable(command));
    auto *widget = main->findChild<QWidget *>(bar);
    QVERIFY(toggle);
    QVERIFY(widget);
    // Both bars start shown and checked.
    QVERIFY(toggle->isChecked());
    QVERIFY(widget->isVisible());

    // Three triggers go off, on, off, so check state and visibility must stay in step each time,
    // not just once.
    toggle->trigger();
    QVERIFY(!toggle->isChecked());
    QVERIFY(!widget->isVisible());

    toggle->trigger();
    QVERIFY(toggle->isChecked());
    QVERIFY(widget->isVisible());

    toggle->trigger();
    QVERIFY(!toggle->isChecked());
    QVERIFY(!widget->isVisible());
}

void tst_MainMenus::barsAreShownAfterEveryStart()
{
    frmMain *main = start();
    // Both bars are hidden before exit, yet the next start must show them again.
    action(main, "mnuViewToolbar")->trigger();
    action(main, "mnuViewStatusBar")->trigger();
    action(main, "mnuFileExit")->trigger();
    // Polls because closing and deletion can finish only after further events.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());

    main = start();
    QVERIFY(action(main, "mnuViewToolbar")->isChecked());
    QVERIFY(action(main, "mnuViewStatusBar")->isChecked());
    QVERIFY(main->findChild<QToolBar *>(QStringLiteral("tbToolBar"))->isVisible());
    QVERIFY(main->findChild<QStatusBar *>(QStringLiteral("sbStatusBar"))->isVisible());
}

void tst_MainMenus::clipboardKeysReachTheMenu_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("command");
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << "mnuEditCopy";
    QTest::newRow("Ctrl+X") << int(Qt::Key_X) << "mnuEditCut";
    QTest::newRow("Ctrl+V") << int(Qt::Key_V) << "mnuEditPaste";
}

void tst_MainMenus::clipboardKeysReachTheMenu()
{
    QFETCH(int, key);
    QFETCH(QString, command);
    frmMain *main = start();
    // Shortcuts are dispatched only to an active window, so the test waits for activation first.
    QVERIFY(QTest::qWaitForWindowActive(main));
    auto *document = qobject_cast<frmDocument *>(main->activeChild());
    QVERIFY(document);
    document->rtfText->setPlainText(QStringLiteral("<b>bold</b>"));
    // The selection gives Cut and Copy something to act on.
    document->rtfText->selectAll();
    document->rtfText->setFocus();
    QTRY_VERIFY(document->rtfText->hasFocus());

    // Exactly one emission means the key reached the Edit action once, neither swallowed by the
    // editor nor handled twice.
    QSignalSpy chosen(action(main, qPrintable(command)), &QAction::triggered);
    // The focus widget may be an inner widget of the edit control rather than the control itself,
    // so keys go to whatever really has focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(chosen.size(), 1);
}

void tst_MainMenus::undoKeysStayWithTheControl()
{
    frmMain *main = start();
    QVERIFY(QTest::qWaitForWindowActive(main));
    auto *document = qobject_cast<frmDocument *>(main->activeChild());
    QVERIFY(document);
    RichTextBox *edit = document->rtfText;
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());

    QWidget *focus = QApplication::focusWidget();
    // Undo has no menu shortcut, so Ctrl+Z and Ctrl+Shift+Z must be handled by the edit control
    // itself.
    QTest::keyClicks(focus, QStringLiteral("abc"));
    QCOMPARE(edit->toPlainText(), QStringLiteral("abc"));
    QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
    // One Ctrl+Z is expected to remove all three typed characters together.
    QCOMPARE(edit->toPlainText(), QString());
    QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(edit->toPlainText(), QStringLiteral("abc"));
}

void tst_MainMenus::exitClosesTheMainWindow_data()
{
    QTest::addColumn<int>("children");
    QTest::newRow("no child window") << 0;
    QTest::newRow("one document") << 1;
    QTest::newRow("three documents") << 3;
}

void tst_MainMenus::exitClosesTheMainWindow()
{
    QFETCH(int, children);
    // The QPointer turns null when the main window is destroyed, which the QTRY_VERIFY below waits
    // for.
    QPointer<frmMain> main = start();
    // Removing the starting document lets the row's count be exact, including zero.
    main->mdiArea()->closeAllSubWindows();
    for (int i = 0; i < children; ++i)
        main->NewDocumentWindow();
    QCOMPARE(main->mdiArea()->subWindowList().size(), children);
    if (children > 0)
        qobject_cast<frmDocument *>(main->activeChild())->rtfText->setPlainText(QStringLiteral("unsaved"));

    action(main, "mnuFileExit")->trigger();
    QTRY_VERIFY(!main);
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
    QSettings settings(AppInfo::Title(), AppInfo::Title());
    // The four placement keys must be written under the Settings group on every exit, even with no
    // child window.
    for (const char *key : {"MainLeft", "MainTop", "MainWidth", "MainHeight"})
        QVERIFY2(settings.contains(QStringLiteral("Settings/") + QLatin1String(key)), key);
}

// Generates main(), which creates the QApplication and runs every slot above.
QTEST_MAIN(tst_MainMenus)
#include "tst_mainmenus.moc"
