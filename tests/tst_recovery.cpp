#include "FaultFixture.h"
#include "ScratchMount.h"
#include "ScriptedHosts.h"
#include "TestSupport.h"
#include "documents/CrashRecovery.h"
#include "documents/FileCommands.h"
#include "documents/RecoveryJournal.h"
#include "documents/RecoveryPrompt.h"
#include "documents/RecoveryStore.h"
#include "documents/frmDocument.h"
#include "platform/text/BlockSplitter.h"
#include "platform/editor/RichTextBox.h"
#include "platform/text/TextModel.h"
#include "shell/frmMain.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

// Answers the start-up question instead of a person, and records what it
// was asked.
class ScriptedRecovery : public RecoveryPrompt
{
public:
    ScriptedRecovery() { RecoveryPrompt::install(this); }
    ~ScriptedRecovery() override { RecoveryPrompt::install(nullptr); }

    // Given to every question; by default all are opened.
    std::optional<Answer> answer;
    QList<QList<Item>> asked;

    Answer ask(QWidget *, const QList<Item> &items) override
    {
        asked.append(items);
        if (answer)
            return *answer;
        Answer all;
        for (int i = 0; i < items.size(); ++i)
            all.chosen.append(i);
        return all;
    }
};

class tst_Recovery : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void entryKeepsTextAndDescription_data();
    void entryKeepsTextAndDescription();
    void snapshotOfLoadedFile_data();
    void snapshotOfLoadedFile();
    void snapshotWaitsForAPauseButNotForever();
    void entryGoesWhenTextIsSettled_data();
    void entryGoesWhenTextIsSettled();
    void cleanExitLeavesNothing();
    void killedProcessIsRecovered();
    void runningInstanceKeepsItsEntries();
    void programHoldsWhatItAsksAbout();
    void answerDecidesWhatStays_data();
    void answerDecidesWhatStays();
    void recoveredFileChangedSinceAsksBeforeSave_data();
    void recoveredFileChangedSinceAsksBeforeSave();
    void damagedEntryIsSetAside_data();
    void damagedEntryIsSetAside();
    void unusableFolderStopsRecoveryOnce_data();
    void unusableFolderStopsRecoveryOnce();
    void fullDiskStopsRecoveryOnce();
    void journalHoldsEveryEditAtAnyMoment_data();
    void journalHoldsEveryEditAtAnyMoment();
    void damagedJournalKeepsTheSnapshot_data();
    void damagedJournalKeepsTheSnapshot();

private:
    QString root() const { return m_dir->filePath(QStringLiteral("state/vellumark")); }
    QString recoveryFolder() const { return root() + QStringLiteral("/recovery"); }
    frmMain *startMain();
    CrashRecovery *beginRecovery(frmMain *main);
    QStringList entries() const;

    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

const CrashRecovery::Timing fast{50, 100, 300};

// Each character as a key of its own; those beyond ASCII as a keyboard
// with them on its keys sends them.
void type(const QString &text)
{
    for (const QChar c : text) {
        QWidget *target = QApplication::focusWidget();
        if (c.unicode() < 0x80)
            QTest::keyClick(target, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
    }
}

QString activeCaption(frmMain *main)
{
    QMdiSubWindow *window = main->mdiArea()->currentSubWindow();
    return window ? window->widget()->windowTitle() : QString();
}

QList<frmDocument *> documents(frmMain *main)
{
    QList<frmDocument *> found;
    for (QMdiSubWindow *window : main->mdiArea()->subWindowList(QMdiArea::CreationOrder)) {
        if (auto *document = qobject_cast<frmDocument *>(window->widget()))
            found.append(document);
    }
    return found;
}

// An entry as a crashed run would have left it, in a folder whose lock
// nobody holds.
QString leaveEntry(const QString &recovery, const QString &session, int id, const RecoveryHeader &header,
                   const QString &text)
{
    QDir().mkpath(recovery + "/" + session);
    const QString file = QStringLiteral("%1/%2/document-%3.entry").arg(recovery, session).arg(id);
    return RecoveryStore::write(file, header, text).ok ? file : QString();
}

int mode(const QString &path)
{
    struct stat status
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 0777) : -1;
}

RecoveryHeader untitled(const QString &caption, const QDateTime &changed = QDateTime::currentDateTime())
{
    RecoveryHeader header;
    header.caption = caption;
    header.changed = changed;
    return header;
}

// The main window as Main leaves it.
frmMain *startProgram()
{
    auto *main = new frmMain;
    main->Form_Load();
    main->show();
    main->activateWindow();
    return main;
}

CrashRecovery *beginRecoveryIn(frmMain *main, const QString &root)
{
    CrashRecovery *recovery = CrashRecovery::begin(main, root);
    recovery->setTiming(fast);
    return recovery;
}

// This test program run again as a process of its own, which plays a
// scenario as the editor and is then killed. A fresh process, not a fork:
// Qt's painting keeps threads that a forked copy would not have.
class ChildRun
{
public:
    static constexpr const char *Scenario = "TST_RECOVERY_CHILD";

    ChildRun(const QString &scenario, const QString &root, const QString &file = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(Scenario, scenario);
        environment.insert("TST_RECOVERY_ROOT", root);
        environment.insert("TST_RECOVERY_FILE", file);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(), {});
    }

    ~ChildRun() { kill(); }

    // What the child said once it had done its part; nothing when it ended
    // or said nothing within a minute.
    std::optional<QStringList> report()
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000) {
            if (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine().trimmed();
                if (!line.startsWith("report "))
                    continue;
                QStringList message;
                QDataStream stream(QByteArray::fromBase64(line.mid(7)));
                stream >> message;
                return message;
            }
            if (m_process.state() == QProcess::NotRunning)
                return std::nullopt;
            m_process.waitForReadyRead(100);
        }
        m_hung = true;
        return std::nullopt;
    }

    void kill()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    QString howItEnded()
    {
        const bool hung = m_hung;
        kill();
        if (hung)
            return QStringLiteral("the child said nothing in time and was killed");
        return QStringLiteral("the child ended: %1, status %2").arg(m_process.errorString()).arg(m_process.exitCode());
    }

    static void send(const QStringList &message)
    {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << message;
        std::fprintf(stdout, "report %s\n", bytes.toBase64().constData());
        std::fflush(stdout);
    }

