#include "browser/frmBrowser.h"
#include "platform/AppInfo.h"
#include "shell/Module1.h"
#include "shell/frmMain.h"
#include "TestSupport.h"

#include <QDir>
#include <QLoggingCategory>
#include <QMdiArea>
#include <QSettings>
#include <QtTest>

// The web engine costs the editor nothing until a browser window opens. Its
// helper processes are what shows that it has started.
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

    frmBrowser::open(main->mdiArea(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(!childProcesses().isEmpty(), 30000);
}

QTEST_MAIN(tst_BrowserStartup)
#include "tst_browserstartup.moc"
