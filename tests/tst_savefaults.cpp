/*
 * Checks that a failed or interrupted save keeps the old file on disk and the text in the editor.
 * Each case builds a fault first: a small tmpfs mounted in place of a folder, a file size limit, a
 * folder or file that cannot be written, or a path that is missing or is a folder. The save then
 * runs in a forked child, so limits, ignored signals and a change of user stay in that child. The
 * child sends back what the document and the messages looked like after the save. The parent
 * compares the bytes and the folder listing with those taken before, and checks how the child
 * ended.
 */
#include "FaultFixture.h"
#include "ForkedChild.h"
#include "ScratchMount.h"
#include "TestSupport.h"
#include "documents/FileCommands.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <thread>

using namespace FaultFixture;

// Saving that fails, or is cut off, must lose nothing: the file on disk stays
// as it was, the document keeps its text and stays unsaved, and the user is
// told why.
class tst_SaveFaults : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void failedSaveLosesNothing_data();
    void failedSaveLosesNothing();
    void killedSaveLeavesAWholeFile_data();
    void killedSaveLeavesAWholeFile();
    void replacedFileKeepsItsMode_data();
    void replacedFileKeepsItsMode();
    void savingThroughALinkWritesItsTarget_data();
    void savingThroughALinkWritesItsTarget();

private:
    // Every file a test touches lies below the folder made fresh for that test.
    QString path(const QString &name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
    // Set only by rows that need a small or read-only disk; it is mounted on a folder inside
    // m_dir.
    std::unique_ptr<ScratchMount> m_mount;
};