private:
    QProcess m_process;
    bool m_hung = false;
};

// The scenarios a child plays; each ends in a wait to be killed, or returns
// at once when something it waits for does not come.
int playChild(const QString &scenario)
{
    const QString root = qEnvironmentVariable("TST_RECOVERY_ROOT");
    if (scenario == "killed") {
        // A titled document in Latin-1 with CRLF line ends, and an
        // untitled one.
        ScriptedDialogs dialogs;
        dialogs.answers = {qEnvironmentVariable("TST_RECOVERY_FILE")};
        frmMain *main = startProgram();
        CrashRecovery *recovery = beginRecoveryIn(main, root);
        int written = 0;
        QObject::connect(recovery, &CrashRecovery::written, [&written] { ++written; });
        FileCommands::Open(*main);
        if (!QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }))
            return 1;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
        type("X\u00e9");
        main->NewDocumentWindow();
        if (!QTest::qWaitFor([main] { return QApplication::focusWidget() == documents(main).last()->rtfText; }))
            return 1;
        type("h\u00e9llo");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        type("world");
        if (!QTest::qWaitFor([&] { return written >= 2; }, 10000))
            return 1;
        // Everything pending is written by now.
        QTest::qWait(500);
        QStringList report;
        for (frmDocument *document : documents(main))
            report << document->Caption() << document->rtfText->toPlainText();
        // Typing goes on after the last snapshot; the journal keeps it.
        recovery->setTiming({60000, 60000, 60000});
        type(" kept");
        ChildRun::send(report);
    } else if (scenario == "instance") {
        frmMain *main = startProgram();
        CrashRecovery *recovery = beginRecoveryIn(main, root);
        int written = 0;
        QObject::connect(recovery, &CrashRecovery::written, [&written] { ++written; });
        if (!QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }))
            return 1;
        type("mine");
        if (!QTest::qWaitFor([&] { return written >= 1; }, 10000))
            return 1;
        ChildRun::send({QString::number(written)});
    } else {
        return 2;
    }
    for (;;)
        QTest::qWait(100);
}

} // namespace

void tst_Recovery::init()
{
    qRegisterMetaType<frmDocument *>();
    m_dir = FaultFixture::reachableFolder();
    QVERIFY(m_dir);
}

void tst_Recovery::cleanup()
{
    TestSupport::deleteAllWindows();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
    m_dir.reset();
}

frmMain *tst_Recovery::startMain()
{
    return startProgram();
}

CrashRecovery *tst_Recovery::beginRecovery(frmMain *main)
{
    return beginRecoveryIn(main, root());
}

QStringList tst_Recovery::entries() const
{
    QStringList found;
    QDirIterator it(recoveryFolder(), {"*.entry"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next().mid(recoveryFolder().size() + 1);
    found.sort();
    return found;
}

// What goes in comes out, whatever the text: the pieces it is written in
// never split a character, and the description survives any caption.
void tst_Recovery::entryKeepsTextAndDescription_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<bool>("byteOrderMark");
    QTest::addColumn<QString>("lineEnding");

    QTest::newRow("untitled, empty") << QString() << "Document 3"
                                     << "" << QByteArray("UTF-8") << false << "\n";
    QTest::newRow("titled, Latin-1, CRLF") << "<p>caf\u00e9</p>\n<p>two</p>"
                                           << "/tmp/a b/caf\u00e9.html"
                                           << "/tmp/a b/caf\u00e9.html" << QByteArray("ISO-8859-1") << false << "\r\n";
    QTest::newRow("UTF-16 with a mark, CR") << "\u4e2d\u6587\n\U0001F600"
                                            << "/x.html"
                                            << "/x.html" << QByteArray("UTF-16LE") << true << "\r";
    // A pair of surrogates across the first piece's end.
    QString across(1 << 20, QLatin1Char('a'));
    across[(1 << 20) - 1] = QChar(0xD83D);
    across += QChar(0xDE00) + QStringLiteral("\nend");
    QTest::newRow("a character across pieces") << across << "Document 1"
                                               << "" << QByteArray("UTF-8") << false << "\n";
}

void tst_Recovery::entryKeepsTextAndDescription()
{
    QFETCH(QString, text);
    QFETCH(QString, caption);
    QFETCH(QString, path);
    QFETCH(QByteArray, encoding);
    QFETCH(bool, byteOrderMark);
    QFETCH(QString, lineEnding);

    RecoveryHeader header = untitled(caption, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89)));
    header.path = path;
    header.format = {encoding, byteOrderMark, lineEnding};
    header.diskSize = 1234;
    header.diskModified = 1700000000123;
    const QString file = leaveEntry(recoveryFolder(), "crashed-1", 7, header, text);
    QVERIFY(!file.isEmpty());
    QCOMPARE(mode(file), 0600);

    RecoveryStore store(root());
    QVERIFY(store.open().ok);
    QCOMPARE(mode(QFileInfo(store.entryPath(1)).absolutePath()), 0700);
    QStringList setAside;
    const QList<RecoveryEntry> found = store.leftBehind(&setAside);
    QCOMPARE(setAside, QStringList());
    QCOMPARE(found.size(), 1);
    const RecoveryEntry &entry = found.first();
    QCOMPARE(entry.header.caption, caption);
    QCOMPARE(entry.header.path, path);
    QCOMPARE(entry.header.format.encoding, encoding);
    QCOMPARE(entry.header.format.byteOrderMark, byteOrderMark);
    QCOMPARE(entry.header.format.lineEnding, lineEnding);
    QCOMPARE(entry.header.changed, header.changed);
    QCOMPARE(entry.header.diskSize, 1234);
    QCOMPARE(entry.header.diskModified, 1700000000123);
    QCOMPARE(entry.textBytes, text.toUtf8().size());
    QString back;
    QVERIFY(RecoveryStore::readText(entry, &back).ok);
    QVERIFY(back == text);
}

