/*
 * Checks how the program starts from its command line, in two ways. In process, it calls
 * CommandLine::start with an argument list, then inspects the main window's document windows and
 * the warnings captured by ScriptedMessages. Out of process, it runs the built program through
 * QProcess and matches its exit code and both output streams against anchored regular expressions.
 * init builds a fresh temporary folder of sample files before every row and records the working
 * folder. cleanup restores that folder, deletes all windows and removes the temporary folder, so
 * each row starts from the same files and no windows. Data rows write paths with a $D placeholder
 * that resolve replaces with the temporary folder's path just before use.
 */
#include "ScriptedHosts.h"
#include "TestSupport.h"
#include "documents/frmDocument.h"
#include "platform/editor/RichTextBox.h"
#include "platform/forms/AppInfo.h"
#include "shell/CommandLine.h"
#include "shell/Module1.h"
#include "shell/frmMain.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Each slot ending in _data fills the rows that QtTest runs the matching slot with, and init and
// cleanup run around every row.
class tst_CommandLine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opensFiles_data();
    void opensFiles();
    void answersOnTheTerminal_data();
    void answersOnTheTerminal();
    void startsWithQtOptionsAndFiles();

private:
    // The text is taken by value, so the caller's string is untouched. Every $D in it is replaced,
    // which lets a row name files before the folder exists: "$D/a.html" becomes the folder's path
    // followed by "/a.html". This relies on init having set m_dir.
    QString resolve(QString text) const { return text.replace("$D", m_dir->path()); }
    // Applies the single-string form to each entry and keeps their order.
    QStringList resolve(const QStringList &texts) const;

    // Recreated by init for each row and reset by cleanup, which removes the folder together with
    // the files written into it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Restored in cleanup, because opensFiles makes another folder current with QDir::setCurrent.
    QString m_startDir;
};

namespace {

// The rows compare each document's plain text with these strings exactly, tags included, so a
// file's contents must reach the editor unparsed.
const QString textA = QStringLiteral("<p>first file</p>");
const QString textB = QStringLiteral("<p>second file</p>");
// Written into a file whose name begins with a dash, which only counts as a file when it follows
// --.
const QString textDash = QStringLiteral("<p>named like an option</p>");

// The program on a platform that keeps a picture of each window it draws, in
// the working folder: a run that leaves none put nothing on the screen.
QProcessEnvironment drawingEnvironment()
{
    // Starting from the system environment keeps whatever the child would otherwise inherit; only
    // these two variables are overridden.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("minimal"));
    environment.insert(QStringLiteral("QT_DEBUG_BACKINGSTORE"), QStringLiteral("1"));
    return environment;
}

QStringList pictures(const QString &folder)
{
    // The rows either compare this list with an empty one or wait for it to become non-empty.
    return QDir(folder).entryList({QStringLiteral("output*.png")}, QDir::Files);
}

} // namespace

void tst_CommandLine::init()
{
    // Clears whatever was saved under the application title, so a row does not start with settings
    // left by an earlier one.
    QSettings(AppInfo::Title(), AppInfo::Title()).clear();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // sub is the working folder of the relative-path rows and also the folder that must fail to
    // open as a file.
    QVERIFY(QDir(m_dir->path()).mkdir("sub"));
    QVERIFY(TestSupport::writeBytes(m_dir->filePath("a.html"), textA.toUtf8()));
    // The space in the name checks that such a path stays one argument, and that %20 in a file URL
    // is decoded to it.
    QVERIFY(TestSupport::writeBytes(m_dir->filePath("b c.html"), textB.toUtf8()));
    QVERIFY(TestSupport::writeBytes(m_dir->filePath("-v.html"), textDash.toUtf8()));
    // A path under a regular file cannot be read, even by root.
    QVERIFY(TestSupport::writeBytes(m_dir->filePath("plain"), "a regular file"));
    m_startDir = QDir::currentPath();
}

void tst_CommandLine::cleanup()
{
    // Restored before the temporary folder is removed, since a row may have made a folder inside
    // it current.
    QDir::setCurrent(m_startDir);
    TestSupport::deleteAllWindows();
    // Every window the program opened, the main window included, must be gone before the next row
    // calls start again.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
    m_dir.reset();
}

