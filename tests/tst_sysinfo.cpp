/*
 * Tests how the about box reads registry values from a hive file and uses them to start the System
 * Information tool, along with the path helpers and the real launch host behind it. Each
 * data-driven test writes a regedit-style hive through HiveFixture, then calls
 * frmAbout::GetKeyValue or StartSysInfo, while ScriptedLaunches and ScriptedMessages record the
 * starts and message boxes. initTestCase builds, once, a temporary folder of executables, folders,
 * a hidden file, a link and a pipe that those rows point at. cleanup resets the hive path and
 * deletes every window between tests.
 */
#include "HiveFixture.h"
#include "ScriptedHosts.h"
#include "TestSupport.h"
#include "about/frmAbout.h"
#include "platform/hosts/LaunchHost.h"
#include "platform/registry/DosPath.h"

#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <sys/stat.h>

namespace {

// Section headers in regedit syntax, each ending in CRLF so a value line can follow directly.
const QString MsInfoKey = QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\r\n");
const QString LocationKey = QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools Location]\r\n");

// Like the real start, only an executable file starts.
bool isProgram(const QString &program)
{
    // The name is converted with DosPath::toNative first, so names written with backslashes are
    // checked as native paths; an empty name is never a program.
    const QFileInfo info(DosPath::toNative(program));
    return !program.isEmpty() && info.isFile() && info.isExecutable();
}

bool writeFile(const QString &path, const QByteArray &content, bool executable)
{
    QFile file(path);
    // A failed open and a short write both report false, so a fixture that was not fully written
    // stops the test.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return false;
    file.close();
    if (executable)
        return file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeUser);
    return true;
}

QString aLetters(int count)
{
    return QString(count, u'a');
}

// Builds regedit hex data from count copies of the same two-digit byte joined by commas; for
// example, 3 and "61" give 61,61,61.
QString hexBytes(int count, const char *byte)
{
    QStringList bytes;
    for (int i = 0; i < count; ++i)
        bytes.append(QString::fromLatin1(byte));
    return bytes.join(u',');
}

} // namespace

class tst_SysInfo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void getKeyValue_data();
    void getKeyValue();
    void zeroBytesRaise_data();
    void zeroBytesRaise();

    void startSysInfo_data();
    void startSysInfo();

    void normalFile_data();
    void normalFile();
    void desktopStartsDirectly();
    void desktopMessage();

    void buildRegistersTheTool();

private:
    // Holds the files every test reads; it is filled in initTestCase and removed when the test
    // object is destroyed.
    QTemporaryDir m_files;
};

void tst_SysInfo::initTestCase()
{
    QVERIFY(m_files.isValid());
    const QDir dir(m_files.path());
    // tool and folder/MSINFO32.EXE are executable scripts, empty lacks that file, and foldered
    // holds a directory of that name; plain.txt and .hidden are not executable, link points at
    // plain.txt, and pipe is a FIFO.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("tool")), "#!/bin/sh\n", true));
    QVERIFY(dir.mkpath(QStringLiteral("folder")));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("folder/MSINFO32.EXE")), "#!/bin/sh\n", true));
    QVERIFY(dir.mkpath(QStringLiteral("empty")));
    QVERIFY(dir.mkpath(QStringLiteral("foldered/MSINFO32.EXE")));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("plain.txt")), "text", false));
    QVERIFY(writeFile(dir.filePath(QStringLiteral(".hidden")), "text", false));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("plain.txt")), dir.filePath(QStringLiteral("link"))));
    // mkfifo returns 0 on success, and the pipe gives a file-system entry that is not a normal
    // file.
    QCOMPARE(mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
}

