/*
 * Tests how the main window stores its placement between runs, how it treats damaged or unwritable
 * settings, how document windows are numbered, and how exit and the title behave. Helpers read and
 * write the four placement keys in the Settings group of the store named by AppInfo::Title(),
 * convert pixel rectangles to twips strings, and close the main window as a user would. init
 * clears the store; cleanup deletes all windows and undoes any damage a test did to the store's
 * file or its folder. Restarts within a test call Module1::Main again after exitProgram has
 * destroyed the previous window.
 */
#include "ScriptedHosts.h"
#include "TestSupport.h"
#include "documents/frmDocument.h"
#include "platform/editor/RichTextBox.h"
#include "platform/forms/AppInfo.h"
#include "platform/forms/Twips.h"
#include "shell/Module1.h"
#include "shell/frmMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QtTest>
#include <limits>

namespace {

// The order Left, Top, Width, Height matches inTwips and the argument order of Twips::toPixels.
const QStringList Keys = {"MainLeft", "MainTop", "MainWidth", "MainHeight"};

QString settingsPath()
{
    // The path of the file behind the store; the tests damage it and cleanup repairs it.
    return QSettings(AppInfo::Title(), AppInfo::Title()).fileName();
}

void storePlacement(const QStringList &values)
{
    QSettings settings(AppInfo::Title(), AppInfo::Title());
    settings.beginGroup(QStringLiteral("Settings"));
    // values is read in Keys order and needs at least four entries.
    for (int i = 0; i < Keys.size(); ++i)
        settings.setValue(Keys.at(i), values.at(i));
}

QStringList storedPlacement()
{
    QSettings settings(AppInfo::Title(), AppInfo::Title());
    settings.beginGroup(QStringLiteral("Settings"));
    QStringList values;
    for (const QString &key : Keys)
        values.append(settings.value(key).toString());
    return values;
}

// Horizontal values use the X conversion and vertical ones the Y conversion, as the window does
// when it stores its frame.
QStringList inTwips(const QRect &pixels)
{
    return {QString::number(Twips::fromPixelsX(pixels.x())), QString::number(Twips::fromPixelsY(pixels.y())),
            QString::number(Twips::fromPixelsX(pixels.width())), QString::number(Twips::fromPixelsY(pixels.height()))};
}

frmMain *start()
{
    Module1::Main();
    return Module1::MainWindow;
}

// Closes the main window as the user would and lets it be destroyed.
bool exitProgram(frmMain *main)
{
    QPointer<frmMain> guard(main);
    // close() can be refused, for example while a prompt is open; the caller then sees false.
    if (!main->close())
        return false;
    // Runs the pending deferred deletions now, so the guard shows whether the window was really
    // destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return guard.isNull();
}

QStringList captions(frmMain *main)
{
    QStringList result;
    // Assumes each child window holds a frmDocument, and lists captions in subWindowList's default
    // creation order.
    for (QMdiSubWindow *window : main->mdiArea()->subWindowList())
        result.append(qobject_cast<frmDocument *>(window->widget())->Caption());
    return result;
}

} // namespace

class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstRunOpensMaximizedOverDefaults();
    void normalExitIsRestoredNextTime();
    void maximizedExitStoresWhatTheWindowReports();
    void minimizedExitStoresNothing();
    void damagedValueFallsBackToDefault_data();
    void damagedValueFallsBackToDefault();
    void hugeValuesStillStart();
    void brokenSettingsFileDoesNotStopExit_data();
    void brokenSettingsFileDoesNotStopExit();

    void numbersAreNotReused();
    void numbersStopAtTheLargest();
    void editedDocumentsCloseOnceDiscarded();
    void titleNamesTheProgramOnce();
};

void tst_MainWindow::init()
{
    QSettings(AppInfo::Title(), AppInfo::Title()).clear();
}

void tst_MainWindow::cleanup()
{
    TestSupport::deleteAllWindows();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
    // Undo whatever a test did to the store's file or folder.
    const QFileInfo file(settingsPath());
    // The "file is a folder" damage leaves a directory where the file belongs.
    if (file.isDir())
        QDir(file.filePath()).removeRecursively();
    // The "folder is a file" damage leaves a plain file where the folder belongs.
    if (QFileInfo(file.path()).isFile())
        QFile::remove(file.path());
    QFile::remove(file.filePath());
}

void tst_MainWindow::firstRunOpensMaximizedOverDefaults()
{
    frmMain *main = start();
    // A first run opens maximized with a single document.
    QVERIFY(main->isMaximized());
    QCOMPARE(captions(main), QStringList{"Document 1"});

    main->showNormal();
    // The restored frame equals the defaults of 1000, 1000, 6500 and 6500 twips.
    QCOMPARE(main->frameGeometry(), Twips::toPixels(1000, 1000, 6500, 6500));
}