QStringList tst_CommandLine::resolve(const QStringList &texts) const
{
    QStringList resolved;
    for (const QString &text : texts)
        resolved.append(resolve(text));
    return resolved;
}

// The program starts as always, then opens the named files; each row lists
// the child windows left open afterwards, in the order they were opened.
void tst_CommandLine::opensFiles_data()
{
    QTest::addColumn<QString>("folder"); // the working folder, under $D
    QTest::addColumn<QStringList>("arguments");
    // captions and texts follow the order in which the child windows were opened.
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("failures"); // the names reported, in order

    const QStringList none;
    // When nothing is opened, the rows expect the single empty new document with caption Document
    // 1.
    QTest::newRow("no files") << "" << none << QStringList{"Document 1"} << QStringList{""} << none;
    QTest::newRow("one file") << "" << QStringList{"$D/a.html"} << QStringList{"$D/a.html"} << QStringList{textA}
                              << none;
    QTest::newRow("two files, in their order")
        << "" << QStringList{"$D/b c.html", "$D/a.html"} << QStringList{"$D/b c.html", "$D/a.html"}
        << QStringList{textB, textA} << none;
    QTest::newRow("the same file twice") << "" << QStringList{"$D/a.html", "$D/a.html"}
                                         << QStringList{"$D/a.html", "$D/a.html"} << QStringList{textA, textA} << none;
    // A missing file is reported and leaves no window, while the files around it still open in
    // order.
    QTest::newRow("a missing file between two")
        << "" << QStringList{"$D/a.html", "$D/missing.html", "$D/b c.html"} << QStringList{"$D/a.html", "$D/b c.html"}
        << QStringList{textA, textB} << QStringList{"$D/missing.html"};
    QTest::newRow("a missing file last") << "" << QStringList{"$D/a.html", "$D/missing.html"}
                                         << QStringList{"$D/a.html"} << QStringList{textA}
                                         << QStringList{"$D/missing.html"};
    QTest::newRow("a missing file first")
        << "" << QStringList{"$D/missing.html", "$D/a.html"} << QStringList{"$D/a.html"} << QStringList{textA}
        << QStringList{"$D/missing.html"};
    QTest::newRow("only missing files") << "" << QStringList{"$D/missing.html", "$D/plain/x.html"}
                                        << QStringList{"Document 1"} << QStringList{""}
                                        << QStringList{"$D/missing.html", "$D/plain/x.html"};
    QTest::newRow("a folder") << "" << QStringList{"$D/sub"} << QStringList{"Document 1"} << QStringList{""}
                              << QStringList{"$D/sub"};
    // Relative paths are taken from the working folder, sub in these rows. The captions expect
    // them made absolute, with . and .. removed.
    QTest::newRow("relative paths") << "sub" << QStringList{"../a.html", "./../sub/../b c.html"}
                                    << QStringList{"$D/a.html", "$D/b c.html"} << QStringList{textA, textB} << none;
    QTest::newRow("a missing relative path") << "sub" << QStringList{"missing.html"} << QStringList{"Document 1"}
                                             << QStringList{""} << QStringList{"$D/sub/missing.html"};
    // The URL's %20 must decode to a space, and its .. must fold away, giving the same absolute
    // captions as plain paths.
    QTest::newRow("file URLs") << "sub" << QStringList{"file://$D/b%20c.html", "file://$D/sub/../a.html"}
                               << QStringList{"$D/b c.html", "$D/a.html"} << QStringList{textB, textA} << none;
    QTest::newRow("a file named like an option, after --")
        << "" << QStringList{"--", "-v.html"} << QStringList{"$D/-v.html"} << QStringList{textDash} << none;
    // A URL that is not a file URL is expected to be reported like a missing file, and the local
    // file after it still opens.
    QTest::newRow("a URL that names no local file")
        << "" << QStringList{"http://127.0.0.1:9/a.html", "$D/a.html"} << QStringList{"$D/a.html"} << QStringList{textA}
        << QStringList{"http://127.0.0.1:9/a.html"};
}

