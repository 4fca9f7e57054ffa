/*
 * Qt Test cases for the Window menu's arranging commands: Cascade, Tile Horizontal, Tile Vertical
 * and Arrange Icons. Each command is run by finding its QAction by object name in the main window
 * and triggering it. init starts the program's main window through Module1::Main, waits until it
 * is exposed and closes every child window, so each test builds its own set of windows.
 * openWindows mixes documents with a plain widget window. Every geometry is checked against
 * room(), the MDI area's viewport in its own coordinates.
 */
#include "TestSupport.h"
#include "platform/forms/AppInfo.h"
#include "shell/Module1.h"
#include "shell/frmMain.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QSettings>
#include <QtTest>

class tst_WindowArranger : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void tiles_data();
    void tiles();
    void cascade_data();
    void cascade();
    void arrangeIconsLinesThemUpAlongTheBottom();
    void arrangingLeavesRoomForTheIcons_data();
    void arrangingLeavesRoomForTheIcons();
    void maximizedWindowIsArrangedToo();
    void noWindowsIsNoFailure();
    void windowPastTheEdgeCanBeReached_data();
    void windowPastTheEdgeCanBeReached();

private:
    // n child windows, the second of them no document (as a browser window is);
    // the first is then made active, so that it is the frontmost.
    QList<QMdiSubWindow *> openWindows(int n);
    // Finds the action by object name and triggers it. A missing action fails the test at the
    // QVERIFY.
    void choose(const char *command);
    // The viewport rectangle starts at (0,0), the same coordinates as the child windows' geometry.
    QRect room() const { return m_main->mdiArea()->viewport()->rect(); }

    frmMain *m_main = nullptr;
};

void tst_WindowArranger::init()
{
    QSettings(AppInfo::Title(), AppInfo::Title()).clear();
    Module1::Main();
    // Module1::Main is expected to create the main window and publish it here. cleanup deletes it
    // along with every other window.
    m_main = Module1::MainWindow;
    QVERIFY(m_main);
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
    m_main->mdiArea()->closeAllSubWindows();
    // Closed windows are deleted later, so deferred deletes are flushed before checking that the
    // list is empty.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_main->mdiArea()->subWindowList().isEmpty());
}

void tst_WindowArranger::cleanup()
{
    TestSupport::deleteAllWindows();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

QList<QMdiSubWindow *> tst_WindowArranger::openWindows(int n)
{
    for (int i = 0; i < n; ++i) {
        // The second window is a plain widget, which checks that windows other than documents are
        // arranged too.
        if (i == 1) {
            auto *page = new QWidget;
            page->setWindowTitle(QStringLiteral("Page"));
            QMdiSubWindow *window = m_main->mdiArea()->addSubWindow(page);
            window->setAttribute(Qt::WA_DeleteOnClose);
            window->show();
        } else {
            m_main->NewDocumentWindow();
        }
    }
    const QList<QMdiSubWindow *> windows = m_main->mdiArea()->subWindowList();
    // Guarded because n may be zero, and then the list is empty.
    if (!windows.isEmpty())
        m_main->mdiArea()->setActiveSubWindow(windows.first());
    return windows;
}

void tst_WindowArranger::choose(const char *command)
{
    QAction *item = m_main->findChild<QAction *>(QLatin1String(command));
    QVERIFY(item);
    item->trigger();
}

void tst_WindowArranger::tiles_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("stackedVertically");
    QTest::addColumn<int>("count");
    for (int n = 1; n <= 3; ++n) {
        QTest::addRow("horizontal, %d", n) << "mnuWindowTileHorizontal" << true << n;
        QTest::addRow("vertical, %d", n) << "mnuWindowTileVertical" << false << n;
    }
}