// A file's blocks that are still as loaded come from its bytes; the entry
// holds the text as the window has it, whatever the file's line ends.
void tst_Recovery::snapshotOfLoadedFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray lines = FaultFixture::pageOfSize(2000).toUtf8() + "caf\xc3\xa9 \xf0\x9f\x98\x80\n";
    const QByteArray large = FaultFixture::pageOfSize(600 * 1024).toUtf8();
    QTest::newRow("UTF-8, LF") << lines;
    QTest::newRow("UTF-8, CRLF") << QByteArray(lines).replace("\n", "\r\n");
    QTest::newRow("UTF-8 with a mark, CRLF") << "\xef\xbb\xbf" + QByteArray(lines).replace("\n", "\r\n");
    QTest::newRow("large, LF") << large;
    QTest::newRow("large, CRLF") << QByteArray(large).replace("\n", "\r\n");
    QTest::newRow("Latin-1") << QByteArray("caf\xe9\r\nna\xefve\r\n");
    // Taken from the window a piece at a time: grouped lines, and a line long
    // enough to go on over several blocks.
    QByteArray latin = FaultFixture::pageOfSize(1200 * 1024).toLatin1();
    latin.insert(latin.size() / 3, QByteArray(9000, '\xe9'));
    QTest::newRow("large, Latin-1") << latin;
}

void tst_Recovery::snapshotOfLoadedFile()
{
    QFETCH(QByteArray, bytes);
    const QString path = m_dir->filePath("loaded.html");
    QVERIFY(TestSupport::writeBytes(path, bytes));
    ScriptedRecovery prompt;
    ScriptedDialogs dialogs;
    dialogs.answers = {path};
    QPointer<frmMain> main = startMain();
    CrashRecovery *recovery = beginRecovery(main);
    QSignalSpy written(recovery, &CrashRecovery::written);
    FileCommands::Open(*main);
    frmDocument *document = documents(main).first();
    QTRY_VERIFY(QApplication::focusWidget() == document->rtfText);
    // An edit in the middle, one at the end, and a line taken out.
    QTextCursor cursor = document->rtfText->textCursor();
    cursor.setPosition(document->rtfText->document()->characterCount() / 2);
    document->rtfText->setTextCursor(cursor);
    type("Z");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
    type("Q");
    QTRY_COMPARE(written.size(), 1);
    QTRY_COMPARE(entries().size(), 1);

    QByteArray entry = TestSupport::readBytes(recoveryFolder() + "/" + entries().first());
    entry = entry.mid(entry.indexOf('\n', entry.indexOf('\n') + 1) + 1);
    const QByteArray expected = document->rtfText->toPlainText().toUtf8();
    QCOMPARE(entry.size(), expected.size());
    QVERIFY(entry == expected);
}

// The first change is kept at once, for the journal to go on from; after it,
// nothing is written while the user is still typing, yet typing that goes on
// and on is kept every so often, never more often than the gap allows.
void tst_Recovery::snapshotWaitsForAPauseButNotForever()
{
    ScriptedRecovery prompt;
    QPointer<frmMain> main = startMain();
    CrashRecovery *recovery = beginRecovery(main);
    recovery->setTiming({400, 600, 1000});
    QSignalSpy written(recovery, &CrashRecovery::written);
    QTRY_VERIFY(QApplication::focusWidget());

    type("a");
    QTRY_COMPARE(written.size(), 1);
    QCOMPARE(entries().size(), 1);
    QTest::qWait(700); // past the gap
    type("a");
    QTest::qWait(200);
    QCOMPARE(written.size(), 1);
    QTRY_COMPARE(written.size(), 2);

    written.clear();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 3000) {
        type("b");
        QTest::qWait(50);
    }
    const qint64 typing = clock.elapsed();
    // One at the longest wait at least; never two within the gap.
    QVERIFY2(written.size() >= 1, qPrintable(QString::number(written.size())));
    QVERIFY2(written.size() <= typing / 600 + 1, qPrintable(QString::number(written.size())));
    QVERIFY(prompt.asked.isEmpty());
}

void tst_Recovery::entryGoesWhenTextIsSettled_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("saved") << "save";
    QTest::newRow("discarded on close") << "discard";
    QTest::newRow("undone to the saved text") << "undo";
    QTest::newRow("saved while the entry is written") << "save at once";
}

