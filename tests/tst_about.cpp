/*
 * Checks the About box from the outside. Tests open it through frmAbout::showAbout, which hands
 * back one shared box that frmAbout::instance also reaches, and compare its geometry, flags,
 * texts, focus and behaviour with fixed values, many given in twips and converted with Twips. The
 * scripted launch and message members record what would have been started or shown. init empties
 * those records so each test counts only its own. cleanup deletes every window and then requires
 * that no top-level widget and no instance remain, so each test starts with no box open.
 */
#include "HiveFixture.h"
#include "ScriptedHosts.h"
#include "TestSupport.h"
#include "about/frmAbout.h"
#include "platform/forms/LineControl.h"
#include "platform/forms/Twips.h"
#include "shell/frmMain.h"

#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QWindow>
#include <QtTest>

namespace {

QPoint storedPosition()
{
    // The box's expected top-left corner, a twip point converted with Twips::toPixels; the zero
    // width and height leave only the corner. window() expects a fresh box here, and
    // reopensAtStoredPlaceWithOkFocused expects it again after the first box was moved.
    return Twips::toPixels(2340, 1935, 0, 0).topLeft();
}

// Deletion on close happens once control is back in the event loop.
void settle()
{
    // Called outside a running event loop, processEvents alone does not run deferred deletions, so
    // they are sent first; after this a QPointer to a closed box reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

class tst_About : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void window();
    void controls_data();
    void controls();
    void engravedLineAndIcon();
    void oneBoxInFront();
    void keysAndCloseBox_data();
    void keysAndCloseBox();
    void reopensAtStoredPlaceWithOkFocused();
    void staysOpenAfterSysInfo();
    void outlivesMainWindow();

private:
    // Installed while the test runs: nothing is started, no box is shown.
    ScriptedLaunches m_launches;
    ScriptedMessages m_messages;
};

void tst_About::init()
{
    // Cleared before each test, so the sizes compared later count only that test's launches and
    // messages.
    m_launches.started.clear();
    m_messages.shown.clear();
}

void tst_About::cleanup()
{
    // Checking right after the deletion makes a leaked window or a surviving shared instance fail
    // the test that left it, not a later one.
    TestSupport::deleteAllWindows();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
    QVERIFY(!frmAbout::instance());
}

void tst_About::window()
{
    frmAbout *about = frmAbout::showAbout();
    QVERIFY(about);
    QCOMPARE(about->objectName(), QStringLiteral("frmAbout"));
    QCOMPARE(about->windowTitle(), QStringLiteral("About Vellumark"));
    QCOMPARE(about->size(), Twips::sizeToPixels(5730, 3555));
    // Equal minimum and maximum sizes keep the box from being resized.
    QCOMPARE(about->minimumSize(), about->maximumSize());
    QCOMPARE(about->geometry().topLeft(), storedPosition());

    const Qt::WindowFlags flags = about->windowFlags();
    // The close box is the only title-bar button. With no parent, no transient parent and no
    // modality, the box is an independent top-level window that counts towards closing the
    // program, as outlivesMainWindow relies on.
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));
    QVERIFY(about->isWindow());
    QVERIFY(!about->parentWidget());
    QVERIFY(!about->isModal());
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(about->testAttribute(Qt::WA_QuitOnClose));
    QVERIFY(about->windowHandle());
    QVERIFY(!about->windowHandle()->transientParent());

    // OK is the default button and starts with focus, and System Info follows it in the tab order.
    QVERIFY(about->cmdOK->isDefault());
    QCOMPARE(about->cmdOK->text(), QStringLiteral("OK"));
    QCOMPARE(about->cmdSysInfo->text(), QStringLiteral("&System Info..."));
    QCOMPARE(about->Label1->text(), QStringLiteral("Vellumark editor for advanced html programmers"));
    QCOMPARE(about->Label2->text(), QStringLiteral("Corvell series"));
    QVERIFY(about->lblDescription->wordWrap());
    QVERIFY(about->lblDescription->text().contains(QStringLiteral("Thank you")));
    QVERIFY(about->lblDisclaimer->text().contains(QStringLiteral("@example.com")));
    QCOMPARE(about->lblDescription->palette().color(QPalette::WindowText), QColor(Qt::black));
    QCOMPARE(about->lblDisclaimer->palette().color(QPalette::WindowText), QColor(Qt::black));
    QCOMPARE(about->focusWidget(), about->cmdOK);
    QCOMPARE(about->cmdOK->nextInFocusChain(), about->cmdSysInfo);
}

void tst_About::controls_data()
{
    // Each row names a control and gives its rectangle in twips; controls() converts the rectangle
    // and compares it with the control's pixel geometry.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");

    QTest::newRow("picIcon") << "picIcon" << QRect(240, 240, 540, 540);
    QTest::newRow("Label1") << "Label1" << QRect(960, 240, 3855, 255);
    QTest::newRow("Label2") << "Label2" << QRect(960, 600, 3975, 375);
    QTest::newRow("lblDescription") << "lblDescription" << QRect(1050, 1125, 3885, 1170);
    QTest::newRow("lblDisclaimer") << "lblDisclaimer" << QRect(255, 2625, 3870, 825);
    QTest::newRow("cmdOK") << "cmdOK" << QRect(4245, 2625, 1260, 345);
    QTest::newRow("cmdSysInfo") << "cmdSysInfo" << QRect(4260, 3075, 1245, 345);
}

