/*
 * Tests the start-up path: the splash form's labels, fonts, fixed twip-based geometry and refusal
 * to close, then Module1::Main, which must leave a maximised main window holding one document and
 * no splash. Each test begins with the application's settings cleared and ends with every
 * top-level window deleted, so results do not depend on test order. Splash tests build their own
 * frmSplash on the stack, while the main-window tests go through Main and read
 * Module1::MainWindow.
 */
#include "TestSupport.h"
#include "documents/frmDocument.h"
#include "platform/forms/AppInfo.h"
#include "platform/forms/Twips.h"
#include "shell/Module1.h"
#include "shell/frmMain.h"
#include "shell/frmSplash.h"

#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QSettings>
#include <QtTest>

class tst_Startup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void splashLabels_data();
    void splashLabels();
    void splashFillsInIdentity();
    void splashWindow();
    void splashIgnoresKeysAndClicks();
    void mainShowsMaximizedWithFirstDocument();
    void noSplashRemains();
};

void tst_Startup::init()
{
    // Settings are keyed by the title as both organisation and application, so clearing them stops
    // values saved by one test from reaching the next.
    QSettings(AppInfo::Title(), AppInfo::Title()).clear();
}

void tst_Startup::cleanup()
{
    TestSupport::deleteAllWindows();
    // Deletion must leave no top-level widget, or a later test could find a stale main window or
    // splash.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_Startup::splashLabels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("design"); // twips, inside fraMainFrame
    QTest::addColumn<bool>("fitsText");
    QTest::addColumn<bool>("alignedRight");
    QTest::addColumn<double>("pointSize"); // 0: the dialog font

    // Rows marked fitsText expect a label sized to its sizeHint, and the others keep the design
    // size. Only the large bold captions give a point size; a row with 0.0 keeps the dialog font,
    // and the warning row expects empty text.
    QTest::newRow("company product") << "lblCompanyProduct"
                                     << "Quillbay" << QRect(2505, 765, 2610, 435) << true << false << 18.0;
    QTest::newRow("product name") << "lblProductName"
                                  << "Vellumark" << QRect(2670, 1200, 4470, 720) << true << false << 29.25;
    QTest::newRow("platform") << "lblPlatform"
                              << "WINDOWS 9X+" << QRect(4815, 2400, 2190, 360) << true << true << 13.5;
    QTest::newRow("version") << "lblVersion"
                             << "Version 4.5.0" << QRect(6390, 2760, 615, 300) << true << true << 12.0;
    QTest::newRow("copyright") << "lblCopyright"
                               << "Copyright \u00A9 2026 Quillbay" << QRect(4710, 3120, 2415, 255) << false << false
                               << 0.0;
    QTest::newRow("company") << "lblCompany"
                             << "Quillbay Software" << QRect(4710, 3330, 2415, 255) << false << false << 0.0;
    QTest::newRow("warning") << "lblWarning"
                             << "" << QRect(300, 3720, 6855, 195) << false << false << 0.0;
}

// Labels that fit their text keep the design edge on their aligned side;
// the others keep their whole design rectangle.
void tst_Startup::splashLabels()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRect, design);
    QFETCH(bool, fitsText);
    QFETCH(bool, alignedRight);
    QFETCH(double, pointSize);

    frmSplash splash;
    auto *label = splash.fraMainFrame->findChild<QLabel *>(name);
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    // The whole rectangle is converted at once, so the right edge checked below is the converted x
    // plus the converted width, e.g. from 6390 and 615 twips for the version label, not a separate
    // conversion of their sum.
    const QRect expected = Twips::toPixels(design.x(), design.y(), design.width(), design.height());
    QCOMPARE(label->y(), expected.y());
    if (alignedRight)
        QCOMPARE(label->x() + label->width(), expected.x() + expected.width());
    else
        QCOMPARE(label->x(), expected.x());
    if (fitsText)
        QCOMPARE(label->size(), label->sizeHint());
    else
        QCOMPARE(label->size(), expected.size());
    // Right-aligned text must go with a right-anchored label, so a label that grows with its text
    // stays flush with its design edge.
    QCOMPARE(bool(label->alignment() & Qt::AlignRight), alignedRight);

    // Captions with their own size must be bold, in the named family and at exactly that size; the
    // rest must equal the font QApplication gives a label.
    if (pointSize > 0) {
        QCOMPARE(label->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(label->font().pointSizeF(), pointSize);
        QVERIFY(label->font().bold());
    } else {
        QCOMPARE(label->font(), QApplication::font(label));
    }
}