void tst_Recovery::entryGoesWhenTextIsSettled()
{
    QFETCH(QString, how);
    ScriptedRecovery prompt;
    ScriptedDialogs dialogs;
    dialogs.answers = {m_dir->filePath("saved.html")};
    ScriptedMessages messages;
    messages.answers = {QMessageBox::Discard};
    QPointer<frmMain> main = startMain();
    CrashRecovery *recovery = beginRecovery(main);
    QSignalSpy written(recovery, &CrashRecovery::written);
    QTRY_VERIFY(QApplication::focusWidget());

    type("<p>kept</p>");
    frmDocument *document = documents(main).first();
    if (how == "save at once") {
        recovery->snapshotNow(document);
        FileCommands::Save(*main);
    } else {
        QTRY_COMPARE(written.size(), 1);
        QCOMPARE(entries().size(), 1);
        if (how == "save")
            FileCommands::Save(*main);
        else if (how == "discard")
            QVERIFY(main->mdiArea()->currentSubWindow()->close());
        else
            for (int i = 0; i < 11; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A write still in flight may show the entry for a moment after this,
    // until the removal queued behind it runs; what counts is that it goes
    // and does not come back.
    QVERIFY(QTest::qWaitFor([this] { return entries().isEmpty(); }));
    QTest::qWait(400);
    QCOMPARE(entries(), QStringList());
    if (how == "undo")
        QVERIFY(!document->rtfText->document()->isModified());
    QVERIFY(recovery->isWorking());
}

// Exit asks about each edited document; once every one is settled and the
// program is gone, nothing is left for the next start.
void tst_Recovery::cleanExitLeavesNothing()
{
    ScriptedRecovery prompt;
    ScriptedDialogs dialogs;
    dialogs.answers = {m_dir->filePath("one.html")};
    ScriptedMessages messages;
    messages.answers = {QMessageBox::Save, QMessageBox::Discard};
    QPointer<frmMain> main = startMain();
    CrashRecovery *recovery = beginRecovery(main);
    QSignalSpy written(recovery, &CrashRecovery::written);
    QTRY_VERIFY(QApplication::focusWidget());
    type("<p>one</p>");
    main->NewDocumentWindow();
    QTRY_VERIFY(QApplication::focusWidget() == documents(main).last()->rtfText);
    type("<p>two</p>");
    QTRY_COMPARE(written.size(), 2);
    QCOMPARE(entries().size(), 2);

    QVERIFY(main->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(main.isNull());
    QCOMPARE(messages.shown.size(), 2);
    QCOMPARE(FaultFixture::listing(recoveryFolder()), QStringList());
    QCOMPARE(TestSupport::readBytes(m_dir->filePath("one.html")), QByteArray("<p>one</p>"));

    QPointer<frmMain> next = startMain();
    beginRecovery(next);
    QTest::qWait(50);
    QVERIFY(prompt.asked.isEmpty());
}

// The program, as it runs, killed in the middle of its work: a titled
// document in Latin-1 with CRLF line ends, and an untitled one.
void tst_Recovery::killedProcessIsRecovered()
{
    const QString titled = m_dir->filePath("caf\u00e9.html");
    const QByteArray original = "<p>caf\xe9</p>\r\n<p>two</p>\r\n";
    QVERIFY(TestSupport::writeBytes(titled, original));
    const QString untitledPath = m_dir->filePath("new.html");

    ChildRun child("killed", root(), titled);
    const std::optional<QStringList> seen = child.report();
    if (!seen)
        QFAIL(qPrintable(child.howItEnded()));
    child.kill();
    QCOMPARE(*seen, (QStringList{titled, "<p>caf\u00e9</p>\n<p>two</p>\nX\u00e9", "Document 2", "h\u00e9llo\nworld"}));

    ScriptedRecovery prompt;
    ScriptedMessages messages;
    ScriptedDialogs dialogs;
    dialogs.answers = {untitledPath};
    QPointer<frmMain> main = startMain();
    beginRecovery(main);
    // The usual start comes first: Document 1 is there before the question.
    QCOMPARE(activeCaption(main), QStringLiteral("Document 1"));
    QVERIFY(prompt.asked.isEmpty());
    QTRY_COMPARE(prompt.asked.size(), 1);
    const QList<RecoveryPrompt::Item> items = prompt.asked.first();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0).caption, titled);
    QCOMPARE(items.at(0).size, QByteArray("<p>caf\xc3\xa9</p>\n<p>two</p>\nX\xc3\xa9").size());
    QCOMPARE(items.at(0).note, QString());
    QCOMPARE(items.at(1).caption, QStringLiteral("Document 2"));
    QVERIFY(qAbs(items.at(1).changed.secsTo(QDateTime::currentDateTime())) < 60);

    const QList<frmDocument *> open = documents(main);
    QCOMPARE(open.size(), 3);
    QCOMPARE(open.at(1)->Caption(), titled);
    QCOMPARE(open.at(1)->rtfText->toPlainText(), seen->at(1));
    QCOMPARE(open.at(2)->Caption(), QStringLiteral("Document 3"));
    QCOMPARE(open.at(2)->rtfText->toPlainText(), seen->at(3) + " kept");
    for (frmDocument *document : open.mid(1))
        QVERIFY(document->rtfText->document()->isModified());
    QCOMPARE(main->DocumentSerial, 3);
    QCOMPARE(messages.shown.size(), 0);

    // Saved, each file is what the killed run would have written.
    QVERIFY(FileCommands::saveWindow(*main, open.at(1)));
    QCOMPARE(TestSupport::readBytes(titled), QByteArray("<p>caf\xe9</p>\r\n<p>two</p>\r\nX\xe9"));
    QVERIFY(FileCommands::saveWindow(*main, open.at(2)));
    QCOMPARE(TestSupport::readBytes(untitledPath), QByteArray("h\xc3\xa9llo\nworld kept"));
    QTRY_COMPARE(entries(), QStringList());
    // Only the other run's empty folder is left, until this run ends.
    main->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(FaultFixture::listing(recoveryFolder()), QStringList());
}

// A second instance leaves a running one's documents alone, and sees them
// only once that one has died.
void tst_Recovery::runningInstanceKeepsItsEntries()
{
    ChildRun first("instance", root());
    const std::optional<QStringList> ready = first.report();
    if (!ready)
        QFAIL(qPrintable(first.howItEnded()));
    QCOMPARE(entries().size(), 1);

    {
        ScriptedRecovery prompt;
        QPointer<frmMain> second = startMain();
        beginRecovery(second);
        QTest::qWait(100);
        QVERIFY(prompt.asked.isEmpty());
        // The second keeps its own, beside the first's.
        QTRY_VERIFY(QApplication::focusWidget());
        type("yours");
        QTRY_COMPARE(entries().size(), 2);
        // Deleted with its windows, as at the end of a run.
        delete second.data();
        QTRY_COMPARE(entries().size(), 1);
    }

    first.kill();
    ScriptedRecovery prompt;
    prompt.answer = RecoveryPrompt::Answer{};
    QPointer<frmMain> third = startMain();
    beginRecovery(third);
    QTRY_COMPARE(prompt.asked.size(), 1);
    QCOMPARE(prompt.asked.first().size(), 1);
    QCOMPARE(prompt.asked.first().first().caption, QStringLiteral("Document 1"));
}

// The program itself, started as a user starts it: while it asks about what
// a crash left behind, that is its own, and killed, it leaves it as it was.
void tst_Recovery::programHoldsWhatItAsksAbout()
{
    QVERIFY(!leaveEntry(recoveryFolder(), "crashed-1", 1, untitled("Document 4"), "left behind").isEmpty());
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_STATE_HOME", m_dir->filePath("state"));
    environment.insert("XDG_CONFIG_HOME", m_dir->filePath("config"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(TESTS_BUILD_DIR "/../bin/vellumark"), {});
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));

    // Its own folder, locked in its name.
    const QString pid = QString::number(program.processId());
    QTRY_VERIFY_WITH_TIMEOUT(QDir(recoveryFolder()).entryList().filter("-" + pid).size() == 1, 20000);
    const QString own = recoveryFolder() + "/" + QDir(recoveryFolder()).entryList().filter("-" + pid).first();
    QTRY_VERIFY_WITH_TIMEOUT(TestSupport::readBytes(own + "/owner.lock").startsWith(pid.toLatin1() + "\n"), 20000);
    // It names this machine and its boot: for the user's eyes alone.
    QTRY_COMPARE(mode(own + "/owner.lock"), 0600);
    // The question is up by the time the left-behind folder is locked too.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(recoveryFolder() + "/crashed-1/owner.lock"), 20000);
    {
        RecoveryStore other(root());
        QVERIFY(other.open().ok);
        QStringList setAside;
        QCOMPARE(other.leftBehind(&setAside).size(), 0);
    }

    program.kill();
    QVERIFY(program.waitForFinished());
    RecoveryStore next(root());
    QVERIFY(next.open().ok);
    QStringList setAside;
    const QList<RecoveryEntry> found = next.leftBehind(&setAside);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().header.caption, QStringLiteral("Document 4"));
    // The killed run's own folder held nothing and is gone.
    QVERIFY(!QFileInfo::exists(own));
}

