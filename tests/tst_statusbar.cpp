/*
 * Tests the main window's status bar: its three panels, which of them stretch, the date and time
 * each locale writes into them, and the single-shot clock that rewrites them. init clears saved
 * settings and runs Module1::Main for every test, finding the bar by its object name; cleanup puts
 * the default locale back and deletes all windows. The timing rule is tested through the static
 * msecsToNextChange, apart from the live timer.
 */
#include "TestSupport.h"
#include "platform/forms/AppInfo.h"
#include "platform/forms/StatusBar.h"
#include "platform/forms/Twips.h"
#include "shell/Module1.h"
#include "shell/frmMain.h"

#include <QLabel>
#include <QLocale>
#include <QSettings>
#include <QtTest>

class tst_StatusBar : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void threePanelsAlongTheBottom();
    void panelsShowTheLocalesDateAndTime_data();
    void panelsShowTheLocalesDateAndTime();
    void clockWaitsForTheNextChange_data();
    void clockWaitsForTheNextChange();
    void clockIsAimedAtTheNextChange();

private:
    // Both pointers are set afresh by init and point into windows that cleanup deletes.
    frmMain *m_main = nullptr;
    StatusBar *m_bar = nullptr;
};

void tst_StatusBar::init()
{
    QSettings(AppInfo::Title(), AppInfo::Title()).clear();
    Module1::Main();
    m_main = Module1::MainWindow;
    QVERIFY(m_main);
    m_bar = m_main->findChild<StatusBar *>(QStringLiteral("sbStatusBar"));
    QVERIFY(m_bar);
}

void tst_StatusBar::cleanup()
{
    // One test changes the default locale, and restoring it here keeps later tests reading the
    // system's formats.
    QLocale::setDefault(QLocale::system());
    TestSupport::deleteAllWindows();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_StatusBar::threePanelsAlongTheBottom()
{
    QCOMPARE(m_main->statusBar(), m_bar);
    QVERIFY(m_bar->isVisible());
    // Mapping the bar's bottom edge into the window must give the window's height, so the bar sits
    // flush with the bottom.
    QCOMPARE(m_bar->mapTo(m_main, QPoint(0, m_bar->height())).y(), m_main->height());

    QCOMPARE(m_bar->PanelCount(), 3);
    QLabel *status = m_bar->Panel(0);
    QLabel *date = m_bar->Panel(1);
    QLabel *time = m_bar->Panel(2);
    QCOMPARE(status->text(), QStringLiteral("Status"));
    QVERIFY(status->x() < date->x());
    QVERIFY(date->x() < time->x());

    // 1440 twips make one inch, and each panel must be at least that wide.
    const int inch = Twips::toPixelsX(1440);
    for (const QLabel *panel : {status, date, time}) {
        QVERIFY(panel->isVisible());
        QVERIFY(panel->width() >= inch);
    }
    // Only the first panel follows the width of the window.
    m_main->showNormal();
    // The window is shown normally before resizing, so the width set here is the one the layout
    // works with.
    m_main->resize(Twips::toPixelsX(6500), m_main->height());
    // Layout is applied through events, so QTRY waits until the bar has taken on the window's
    // width.
    QTRY_COMPARE(m_bar->width(), m_main->width());
    const int statusBefore = status->width();
    const int dateBefore = date->width();
    const int timeBefore = time->width();
    m_main->resize(m_main->width() + 3 * inch, m_main->height());
    // Widening by three inches must go wholly to the status panel, leaving the date and time
    // widths unchanged.
    QTRY_COMPARE(status->width(), statusBefore + 3 * inch);
    QCOMPARE(date->width(), dateBefore);
    QCOMPARE(time->width(), timeBefore);
}

void tst_StatusBar::panelsShowTheLocalesDateAndTime_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    // The expected short formats differ by locale in year length, field order and whether the hour
    // has a leading zero; none of them shows the 41 seconds.
    QTest::newRow("de_DE") << "de_DE"
                           << "24.12.31"
                           << "09:05";
    QTest::newRow("en_GB") << "en_GB"
                           << "24/12/2031"
                           << "09:05";
    QTest::newRow("ja_JP") << "ja_JP"
                           << "2031/12/24"
                           << "9:05";
}

void tst_StatusBar::panelsShowTheLocalesDateAndTime()
{
    QFETCH(QString, locale);
    QFETCH(QString, date);
    QFETCH(QString, time);
    QLocale::setDefault(QLocale(locale));
    // Refresh is given a fixed moment, so the texts do not depend on the real clock.
    m_bar->Refresh(QDateTime(QDate(2031, 12, 24), QTime(9, 5, 41)));
    QCOMPARE(m_bar->Panel(0)->text(), QStringLiteral("Status"));
    QCOMPARE(m_bar->Panel(1)->text(), date);
    QCOMPARE(m_bar->Panel(2)->text(), time);
}

void tst_StatusBar::clockWaitsForTheNextChange_data()
{
    QTest::addColumn<QTime>("now");
    QTest::addColumn<bool>("showsSeconds");
    QTest::addColumn<int>("wait");
    // Worked waits: 10:15:30.250 is 29750 ms before 10:16; exactly on a minute waits a full 60000,
    // not 0; the last millisecond of the day waits 1 across midnight; with seconds shown, the same
    // times wait 750 and 1000.
    QTest::newRow("mid-minute") << QTime(10, 15, 30, 250) << false << 29750;
    QTest::newRow("on the minute") << QTime(10, 15) << false << 60000;
    QTest::newRow("last millisecond") << QTime(23, 59, 59, 999) << false << 1;
    QTest::newRow("seconds shown") << QTime(10, 15, 30, 250) << true << 750;
    QTest::newRow("on the second") << QTime(10, 15, 30) << true << 1000;
}

void tst_StatusBar::clockWaitsForTheNextChange()
{
    QFETCH(QTime, now);
    QFETCH(bool, showsSeconds);
    QFETCH(int, wait);
    QCOMPARE(StatusBar::msecsToNextChange(now, showsSeconds), wait);
}

void tst_StatusBar::clockIsAimedAtTheNextChange()
{
    const QTimer &clock = m_bar->clock();
    // The live clock must be a precise single-shot timer rather than a repeating one.
    QVERIFY(clock.isActive());
    QVERIFY(clock.isSingleShot());
    QCOMPARE(clock.timerType(), Qt::PreciseTimer);
    const bool showsSeconds = QLocale().timeFormat(QLocale::ShortFormat).contains(QLatin1Char('s'));
    QVERIFY(clock.interval() > 0);
    // Its interval must lie between 1 ms and one step of the shown time: 1000 ms when the short
    // format has seconds and 60000 otherwise.
    QVERIFY(clock.interval() <= (showsSeconds ? 1000 : 60000));

    const QDateTime now = QDateTime::currentDateTime();
    const QString date = QLocale().toString(now.date(), QLocale::ShortFormat);
    const QString time = QLocale().toString(now.time(), QLocale::ShortFormat);
    // The panels were written at start-up; the clock may have moved on since.
    QTRY_COMPARE(m_bar->Panel(1)->text(), date);
    QTRY_COMPARE(m_bar->Panel(2)->text(), time);
}

QTEST_MAIN(tst_StatusBar)
#include "tst_statusbar.moc"
