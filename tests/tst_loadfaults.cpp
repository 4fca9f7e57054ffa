#include "FaultFixture.h"
#include "ForkedChild.h"
#include "TestSupport.h"
#include "documents/FileCommands.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

using namespace FaultFixture;

// Opening what cannot be opened as a document: a clear message, no hang, no
// crash, and the document that was there keeps its text and its name.
class tst_LoadFaults : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void failedOpenLosesNothing_data();
    void failedOpenLosesNothing();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool underAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool underAddressSanitizer = true;
#else
constexpr bool underAddressSanitizer = false;
#endif
#else
constexpr bool underAddressSanitizer = false;
#endif

// A load that tries to hold more than the machine has must not take the
// machine with it: the child may grow by this much and no more. The address
// sanitizer reserves its shadow memory up front and cannot run under such a
// limit; its own RSS limit for the suite guards that run instead.
void limitMemoryGrowth(rlim_t bytes)
{
    if (underAddressSanitizer)
        return;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmSize:")) {
            const rlim_t used = line.mid(7).trimmed().split(' ').value(0).toULongLong() * 1024;
            rlimit limit{used + bytes, used + bytes};
            ::setrlimit(RLIMIT_AS, &limit);
        }
    }
}

} // namespace

void tst_LoadFaults::init()
{
    m_dir = FaultFixture::reachableFolder();
    QVERIFY(m_dir);
}

void tst_LoadFaults::cleanup()
{
    m_dir.reset();
    TestSupport::deleteAllWindows();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_LoadFaults::failedOpenLosesNothing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("file");   // what the user picks; $D is the test's folder
    QTest::addColumn<QString>("reason"); // what the message must say besides the path

    QTest::newRow("a folder") << "folder"
                              << "$D/folder.html"
                              << "director";
    QTest::newRow("a FIFO") << "fifo"
                            << "$D/pipe.html"
                            << "";
    QTest::newRow("a device that never ends") << ""
                                              << "/dev/zero"
                                              << "";
    QTest::newRow("a file that vanished") << ""
                                          << "$D/gone.html"
                                          << "No such file or directory";
    QTest::newRow("a file without read permission") << "locked"
                                                    << "$D/secret.html"
                                                    << "Permission denied";
    QTest::newRow("a file whose reading fails") << ""
                                                << "/proc/self/mem"
                                                << "Input/output error";
    QTest::newRow("a loop of links") << "loop"
                                     << "$D/loop.html"
                                     << "Too many levels of symbolic links";
    QTest::newRow("a file larger than memory allows") << "huge"
                                                      << "$D/huge.html"
                                                      << "";
}

void tst_LoadFaults::failedOpenLosesNothing()
{
    QFETCH(QString, fault);
    QFETCH(QString, file);
    QFETCH(QString, reason);

    if (fault == "locked" && ::geteuid() != 0)
        QSKIP("only root can become the user nobody for this");

    file.replace("$D", m_dir->path());
    if (fault == "folder") {
        QVERIFY(QDir().mkpath(file));
    } else if (fault == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0644), 0);
    } else if (fault == "locked") {
        QVERIFY(writeFile(file, "<p>secret</p>", QFile::Permissions(0x6600)));
    } else if (fault == "loop") {
        QVERIFY(QFile::link(file, file));
    } else if (fault == "huge") {
        // Sparse: three gibibytes that take no room on the disk.
        QFile huge(file);
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.resize(qint64(3) << 30));
    }

    const QString caption = path("previous.html");
    const QString text = QStringLiteral("<p>the text before</p>\n");
    ScriptedDialogs dialogs;
    dialogs.answers = QStringList{file};
    ScriptedMessages messages;
    auto *main = new frmMain;
    main->show();
    // Saved, so that no question about unsaved changes comes before the load.
    frmDocument *document = openDocument(*main, caption, text, false);

    ForkedChild child([&](ForkedChild &self) {
        limitMemoryGrowth(rlim_t(2) << 30);
        if (fault == "locked" && !becomeNobody()) {
            self.send({QStringLiteral("cannot become nobody: %1").arg(std::strerror(errno))});
            return;
        }
        FileCommands::Open(*main);
        self.send(report(document, messages));
    });
    QVERIFY(child.started());
    const std::optional<QStringList> seen = child.receive();
    if (!seen)
        QFAIL(qPrintable(child.howItEnded()));
    QVERIFY2(seen->size() == 5, qPrintable(seen->join('\n')));

    QCOMPARE(seen->at(0), caption);
    QCOMPARE(seen->at(1), text);
    QCOMPARE(seen->at(2), QStringLiteral("saved"));
    QCOMPARE(seen->at(4), QStringLiteral("1"));
    const QString message = seen->at(3);
    QVERIFY2(message.contains(file) && message.contains(reason, Qt::CaseInsensitive), qPrintable(message));
    QCOMPARE(child.wait(), 0);
}

QTEST_MAIN(tst_LoadFaults)
#include "tst_loadfaults.moc"