void tst_Recovery::answerDecidesWhatStays_data()
{
    QTest::addColumn<QList<int>>("chosen");
    QTest::addColumn<bool>("discardOthers");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<int>("askedAgain"); // items at the next start

    QTest::newRow("later") << QList<int>{} << false << QStringList{} << 3;
    QTest::newRow("none, the rest discarded") << QList<int>{} << true << QStringList{} << 0;
    QTest::newRow("one, the rest kept") << QList<int>{1} << false << QStringList{"Document 2"} << 2;
    QTest::newRow("two, the rest discarded")
        << QList<int>{0, 2} << true << QStringList{"Document 2", "Document 3"} << 0;
}

void tst_Recovery::answerDecidesWhatStays()
{
    QFETCH(QList<int>, chosen);
    QFETCH(bool, discardOthers);
    QFETCH(QStringList, opened);
    QFETCH(int, askedAgain);

    const QDateTime start = QDateTime::currentDateTime().addSecs(-60);
    leaveEntry(recoveryFolder(), "crashed-1", 1, untitled("Document 5", start.addSecs(2)), "second");
    leaveEntry(recoveryFolder(), "crashed-1", 2, untitled("Document 9", start.addSecs(1)), "first");
    leaveEntry(recoveryFolder(), "crashed-2", 1, untitled("Document 1", start.addSecs(3)), "third");

    {
        ScriptedRecovery prompt;
        prompt.answer = RecoveryPrompt::Answer{chosen, discardOthers};
        QPointer<frmMain> main = startMain();
        beginRecovery(main);
        QTRY_COMPARE(prompt.asked.size(), 1);
        QStringList listed;
        for (const RecoveryPrompt::Item &item : prompt.asked.first())
            listed << item.caption + "=" + QString::number(item.size);
        // Oldest change first.
        QCOMPARE(listed, (QStringList{"Document 9=5", "Document 5=6", "Document 1=5"}));
        QStringList captions;
        for (frmDocument *document : documents(main).mid(1))
            captions << document->Caption();
        QCOMPARE(captions, opened);
        QCOMPARE(entries().size(), askedAgain + opened.size());
        delete main.data();
    }
    ScriptedRecovery prompt;
    prompt.answer = RecoveryPrompt::Answer{};
    QPointer<frmMain> main = startMain();
    beginRecovery(main);
    QTest::qWait(50);
    QTRY_COMPARE(prompt.asked.size(), askedAgain ? 1 : 0);
    if (askedAgain)
        QCOMPARE(prompt.asked.first().size(), askedAgain);
}

void tst_Recovery::recoveredFileChangedSinceAsksBeforeSave_data()
{
    QTest::addColumn<bool>("changedSince");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QByteArray>("onDisk"); // after Save

    QTest::newRow("file as it was left") << false << QMessageBox::NoButton << QByteArray("recovered");
    QTest::newRow("changed since, kept") << true << QMessageBox::Cancel << QByteArray("the other program's");
    QTest::newRow("changed since, overwritten") << true << QMessageBox::Yes << QByteArray("recovered");
}

// What another program wrote after the crash is not lost to the recovered
// text unasked.
void tst_Recovery::recoveredFileChangedSinceAsksBeforeSave()
{
    QFETCH(bool, changedSince);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QByteArray, onDisk);

    const QString path = m_dir->filePath(QStringLiteral("page.html"));
    QVERIFY(TestSupport::writeBytes(path, "as loaded"));
    RecoveryHeader header = untitled(path);
    header.path = path;
    header.diskSize = QFileInfo(path).size();
    header.diskModified = QFileInfo(path).lastModified().toMSecsSinceEpoch();
    if (changedSince) {
        QVERIFY(TestSupport::writeBytes(path, "the other program's"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::fromMSecsSinceEpoch(header.diskModified).addSecs(5),
                                 QFileDevice::FileModificationTime));
    }
    QVERIFY(!leaveEntry(recoveryFolder(), "crashed-1", 1, header, "recovered").isEmpty());

    ScriptedRecovery prompt;
    ScriptedMessages messages;
    if (answer != QMessageBox::NoButton)
        messages.answers << answer;
    QPointer<frmMain> main = startMain();
    beginRecovery(main);
    QTRY_COMPARE(documents(main).size(), 2);
    QCOMPARE(activeCaption(main), path);

    main->findChild<QAction *>(QStringLiteral("mnuFileSave"))->trigger();
    QCOMPARE(messages.shown.size(), changedSince ? 1 : 0);
    QCOMPARE(TestSupport::readBytes(path), onDisk);
}