// Tile Horizontal gives each window the full width, one band above another;
// Tile Vertical the full height, side by side. The frontmost window takes the
// first band and the bands fill the room without gap or overlap.
void tst_WindowArranger::tiles()
{
    QFETCH(QString, command);
    QFETCH(bool, stackedVertically);
    QFETCH(int, count);
    const QList<QMdiSubWindow *> windows = openWindows(count);
    QMdiSubWindow *front = windows.first();
    for (QMdiSubWindow *window : windows)
        window->setGeometry(17, 23, 150, 120);

    choose(qPrintable(command));

    QList<QMdiSubWindow *> bands = windows;
    // Sorts the windows into bands by their position along the stacking direction.
    std::sort(bands.begin(), bands.end(), [&](QMdiSubWindow *a, QMdiSubWindow *b) {
        return stackedVertically ? a->y() < b->y() : a->x() < b->x();
    });
    QCOMPARE(bands.first(), front);
    const QRect area = room();
    const int length = stackedVertically ? area.height() : area.width();
    int next = 0;
    for (const QMdiSubWindow *band : bands) {
        const QRect g = band->geometry();
        if (stackedVertically) {
            QCOMPARE(g.x(), 0);
            QCOMPARE(g.width(), area.width());
            QCOMPARE(g.y(), next);
            // Each band may differ by one pixel from an even share. Example: a height of 601 with
            // 3 windows gives bands of 200, 200 and 201.
            QVERIFY(qAbs(g.height() - length / count) <= 1);
            // The next band must start on the pixel right after this one, which rules out both
            // gaps and overlaps.
            next = g.bottom() + 1;
        } else {
            QCOMPARE(g.y(), 0);
            QCOMPARE(g.height(), area.height());
            QCOMPARE(g.x(), next);
            QVERIFY(qAbs(g.width() - length / count) <= 1);
            next = g.right() + 1;
        }
    }
    // The last band must end exactly at the far edge of the room.
    QCOMPARE(next, length);
    QCOMPARE(m_main->mdiArea()->currentSubWindow(), front);
}

void tst_WindowArranger::cascade_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("1") << 1;
    QTest::newRow("2") << 2;
    QTest::newRow("3") << 3;
}

// Cascaded windows share one size and step down by the same offset from the
// top-left corner to the bottom-right one; the frontmost window ends on top
// of the pile, with every other title bar in sight above it.
void tst_WindowArranger::cascade()
{
    QFETCH(int, count);
    const QList<QMdiSubWindow *> windows = openWindows(count);
    QMdiSubWindow *front = windows.first();

    choose("mnuWindowCascade");

    // StackingOrder lists the bottom window first, so the last entry is the topmost.
    QList<QMdiSubWindow *> pile = m_main->mdiArea()->subWindowList(QMdiArea::StackingOrder);
    QCOMPARE(pile.size(), count);
    QCOMPARE(pile.last(), front);
    const QRect area = room();
    QCOMPARE(pile.first()->pos(), QPoint(0, 0));
    QCOMPARE(pile.last()->geometry().bottomRight(), area.bottomRight());
    // The step is read from the second window. Example: with a step of 30 and 3 windows, they sit
    // at (0,0), (30,30) and (60,60), and the last one's corner meets the room's corner.
    const int step = count > 1 ? pile.at(1)->x() : 0;
    QVERIFY(count == 1 || step > 0);
    for (int i = 0; i < count; ++i) {
        QCOMPARE(pile.at(i)->size(), pile.first()->size());
        QCOMPARE(pile.at(i)->pos(), QPoint(i * step, i * step));
    }
    QCOMPARE(m_main->mdiArea()->currentSubWindow(), front);
}

void tst_WindowArranger::arrangeIconsLinesThemUpAlongTheBottom()
{
    const QList<QMdiSubWindow *> windows = openWindows(4);
    QMdiSubWindow *open = windows.at(2);
    open->setGeometry(40, 30, 200, 150);
    // The icons are windows 0, 1 and 3, and they are scattered so that their new order comes from
    // the window list, not from where they lay. Icon 1 starts leftmost but must end second.
    QList<QMdiSubWindow *> icons = {windows.at(0), windows.at(1), windows.at(3)};
    for (QMdiSubWindow *icon : icons)
        icon->showMinimized();
    icons.at(0)->move(120, 40);
    icons.at(1)->move(5, 5);
    icons.at(2)->move(250, 90);

    choose("mnuWindowArrangeIcons");

    const QRect area = room();
    int x = 0;
    for (const QMdiSubWindow *icon : icons) {
        QVERIFY(icon->isMinimized());
        QCOMPARE(icon->x(), x);
        QCOMPARE(icon->geometry().bottom(), area.bottom());
        x += icon->width();
    }
    QVERIFY(x <= area.width());
    // Arrange Icons leaves the window that is not minimized exactly where it was.
    QCOMPARE(open->geometry(), QRect(40, 30, 200, 150));
    QVERIFY(!open->isMinimized());
}