namespace {

// The bytes every fault case starts from, compared byte for byte after the save.
const QByteArray oldPage = "<html><body><p>The page as it was saved before.</p></body></html>\r\n";

// Lowers only the soft limit, so a later call can still raise it again up to the hard limit.
void limitFileSize(rlim_t bytes)
{
    // The current limits are read first so that the hard limit is written back unchanged.
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

} // namespace

// Each test function gets a new folder; if none can be made, the test fails here before it creates
// any file.
void tst_SaveFaults::init()
{
    m_dir = FaultFixture::reachableFolder();
    QVERIFY(m_dir);
}

// The mount sits inside the test's folder, so it is taken down before that folder is deleted.
void tst_SaveFaults::cleanup()
{
    m_mount.reset();
    m_dir.reset();
    // Windows left by a test, including one from a failed check, must not carry over into the next
    // row.
    TestSupport::deleteAllWindows();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_SaveFaults::failedSaveLosesNothing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("target"); // the document's file, below the test's folder
    // The reason is a regular expression, and its alternatives allow for the different wording
    // each way of failing can produce.
    QTest::addColumn<QString>("reason"); // what the message must say besides the path

    // A 16 KiB limit, set in the child below, is far under the 1 MiB page, so the write starts and
    // then stops partway.
    QTest::newRow("file size limit reached mid-write") << "size limit"
                                                       << "page.html"
                                                       << "File too large";
    // The 64k tmpfs is mounted on "small", so the 1 MiB page cannot fit.
    QTest::newRow("disk full") << "disk full"
                               << "small/page.html"
                               << "No space left on device";
    QTest::newRow("read-only folder") << "read-only"
                                      << "frozen/page.html"
                                      << "Read-only file system|is not writable";
    // Nothing is created for this row, so neither the file nor its folder exists.
    QTest::newRow("folder vanished") << "vanished"
                                     << "gone/page.html"
                                     << "No such file or directory";
    // The document's path is itself made a folder below, with a file inside it that must survive.
    QTest::newRow("path is a folder") << "folder"
                                      << "page.html"
                                      << "directory";
    QTest::newRow("folder without write permission") << "locked folder"
                                                     << "locked/page.html"
                                                     << "Permission denied";
    QTest::newRow("file without write permission") << "locked file"
                                                   << "shared/page.html"
                                                   << "Permission denied|is not writable";
}

void tst_SaveFaults::failedSaveLosesNothing()
{
    QFETCH(QString, fault);
    QFETCH(QString, target);
    QFETCH(QString, reason);

    // As root, permission bits would not stop the write, so the child drops to the user nobody,
    // and only root can make that switch.
    if (fault.startsWith("locked") && ::geteuid() != 0)
        QSKIP("only root can become the user nobody for this");

    const QString file = path(target);
    const QString folder = QFileInfo(file).path();
    // The tmpfs replaces the document's folder, so the old page is written onto the small disk.
    if (fault == "disk full" || fault == "read-only") {
        m_mount = std::make_unique<ScratchMount>(folder, "64k");
        if (!m_mount->isMounted())
            QSKIP(qPrintable("a tmpfs cannot be mounted here: " + m_mount->error()));
    } else if (fault != "vanished") {
        // For "vanished" the folder is never made, so the save must fail on a path that does not
        // exist.
        QVERIFY(QDir().mkpath(folder));
    }
    if (fault == "folder") {
        QVERIFY(QDir().mkpath(file));
        QVERIFY(writeFile(file + "/index.html", oldPage));
    } else if (fault == "locked folder") {
        // Anyone may write the file itself; only the folder is closed.
        QVERIFY(writeFile(file, oldPage, QFile::Permissions(0x6666)));
    } else if (fault != "vanished") {
        // QFile flags 0x6644 give the owner read and write, and the group and others read only.
        QVERIFY(writeFile(file, oldPage, QFile::Permissions(0x6644)));
    }
    // The old page is written first and the disk is made read-only after, so there is something on
    // it to preserve.
    if (fault == "read-only" && !m_mount->makeReadOnly())
        QSKIP(qPrintable("the tmpfs cannot be made read-only: " + m_mount->error()));
    // The folder is opened to everyone, so only the file's own bits can stop a write into it.
    if (fault == "locked file")
        QVERIFY(QFile::setPermissions(folder, QFile::Permissions(0x7777)));

    // Snapshots of the tree and of the bytes: if a save leaves a temporary file behind or
    // truncates the target, the comparisons below show it.
    const QStringList before = listing(m_dir->path());
    const QByteArray bytesBefore = contents(file);

    // Larger than the limit and the small disk, so that the write starts and
    // then fails part of the way.
    const QString text = pageOfSize(1024 * 1024);
    ScriptedMessages messages;
    auto *main = new frmMain;
    main->show();
    frmDocument *document = openDocument(*main, file, text, true);

    // Limits, signal settings and the user switch apply only in this forked process; the parent's
    // files and identity stay as they were, so it can check the disk afterwards.
    ForkedChild child([&](ForkedChild &self) {
        if (fault == "size limit") {
            // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the
            // process, so the save sees "File too large".
            std::signal(SIGXFSZ, SIG_IGN);
            limitFileSize(16 * 1024);
        }
        if (fault.startsWith("locked") && !becomeNobody()) {
            // A single-entry report fails the size check below and shows this text as the reason.
            self.send({QStringLiteral("cannot become nobody: %1").arg(std::strerror(errno))});
            return;
        }
        FileCommands::Save(*main);
        self.send(report(document, messages));
    });
    QVERIFY(child.started());
    // An empty result means the child ended without sending anything; howItEnded() then says how
    // it ended.
    const std::optional<QStringList> seen = child.receive();
    if (!seen)
        QFAIL(qPrintable(child.howItEnded()));
    // The report must hold path, text, state, message and a last entry; any other count is printed
    // whole.
    QVERIFY2(seen->size() == 5, qPrintable(seen->join('\n')));

    // The bytes and the listing both match the snapshots, so the failed save changed nothing on
    // disk.
    QCOMPARE(contents(file), bytesBefore);
    QCOMPARE(listing(m_dir->path()), before);
    QCOMPARE(seen->at(0), file);
    QVERIFY(seen->at(1) == text);
    QCOMPARE(seen->at(2), QStringLiteral("modified"));
    // The fifth entry must be "1".
    QCOMPARE(seen->at(4), QStringLiteral("1"));
    // The child must also exit normally, with no crash after reporting.
    QCOMPARE(child.wait(), 0);
    const QString message = seen->at(3);
    QVERIFY2(message.contains(file), qPrintable(message));
    // The message must name the file and match one of the row's reasons.
    QVERIFY2(message.contains(QRegularExpression(reason)), qPrintable(message));
}

// The process can die at any moment of a save; whenever it does, the file
// holds either all of the old page or all of the new one. The size limit's
// signal ends the process exactly in the middle of its write; the others
// land wherever the save has got to by then.
void tst_SaveFaults::killedSaveLeavesAWholeFile_data()
{
    QTest::addColumn<int>("signal");
    // Measured from the child's "saving" report, which it sends just before the save begins.
    QTest::addColumn<int>("delayMicroseconds"); // after the save has begun

    QTest::newRow("size limit's signal mid-write") << int(SIGXFSZ) << 0;
    // The delays range from 0 to 200 ms, so kills land before, during and after the write; a kill
    // that lands after the save has finished is accepted below.
    for (int delay : {0, 1000, 10000, 30000, 50000, 60000, 70000, 80000, 90000, 100000, 200000})
        QTest::addRow("killed %d us into the save", delay) << int(SIGKILL) << delay;
}

void tst_SaveFaults::killedSaveLeavesAWholeFile()
{
    QFETCH(int, signal);
    QFETCH(int, delayMicroseconds);

    const QString file = path("page.html");
    QVERIFY(writeFile(file, oldPage));
    // A 16 MiB page makes the write last long enough for most delays to cut into it.
    const QString text = pageOfSize(16 * 1024 * 1024, 1000);
    QByteArray newPage = text.toUtf8();

    ScriptedMessages messages;
    auto *main = new frmMain;
    main->show();
    openDocument(*main, file, text, true);

    ForkedChild child([&](ForkedChild &self) {
        // The size limit's signal would leave a core file behind.
        rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // The 1 MiB limit is well below the 16 MiB page. SIGXFSZ is not ignored here, so reaching
        // the limit ends the child by that signal.
        if (signal == SIGXFSZ)
            limitFileSize(1024 * 1024);
        // Sent before the save, so the parent's sleep starts roughly when the save does.
        self.send({QStringLiteral("saving")});
        FileCommands::Save(*main);
        self.send({QStringLiteral("saved")});
    });
    QVERIFY(child.started());
    const std::optional<QStringList> saving = child.receive();
    if (!saving || saving->value(0) != "saving")
        QFAIL(qPrintable(child.howItEnded()));
    // The SIGXFSZ row kills nothing; the child ends itself when it reaches the limit.
    if (signal == SIGKILL) {
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds));
        child.kill(SIGKILL);
    }
    // 0 means a normal exit; otherwise the signal that ended the child, as the check below
    // expects.
    const int ended = child.wait();
    const QByteArray after = contents(file);
    if (ended == 0) {
        // Too late to cut it off: the save finished.
        QCOMPARE(after.size(), newPage.size());
        QVERIFY(after == newPage);
    } else {
        QCOMPARE(ended, signal);
        QVERIFY2(after == oldPage || after == newPage,
                 qPrintable(QStringLiteral("%1 bytes on disk").arg(after.size())));
        // A 1 MiB limit can never let the 16 MiB page through whole, so only the old page can
        // remain.
        if (signal == SIGXFSZ)
            QCOMPARE(after, oldPage);
    }
}