void tst_Recovery::damagedEntryIsSetAside_data()
{
    QTest::addColumn<QByteArray>("bytes"); // "$TEXT" stands for a sound entry's text
    QTest::addColumn<bool>("listed");      // damage that shows only when the text is read

    QTest::newRow("not an entry") << QByteArray("<html>hello</html>") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("text cut short") << QByteArray("cut") << false;
    QTest::newRow("description not JSON") << QByteArray("Vellumark recovery 1 0000000000000004\n{nope\ntext") << false;
    QTest::newRow("unknown encoding") << QByteArray(
        "Vellumark recovery 1 0000000000000004\n{\"caption\":\"x\",\"path\":\"/x\",\"encoding\":"
        "\"NO-SUCH\",\"lineEnding\":\"\\n\",\"changed\":\"2026-01-01T00:00:00.000Z\"}\ntext")
                                      << false;
    QTest::newRow("text not UTF-8") << QByteArray(
        "Vellumark recovery 1 0000000000000004\n{\"caption\":\"Document 4\",\"path\":\"\","
        "\"encoding\":\"UTF-8\",\"lineEnding\":\"\\n\",\"changed\":\"2026-01-01T00:00:00.000Z\"}\n"
        "\xff\xfe\xfd\xfc") << true;
}

void tst_Recovery::damagedEntryIsSetAside()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, listed);

    const QString sound = leaveEntry(recoveryFolder(), "crashed-1", 1, untitled("Document 7"), "sound text");
    QVERIFY(!sound.isEmpty());
    const QString damaged = recoveryFolder() + "/crashed-1/document-2.entry";
    if (bytes == "cut") {
        QVERIFY(RecoveryStore::write(damaged, untitled("Document 8"), "a longer text").ok);
        QFile file(damaged);
        QVERIFY(file.resize(file.size() - 3));
    } else {
        QVERIFY(TestSupport::writeBytes(damaged, bytes));
    }

    ScriptedRecovery prompt;
    ScriptedMessages messages;
    QPointer<frmMain> main = startMain();
    beginRecovery(main);
    QTRY_COMPARE(prompt.asked.size(), 1);
    const QList<RecoveryPrompt::Item> items = prompt.asked.first();
    QCOMPARE(items.size(), listed ? 2 : 1);
    QCOMPARE(items.last().caption, QStringLiteral("Document 7"));
    if (!listed)
        QVERIFY2(items.first().note.contains("set aside"), qPrintable(items.first().note));
    QTRY_COMPARE(documents(main).size(), 2);
    QCOMPARE(documents(main).last()->rtfText->toPlainText(), QStringLiteral("sound text"));
    QCOMPARE(messages.shown.size(), int(listed));
    if (listed)
        QVERIFY2(messages.shown.first().text.contains("Document 4"), qPrintable(messages.shown.first().text));

    // Set aside with a note, byte for byte, and never offered again.
    const QString aside = recoveryFolder() + "/damaged/crashed-1-document-2.entry";
    QVERIFY(QFileInfo(aside).isFile());
    if (bytes != "cut")
        QCOMPARE(TestSupport::readBytes(aside), bytes);
    QVERIFY(TestSupport::readBytes(aside + ".note").contains("document-2.entry"));
    QVERIFY(!QFileInfo::exists(damaged));
    QCOMPARE(activeCaption(main), QStringLiteral("Document 2"));
}

void tst_Recovery::unusableFolderStopsRecoveryOnce_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a file in the way") << "file";
    QTest::newRow("read-only disk") << "read-only";
}

// The editor goes on as before, with one word that recovery is off.
void tst_Recovery::unusableFolderStopsRecoveryOnce()
{
    QFETCH(QString, how);
    std::unique_ptr<ScratchMount> mount;
    QString where = root();
    if (how == "file") {
        QVERIFY(TestSupport::writeBytes(m_dir->filePath("state"), "a file"));
    } else {
        mount = std::make_unique<ScratchMount>(m_dir->filePath("state"), "1m");
        if (!mount->isMounted())
            QSKIP(qPrintable("a tmpfs cannot be mounted here: " + mount->error()));
        if (!mount->makeReadOnly())
            QSKIP(qPrintable("the tmpfs cannot be made read-only: " + mount->error()));
    }

    ScriptedRecovery prompt;
    ScriptedMessages messages;
    ScriptedDialogs dialogs;
    dialogs.answers = {m_dir->filePath("saved.html")};
    QPointer<frmMain> main = startMain();
    CrashRecovery *recovery = beginRecovery(main);
    QTRY_COMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown.first().icon, QMessageBox::Warning);
    QVERIFY2(messages.shown.first().text.contains(root()), qPrintable(messages.shown.first().text));
    QVERIFY(!recovery->isWorking());

    QTRY_VERIFY(QApplication::focusWidget());
    type("<p>still works</p>");
    QTest::qWait(300);
    FileCommands::Save(*main);
    QCOMPARE(TestSupport::readBytes(m_dir->filePath("saved.html")), QByteArray("<p>still works</p>"));
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY(prompt.asked.isEmpty());
}

