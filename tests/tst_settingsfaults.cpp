/*
 * Checks that the window placement store cannot stop a start or an exit, however damaged it is.
 * Each case first removes the program's config folder. It then puts bytes that cannot be parsed, a
 * folder, a FIFO, a file in place of the folder, or a read-only disk where the settings are kept.
 * Fresh starts in forked children must then give the same placement as a clean start. Closing the
 * main window must still exit, show one warning naming the store, and leave the config tree as it
 * was.
 */
#include "FaultFixture.h"
#include "ForkedChild.h"
#include "ScratchMount.h"
#include "ScriptedHosts.h"
#include "TestSupport.h"
#include "platform/forms/AppInfo.h"
#include "platform/forms/Placement.h"
#include "shell/frmMain.h"

#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

using namespace FaultFixture;

// The placement store is the one file the program reads without being asked
// to. Whatever has become of it, the program starts with the default
// placement and exits as usual. Each start runs in a child that has never
// read the store, as a fresh program would be.
class tst_SettingsFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void damagedStoreGivesTheDefaultPlacement_data();
    void damagedStoreGivesTheDefaultPlacement();
    void unwritableStoreDoesNotStopTheExit_data();
    void unwritableStoreDoesNotStopTheExit();

private:
    // The store's file and its folder, as the settings of "Vellumark" keep them.
    QString folder() const
    {
        // The generic config location with the program's folder name added.
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Vellumark";
    }
    QString store() const { return folder() + "/Vellumark.conf"; }
    void damage(const QString &kind, const QByteArray &bytes);
    void removeAll();

    // Only the read-only row mounts a tmpfs, and it is mounted on the program's config folder.
    std::unique_ptr<ScratchMount> m_mount;
};

namespace {

// Runs in a child that has not read the settings yet. If the child sends nothing, the single entry
// describing how it ended makes any comparison with four bounds fail and shows why.
QStringList placementOfAFreshStart()
{
    QStringList bounds;
    ForkedChild child([](ForkedChild &self) {
        QWidget window;
        Placement::restore(&window);
        self.send({QString::number(window.x()), QString::number(window.y()), QString::number(window.width()),
                   QString::number(window.height())});
    });
    if (const std::optional<QStringList> seen = child.receive())
        bounds = *seen;
    else
        bounds << child.howItEnded();
    return bounds;
}

} // namespace

// The damage below goes where the program looks, or these tests prove nothing.
void tst_SettingsFaults::initTestCase()
{
    // The child reports the settings file name the program itself would use; if it differed from
    // store(), the damage would land where the program never looks.
    ForkedChild child([](ForkedChild &self) { self.send({QSettings(AppInfo::Title(), AppInfo::Title()).fileName()}); });
    const std::optional<QStringList> seen = child.receive();
    if (!seen)
        QFAIL(qPrintable(child.howItEnded()));
    QCOMPARE(seen->value(0), store());
}

void tst_SettingsFaults::init()
{
    removeAll();
}

void tst_SettingsFaults::cleanup()
{
    m_mount.reset();
    removeAll();
    TestSupport::deleteAllWindows();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_SettingsFaults::removeAll()
{
    // The folder path may be a file, in one damage case, or a folder; one of these two calls
    // clears either.
    QFile::remove(folder());
    QDir(folder()).removeRecursively();
}

void tst_SettingsFaults::damage(const QString &kind, const QByteArray &bytes)
{
    if (kind == "folder in its place") {
        // mkpath on the file's own path leaves a directory where the program expects a file.
        QVERIFY(QDir().mkpath(store()));
        return;
    }
    if (kind == "file in the folder's place") {
        QVERIFY(QDir().mkpath(QFileInfo(folder()).path()));
        QVERIFY(writeFile(folder(), bytes));
        return;
    }
    QVERIFY(QDir().mkpath(folder()));
    if (kind == "fifo") {
        // Opening a FIFO for reading with no writer blocks, so a start that opened it plainly
        // would hang and never report.
        QCOMPARE(::mkfifo(QFile::encodeName(store()).constData(), 0644), 0);
        return;
    }
    QVERIFY(writeFile(store(), bytes));
}

void tst_SettingsFaults::damagedStoreGivesTheDefaultPlacement_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");

    QByteArray noise;
    // The noise comes from a fixed formula, so every run gets the same 4096 bytes.
    for (int i = 0; i < 4096; ++i)
        noise.append(char((i * 7919 + i / 13) & 0xFF));
    QTest::newRow("noise") << "file" << noise;
    QTest::newRow("values that are no numbers")
        << "file"
        << QByteArray("[Settings]\nMainLeft=left\nMainTop=\nMainWidth=@Variant(\\0\\0\\0\\x7f\\0\\xff)\n"
                      "MainHeight=1,5\n");
    QTest::newRow("numbers no window can have")
        << "file" << QByteArray("[Settings]\nMainLeft=1e39\nMainTop=nan\nMainWidth=inf\nMainHeight=-inf\n");
    QTest::newRow("cut off in a section name") << "file" << QByteArray("[Sett");
    QTest::newRow("invalid UTF-8") << "file"
                                   << QByteArray("[Settings]\nMainLeft=\xff\xfe\xc0\xaf\nMainTop=\xed\xa0\x80\n");
    QTest::newRow("a folder in its place") << "folder in its place" << QByteArray();
    QTest::newRow("a FIFO in its place") << "fifo" << QByteArray();
    QTest::newRow("a file in the folder's place") << "file in the folder's place" << QByteArray("MainLeft=5");
}