void tst_WindowArranger::arrangingLeavesRoomForTheIcons_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("cascade") << "mnuWindowCascade";
    QTest::newRow("tile horizontal") << "mnuWindowTileHorizontal";
    QTest::newRow("tile vertical") << "mnuWindowTileVertical";
}

void tst_WindowArranger::arrangingLeavesRoomForTheIcons()
{
    QFETCH(QString, command);
    const QList<QMdiSubWindow *> windows = openWindows(3);
    QMdiSubWindow *icon = windows.at(1);
    icon->showMinimized();
    icon->move(60, 10);

    choose(qPrintable(command));

    QVERIFY(icon->isMinimized());
    // The icon sits at the room's bottom-left corner even after being moved away from it.
    QCOMPARE(icon->pos(), QPoint(0, room().bottom() + 1 - icon->height()));
    int lowest = 0;
    for (QMdiSubWindow *window : {windows.at(0), windows.at(2)}) {
        QVERIFY(!window->isMinimized());
        QVERIFY(window->geometry().bottom() < icon->y());
        lowest = std::max(lowest, window->geometry().bottom());
    }
    // The arranged windows fill the room down to the pixel just above the icon row and no further.
    QCOMPARE(lowest, icon->y() - 1);
}

void tst_WindowArranger::maximizedWindowIsArrangedToo()
{
    const QList<QMdiSubWindow *> windows = openWindows(2);
    windows.first()->showMaximized();
    QVERIFY(windows.first()->isMaximized());

    choose("mnuWindowTileVertical");

    const QRect area = room();
    for (const QMdiSubWindow *window : windows) {
        // Tiling first brings the maximized window back to normal and then gives it a share like
        // the other window.
        QVERIFY(!window->isMaximized());
        QCOMPARE(window->height(), area.height());
        QVERIFY(qAbs(window->width() - area.width() / 2) <= 1);
    }
}

void tst_WindowArranger::noWindowsIsNoFailure()
{
    // With no child windows, every command must run without failing and leave the main window up.
    for (const char *command :
         {"mnuWindowCascade", "mnuWindowTileHorizontal", "mnuWindowTileVertical", "mnuWindowArrangeIcons"})
        choose(command);
    QVERIFY(m_main->mdiArea()->subWindowList().isEmpty());
    QVERIFY(m_main->isVisible());
}

void tst_WindowArranger::windowPastTheEdgeCanBeReached_data()
{
    QTest::addColumn<Qt::Orientation>("past");
    QTest::newRow("right edge") << Qt::Horizontal;
    QTest::newRow("bottom edge") << Qt::Vertical;
}

// A window moved out of the area brings a scroll bar along, and scrolling to
// its end brings the window back into view.
void tst_WindowArranger::windowPastTheEdgeCanBeReached()
{
    QFETCH(Qt::Orientation, past);
    m_main->showNormal();
    QMdiArea *area = m_main->mdiArea();
    QMdiSubWindow *window = openWindows(1).first();
    QScrollBar *bar = past == Qt::Horizontal ? area->horizontalScrollBar() : area->verticalScrollBar();
    QVERIFY(!bar->isVisible());

    const QRect before = room();
    // 50 pixels past the edge, so the window lies wholly outside the visible room, as the next
    // check confirms.
    window->move(past == Qt::Horizontal ? QPoint(before.right() + 50, 0) : QPoint(0, before.bottom() + 50));
    QVERIFY(!room().intersects(window->geometry()));
    // QTRY, because the scroll bars are updated through events rather than at once.
    QTRY_VERIFY(bar->isVisible());

    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    // Scrolling to the end must bring the whole window into view, not just part of it.
    QTRY_VERIFY(room().contains(window->geometry()));
}

QTEST_MAIN(tst_WindowArranger)
#include "tst_windowarranger.moc"
