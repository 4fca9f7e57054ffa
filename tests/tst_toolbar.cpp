/*
 * Tests that the main window's toolbar holds seven pictured buttons after eighteen separators, and
 * that each button reaches the right command. init builds a fresh main window from cleared
 * settings before every test, and cleanup deletes every window so the next test starts from
 * nothing. Watch cuts each command off from the main window's handlers and spies on it, so a test
 * sees which commands a click fired without their work running. The count of document windows in
 * the MDI area shows whether a click opened a document.
 */
#include "TestSupport.h"
#include "documents/frmDocument.h"
#include "platform/forms/AppInfo.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/ToolBar.h"
#include "shell/Module1.h"
#include "shell/frmMain.h"

#include <QMdiArea>
#include <QSettings>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>
#include <memory>

class tst_ToolBar : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void imageListHoldsTheSevenPictures();
    void separatorsThenSevenButtons();
    void buttonStartsItsCommand_data();
    void buttonStartsItsCommand();
    void unknownKeyStartsNothing_data();
    void unknownKeyStartsNothing();
    void separatorsStartNothing();
    void newButtonOpensTheNextDocument();

private:
    // Every command a button could start, watched at once, so that a button
    // wired to the wrong command shows. The commands are cut off from their
    // work: what matters here is which one a button reaches.
    struct Watch
    {
        explicit Watch(frmMain *main);
        QStringList fired() const;
        std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> spies;
    };

    // Both point into the window init builds; cleanup deletes it, and the next init sets them
    // again.
    frmMain *m_main = nullptr;
    ToolBar *m_bar = nullptr;
};

// Twelve commands, more than there are buttons, so a button reaching a menu command it has no
// business with still shows up in fired().
static const char *const Commands[] = {"mnuFileOpen", "mnuFileSave",       "mnuFilePrint",  "mnuEditCut",
                                       "mnuEditCopy", "mnuEditPaste",      "mnuFileSaveAs", "mnuFilePageSetup",
                                       "mnuEditUndo", "mnuViewWebBrowser", "mnuHelpAbout",  "mnuFileNew"};

tst_ToolBar::Watch::Watch(frmMain *main)
{
    for (const char *name : Commands) {
        auto *command = main->findChild<QAction *>(QLatin1String(name));
        // Only connections into the main window are cut; the spy made next still records every
        // trigger.
        QObject::disconnect(command, &QAction::triggered, main, nullptr);
        spies.emplace_back(QLatin1String(name), std::make_unique<QSignalSpy>(command, &QAction::triggered));
    }
}

QStringList tst_ToolBar::Watch::fired() const
{
    QStringList names;
    // A command fired twice is listed twice, so a double trigger fails a comparison against a
    // single name.
    for (const auto &[name, spy] : spies) {
        for (int i = 0; i < spy->size(); ++i)
            names << name;
    }
    return names;
}

void tst_ToolBar::init()
{
    // Settings saved by earlier runs under the application's title would otherwise reach the
    // window built next.
    QSettings(AppInfo::Title(), AppInfo::Title()).clear();
    Module1::Main();
    m_main = Module1::MainWindow;
    QVERIFY(m_main);
    m_bar = m_main->findChild<ToolBar *>(QStringLiteral("tbToolBar"));
    QVERIFY(m_bar);
}