void tst_CommandLine::opensFiles()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, failures);

    // Collects each message box raised during start into messages.shown, which the loop at the end
    // reads.
    ScriptedMessages messages;
    // An empty folder column makes the temporary folder itself current, since filePath of an empty
    // name gives the folder's path.
    QVERIFY(QDir::setCurrent(m_dir->filePath(folder)));
    // The first argument is the program's name. Every row here expects start to return no value;
    // exit codes are checked by the rows that run the program itself.
    QCOMPARE(CommandLine::start(QStringList{"vellumark"} + resolve(arguments)), std::nullopt);

    frmMain *main = Module1::MainWindow;
    QVERIFY(main);
    QVERIFY(main->isVisible());
    QVERIFY(main->isMaximized());
    QCOMPARE(main->windowTitle(), QStringLiteral("Vellumark"));

    // A window opened for a file that could not be read goes again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList captionsShown;
    QStringList textsShown;
    // subWindowList's default order is creation order, which is the order the data rows list.
    for (QMdiSubWindow *window : main->mdiArea()->subWindowList()) {
        auto *document = qobject_cast<frmDocument *>(window->widget());
        QVERIFY(document);
        QVERIFY(window->isVisible());
        captionsShown.append(document->Caption());
        textsShown.append(document->rtfText->toPlainText());
    }
    QCOMPARE(captionsShown, resolve(captions));
    QCOMPARE(textsShown, texts);
    // The last file opened is the one in front.
    QCOMPARE(main->activeChild()->windowTitle(), resolve(captions.last()));

    // Each captured message must be an OK-only warning of one fixed form. The quoted path is
    // collected so that the order of the failures can be compared as well.
    QStringList reported;
    for (const ScriptedMessages::Shown &shown : std::as_const(messages.shown)) {
        QCOMPARE(shown.icon, QMessageBox::Warning);
        QCOMPARE(shown.buttons, QMessageBox::Ok);
        // DotMatchesEverythingOption lets the reason after the line break span several lines, and
        // .+ requires that some reason be given.
        const QRegularExpression form(QStringLiteral("^The file \"(.*)\" could not be opened:\n.+$"),
                                      QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch match = form.match(shown.text);
        QVERIFY2(match.hasMatch(), qPrintable(shown.text));
        reported.append(match.captured(1));
    }
    QCOMPARE(reported, resolve(failures));
}

// Options are answered on the terminal by the program itself, and nothing is
// drawn on the screen meanwhile.
void tst_CommandLine::answersOnTheTerminal_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("display"); // false: no display to be had at all
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // patterns for the whole of each stream
    QTest::addColumn<QString>("err");

    // Escaped because the program's path goes into patterns, where its dots or other characters
    // would otherwise be special.
    const QString program = QRegularExpression::escape(QStringLiteral(VELLUMARK_PROGRAM));
    const QString version = QStringLiteral("Vellumark 4\\.5\\.0\n");
    // Only the usage line and the three named lines must appear as written. A run of one or more
    // spaces may pad each option, and the .* pieces skip any other lines around them.
    const QString help = QStringLiteral("Usage: %1 \\[options\\] \\[files\\.\\.\\.\\]\n.*"
                                        "\n  -h, --help +Displays help on commandline options\\.\n"
                                        "  -v, --version +Displays version information\\.\n.*"
                                        "\n  files +Files to open, each a path or a file:// URL\\.\n")
                             .arg(program);
    // Every parse error must end with this line.
    const QString tryHelp = QStringLiteral("Try '%1 --help' for more information\\.\n").arg(program);

    QTest::newRow("--version") << QStringList{"--version"} << true << 0 << version << "";
    QTest::newRow("-v") << QStringList{"-v"} << true << 0 << version << "";
    // An option is answered even when a file is named too; the empty picture list below shows no
    // window was drawn for the file.
    QTest::newRow("--version among files") << QStringList{"$D/a.html", "--version"} << true << 0 << version << "";
    QTest::newRow("--version without a display") << QStringList{"--version"} << false << 0 << version << "";
    // Qt's own options, -style with its value and -reverse, must be neither reported as unknown
    // nor taken as files.
    QTest::newRow("Qt's own options stay Qt's")
        << QStringList{"-style", "Fusion", "-reverse", "--version"} << true << 0 << version << "";
    QTest::newRow("--help") << QStringList{"--help"} << true << 0 << help << "";
    QTest::newRow("-h") << QStringList{"-h"} << true << 0 << help << "";
    QTest::newRow("--help without a display") << QStringList{"--help"} << false << 0 << help << "";
    // A parse error exits with 2 and writes only to standard error.
    QTest::newRow("an unknown option") << QStringList{"--bogus"} << true << 2 << ""
                                       << program + ": Unknown option 'bogus'\\.\n" + tryHelp;
    QTest::newRow("an unknown short option among files")
        << QStringList{"$D/a.html", "-x"} << true << 2 << "" << program + ": Unknown option 'x'\\.\n" + tryHelp;
    // The error wins over --help: no help text may be printed.
    QTest::newRow("an unknown option beside --help")
        << QStringList{"--help", "--bogus"} << true << 2 << "" << program + ": Unknown option 'bogus'\\.\n" + tryHelp;
    QTest::newRow("a value for an option that takes none")
        << QStringList{"--version=1"} << true << 2 << ""
        << program + ": Unexpected value after '--version'\\.\n" + tryHelp;
}