// A disk that fills up stops the snapshots with one notice; nothing half
// written stays behind and typing goes on.
void tst_Recovery::fullDiskStopsRecoveryOnce()
{
    ScratchMount mount(m_dir->filePath("state"), "256k");
    if (!mount.isMounted())
        QSKIP(qPrintable("a tmpfs cannot be mounted here: " + mount.error()));

    ScriptedRecovery prompt;
    ScriptedMessages messages;
    QPointer<frmMain> main = startMain();
    CrashRecovery *recovery = beginRecovery(main);
    QSignalSpy failed(recovery, &CrashRecovery::failed);
    QSignalSpy written(recovery, &CrashRecovery::written);
    QTRY_VERIFY(QApplication::focusWidget());
    type("<p>small</p>");
    QTRY_COMPARE(written.size(), 1);

    QApplication::clipboard()->setText(FaultFixture::pageOfSize(400 * 1024));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    QTRY_COMPARE(failed.size(), 1);
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY(!recovery->isWorking());
    type("more");
    QTest::qWait(500);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(messages.shown.size(), 1);
    // The last entry that fitted is still there, with the journal of the
    // edits that fitted after it; no temporary file is.
    const QStringList left = FaultFixture::listing(recoveryFolder());
    QCOMPARE(left.size(), 4);
    QVERIFY2(left.at(0).endsWith("/") && left.at(1).contains("/document-1.entry ")
                 && left.at(2).contains("/document-1.journal ") && left.at(3).contains("/owner.lock "),
             qPrintable(left.join(", ")));
    QStringList setAside;
    RecoveryStore reader(root());
    const QList<RecoveryEntry> found = reader.leftBehind(&setAside);
    QCOMPARE(found.size(), 0); // this run still holds them
    QVERIFY(documents(main).first()->rtfText->toPlainText().endsWith("more"));
    delete main.data();
}

void tst_Recovery::journalHoldsEveryEditAtAnyMoment_data()
{
    QTest::addColumn<bool>("small");
    // Blocks as the control makes them for a large file, small enough that
    // every edit meets them: lines grouped into blocks, long lines cut.
    QTest::newRow("blocks as the control makes them") << false;
    QTest::newRow("lines grouped, long lines cut") << true;
}

// Whatever the program was doing when it died, what is on disk brings back
// the text as it was, the last edit included: the folder is copied after
// each edit, as a kill would leave it, and read back as the next start would.
void tst_Recovery::journalHoldsEveryEditAtAnyMoment()
{
    QFETCH(bool, small);
    ScriptedRecovery prompt;
    QPointer<frmMain> main = startMain();
    CrashRecovery *recovery = beginRecovery(main);
    recovery->setTiming({30, 60, 150, 20, 50});
    QTRY_VERIFY(QApplication::focusWidget());
    RichTextBox *box = documents(main).first()->rtfText;
    if (small)
        box->model()->setLimits({4, 16, 0});
    QRandomGenerator random(small ? 7 : 8);
    const QStringList pieces{"a",
                             "<p>",
                             "\n",
                             "caf\u00e9 ",
                             "\U0001F600",
                             QString(40, u'x'),
                             "one\ntwo\nthree\n",
                             QString(5000, u'y') + "\nend"};

    QString session;
    for (int edit = 0; edit < 160; ++edit) {
        QWidget *keys = QApplication::focusWidget();
        QTextCursor cursor = box->textCursor();
        const int end = box->document()->characterCount() - 1;
        // A place a person could put the caret: never inside a pair of
        // surrogates, which the text as saved has no way to keep apart.
        const auto place = [&] {
            int position = random.bounded(end + 1);
            if (box->document()->characterAt(position).isLowSurrogate())
                --position;
            return position;
        };
        switch (random.bounded(7)) {
        case 0:
        case 1:
            box->setSelText(pieces.at(random.bounded(int(pieces.size()))));
            break;
        case 2:
            QTest::keyClick(keys, Qt::Key_Backspace);
            break;
        case 3:
            QTest::keyClick(keys, Qt::Key_Return);
            break;
        case 4: // a selection, perhaps over many lines and cuts, typed over
            cursor.setPosition(place());
            cursor.setPosition(place(), QTextCursor::KeepAnchor);
            box->setTextCursor(cursor);
            QTest::keyClick(keys, Qt::Key_Q);
            break;
        case 5:
            QTest::keyClick(keys, random.bounded(2) ? Qt::Key_Z : Qt::Key_Y, Qt::ControlModifier);
            break;
        default:
            cursor.setPosition(place());
            box->setTextCursor(cursor);
            QTest::keyClick(keys, random.bounded(2) ? Qt::Key_Delete : Qt::Key_K,
                            random.bounded(2) ? Qt::NoModifier : Qt::ControlModifier);
        }
        if (edit % 3 != 0)
            QTest::qWait(random.bounded(40));
        if (!box->document()->isModified() || entries().isEmpty())
            continue;
        if (session.isEmpty())
            session = QFileInfo(recoveryFolder() + "/" + entries().first()).path();

        // A kill now leaves the folder as it is.
        const QString crashed = recoveryFolder() + "/crashed";
        QDir(crashed).removeRecursively();
        QVERIFY(QDir().mkpath(crashed));
        for (const QString &file : QDir(session).entryList({"*.entry", "*.journal"}, QDir::Files))
            QVERIFY(QFile::copy(session + "/" + file, crashed + "/" + file));
        RecoveryStore reader(root());
        QVERIFY(reader.open().ok);
        QStringList setAside;
        const QList<RecoveryEntry> found = reader.leftBehind(&setAside);
        QVERIFY2(found.size() == 1 && setAside.isEmpty(), qPrintable(setAside.join(", ")));
        QString text;
        RecoveryJournal::Replay replay;
        QVERIFY(RecoveryStore::readText(found.first(), &text, &replay).ok);
        QVERIFY2(replay.ending == RecoveryJournal::Replay::Ending::Clean
                     || replay.ending == RecoveryJournal::Replay::Ending::None,
                 qPrintable(replay.why));
        const QString expected = box->toPlainText();
        if (text != expected)
            QFAIL(
                qPrintable(QStringLiteral("after edit %1: %2 characters back, %3 in the window; they part at %4")
                               .arg(edit)
                               .arg(text.size())
                               .arg(expected.size())
                               .arg(std::mismatch(text.cbegin(), text.cend(), expected.cbegin(), expected.cend()).first
                                    - text.cbegin())));
    }
    QVERIFY(!session.isEmpty());
    QDir(recoveryFolder() + "/crashed").removeRecursively();
}