void tst_ToolBar::cleanup()
{
    TestSupport::deleteAllWindows();
    // No top-level widget may outlive a test, or the next init would not start from a single
    // window.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

// The order counts: the image list keys and the toolbar's buttons 19 to 25 are both checked
// against it by index.
static const QStringList Keys = {"New", "Open", "Save", "Print", "Cut", "Copy", "Paste"};

void tst_ToolBar::imageListHoldsTheSevenPictures()
{
    auto *images = m_main->findChild<ImageList *>(QStringLiteral("imlToolbarIcons"));
    QVERIFY(images);
    QCOMPARE(images->ImageSize(), QSize(16, 16));
    QCOMPARE(images->MaskColor(), QColor(192, 192, 192));
    QCOMPARE(images->Count(), Keys.size());
    for (int i = 0; i < Keys.size(); ++i) {
        QCOMPARE(images->Key(i), Keys.at(i));
        QVERIFY(!images->Image(Keys.at(i)).isNull());
        QVERIFY(!images->Image(Keys.at(i)).pixmap(16, 16).isNull());
    }
    // Keys match with case: "New" has a picture, "new" finds none.
    QVERIFY(images->Image(QStringLiteral("new")).isNull());
}

void tst_ToolBar::separatorsThenSevenButtons()
{
    QCOMPARE(m_main->toolBarArea(m_bar), Qt::TopToolBarArea);
    QCOMPARE(m_bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
    const QList<QAction *> entries = m_bar->actions();
    // 25 entries: indices 0 to 17 are separators and 18 to 24 the seven buttons, one per key.
    QCOMPARE(entries.size(), 25);
    for (int i = 0; i < 18; ++i) {
        QVERIFY2(entries.at(i)->isSeparator(), qPrintable(QString::number(i + 1)));
        QVERIFY(ToolBar::Key(entries.at(i)).isEmpty());
        QVERIFY(entries.at(i)->icon().isNull());
    }
    auto *images = m_main->findChild<ImageList *>(QStringLiteral("imlToolbarIcons"));
    for (int i = 0; i < Keys.size(); ++i) {
        QAction *button = entries.at(18 + i);
        const QString &key = Keys.at(i);
        QVERIFY(!button->isSeparator());
        QCOMPARE(ToolBar::Key(button), key);
        QCOMPARE(button->toolTip(), key);
        // Equal cache keys show the button carries the very icon held in the list, not merely a
        // similar picture.
        QCOMPARE(button->icon().cacheKey(), images->Image(key).cacheKey());
        auto *widget = qobject_cast<QToolButton *>(m_bar->widgetForAction(button));
        QVERIFY(widget);
        QCOMPARE(widget->objectName(), key);
        QVERIFY(widget->isVisible());
    }
}

void tst_ToolBar::buttonStartsItsCommand_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("command");
    QTest::newRow("Open") << "Open"
                          << "mnuFileOpen";
    QTest::newRow("Save") << "Save"
                          << "mnuFileSave";
    QTest::newRow("Print") << "Print"
                           << "mnuFilePrint";
    QTest::newRow("Cut") << "Cut"
                         << "mnuEditCut";
    QTest::newRow("Copy") << "Copy"
                          << "mnuEditCopy";
    QTest::newRow("Paste") << "Paste"
                           << "mnuEditPaste";
}

void tst_ToolBar::buttonStartsItsCommand()
{
    QFETCH(QString, key);
    QFETCH(QString, command);
    auto *button = m_bar->findChild<QToolButton *>(key);
    QVERIFY(button);
    Watch watch(m_main);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(watch.fired(), QStringList{command});
    // The one document window from startup is still the only one, so the click opened nothing.
    QCOMPARE(m_main->mdiArea()->subWindowList().size(), 1);
}

void tst_ToolBar::unknownKeyStartsNothing_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("New, lower case") << "new";
    QTest::newRow("NEW") << "NEW";
    QTest::newRow("copy") << "copy";
    QTest::newRow("trailing space") << "Paste ";
    QTest::newRow("empty") << "";
    QTest::newRow("Save As") << "SaveAs";
}

void tst_ToolBar::unknownKeyStartsNothing()
{
    QFETCH(QString, key);
    // A button whose key the dispatch does not know, triggered directly, must reach no watched
    // command and open no document.
    QAction *odd = m_bar->AddButton(key, key, QStringLiteral("New"));
    Watch watch(m_main);
    odd->trigger();
    QCOMPARE(watch.fired(), QStringList());
    QCOMPARE(m_main->mdiArea()->subWindowList().size(), 1);
}

void tst_ToolBar::separatorsStartNothing()
{
    Watch watch(m_main);
    const QList<QAction *> entries = m_bar->actions();
    for (int i = 0; i < 18; ++i) {
        QWidget *separator = m_bar->widgetForAction(entries.at(i));
        QVERIFY(separator);
        // Each separator is clicked through its widget, as a user would click it.
        QTest::mouseClick(separator, Qt::LeftButton);
    }
    QCOMPARE(watch.fired(), QStringList());
    QCOMPARE(m_main->mdiArea()->subWindowList().size(), 1);
}

// The dispatch calls NewDocumentWindow itself rather than going through File > New.
void tst_ToolBar::newButtonOpensTheNextDocument()
{
    Watch watch(m_main);
    QTest::mouseClick(m_bar->findChild<QToolButton *>(QStringLiteral("New")), Qt::LeftButton);
    // No watched command fires, yet a second window opens, and it is captioned as the second
    // document.
    QCOMPARE(watch.fired(), QStringList());
    QCOMPARE(m_main->mdiArea()->subWindowList().size(), 2);
    auto *document = qobject_cast<frmDocument *>(m_main->activeChild());
    QVERIFY(document);
    QCOMPARE(document->Caption(), QStringLiteral("Document 2"));
}

QTEST_MAIN(tst_ToolBar)
#include "tst_toolbar.moc"