void tst_CommandLine::answersOnTheTerminal()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, display);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    QProcess program;
    QProcessEnvironment environment = drawingEnvironment();
    // The rows with display false remove the platform choice and both display variables, and they
    // still expect --version and --help to be answered.
    if (!display) {
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QLatin1String(name));
    }
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(m_dir->path());
    program.start(QStringLiteral(VELLUMARK_PROGRAM), resolve(arguments));
    // Allows a minute for a slow start; on timeout waitForFinished returns false and the row fails
    // instead of hanging.
    QVERIFY(program.waitForFinished(60000));
    const QString stdOut = QString::fromLocal8Bit(program.readAllStandardOutput());
    // The drawing platform has no OpenGL and says so as the program starts.
    const QString stdErr = QString::fromLocal8Bit(program.readAllStandardError())
                               .remove(QStringLiteral("This plugin does not support createPlatformOpenGLContext!\n"));
    // A crash would leave exitCode without meaning, so a normal exit is required first.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    // On a mismatch the message shows the actual code and standard error.
    QVERIFY2(program.exitCode() == exitCode, qPrintable(QStringLiteral("%1\n%2").arg(program.exitCode()).arg(stdErr)));

    // anchoredPattern makes each pattern cover the whole stream, so extra output fails the row,
    // and an empty pattern means an empty stream.
    const auto whole = [](const QString &pattern) {
        return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                                  QRegularExpression::DotMatchesEverythingOption);
    };
    QVERIFY2(whole(out).match(stdOut).hasMatch(), qPrintable(stdOut));
    QVERIFY2(whole(err).match(stdErr).hasMatch(), qPrintable(stdErr));
    // Checked after the process has ended, so any picture it wrote is already in the folder.
    QCOMPARE(pictures(m_dir->path()), QStringList());
}

// The witness above sees windows when there are some: a start with Qt's own
// platform option and a file draws them and keeps running.
void tst_CommandLine::startsWithQtOptionsAndFiles()
{
    QProcess program;
    QProcessEnvironment environment = drawingEnvironment();
    // The platform comes from -platform on the command line instead. This shows that Qt takes that
    // option while the path after it is still accepted.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(m_dir->path());
    program.start(QStringLiteral(VELLUMARK_PROGRAM), {"-platform", "minimal", m_dir->filePath("a.html")});
    QVERIFY(program.waitForStarted());
    // Polls the folder for at most a minute until a picture appears.
    QTRY_VERIFY_WITH_TIMEOUT(!pictures(m_dir->path()).isEmpty(), 60000);
    // Still running after drawing, unlike the runs that answer an option and exit.
    QCOMPARE(program.state(), QProcess::Running);
    // The program would otherwise keep running; waiting for it to finish ends the process before
    // cleanup removes its working folder.
    program.kill();
    QVERIFY(program.waitForFinished());
}

// QTEST_MAIN creates the QApplication the widgets need and runs every private slot. The moc
// include supplies the Q_OBJECT code for a class defined in a .cpp file.
QTEST_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
