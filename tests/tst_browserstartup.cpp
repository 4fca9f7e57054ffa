#include "TestSupport.h"
#include "platform/forms/AppInfo.h"
#include "shell/Module1.h"
#include "shell/frmMain.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLoggingCategory>
#include <QMdiArea>
#include <QSettings>
#include <QtTest>

// The web engine costs the editor nothing until a browser window opens: its
// libraries are not even mapped before then, and its helper processes show
// that it has started. This test links no browser code of its own, so the
// window comes through the menu and the library the editor loads.
class tst_BrowserStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void engineStartsWithFirstBrowserWindow();
};

static QStringList childProcesses()
{
    QStringList children;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(QCoreApplication::applicationPid());
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks + QLatin1Char('/') + task + QStringLiteral("/children"));
        if (file.open(QIODevice::ReadOnly))
            children += QString::fromLatin1(file.readAll()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    return children;
}

static bool webEngineMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

void tst_BrowserStartup::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext=false"));
    QSettings(AppInfo::Title(), AppInfo::Title()).clear();
    if (!QFile::exists(QStringLiteral("/proc/self/task")))
        QSKIP("needs /proc to see the engine's processes");
}

void tst_BrowserStartup::cleanup()
{
    TestSupport::deleteAllWindows();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_BrowserStartup::engineStartsWithFirstBrowserWindow()
{
    Module1::Main();
    frmMain *main = Module1::MainWindow;
    QVERIFY(main);
    QCoreApplication::processEvents();
    QCOMPARE(childProcesses(), QStringList());
    QVERIFY(!webEngineMapped());

    auto *webBrowser = main->findChild<QAction *>(QStringLiteral("mnuViewWebBrowser"));
    QVERIFY(webBrowser);
    webBrowser->trigger();
    QVERIFY(webEngineMapped());
    QWidget *browser = main->activeChild();
    QVERIFY(browser);
    QCOMPARE(browser->objectName(), QStringLiteral("frmBrowser"));
    QVERIFY(browser->windowTitle().isEmpty());
    auto *address = browser->findChild<QComboBox *>(QStringLiteral("cboAddress"));
    QVERIFY(address);
    QCOMPARE(address->currentText(), QStringLiteral("Combo1"));
    QTRY_VERIFY_WITH_TIMEOUT(!childProcesses().isEmpty(), 30000);

    // A second use opens a second window from the library already loaded.
    webBrowser->trigger();
    QCOMPARE(main->mdiArea()->subWindowList().size(), 3);
    QVERIFY(main->activeChild() != browser);
}

QTEST_MAIN(tst_BrowserStartup)
#include "tst_browserstartup.moc"
