/*
 * Calls FileCommands' Open, Save and Save As directly on a main window and checks the results
 * against a table of starting states. Each row of commands creates a main window, fills its shared
 * CommonDialog with a leftover name, title and filter and CancelError set, optionally adds a
 * document window or a plain widget child, runs one command and checks the dialog shown and how it
 * was set up, the active child's caption and text, the files in the temporary folder and any
 * warning box. init makes the temporary folder the working directory so relative captions resolve
 * inside it, and cleanup restores the old one before removing the folder. A second test chains
 * commands to show the dialog's name passing from one to the next.
 */
#include "ScriptedHosts.h"
#include "TestSupport.h"
#include "documents/FileCommands.h"
#include "documents/frmDocument.h"
#include "platform/editor/RichTextBox.h"
#include "platform/hosts/CommonDialog.h"
#include "shell/frmMain.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QtTest>

class tst_FileCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void commands_data();
    void commands();
    void fileNameCarriesFromCommandToCommand();

private:
    // Replaces every "$D" with the temporary folder's path; "$D/new.html" becomes that folder's
    // new.html, and an empty string stays empty, which the scripted dialog takes as a cancel.
    QString resolve(QString text) const { return text.replace("$D", m_dir->path()); }
    // Gives "(absent)" for any file that cannot be opened, so the tables can require that a file
    // was never created.
    QString read(const QString &name) const;
    // A failed QVERIFY inside this helper returns only from the helper; the test itself is still
    // marked failed.
    void write(const QString &name, const QByteArray &bytes) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_startDir;
};

namespace {

// The text put into a document window; the file checks look for it wherever a save wrote.
const QString typed = QStringLiteral("<p>typed</p>");
const QString onDisk = QStringLiteral("<p>on disk</p>");
const QString other = QStringLiteral("<p>other file</p>");
// Content of "plain", the regular file whose name is used as a folder to make reads and writes
// fail.
const QString regular = QStringLiteral("a regular file");

// Any command other than "Open" and "Save" runs SaveAs, so the "Save As" rows reach it without an
// exact match.
void runCommand(const QString &command, frmMain &main)
{
    if (command == "Open")
        FileCommands::Open(main);
    else if (command == "Save")
        FileCommands::Save(main);
    else
        FileCommands::SaveAs(main);
}

} // namespace

void tst_FileCommands::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    write("existing.html", onDisk.toUtf8());
    write("other.html", other.toUtf8());
    // A path under a regular file can be neither read nor written, even by root.
    write("plain", regular.toUtf8());
    // Captions that are not absolute are paths from the working folder.
    m_startDir = QDir::currentPath();
    // The working folder is process-wide, so cleanup must put back m_startDir before the next
    // test.
    QDir::setCurrent(m_dir->path());
}