void tst_SettingsFaults::damagedStoreGivesTheDefaultPlacement()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);

    // The default is measured first, with nothing in the store, so the comparison needs no fixed
    // numbers.
    const QStringList defaults = placementOfAFreshStart();
    QCOMPARE(defaults.size(), 4);
    damage(kind, bytes);
    QCOMPARE(placementOfAFreshStart(), defaults);
}

void tst_SettingsFaults::unwritableStoreDoesNotStopTheExit_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("sound, for comparison") << "sound";
    QTest::newRow("a folder in its place") << "folder in its place";
    QTest::newRow("a file in the folder's place") << "file in the folder's place";
    QTest::newRow("a FIFO in its place") << "fifo";
    QTest::newRow("a read-only disk") << "read-only";
}

void tst_SettingsFaults::unwritableStoreDoesNotStopTheExit()
{
    QFETCH(QString, kind);

    if (kind == "read-only") {
        m_mount = std::make_unique<ScratchMount>(folder(), "64k");
        if (!m_mount->isMounted())
            QSKIP(qPrintable("a tmpfs cannot be mounted here: " + m_mount->error()));
        // A value other than the default is written before the disk turns read-only, so an exit
        // that tries to store the placement fails.
        QVERIFY(writeFile(store(), "[Settings]\nMainLeft=2000\n"));
        if (!m_mount->makeReadOnly())
            QSKIP(qPrintable("the tmpfs cannot be made read-only: " + m_mount->error()));
    } else if (kind != "sound") {
        damage(kind, "MainLeft=5");
    }
    // The listing is taken one level up, so anything created beside the store or in place of its
    // folder also shows.
    const QStringList before = listing(QFileInfo(folder()).path());

    // The user is told once that the placement is lost, naming the store.
    ForkedChild child([](ForkedChild &self) {
        ScriptedMessages messages;
        auto *main = new frmMain;
        // Form_Load runs before show, as at a real start.
        main->Form_Load();
        main->show();
        const bool closed = main->close();
        // Windows deleted with deleteLater are removed before the count below, so "0" means none
        // are left.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList report{closed ? QStringLiteral("closed") : QStringLiteral("still open"),
                           QString::number(QApplication::topLevelWidgets().size())};
        // Each message becomes its icon number, a space, then its text.
        for (const ScriptedMessages::Shown &shown : std::as_const(messages.shown))
            report << QString::number(int(shown.icon)) + QLatin1Char(' ') + shown.text;
        self.send(report);
    });
    const std::optional<QStringList> seen = child.receive();
    if (!seen)
        QFAIL(qPrintable(child.howItEnded()));
    // Every kind of store must still let the window close and leave no top-level window behind.
    QCOMPARE(seen->mid(0, 2), (QStringList{"closed", "0"}));
    QCOMPARE(child.wait(), 0);
    if (kind == "sound") {
        QCOMPARE(seen->size(), 2);
        // With a sound store, exiting shows no message and leaves the store as a regular file.
        QVERIFY(QFileInfo(store()).isFile());
        return;
    }
    // Exactly one message: a single warning that names the store.
    QCOMPARE(seen->size(), 3);
    QVERIFY2(seen->at(2).startsWith(QString::number(int(QMessageBox::Warning)) + " "), qPrintable(seen->at(2)));
    QVERIFY2(seen->at(2).contains(store()), qPrintable(seen->at(2)));
    // The failed write must not leave a temporary file or anything else behind.
    QCOMPARE(listing(QFileInfo(folder()).path()), before);
}

QTEST_MAIN(tst_SettingsFaults)
#include "tst_settingsfaults.moc"