void tst_SaveFaults::replacedFileKeepsItsMode_data()
{
    QTest::addColumn<int>("mode");

    // Octal modes, such as 0640: owner read and write, group read.
    QTest::newRow("private") << 0600;
    QTest::newRow("group may read") << 0640;
    QTest::newRow("group may write") << 0664;
    QTest::newRow("a script") << 0755;
    // Only root can save over it, and gets a file the owner may write.
    QTest::newRow("read-only") << 0444;
}

void tst_SaveFaults::replacedFileKeepsItsMode()
{
    QFETCH(int, mode);

    const QString file = path("page.html");
    QVERIFY(writeFile(file, oldPage));
    // chmod sets the exact octal mode, bypassing Qt's permission flags.
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(mode)), 0);
    ScriptedMessages messages;
    auto *main = new frmMain;
    main->show();
    openDocument(*main, file, QStringLiteral("<p>new</p>\n"), true);

    FileCommands::Save(*main);

    // A save over the file must not show any message.
    QCOMPARE(messages.shown.size(), 0);
    QCOMPARE(contents(file), QByteArray("<p>new</p>\n"));
    struct stat status
    {
    };
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &status), 0);
    // The mask keeps the special bits too, so the whole mode must come back unchanged, not just
    // the rwx bits.
    QCOMPARE(int(status.st_mode & 07777), mode);
}