void tst_About::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    // Built directly rather than through showAbout, since only its layout is examined.
    frmAbout about;
    const QWidget *control = about.findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), Twips::toPixels(twips.x(), twips.y(), twips.width(), twips.height()));

    // Whatever the desktop's font, a label shows all of its text.
    if (const auto *label = qobject_cast<const QLabel *>(control); label && !label->text().isEmpty()) {
        const QRect box = label->contentsRect();
        // Bounding the text at the contents width with a very tall height and word wrap gives the
        // height the wrapped text needs; anything wider or taller would be cut off. The label's
        // own text is the failure message.
        const QRect needed =
            QFontMetrics(label->font()).boundingRect(QRect(0, 0, box.width(), 10000), Qt::TextWordWrap, label->text());
        QVERIFY2(needed.height() <= box.height() && needed.width() <= box.width(), qPrintable(label->text()));
    }
}

void tst_About::engravedLineAndIcon()
{
    frmAbout about;
    // The white line lies 15 twips right of and 15 twips below the grey one and is twice as wide,
    // so together they draw an engraved rule. Line1[0] is the white line and Line1[1] the grey.
    const LineControl *grey = about.findChild<LineControl *>(QStringLiteral("Line1_1"));
    const LineControl *white = about.findChild<LineControl *>(QStringLiteral("Line1_0"));
    QCOMPARE(grey, about.Line1[1]);
    QCOMPARE(white, about.Line1[0]);
    QCOMPARE(grey->borderColor(), QColor(0x80, 0x80, 0x80));
    QCOMPARE(grey->borderWidth(), 1);
    QCOMPARE(grey->start(), QPoint(Twips::toPixelsX(90), Twips::toPixelsY(2445)));
    QCOMPARE(grey->end(), QPoint(Twips::toPixelsX(5654), Twips::toPixelsY(2445)));
    QCOMPARE(white->borderColor(), QColor(Qt::white));
    QCOMPARE(white->borderWidth(), 2);
    QCOMPARE(white->start(), QPoint(Twips::toPixelsX(105), Twips::toPixelsY(2460)));
    QCOMPARE(white->end(), QPoint(Twips::toPixelsX(5654), Twips::toPixelsY(2460)));

    // The icon must be 32 by 32, with every pixel fully transparent or fully opaque, and use more
    // than one but at most 16 distinct opaque colours.
    const QImage icon = about.picIcon->pixmap().toImage();
    QCOMPARE(icon.size(), QSize(32, 32));
    QSet<QRgb> colours;
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            const QRgb pixel = icon.pixel(x, y);
            QVERIFY(qAlpha(pixel) == 0 || qAlpha(pixel) == 255);
            if (qAlpha(pixel))
                colours.insert(pixel);
        }
    }
    QVERIFY(colours.size() > 1);
    QVERIFY(colours.size() <= 16);
}

void tst_About::oneBoxInFront()
{
    QWidget other;
    other.show();
    // Another window takes activation between the two calls, so the second showAbout must return
    // the same box and bring it to the front rather than build a new one.
    frmAbout *first = frmAbout::showAbout();
    other.activateWindow();
    frmAbout *second = frmAbout::showAbout();
    QCOMPARE(second, first);
    QVERIFY(second->isVisible());
    // Activation comes from the window system later, so the comparison is retried until it holds.
    QTRY_COMPARE(QApplication::activeWindow(), second);

    int boxes = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        boxes += qobject_cast<frmAbout *>(w) ? 1 : 0;
    QCOMPARE(boxes, 1);
}

void tst_About::keysAndCloseBox_data()
{
    // A key of 0 means the row uses the close box instead of a key; closes says whether the box
    // must be gone afterwards.
    QTest::addColumn<bool>("focusOnSysInfo");
    QTest::addColumn<int>("key"); // 0: the close box
    QTest::addColumn<bool>("closes");

    QTest::newRow("Esc on OK") << false << int(Qt::Key_Escape) << true;
    QTest::newRow("Esc on System Info") << true << int(Qt::Key_Escape) << true;
    QTest::newRow("Enter on OK") << false << int(Qt::Key_Return) << true;
    QTest::newRow("keypad Enter on OK") << false << int(Qt::Key_Enter) << true;
    // Enter on a focused System Info presses that button instead of the default OK, so this is the
    // only row where the box stays.
    QTest::newRow("Enter on System Info") << true << int(Qt::Key_Return) << false;
    QTest::newRow("close box") << true << 0 << true;
}