void tst_FileCommands::cleanup()
{
    // Restored before the folder is removed, so the process is not left inside a deleted folder.
    QDir::setCurrent(m_startDir);
    m_dir.reset();
    TestSupport::deleteAllWindows();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

QString tst_FileCommands::read(const QString &name) const
{
    QFile file(m_dir->filePath(name));
    // An unreadable path, such as one under "plain", reads as "(absent)" too.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(absent)");
    return QString::fromUtf8(file.readAll());
}

void tst_FileCommands::write(const QString &name, const QByteArray &bytes) const
{
    QFile file(m_dir->filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The QFile closes when it goes out of scope, so the bytes are on disk before any command
    // reads them.
    file.write(bytes);
}

// Each row starts from a main window with at most one child window and a
// common dialog that still holds the name "$D/previous.html", a stale title
// and filter, and CancelError set, all left by an earlier use.
void tst_FileCommands::commands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("child");   // "", "document" or "browser"
    QTest::addColumn<QString>("caption"); // the child's caption before
    QTest::addColumn<QString>("answer");  // what the user picks; "" cancels
    QTest::addColumn<QString>("dialog");  // the title of the dialog shown; "" for none
    QTest::addColumn<QString>("captionAfter");
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<QStringList>("files"); // "name=content" after the command
    QTest::addColumn<QString>("failure");   // the reason reported, about answer or caption

    const QString absent = QStringLiteral("(absent)");
    // Files that a row leaves unchanged; "new.html=(absent)" requires that nothing was created
    // there.
    const QStringList untouched{"existing.html=" + onDisk, "plain=" + regular, "new.html=" + absent};

    // With no child window, Open makes a document window for the chosen file and captions it with
    // the full path.
    QTest::newRow("open, no child window") << "Open"
                                           << ""
                                           << ""
                                           << "$D/existing.html"
                                           << "Open"
                                           << "$D/existing.html" << onDisk << untouched << "";
    // Even a cancelled Open leaves a new empty "Document 1" window behind.
    QTest::newRow("open, no child window, cancelled") << "Open"
                                                      << ""
                                                      << ""
                                                      << ""
                                                      << "Open"
                                                      << "Document 1"
                                                      << "" << untouched << "";
    // An untitled document window is reused: it takes the file's caption and text.
    QTest::newRow("open into Document N") << "Open"
                                          << "document"
                                          << "Document 1"
                                          << "$D/existing.html"
                                          << "Open"
                                          << "$D/existing.html" << onDisk << untouched << "";
    QTest::newRow("open into a document that has a file") << "Open"
                                                          << "document"
                                                          << "$D/existing.html"
                                                          << "$D/other.html"
                                                          << "Open"
                                                          << "$D/other.html" << other << untouched << "";
    // A cancelled Open leaves the window's caption and typed text as they were.
    QTest::newRow("open, cancelled") << "Open"
                                     << "document"
                                     << "Document 1"
                                     << ""
                                     << "Open"
                                     << "Document 1" << typed << untouched << "";
    // The warning must contain both the chosen path and the system's reason, and the window keeps
    // its state.
    QTest::newRow("open, failed read") << "Open"
                                       << "document"
                                       << "Document 1"
                                       << "$D/missing.html"
                                       << "Open"
                                       << "Document 1" << typed << untouched << "No such file or directory";
    // The failed read leaves the document's existing caption and its typed text unchanged.
    QTest::newRow("open, unreadable path") << "Open"
                                           << "document"
                                           << "$D/existing.html"
                                           << "$D/plain/x.html"
                                           << "Open"
                                           << "$D/existing.html" << typed << untouched << "Not a directory";
    // A dialog is still shown, but nothing is loaded and no document window is added; the browser
    // keeps its caption.
    QTest::newRow("open, browser window") << "Open"
                                          << "browser"
                                          << "Start page"
                                          << "$D/existing.html"
                                          << "Open"
                                          << "Start page"
                                          << "" << untouched << "";

    // Without a child window there is nothing to save, so no dialog is shown.
    QTest::newRow("save, no child window") << "Save"
                                           << ""
                                           << ""
                                           << ""
                                           << ""
                                           << ""
                                           << "" << untouched << "";
    // An untitled document asks for a name and writes there, but this Save keeps the "Document 1"
    // caption.
    QTest::newRow("save Document N") << "Save"
                                     << "document"
                                     << "Document 1"
                                     << "$D/new.html"
                                     << "Save"
                                     << "Document 1" << typed
                                     << QStringList{"new.html=" + typed, "existing.html=" + onDisk} << "";
    QTest::newRow("save Document N, cancelled") << "Save"
                                                << "document"
                                                << "Document 1"
                                                << ""
                                                << "Save"
                                                << "Document 1" << typed << untouched << "";
    // A caption that is a path is saved straight to that path without a dialog.
    QTest::newRow("save to the caption's path")
        << "Save"
        << "document"
        << "$D/existing.html"
        << ""
        << ""
        << "$D/existing.html" << typed << QStringList{"existing.html=" + typed, "new.html=" + absent} << "";
    // Writing over an existing file chosen in the dialog asks nothing and shows no box.
    QTest::newRow("save over an existing file") << "Save"
                                                << "document"
                                                << "Document 1"
                                                << "$D/existing.html"
                                                << "Save"
                                                << "Document 1" << typed << QStringList{"existing.html=" + typed} << "";
    // No extension is added to a name given without one.
    QTest::newRow("save, name without extension")
        << "Save"
        << "document"
        << "Document 1"
        << "$D/notes"
        << "Save"
        << "Document 1" << typed << QStringList{"notes=" + typed, "notes.html=" + absent} << "";
    // Lowercase "document" is not taken as untitled, so the caption is a relative path and the
    // file is written in the working folder.
    QTest::newRow("save, caption prefix is case-sensitive")
        << "Save"
        << "document"
        << "document 2"
        << ""
        << ""
        << "document 2" << typed << QStringList{"document 2=" + typed} << "";
    // The warning names the caption's path, since Save wrote there without a dialog.
    QTest::newRow("save, failed write") << "Save"
                                        << "document"
                                        << "$D/plain/x.html"
                                        << ""
                                        << ""
                                        << "$D/plain/x.html" << typed << untouched << "Not a directory";
    // A dialog comes up because the caption begins with "Document", but a child without an editor
    // has nothing written.
    QTest::newRow("save, browser window captioned like a document") << "Save"
                                                                    << "browser"
                                                                    << "Documentation"
                                                                    << "$D/new.html"
                                                                    << "Save"
                                                                    << "Documentation"
                                                                    << "" << untouched << "";
    // A path caption skips the dialog, and again nothing is written for a non-document child.
    QTest::newRow("save, browser window captioned like a path") << "Save"
                                                                << "browser"
                                                                << "$D/new.html"
                                                                << ""
                                                                << ""
                                                                << "$D/new.html"
                                                                << "" << untouched << "";

    QTest::newRow("save as, no child window") << "Save As"
                                              << ""
                                              << ""
                                              << "$D/new.html"
                                              << ""
                                              << ""
                                              << "" << untouched << "";
    // Unlike Save, Save As moves the caption to the chosen path.
    QTest::newRow("save as Document N") << "Save As"
                                        << "document"
                                        << "Document 1"
                                        << "$D/new.html"
                                        << "Save As"
                                        << "$D/new.html" << typed
                                        << QStringList{"new.html=" + typed, "existing.html=" + onDisk} << "";
    QTest::newRow("save as, cancelled") << "Save As"
                                        << "document"
                                        << "$D/existing.html"
                                        << ""
                                        << "Save As"
                                        << "$D/existing.html" << typed << untouched << "";
    // Neither notes.html nor notes.HTML is created; the name is used exactly as chosen.
    QTest::newRow("save as, name without extension")
        << "Save As"
        << "document"
        << "$D/existing.html"
        << "$D/notes"
        << "Save As"
        << "$D/notes" << typed << QStringList{"notes=" + typed, "notes.HTML=" + absent, "existing.html=" + onDisk}
        << "";
    // The caption still moves to the failed path, while existing.html keeps its content.
    QTest::newRow("save as, failed write keeps the old file")
        << "Save As"
        << "document"
        << "$D/existing.html"
        << "$D/plain/x.html"
        << "Save As"
        << "$D/plain/x.html" << typed << untouched << "Not a directory";
    // The browser's caption becomes the chosen path, yet no file is written.
    QTest::newRow("save as, browser window") << "Save As"
                                             << "browser"
                                             << "Start page"
                                             << "$D/new.html"
                                             << "Save As"
                                             << "$D/new.html"
                                             << "" << untouched << "";
}

void tst_FileCommands::commands()
{
    QFETCH(QString, command);
    QFETCH(QString, child);
    QFETCH(QString, caption);
    QFETCH(QString, answer);
    QFETCH(QString, dialog);
    QFETCH(QString, captionAfter);
    QFETCH(QString, textAfter);
    QFETCH(QStringList, files);
    QFETCH(QString, failure);

    // Both scripted hosts live on the stack for this row only, so no answers or records carry into
    // the next row.
    ScriptedDialogs dialogs;
    dialogs.answers = QStringList{resolve(answer)};
    ScriptedMessages messages;
    auto *main = new frmMain;
    main->show();
    CommonDialog *common = main->dlgCommonDialog();
    // These four settings are what a command must replace or clear before showing its dialog.
    common->setFileName(resolve("$D/previous.html"));
    common->setDialogTitle("Print");
    common->setFilter("Pictures|*.png");
    common->setCancelError(true);

    if (child == "document") {
        frmDocument *document = main->NewDocumentWindow();
        document->setCaption(resolve(caption));
        document->rtfText->setPlainText(typed);
        // Clears the modified flag that setPlainText sets, so the document starts unmodified.
        document->rtfText->document()->setModified(false);
    } else if (child == "browser") {
        // Any child window without an edit control stands for a browser window.
        auto *browser = new QWidget;
        browser->setWindowTitle(resolve(caption));
        QMdiSubWindow *window = main->mdiArea()->addSubWindow(browser);
        // So that closing the subwindow also deletes it, as a document window's subwindow is
        // expected to be deleted.
        window->setAttribute(Qt::WA_DeleteOnClose);
        browser->show();
        main->mdiArea()->setActiveSubWindow(window);
    }

    runCommand(command, *main);

    if (dialog.isEmpty()) {
        QCOMPARE(dialogs.shown.size(), 0);
        // When no dialog appears, the leftover name in the common dialog is left alone.
        QCOMPARE(common->FileName(), resolve("$D/previous.html"));
    } else {
        QCOMPARE(dialogs.shown.size(), 1);
        const ScriptedDialogs::Shown shown = dialogs.shown.at(0);
        QCOMPARE(shown.kind, command == "Open" ? QStringLiteral("open") : QStringLiteral("save"));
        QCOMPARE(shown.title, dialog);
        // Each command sets its own filter; Save and Save As differ even in the case of their
        // labels.
        const QString filter = command == "Open" ? "html file|*.html"
            : command == "Save"                  ? "html (*.html)|*.html"
                                                 : "HTML (*.HTML)|*.HTML";
        QCOMPARE(common->Filter(), filter);
        // The dialog receives the filter converted by nameFilters, not the raw "label|pattern"
        // text.
        QCOMPARE(shown.filters, CommonDialog::nameFilters(filter));
        // The dialog opens on the name left by the earlier use, "$D/previous.html".
        QCOMPARE(shown.start, resolve("$D/previous.html"));
        QCOMPARE(common->CancelError(), false);
        // After a cancel the file name is empty, because the answer was empty.
        QCOMPARE(common->FileName(), resolve(answer));
    }

    QWidget *active = main->activeChild();
    // Only Open makes a document window where there was none.
    const int windows = child.isEmpty() && command != "Open" ? 0 : 1;
    QCOMPARE(main->mdiArea()->subWindowList().size(), windows);
    // With no active child the caption compared is empty, as in the no-child Save rows.
    QCOMPARE(active ? active->windowTitle() : QString(), resolve(captionAfter));
    if (auto *document = qobject_cast<frmDocument *>(active))
        QCOMPARE(document->rtfText->toPlainText(), textAfter);

    for (const QString &expected : files) {
        const QString name = expected.section('=', 0, 0);
        // Each entry splits at the first '=': the name before it, the expected content or
        // "(absent)" after it.
        QCOMPARE(read(name), expected.section('=', 1));
    }

    if (failure.isEmpty()) {
        QCOMPARE(messages.shown.size(), 0);
    } else {
        QCOMPARE(messages.shown.size(), 1);
        // A Save that failed wrote to its caption's path; Open and Save As failed at the chosen
        // answer, so the warning must name that path.
        const QString path = resolve(command == "Save" ? caption : answer);
        const QString text = messages.shown.at(0).text;
        QVERIFY2(text.contains(path) && text.contains(failure), qPrintable(text));
        QCOMPARE(messages.shown.at(0).icon, QMessageBox::Warning);
    }
}

// Whichever command showed the last file dialog, the next one opens with the
// name it returned, and a cancel leaves no name for the one after.
void tst_FileCommands::fileNameCarriesFromCommandToCommand()
{
    ScriptedDialogs dialogs;
    // Four dialogs in turn: Open picks existing.html, Save As picks new.html, the second Save As
    // is cancelled and the final Save is cancelled.
    dialogs.answers = QStringList{resolve("$D/existing.html"), resolve("$D/new.html"), QString(), QString()};
    ScriptedMessages messages;
    auto *main = new frmMain;
    main->show();

    // No child window yet, so Open makes a document window holding existing.html.
    FileCommands::Open(*main);
    FileCommands::SaveAs(*main);
    // Starts from new.html, the name the previous Save As returned, and is then cancelled.
    FileCommands::SaveAs(*main);
    main->NewDocumentWindow();
    // The new untitled window makes Save show a dialog; after the cancel just before, it starts
    // with no name.
    FileCommands::Save(*main);

    QCOMPARE(dialogs.shown.size(), 4);
    QCOMPARE(dialogs.shown.at(0).start, QString());
    QCOMPARE(dialogs.shown.at(1).start, resolve("$D/existing.html"));
    QCOMPARE(dialogs.shown.at(2).start, resolve("$D/new.html"));
    QCOMPARE(dialogs.shown.at(3).start, QString());
    // Only the first Save As wrote: new.html holds existing.html's content.
    QCOMPARE(read("new.html"), onDisk);
    QCOMPARE(messages.shown.size(), 0);
}

QTEST_MAIN(tst_FileCommands)
#include "tst_filecommands.moc"