void tst_SysInfo::cleanup()
{
    // Sets the hive path back to empty so a later test does not read this test's hive.
    Registry::setHivePath({});
    TestSupport::deleteAllWindows();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_SysInfo::getKeyValue_data()
{
    QTest::addColumn<QByteArray>("hive");
    QTest::addColumn<QString>("keyName");
    QTest::addColumn<QString>("valueName");
    QTest::addColumn<QString>("keyValIn");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("keyVal");

    // Each row gives the hive, the names asked for, the value passed in, the expected return and
    // the value after the call.
    const QString key = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
    const QString path = QStringLiteral("PATH");
    const auto hive = [](const QString &data) {
        return HiveFixture::regedit4(MsInfoKey + QStringLiteral("\"PATH\"=%1\r\n").arg(data));
    };

    // In the string rows one trailing zero is dropped, while a zero inside the data stays in the
    // string.
    QTest::newRow("string with its terminator")
        << hive(QStringLiteral("\"/usr/bin/tool\"")) << key << path << "old" << true << "/usr/bin/tool";
    QTest::newRow("string without a terminator")
        << hive(QStringLiteral("hex(1):61,62,63")) << key << path << "old" << true << "abc";
    QTest::newRow("only a terminator") << hive(QStringLiteral("hex(1):00")) << key << path << "old" << true << "";
    QTest::newRow("zero inside the string") << hive(QStringLiteral("hex(1):61,00,62,00")) << key << path << "" << true
                                            << QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    // At the limit, 1024 stored bytes are accepted whether or not the last one is a terminator, so
    // 1023 quoted letters plus their terminator fit, while 1025 bytes either way fail and leave
    // the value empty.
    QTest::newRow("1024 bytes without a terminator")
        << hive(QStringLiteral("hex(1):") + hexBytes(1024, "61")) << key << path << "" << true << aLetters(1024);
    QTest::newRow("1024 bytes with the terminator")
        << hive(u'"' + aLetters(1023) + u'"') << key << path << "" << true << aLetters(1023);
    QTest::newRow("1025 bytes with the terminator")
        << hive(u'"' + aLetters(1024) + u'"') << key << path << "old" << false << "";
    QTest::newRow("1025 bytes without a terminator")
        << hive(QStringLiteral("hex(1):") + hexBytes(1025, "61")) << key << path << "old" << false << "";
    // Text must decode to the same characters from an 8-bit export and from a Unicode one; the
    // doubled backslashes in the Unicode row are regedit escapes.
    QTest::newRow("text in the 8-bit code page")
        << hive(QStringLiteral("\"/opt/v\u00E4l\"")) << key << path << "" << true << QStringLiteral("/opt/v\u00E4l");
    QTest::newRow("text from a Unicode export")
        << HiveFixture::unicode(MsInfoKey + QStringLiteral("\"PATH\"=\"C:\\\\\u00C5\\\\x\"\r\n")) << key << path << ""
        << true << QStringLiteral("C:\\\u00C5\\x");

    // Dwords render as hex digits after &h, high byte first; the rows with a zero top byte expect
    // six digits, those with a nonzero one eight, and two stored bytes give four.
    QTest::newRow("dword 1A2B3C4D") << hive(QStringLiteral("dword:1a2b3c4d")) << key << path << "old" << true
                                    << "&h1A2B3C4D";
    QTest::newRow("dword 0001F4A5") << hive(QStringLiteral("dword:0001f4a5")) << key << path << "old" << true
                                    << "&h01F4A5";
    QTest::newRow("dword 0") << hive(QStringLiteral("dword:00000000")) << key << path << "old" << true << "&h000000";
    QTest::newRow("dword FF000000") << hive(QStringLiteral("dword:ff000000")) << key << path << "old" << true
                                    << "&hFF000000";
    QTest::newRow("dword of two bytes") << hive(QStringLiteral("hex(4):0a,0b")) << key << path << "" << true
                                        << "&h0B0A";

    // Types that GetKeyValue does not render still return true and leave the passed-in value
    // untouched.
    QTest::newRow("expandable string keeps what came")
        << hive(QStringLiteral("hex(2):61,00")) << key << path << "as it came" << true << "as it came";
    QTest::newRow("binary keeps what came")
        << hive(QStringLiteral("hex:01,02")) << key << path << "as it came" << true << "as it came";
    QTest::newRow("multi-string keeps what came")
        << hive(QStringLiteral("hex(7):61,00,00")) << key << path << "as it came" << true << "as it came";
    QTest::newRow("qword keeps what came") << hive(QStringLiteral("hex(b):01,00,00,00,00,00,00,00")) << key << path
                                           << "as it came" << true << "as it came";

    // Failures return false and set the value to empty, whether the value, the key or the whole
    // hive is missing.
    QTest::newRow("missing value") << hive(QStringLiteral("\"x\"")) << key << QStringLiteral("Other") << "old" << false
                                   << "";
    QTest::newRow("missing key") << hive(QStringLiteral("\"x\"")) << QStringLiteral("SOFTWARE\\Nowhere") << path
                                 << "old" << false << "";
    // A null array here means no hive is written at all.
    QTest::newRow("no hive at all") << QByteArray() << key << path << "old" << false << "";
    // Key and value names match regardless of case.
    QTest::newRow("names in another case")
        << hive(QStringLiteral("\"found\"")) << QStringLiteral("software\\MICROSOFT\\shared tools\\msinfo")
        << QStringLiteral("Path") << "" << true << "found";
    // A null value name reads the key's default value, written as @ in the hive.
    QTest::newRow("the default value") << HiveFixture::regedit4(MsInfoKey + QStringLiteral("@=\"default\"\r\n")) << key
                                       << QString() << "" << true << "default";
}

void tst_SysInfo::getKeyValue()
{
    QFETCH(QByteArray, hive);
    QFETCH(QString, keyName);
    QFETCH(QString, valueName);
    QFETCH(QString, keyValIn);
    QFETCH(bool, result);
    QFETCH(QString, keyVal);

    HiveFixture fixture;
    // Only a null hive column skips writing, so the no-hive row reads with nothing written.
    if (!hive.isNull())
        QVERIFY(fixture.write(hive));
    frmAbout about;
    // The value goes in and out by reference, so keyValIn shows what a failing or non-rendering
    // call leaves behind.
    QString value = keyValIn;
    QCOMPARE(about.GetKeyValue(Registry::HKEY_LOCAL_MACHINE, keyName, valueName, value), result);
    QCOMPARE(value, keyVal);
}

void tst_SysInfo::zeroBytesRaise_data()
{
    QTest::addColumn<QString>("data");
    QTest::newRow("string") << "hex(1):";
    QTest::newRow("dword") << "hex(4):";
    QTest::newRow("other type") << "hex:";
}

void tst_SysInfo::zeroBytesRaise()
{
    QFETCH(QString, data);
    HiveFixture fixture;
    QVERIFY(fixture.write(HiveFixture::regedit4(MsInfoKey + QStringLiteral("\"PATH\"=%1\r\n").arg(data))));
    frmAbout about;
    QString value = QStringLiteral("old");
    // A value with no data bytes must make GetKeyValue raise a std::exception, for strings, dwords
    // and other types alike.
    QVERIFY_THROWS_EXCEPTION(std::exception,
                             about.GetKeyValue(Registry::HKEY_LOCAL_MACHINE,
                                               QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"),
                                               QStringLiteral("PATH"), value));
}

void tst_SysInfo::startSysInfo_data()
{
    QTest::addColumn<QString>("pathValue");
    QTest::addColumn<QString>("folderValue");
    QTest::addColumn<QStringList>("started");
    QTest::addColumn<int>("messages");

    // {dir} stands for the test's folder; an empty column is a value that is
    // not there.
    const QString folder = QStringLiteral("\"{dir}/folder\"");
    // started lists each path StartSysInfo tried, in order and with separators as written, and
    // messages counts the boxes shown; a PATH value that is not a program is still tried, then one
    // message follows and the folder is not tried.
    QTest::newRow("first value good") << "\"{dir}/tool\"" << folder << QStringList{"{dir}/tool"} << 0;
    QTest::newRow("first value with backslashes") << "\"{dir}\\\\tool\"" << folder << QStringList{"{dir}\\tool"} << 0;
    QTest::newRow("first value a missing file") << "\"{dir}/gone\"" << folder << QStringList{"{dir}/gone"} << 1;
    QTest::newRow("first value not a program")
        << "\"{dir}/plain.txt\"" << folder << QStringList{"{dir}/plain.txt"} << 1;
    // An unrendered type leaves the value empty, so an empty path is tried, while zero bytes try
    // nothing yet still end in the message.
    QTest::newRow("first value of an unrendered type") << "hex(2):41,00" << folder << QStringList{""} << 1;
    QTest::newRow("first value of zero bytes") << "hex(1):" << folder << QStringList() << 1;
    // The folder value gets a backslash and the tool's file name appended as written, so a
    // trailing backslash gives two.
    QTest::newRow("only the folder value") << "" << folder << QStringList{"{dir}/folder\\MSINFO32.EXE"} << 0;
    QTest::newRow("folder with a trailing backslash")
        << ""
        << "\"{dir}/folder\\\\\"" << QStringList{"{dir}/folder\\\\MSINFO32.EXE"} << 0;
    QTest::newRow("folder in Windows style")
        << ""
        << "\"{dir}\\\\folder\"" << QStringList{"{dir}\\folder\\MSINFO32.EXE"} << 0;
    // A folder where that name is not a normal file is not tried at all, including one holding a
    // directory of the same name.
    QTest::newRow("folder without the file") << ""
                                             << "\"{dir}/empty\"" << QStringList() << 1;
    QTest::newRow("folder holding a folder of that name") << ""
                                                          << "\"{dir}/foldered\"" << QStringList() << 1;
    QTest::newRow("folder of an unrendered type") << ""
                                                  << "hex:01" << QStringList() << 1;
    QTest::newRow("folder of zero bytes") << ""
                                          << "hex(1):" << QStringList() << 1;
    QTest::newRow("nothing") << ""
                             << "" << QStringList() << 1;
}

void tst_SysInfo::startSysInfo()
{
    QFETCH(QString, pathValue);
    QFETCH(QString, folderValue);
    QFETCH(QStringList, started);
    QFETCH(int, messages);

    const QString dir = m_files.path();
    QString body;
    if (!pathValue.isEmpty())
        body += MsInfoKey + QStringLiteral("\"PATH\"=") + pathValue + QStringLiteral("\r\n");
    if (!folderValue.isEmpty())
        body += LocationKey + QStringLiteral("\"MSINFO\"=") + folderValue + QStringLiteral("\r\n");
    HiveFixture fixture;
    // {dir} is replaced in both the hive and the expected starts, so the rows do not depend on the
    // temporary path.
    QVERIFY(fixture.write(HiveFixture::regedit4(body.replace(QStringLiteral("{dir}"), dir))));
    started.replaceInStrings(QStringLiteral("{dir}"), dir);

    ScriptedLaunches launches;
    // Scripted starts succeed only for executable files, the same rule desktopStartsDirectly
    // checks on the real host.
    launches.starts = isProgram;
    ScriptedMessages boxes;
    frmAbout about;
    about.StartSysInfo();

    QCOMPARE(launches.started, started);
    QCOMPARE(boxes.shown.size(), messages);
    if (messages) {
        const ScriptedMessages::Shown &box = boxes.shown.first();
        QCOMPARE(box.text, QStringLiteral("System Information Is Unavailable At This Time"));
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // Any failure must show exactly this text, with no icon, only an OK button and the about
        // box as parent.
        QCOMPARE(box.parent, &about);
    }
}

void tst_SysInfo::normalFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("normal");

    QTest::newRow("plain file") << "plain.txt" << true;
    // Backslashes are read as separators, a link counts by its target, and a trailing backslash
    // after a file name makes it not normal.
    QTest::newRow("read with a backslash") << "folder\\MSINFO32.EXE" << true;
    QTest::newRow("link to a plain file") << "link" << true;
    QTest::newRow("folder") << "folder" << false;
    // Hidden files, folders, pipes and missing paths are not normal files.
    QTest::newRow("hidden file") << ".hidden" << false;
    QTest::newRow("pipe") << "pipe" << false;
    QTest::newRow("missing file") << "gone" << false;
    QTest::newRow("file as a folder") << "plain.txt\\" << false;
}