void tst_About::keysAndCloseBox()
{
    QFETCH(bool, focusOnSysInfo);
    QFETCH(int, key);
    QFETCH(bool, closes);

    // With an empty registry, System Info finds no tool and shows a message instead of starting
    // anything.
    HiveFixture emptyRegistry;
    QPointer<frmAbout> about = frmAbout::showAbout();
    // The key click goes to the application's focus widget, which is set only once the window is
    // active.
    QVERIFY(QTest::qWaitForWindowActive(about));
    if (focusOnSysInfo)
        about->cmdSysInfo->setFocus();
    QWidget *focused = QApplication::focusWidget();
    QCOMPARE(focused, focusOnSysInfo ? about->cmdSysInfo : about->cmdOK);

    if (key)
        QTest::keyClick(focused, Qt::Key(key));
    else
        QVERIFY(about->close());
    settle();

    // The QPointer turns null only once the box is deleted, and instance() must agree with it.
    QCOMPARE(about.isNull(), closes);
    QCOMPARE(frmAbout::instance() == nullptr, closes);
    // Only Enter on System Info... runs it; with nothing in the registry it
    // ends in the message, over the box.
    QCOMPARE(m_messages.shown.size(), closes ? 0 : 1);
    if (!closes)
        QCOMPARE(m_messages.shown.first().parent, about.data());
}

void tst_About::reopensAtStoredPlaceWithOkFocused()
{
    QPointer<frmAbout> first = frmAbout::showAbout();
    // The move and the focus change both come before OK, so the second box proves that neither is
    // carried over; the first box is deleted on close.
    first->move(storedPosition() + QPoint(123, 45));
    first->cmdSysInfo->setFocus();
    first->cmdOK->click();
    settle();
    QVERIFY(first.isNull());

    frmAbout *second = frmAbout::showAbout();
    QVERIFY(second);
    QVERIFY(second->isVisible());
    QCOMPARE(second->geometry().topLeft(), storedPosition());
    QCOMPARE(second->focusWidget(), second->cmdOK);
}

void tst_About::staysOpenAfterSysInfo()
{
    // The fixture writes registry text naming /opt/tool as the tool's path, so each press records
    // that path once in the launch list.
    HiveFixture fixture;
    QVERIFY(fixture.write(HiveFixture::regedit4(QStringLiteral(
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\r\n\"PATH\"=\"/opt/tool\"\r\n"))));
    QPointer<frmAbout> about = frmAbout::showAbout();

    // Each press looks the tool up again and starts it again.
    about->cmdSysInfo->click();
    about->cmdSysInfo->click();
    settle();
    QCOMPARE(m_launches.started, QStringList({"/opt/tool", "/opt/tool"}));
    QVERIFY(about && about->isVisible());

    // Empty contents remove the entry, so the next press finds nothing and shows one message while
    // the box stays open.
    QVERIFY(fixture.write(QByteArray()));
    QVERIFY(QTest::qWaitForWindowActive(about));
    // The access key presses the button as a click would look, a moment later.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    QTRY_COMPARE(m_messages.shown.size(), 1);
    QVERIFY(about && about->isVisible());

    // OK still closes the box after System Info has both started the tool and failed to find it.
    about->cmdOK->click();
    settle();
    QVERIFY(about.isNull());
}

// Closing the main window leaves the box open; closing the box then ends the
// program, as the last window.
void tst_About::outlivesMainWindow()
{
    // The main window is loaded and shown as the program does it. The box opened over it has no
    // transient parent, so closing the main window does not take the box with it.
    auto *main = new frmMain;
    main->Form_Load();
    main->show();
    QVERIFY(QTest::qWaitForWindowActive(main));
    frmAbout::showAbout();
    QVERIFY(!frmAbout::instance()->windowHandle()->transientParent());

    QSignalSpy lastWindowClosed(qApp, &QGuiApplication::lastWindowClosed);
    bool boxOpenAfterMain = false;
    int endedBeforeBox = -1;
    // Both zero-delay timers fire in order once exec() starts. First the main window closes. Then
    // the lambda records that the box is still shown and that lastWindowClosed has not yet fired,
    // and presses OK.
    QTimer::singleShot(0, main, &QWidget::close);
    QTimer::singleShot(0, this, [&] {
        boxOpenAfterMain = frmAbout::instance() && frmAbout::instance()->isVisible();
        endedBeforeBox = int(lastWindowClosed.count());
        if (frmAbout::instance())
            frmAbout::instance()->cmdOK->click();
    });
    // Should the program fail to end, this ends the event loop instead.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, qApp, &QCoreApplication::quit);
    guard.start(60000);

    // Runs until the application quits, normally through lastWindowClosed once the box closes,
    // otherwise through the guard.
    QCoreApplication::exec();

    // A guard still pending shows that the loop ended before the timeout, through the box closing
    // as the last window. lastWindowClosed fired exactly once, after the box.
    QVERIFY(guard.isActive());
    QVERIFY(boxOpenAfterMain);
    QCOMPARE(endedBeforeBox, 0);
    QCOMPARE(lastWindowClosed.count(), 1);
}

QTEST_MAIN(tst_About)
#include "tst_about.moc"