void tst_SaveFaults::savingThroughALinkWritesItsTarget_data()
{
    // The saved path is the first link's name; following the chain must reach the target.
    QTest::addColumn<QStringList>("links"); // "name=target", the first one saved to
    QTest::addColumn<QString>("target");

    QTest::newRow("link beside its file") << QStringList{"page.html=real.html"} << "real.html";
    QTest::newRow("link into another folder")
        << QStringList{"page.html=$D/elsewhere/real.html"} << "elsewhere/real.html";
    // The middle link's relative target is resolved from the folder the link is in, which is the
    // test's folder.
    QTest::newRow("link to a link") << QStringList{"page.html=middle.html", "middle.html=elsewhere/real.html"}
                                    << "elsewhere/real.html";
}

void tst_SaveFaults::savingThroughALinkWritesItsTarget()
{
    QFETCH(QStringList, links);
    QFETCH(QString, target);

    QVERIFY(QDir().mkpath(path("elsewhere")));
    // QFile flags 0x6640: owner read and write, group read, others nothing.
    QVERIFY(writeFile(path(target), oldPage, QFile::Permissions(0x6640)));
    for (const QString &link : links) {
        // "$D" becomes the test's folder, so that row's link holds an absolute path; the others
        // stay relative.
        const QString to = link.section('=', 1).replace("$D", m_dir->path());
        QVERIFY(QFile::link(to, path(link.section('=', 0, 0))));
    }
    const QStringList before = listing(m_dir->path());
    ScriptedMessages messages;
    auto *main = new frmMain;
    main->show();
    // The document is opened through the link, not through the file it points to.
    openDocument(*main, path(links.first().section('=', 0, 0)), QStringLiteral("<p>new</p>\n"), true);

    FileCommands::Save(*main);

    QCOMPARE(messages.shown.size(), 0);
    QCOMPARE(contents(path(target)), QByteArray("<p>new</p>\n"));
    // Only the 0x0777 bits are compared; 0x0640 means the target kept the user read and write,
    // group read mode it was given.
    QCOMPARE(QFile::permissions(path(target)) & 0x0777, QFile::Permissions(0x0640));
    // Every link is still the same link, and nothing else appeared.
    QStringList after = listing(m_dir->path());
    // An equal count shows the save left no temporary file and added no copy beside the link.
    QCOMPARE(after.size(), before.size());
    for (const QString &link : links) {
        // Each listing line for a link contains "/name -> " followed by its target, so equal lines
        // mean the link was not replaced by a file.
        const QString name = "/" + link.section('=', 0, 0) + " -> ";
        QCOMPARE(after.filter(name), before.filter(name));
    }
}

QTEST_MAIN(tst_SaveFaults)
#include "tst_savefaults.moc"