void tst_SysInfo::normalFile()
{
    QFETCH(QString, name);
    QFETCH(bool, normal);
    QCOMPARE(DosPath::isNormalFile(m_files.path() + u'/' + name), normal);
}

// The real start runs the program itself, with no arguments, and does not
// wait for it: the script reports the number of arguments it was given.
void tst_SysInfo::desktopStartsDirectly()
{
    const QString script = m_files.filePath(QStringLiteral("report"));
    // The script writes its argument count beside itself, so the test can see both that it ran and
    // how many arguments it got.
    QVERIFY(writeFile(script, "#!/bin/sh\necho $# > \"$0.ran\"\n", true));
    LaunchHost &desktop = LaunchHost::current();
    // The path is given with a backslash before the name, which startProgram must turn into a
    // native path.
    QVERIFY(desktop.startProgram(m_files.path() + QStringLiteral("\\report")));
    // startProgram does not wait, so the test polls until the report file has content.
    QTRY_VERIFY(QFileInfo(script + QStringLiteral(".ran")).size() > 0);
    QFile ran(script + QStringLiteral(".ran"));
    QVERIFY(ran.open(QIODevice::ReadOnly));
    QCOMPARE(ran.readAll().trimmed(), QByteArray("0"));

    // Empty, missing, non-executable and folder paths must all return false.
    QVERIFY(!desktop.startProgram(QString()));
    QVERIFY(!desktop.startProgram(m_files.filePath(QStringLiteral("gone"))));
    QVERIFY(!desktop.startProgram(m_files.filePath(QStringLiteral("plain.txt"))));
    QVERIFY(!desktop.startProgram(m_files.filePath(QStringLiteral("folder"))));
}