void tst_MainWindow::normalExitIsRestoredNextTime()
{
    frmMain *main = start();
    main->showNormal();
    main->move(40, 30);
    main->resize(520, 410);
    // The outer frame, not the client area, is what is stored and restored.
    const QRect atExit = main->frameGeometry();
    QVERIFY(exitProgram(main));

    const QStringList stored = storedPlacement();
    QCOMPARE(stored, inTwips(atExit));
    // Each stored value must be a whole number with an optional minus sign.
    for (const QString &value : stored)
        QVERIFY2(QRegularExpression(QStringLiteral("^-?[0-9]+$")).match(value).hasMatch(), qPrintable(value));

    main = start();
    // The window opens maximized again even after a normal exit, but its normal frame is the
    // stored one.
    QVERIFY(main->isMaximized());
    main->showNormal();
    QCOMPARE(main->frameGeometry(), atExit);
}

void tst_MainWindow::maximizedExitStoresWhatTheWindowReports()
{
    frmMain *main = start();
    QVERIFY(main->isMaximized());
    // While maximized, the maximized frame itself is stored.
    const QRect reported = main->frameGeometry();
    QVERIFY(exitProgram(main));
    QCOMPARE(storedPlacement(), inTwips(reported));

    main = start();
    QVERIFY(main->isMaximized());
}

void tst_MainWindow::minimizedExitStoresNothing()
{
    // Values stored beforehand must survive a minimized exit unchanged.
    const QStringList before = {"1234", "567", "8001", "6999"};
    storePlacement(before);
    frmMain *main = start();
    main->showMinimized();
    QVERIFY(main->isMinimized());
    QVERIFY(exitProgram(main));
    QCOMPARE(storedPlacement(), before);
}

void tst_MainWindow::damagedValueFallsBackToDefault_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<double>("applied");

    // Rows pair a key with a stored value and the value expected in use: anything that is not
    // wholly a finite number falls back to the default for that key (1000 for Left and Top, 6500
    // for Width and Height), while negative and fractional numbers are kept.
    QTest::newRow("letters") << "MainLeft"
                             << "abc" << 1000.0;
    QTest::newRow("empty") << "MainTop"
                           << "" << 1000.0;
    QTest::newRow("number then letters") << "MainWidth"
                                         << "4500px" << 6500.0;
    QTest::newRow("not a number") << "MainHeight"
                                  << "nan" << 6500.0;
    QTest::newRow("infinite") << "MainWidth"
                              << "inf" << 6500.0;
    QTest::newRow("list") << "MainLeft"
                          << "1,2" << 1000.0;
    QTest::newRow("negative is a number") << "MainLeft"
                                          << "-1500" << -1500.0;
    QTest::newRow("fraction is a number") << "MainHeight"
                                          << "4500.5" << 4500.5;
}

void tst_MainWindow::damagedValueFallsBackToDefault()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(double, applied);

    QSettings(AppInfo::Title(), AppInfo::Title()).setValue(QStringLiteral("Settings/") + key, value);
    frmMain *main = start();
    main->showNormal();
    const QRect frame = main->frameGeometry();
    // Only the damaged key may differ from the defaults; for example, "4500px" under MainWidth
    // gives 6500, so the whole frame equals the defaults.
    const QRect expected = Twips::toPixels(key == "MainLeft" ? applied : 1000, key == "MainTop" ? applied : 1000,
                                           key == "MainWidth" ? applied : 6500, key == "MainHeight" ? applied : 6500);
    QCOMPARE(frame, expected);
}

void tst_MainWindow::hugeValuesStillStart()
{
    // The values lie far outside the int range; the window must still start, and exit must write
    // whole numbers.
    storePlacement({"1e30", "-1e30", "3e38", "1e20"});
    frmMain *main = start();
    QVERIFY(main->isVisible());
    main->showNormal();
    QVERIFY(exitProgram(main));
    for (const QString &value : storedPlacement())
        QVERIFY2(QRegularExpression(QStringLiteral("^-?[0-9]+$")).match(value).hasMatch(), qPrintable(value));
}

void tst_MainWindow::brokenSettingsFileDoesNotStopExit_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("garbage in the file") << "garbage";
    QTest::newRow("file is a folder") << "folder";
    QTest::newRow("folder is a file") << "file";
}

