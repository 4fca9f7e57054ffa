#include "documents/frmDocument.h"
#include "platform/AppInfo.h"
#include "platform/RichTextBox.h"
#include "shell/Module1.h"
#include "shell/frmMain.h"
#include "shell/frmSplash.h"
#include "TestSupport.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QtTest>

class tst_Startup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void splashFillsInIdentity();
    void mainShowsMaximizedWithFirstDocument();
    void noSplashRemains();
};

void tst_Startup::init()
{
    QSettings(AppInfo::Title(), AppInfo::Title()).clear();
}

void tst_Startup::cleanup()
{
    TestSupport::deleteAllWindows();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_Startup::splashFillsInIdentity()
{
    frmSplash splash;
    QCOMPARE(splash.lblVersion->text(), QStringLiteral("Version 4.5.0"));
    QCOMPARE(splash.lblProductName->text(), QStringLiteral("Vellumark"));
    QCOMPARE(splash.lblPlatform->text(), QStringLiteral("WINDOWS 9X+"));
    QCOMPARE(splash.lblCompanyProduct->text(), QStringLiteral("Quillbay"));
    QVERIFY(!splash.picLogo->pixmap().isNull());
    QVERIFY(splash.windowTitle().isEmpty());
}

void tst_Startup::mainShowsMaximizedWithFirstDocument()
{
    Module1::Main();
    frmMain *main = Module1::MainWindow;
    QVERIFY(main);
    QVERIFY(main->isVisible());
    QVERIFY(main->isMaximized());
    QCOMPARE(main->windowTitle(), QStringLiteral("Vellumark"));
    QCOMPARE(main->mdiArea()->subWindowList().size(), 1);
    auto *document = qobject_cast<frmDocument *>(main->activeChild());
    QVERIFY(document);
    QCOMPARE(document->Caption(), QStringLiteral("Document 1"));
}

void tst_Startup::noSplashRemains()
{
    Module1::Main();
    QCoreApplication::processEvents();
    const auto splashes = QApplication::topLevelWidgets();
    for (QWidget *w : splashes)
        QVERIFY(!qobject_cast<frmSplash *>(w));
}

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