void tst_SysInfo::desktopMessage()
{
    // With no hive data written, StartSysInfo finds no tool and can only show its message.
    HiveFixture fixture;
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::Critical;
    QList<QAbstractButton *> buttons;
    // No scripted hosts exist here, so a real modal box appears; this zero-delay timer runs inside
    // its event loop, records the box and clicks OK to end it.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        buttons = box->buttons();
        QCOMPARE(box->standardButton(buttons.value(0)), QMessageBox::Ok);
        box->button(QMessageBox::Ok)->click();
    });
    frmAbout about;
    about.StartSysInfo();

    QCOMPARE(text, QStringLiteral("System Information Is Unavailable At This Time"));
    // The real box must take the application title as its window title.
    QCOMPARE(title, QStringLiteral("Vellumark"));
    QCOMPARE(icon, QMessageBox::NoIcon);
    QCOMPARE(buttons.size(), 1);
}

// The build writes a hive beside the programs that names its own System
// Information tool, and that tool runs.
void tst_SysInfo::buildRegistersTheTool()
{
    // Without a fixture, the lookup must succeed and name an existing normal file.
    frmAbout about;
    QString program;
    QVERIFY(about.GetKeyValue(Registry::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"),
                              QStringLiteral("PATH"), program));
    QVERIFY2(DosPath::isNormalFile(program), qPrintable(program));
    QCOMPARE(QFileInfo(program).fileName(), QStringLiteral("vellumark-sysinfo"));

    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the tool run without a display, and --print must make it write
    // its report and exit with code 0 within two minutes.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    tool.setProcessEnvironment(environment);
    tool.start(program, {QStringLiteral("--print")});
    QVERIFY(tool.waitForFinished(120000));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 0);
    const QString output = QString::fromUtf8(tool.readAllStandardOutput());
    // Each labelled line must appear somewhere in the report.
    for (const char *line : {"Operating system:", "Kernel:", "Processor:", "Cores:", "Memory:", "Display 1:", "Qt:"})
        QVERIFY2(output.contains(QLatin1String(line)), line);
}

QTEST_MAIN(tst_SysInfo)
#include "tst_sysinfo.moc"