void tst_Recovery::damagedJournalKeepsTheSnapshot_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("text");  // what is recovered
    QTest::addColumn<bool>("told");     // that the last edits could not all be read
    QTest::addColumn<bool>("setAside"); // the journal, into the damaged folder

    // The snapshot holds "base"; the journal adds " one", " two", " three".
    QTest::newRow("sound") << "none"
                           << "base one two three" << false << false;
    QTest::newRow("last record torn") << "torn"
                                      << "base one two" << false << false;
    QTest::newRow("zeros after the last record") << "zeros"
                                                 << "base one two three" << false << false;
    QTest::newRow("a record in the middle damaged") << "flip"
                                                    << "base one" << true << true;
    QTest::newRow("an edit that does not fit the text") << "misfit"
                                                        << "base one two" << true << true;
    QTest::newRow("edits the snapshot holds") << "held"
                                              << "base one two three" << false << false;
    QTest::newRow("not a journal") << "garbage"
                                   << "base" << true << true;
    QTest::newRow("another entry's journal") << "token"
                                             << "base" << false << false;
    QTest::newRow("the snapshot is not the text it was kept for") << "length"
                                                                  << "base" << true << true;
    QTest::newRow("a symbolic link") << "link"
                                     << "base" << true << true;
}

// Whatever became of the journal, the snapshot comes back, with the edits
// that are sound on top of it and none applied in part.
void tst_Recovery::damagedJournalKeepsTheSnapshot()
{
    QFETCH(QString, damage);
    QFETCH(QString, text);
    QFETCH(bool, told);
    QFETCH(bool, setAside);

    constexpr quint64 Token = 0x1234abcd5678ef90;
    RecoveryHeader header = untitled("Document 6");
    header.journal = Token;
    header.journalBase = damage == "held" ? 1 : 0;
    const QString snapshot = damage == "held" ? "base one" : "base";
    header.textLength = snapshot.size() + (damage == "length" ? 1 : 0);
    const QString entry = leaveEntry(recoveryFolder(), "crashed-1", 1, header, snapshot);
    QVERIFY(!entry.isEmpty());
    const QString folder = QFileInfo(entry).path();
    const QString journalPath = RecoveryStore::journalOf(entry);

    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(fd >= 0);
    FileResult made;
    std::shared_ptr<RecoveryJournal> journal = RecoveryJournal::create(
        fd, QFileInfo(journalPath).fileName(), damage == "token" ? Token + 1 : Token, nullptr, 0, &made);
    ::close(fd);
    QVERIFY2(made.ok, qPrintable(made.error));
    QVERIFY(journal->append(1, 4, 0, 8, u" one"));
    const qint64 second = journal->size();
    QVERIFY(journal->append(2, 8, 0, 12, u" two"));
    // A misfit claims a length the text cannot have.
    QVERIFY(journal->append(3, 12, 0, damage == "misfit" ? 17 : 18, u" three"));
    journal.reset();

    QByteArray bytes = TestSupport::readBytes(journalPath);
    if (damage == "torn")
        bytes.chop(3);
    else if (damage == "zeros")
        bytes.append(100, '\0');
    else if (damage == "flip")
        bytes[second + 20] = char(bytes[second + 20] ^ 0x10);
    else if (damage == "garbage")
        bytes = "<html>not a journal</html>";
    if (damage == "link") {
        QVERIFY(QFile::remove(journalPath));
        QVERIFY(TestSupport::writeBytes(m_dir->filePath("elsewhere"), bytes));
        QVERIFY(QFile::link(m_dir->filePath("elsewhere"), journalPath));
    } else {
        QVERIFY(TestSupport::writeBytes(journalPath, bytes));
    }

    ScriptedRecovery prompt;
    ScriptedMessages messages;
    QPointer<frmMain> main = startMain();
    CrashRecovery *recovery = beginRecovery(main);
    QSignalSpy written(recovery, &CrashRecovery::written);
    QTRY_COMPARE(documents(main).size(), 2);
    frmDocument *document = documents(main).last();
    QCOMPARE(document->rtfText->toPlainText(), text);
    QCOMPARE(messages.shown.size(), int(told));
    if (told)
        QVERIFY2(messages.shown.first().text.contains("Document 6"), qPrintable(messages.shown.first().text));
    const QString aside = recoveryFolder() + "/damaged/crashed-1-document-1.journal";
    QCOMPARE(QFileInfo(aside).exists() || QFileInfo(aside).isSymLink(), setAside);
    if (damage == "link")
        QCOMPARE(TestSupport::readBytes(m_dir->filePath("elsewhere")), bytes);

    // The document goes on from there: its next edits are kept too, on top
    // of what came back.
    QTRY_VERIFY(QApplication::focusWidget() == document->rtfText);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
    type("!");
    QTest::qWait(100);
    const QString session = QFileInfo(recovery->store().entryPath(1)).path();
    const QString crashed = recoveryFolder() + "/crashed-2";
    QVERIFY(QDir().mkpath(crashed));
    for (const QString &file : QDir(session).entryList({"*.entry", "*.journal"}, QDir::Files))
        QVERIFY(QFile::copy(session + "/" + file, crashed + "/" + file));
    RecoveryStore reader(root());
    QVERIFY(reader.open().ok);
    QStringList setAsideNames;
    const QList<RecoveryEntry> found = reader.leftBehind(&setAsideNames);
    QCOMPARE(found.size(), 1);
    QString back;
    QVERIFY(RecoveryStore::readText(found.first(), &back).ok);
    QCOMPARE(back, text + "!");
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    if (qEnvironmentVariableIsSet(ChildRun::Scenario))
        return playChild(qEnvironmentVariable(ChildRun::Scenario));
    tst_Recovery test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_recovery.moc"