void tst_MainWindow::brokenSettingsFileDoesNotStopExit()
{
    QFETCH(QString, damage);
    const QFileInfo file(settingsPath());
    QFile::remove(file.filePath());
    if (damage == "garbage") {
        // The bytes are written with an explicit length of 40 so that the embedded NUL characters
        // are included.
        QVERIFY(QDir().mkpath(file.path()));
        QFile out(file.filePath());
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QByteArray("[Settings]\nMainLeft=\"\x01\xff\xfe\n[[[=\n\0\0MainTop", 40));
        out.close();
    } else if (damage == "folder") {
        // A folder takes the place of the store's file.
        QVERIFY(QDir().mkpath(file.filePath()));
    } else {
        // The store's folder is replaced by an empty file, so the file inside it cannot be
        // created.
        QDir(file.path()).removeRecursively();
        QFile out(file.path());
        QVERIFY(out.open(QIODevice::WriteOnly));
    }

    frmMain *main = start();
    QVERIFY(main->isMaximized());
    QCOMPARE(captions(main), QStringList{"Document 1"});
    main->showNormal();
    // Only the size is compared; it comes from the 6500-twip defaults.
    QCOMPARE(main->frameGeometry().size(), Twips::sizeToPixels(6500, 6500));
    // A damaged file is written anew; a store that cannot be written is lost,
    // and the user hears so once.
    ScriptedMessages messages;
    QVERIFY(exitProgram(main));
    QCOMPARE(messages.shown.size(), damage == "garbage" ? 0 : 1);
}

void tst_MainWindow::numbersAreNotReused()
{
    frmMain *main = start();
    frmDocument *second = main->NewDocumentWindow();
    frmDocument *third = main->NewDocumentWindow();
    QVERIFY(second && third);
    QCOMPARE(main->activeChild(), third);
    QCOMPARE(captions(main), QStringList({"Document 1", "Document 2", "Document 3"}));

    // Closing the frame window and flushing deletions removes "Document 2" completely before the
    // next window opens.
    second->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frmDocument *fourth = main->NewDocumentWindow();
    QVERIFY(fourth);
    QCOMPARE(main->activeChild(), fourth);
    // The new window is 4, not the freed 2: numbers only ever grow.
    QCOMPARE(captions(main), QStringList({"Document 1", "Document 3", "Document 4"}));
    QVERIFY(fourth->rtfText->toPlainText().isEmpty());
}

void tst_MainWindow::numbersStopAtTheLargest()
{
    frmMain *main = start();
    // The next window takes the largest int as its number.
    main->DocumentSerial = std::numeric_limits<int>::max() - 1;
    frmDocument *last = main->NewDocumentWindow();
    QVERIFY(last);
    QCOMPARE(last->Caption(), QStringLiteral("Document 2147483647"));

    // Two more attempts each return null, leave the counter at its maximum, add no window and keep
    // the last one active.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QCOMPARE(main->NewDocumentWindow(), nullptr);
        QCOMPARE(main->DocumentSerial, std::numeric_limits<int>::max());
        QCOMPARE(captions(main), QStringList({"Document 1", "Document 2147483647"}));
        QCOMPARE(main->activeChild(), last);
    }
}

// Edited text is only let go once the user has said so.
void tst_MainWindow::editedDocumentsCloseOnceDiscarded()
{
    ScriptedMessages messages;
    // The single scripted answer Discard is given to the one prompt expected at exit.
    messages.answers = {QMessageBox::Discard};
    frmMain *main = start();
    auto *document = qobject_cast<frmDocument *>(main->activeChild());
    QVERIFY(QTest::qWaitForWindowActive(main));
    // On start, keyboard focus goes straight into the new document's editor.
    QCOMPARE(QApplication::focusWidget(), document->rtfText);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("<p>unsaved</p>"));
    QVERIFY(document->rtfText->document()->isModified());
    QPointer<frmDocument> guard(document);
    QVERIFY(exitProgram(main));
    // The edited document is destroyed once Discard is chosen.
    QVERIFY(guard.isNull());
    QCOMPARE(messages.shown.size(), 1);
}

// A window system that is handed an application display name appends it to
// every window title that does not end with it already, and a maximized
// document's title ends with the document's caption.
void tst_MainWindow::titleNamesTheProgramOnce()
{
    AppInfo::registerIdentity();
    frmMain *main = start();
    main->mdiArea()->currentSubWindow()->showMaximized();
    // With the child maximized, its caption appears in brackets after the program name; once
    // restored, only the program name remains.
    QCOMPARE(main->windowTitle(), QStringLiteral("Vellumark - [Document 1]"));
    main->mdiArea()->currentSubWindow()->showNormal();
    QCOMPARE(main->windowTitle(), QStringLiteral("Vellumark"));

    // A display name that was set stays when the application's name changes;
    // one that was not set follows it.
    QCoreApplication::setApplicationName(QStringLiteral("probe"));
    const QString displayName = QGuiApplication::applicationDisplayName();
    QCoreApplication::setApplicationName(AppInfo::Title());
    QCOMPARE(displayName, QStringLiteral("probe"));
}

QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