void tst_Startup::splashFillsInIdentity()
{
    frmSplash splash;
    QCOMPARE(splash.lblVersion->text(),
             QStringLiteral("Version %1.%2.%3").arg(AppInfo::Major()).arg(AppInfo::Minor()).arg(AppInfo::Revision()));
    // Besides matching AppInfo, the version text is pinned to a literal, so a change in the
    // numbers AppInfo reports shows up here.
    QCOMPARE(splash.lblVersion->text(), QStringLiteral("Version 4.5.0"));
    QCOMPARE(splash.lblProductName->text(), AppInfo::Title());
}

void tst_Startup::splashWindow()
{
    frmSplash splash;
    QVERIFY(splash.windowTitle().isEmpty());
    QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(splash.windowType(), Qt::SplashScreen);
    QCOMPARE(splash.size(), Twips::sizeToPixels(7455, 4710));
    // Equal minimum and maximum sizes keep the splash from being resized.
    QCOMPARE(splash.minimumSize(), splash.maximumSize());
    // The frame starts 15 twips above the window's top edge, as its design rectangle gives.
    QCOMPARE(splash.fraMainFrame->geometry(), Twips::toPixels(45, -15, 7380, 4590));
    QCOMPARE(splash.picLogo->geometry(), Twips::toPixels(960, 2160, 975, 825));
    QVERIFY(!splash.picLogo->pixmap().isNull());

    splash.show();
    const QPoint screenCentre = splash.screen()->availableGeometry().center();
    // Rounding of twips and of integer centres allows the frame's centre to be up to 2 pixels from
    // the centre of the available screen area.
    QVERIFY2((splash.frameGeometry().center() - screenCentre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("centre %1,%2")
                            .arg(splash.frameGeometry().center().x())
                            .arg(splash.frameGeometry().center().y())));
}

void tst_Startup::splashIgnoresKeysAndClicks()
{
    frmSplash splash;
    splash.show();
    // Waiting for exposure makes sure the key and mouse events reach a window that is really
    // shown.
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    QTest::keyClick(&splash, Qt::Key_Escape);
    QTest::keyClick(&splash, Qt::Key_Return);
    QTest::mouseClick(splash.fraMainFrame, Qt::LeftButton);
    splash.close();
    // Neither Escape, Return, a click on the frame nor close() may hide the splash.
    QVERIFY(splash.isVisible());
}

void tst_Startup::mainShowsMaximizedWithFirstDocument()
{
    Module1::Main();
    frmMain *main = Module1::MainWindow;
    QVERIFY(main);
    QVERIFY(main->isVisible());
    QVERIFY(main->isMaximized());
    QCOMPARE(main->windowTitle(), QStringLiteral("Vellumark"));
    // Exactly one MDI sub-window must exist, and the active one must hold the frmDocument.
    QCOMPARE(main->mdiArea()->subWindowList().size(), 1);
    auto *document = qobject_cast<frmDocument *>(main->activeChild());
    QVERIFY(document);
    QCOMPARE(document->Caption(), QStringLiteral("Document 1"));
    QCOMPARE(main->mdiArea()->activeSubWindow()->widget(), document);
}

void tst_Startup::noSplashRemains()
{
    Module1::Main();
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        QVERIFY(!qobject_cast<frmSplash *>(w));
    // Checking again after pending events have run catches a splash that would appear only from
    // queued work after Main returns.
    QCoreApplication::processEvents();
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<frmSplash *>(w));
}

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
