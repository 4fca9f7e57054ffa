/*
 * Qt Test cases checking that a document window with typed text asks Save, Discard or Cancel
 * before that text is lost, whether by closing its own window, closing the main window or opening
 * another file into it. Text that was never edited, was just loaded or was just saved goes without
 * a question. ScriptedDialogs and ScriptedMessages hold the answers, in order, for the file
 * dialogs and message boxes that come up, and keep a list of the ones that were shown. Each test
 * row starts from cleared settings and a fresh temporary directory holding three files. Expected
 * file contents are written as "name=content" and are read back once the step has run.
 */
#include "ScriptedHosts.h"
#include "TestSupport.h"
#include "WhenModal.h"
#include "documents/FileCommands.h"
#include "documents/frmDocument.h"
#include "platform/editor/RichTextBox.h"
#include "platform/forms/AppInfo.h"
#include "shell/frmMain.h"

#include <QAbstractButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class tst_UnsavedChanges : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void questionBeforeTextGoes_data();
    void questionBeforeTextGoes();
    void exitAsksForEachEditedDocumentInTurn();
    void questionAnswersToItsKeys_data();
    void questionAnswersToItsKeys();
    void loadedOrSavedTextGoesWithoutQuestion_data();
    void loadedOrSavedTextGoesWithoutQuestion();

private:
    // Replaces every "$D" with this row's temporary directory. Data rows keep "$D" because the
    // directory is only created in init, and init runs again for each row.
    QString resolve(QString text) const { return text.replace("$D", m_dir->path()); }
    // Returns "(absent)" when the file cannot be opened, so an expected list can require that a
    // file was never written.
    QString read(const QString &name) const;
    void write(const QString &name, const QString &text) const;

    // Created again in init for each row and removed in cleanup, so no row sees files written by
    // another row.
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

// The text that newDocument types into edited documents.
const QString typed = QStringLiteral("<p>typed</p>");
// The starting content of existing.html. A row that expects this content afterwards proves that
// the file was not written.
const QString onDisk = QStringLiteral("<p>on disk</p>");
// The content of other.html, which the "open" route loads into the document.
const QString other = QStringLiteral("<p>other file</p>");

// The main window's placement key appears in settings only after a main window has really closed,
// because init clears settings. The tests expect it only after an exit that went ahead.
bool placementStored()
{
    return QSettings(AppInfo::Title(), AppInfo::Title()).contains(QStringLiteral("Settings/MainLeft"));
}

// The caption stands for the document's file. A caption beginning with "Document" is treated as
// untitled, so Save must ask for a name. A path caption is saved straight to that path.
frmDocument *newDocument(frmMain *main, const QString &caption, bool edited)
{
    frmDocument *document = main->NewDocumentWindow();
    document->setCaption(caption);
    // Typed as a person types: into the window that has the keyboard.
    if (edited && QTest::qWaitForWindowActive(main))
        QTest::keyClicks(QApplication::focusWidget(), typed);
    // If the window never became active, nothing is typed, and the comparisons with typed fail
    // later.
    return document;
}

} // namespace

void tst_UnsavedChanges::init()
{
    // Clearing settings here is what keeps placementStored false until a main window closes in
    // this row.
    QSettings(AppInfo::Title(), AppInfo::Title()).clear();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    write("existing.html", onDisk);
    write("other.html", other);
    // "plain" is a regular file, so "$D/plain/x.html" cannot be created. That row's save fails.
    write("plain", "a regular file");
}

void tst_UnsavedChanges::cleanup()
{
    m_dir.reset();
    TestSupport::deleteAllWindows();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

QString tst_UnsavedChanges::read(const QString &name) const
{
    QFile file(m_dir->filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(absent)");
    return QString::fromUtf8(file.readAll());
}

void tst_UnsavedChanges::write(const QString &name, const QString &text) const
{
    QFile file(m_dir->filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// The same cases for each way a document's text can go: closing its window,
// closing the main window, and opening a file into it ("$D/other.html").
void tst_UnsavedChanges::questionBeforeTextGoes_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<int>("answer");         // to the question, when one comes
    QTest::addColumn<QString>("saveAnswer"); // to the save dialog, when one comes
    // Whether the text goes: the window or the main window closes, or the other file is loaded.
    QTest::addColumn<bool>("goesAhead");
    // Files checked afterwards as "name=content". The content "(absent)" means the file must not
    // exist.
    QTest::addColumn<QStringList>("files");
    // Whether a second message box, about the failed save, is expected after the question.
    QTest::addColumn<bool>("failure");

    const QString absent = QStringLiteral("(absent)");
    // The expectation when nothing is written: existing.html keeps its content and new.html is
    // never created.
    const QStringList untouched{"existing.html=" + onDisk, "new.html=" + absent};
    for (const char *route : {"close", "exit", "open"}) {
        // Names each row "route, case" and fills in the route column, so each case below is
        // repeated for all three routes.
        const auto row = [route](const char *name) -> QTestData & {
            return QTest::addRow("%s, %s", route, name) << QString(route);
        };
        row("unchanged") << "Document 1" << false << 0 << "" << true << untouched << false;
        // A path caption answered Save writes the typed text over existing.html with no dialog.
        row("saved to its file") << "$D/existing.html" << true << int(QMessageBox::Save) << "" << true
                                 << QStringList{"existing.html=" + typed} << false;
        // An untitled document answered Save gets a save dialog, which names new.html. Only
        // new.html changes.
        row("saved through the dialog") << "Document 1" << true << int(QMessageBox::Save) << "$D/new.html" << true
                                        << QStringList{"new.html=" + typed, "existing.html=" + onDisk} << false;
        // The save dialog comes up but yields no file, so nothing is written and the text stays.
        row("save dialog cancelled") << "Document 1" << true << int(QMessageBox::Save) << "" << false << untouched
                                     << false;
        // The save fails, so the text stays and a second message naming the path is expected.
        row("save failed") << "$D/plain/x.html" << true << int(QMessageBox::Save) << "" << false << untouched << true;
        row("discarded") << "$D/existing.html" << true << int(QMessageBox::Discard) << "" << true << untouched << false;
        row("cancelled") << "$D/existing.html" << true << int(QMessageBox::Cancel) << "" << false << untouched << false;
    }
}

void tst_UnsavedChanges::questionBeforeTextGoes()
{
    QFETCH(QString, route);
    QFETCH(QString, caption);
    QFETCH(bool, edited);
    QFETCH(int, answer);
    QFETCH(QString, saveAnswer);
    QFETCH(bool, goesAhead);
    QFETCH(QStringList, files);
    QFETCH(bool, failure);

    // Example: "Document 1" answered Save expects a dialog, but "$D/existing.html" answered Save
    // does not.
    const bool saveDialog = caption.startsWith("Document") && answer == QMessageBox::Save;
    ScriptedDialogs dialogs;
    // The save dialog's answer is queued first because the question comes before any open dialog.
    // The answer for the open route's dialog follows it.
    if (saveDialog)
        dialogs.answers.append(resolve(saveAnswer));
    dialogs.answers.append(resolve("$D/other.html"));
    ScriptedMessages messages;
    // Only one answer is given. A second question would find none, and the count check below would
    // catch it.
    messages.answers = {QMessageBox::StandardButton(answer)};
    QPointer<frmMain> main = new frmMain;
    main->show();
    QPointer<frmDocument> document = newDocument(main, resolve(caption), edited);
    QPointer<QMdiSubWindow> window = main->mdiArea()->currentSubWindow();

    bool closed = false;
    if (route == "close")
        closed = window->close();
    else if (route == "exit")
        closed = main->close();
    else
        FileCommands::Open(*main);
    // Delivers pending deferred deletions so that closed windows are really destroyed and the
    // QPointers below go null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    if (edited) {
        QVERIFY(!messages.shown.isEmpty());
        const ScriptedMessages::Shown question = messages.shown.at(0);
        QCOMPARE(question.icon, QMessageBox::Question);
        QCOMPARE(question.buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        QVERIFY2(question.text.contains(resolve(caption)), qPrintable(question.text));
    }
    // Example: "save failed" expects two messages, the question and then the error. "unchanged"
    // expects none.
    QCOMPARE(messages.shown.size(), int(edited) + int(failure));
    if (failure)
        QVERIFY(messages.shown.at(1).text.contains(resolve(caption)));
    // Example: "open, saved through the dialog" expects two dialogs, the save dialog and then the
    // open dialog. "open, cancelled" expects none.
    QCOMPARE(dialogs.shown.size(), int(saveDialog) + int(route == "open" && goesAhead));

    if (route == "open") {
        QVERIFY(document);
        // On the open route the document stays either way. It ends with other.html's text if the
        // step went ahead, and otherwise keeps what was typed.
        QCOMPARE(document->rtfText->toPlainText(), goesAhead ? other : edited ? typed : QString());
        QCOMPARE(document->Caption(), resolve(goesAhead ? "$D/other.html" : caption));
    } else {
        QCOMPARE(closed, goesAhead);
        QCOMPARE(document.isNull(), goesAhead);
        QCOMPARE(main.isNull(), route == "exit" && goesAhead);
        if (!goesAhead)
            QCOMPARE(document->rtfText->toPlainText(), typed);
        // A closed document window alone does not store the placement. Only an exit that went
        // ahead does.
        QCOMPARE(placementStored(), route == "exit" && goesAhead);
    }
    for (const QString &expected : files)
        QCOMPARE(read(expected.section('=', 0, 0)), expected.section('=', 1));
}

void tst_UnsavedChanges::exitAsksForEachEditedDocumentInTurn()
{
    ScriptedDialogs dialogs;
    ScriptedMessages messages;
    // The answers are taken in order: Discard for "Document 1", then Cancel for "Document 3".
    // Unedited documents get no question.
    messages.answers = {QMessageBox::Discard, QMessageBox::Cancel};
    QPointer<frmMain> main = new frmMain;
    main->show();
    // A child window that is no document, which must neither be asked about nor block the exit.
    auto *browser = new QWidget;
    main->mdiArea()->addSubWindow(browser)->setAttribute(Qt::WA_DeleteOnClose);
    browser->show();
    QPointer<frmDocument> unchanged = newDocument(main, "Document 0", false);
    QPointer<frmDocument> first = newDocument(main, "Document 1", true);
    QPointer<frmDocument> second = newDocument(main, "Document 2", false);
    QPointer<frmDocument> third = newDocument(main, "Document 3", true);
    QPointer<QWidget> browserWindow = browser;

    // The Cancel given to the second question stops the whole exit, so close reports false.
    QVERIFY(!main->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(messages.shown.size(), 2);
    QVERIFY(messages.shown.at(0).text.contains("\"Document 1\""));
    QVERIFY(messages.shown.at(1).text.contains("\"Document 3\""));
    QVERIFY(main && main->isVisible());
    // A cancelled exit leaves every window as it was, the discarded text and
    // the unchanged document included.
    QVERIFY(browserWindow);
    QVERIFY(unchanged);
    QVERIFY(first);
    QVERIFY(second);
    QVERIFY(third);
    // Five windows remain: the browser window and the four documents.
    QCOMPARE(main->mdiArea()->subWindowList().size(), 5);
    QCOMPARE(first->rtfText->toPlainText(), typed);
    // Discard on a cancelled exit does not drop the edit, so the text still counts as modified.
    QVERIFY(first->rtfText->document()->isModified());
    QCOMPARE(third->rtfText->toPlainText(), typed);
    QCOMPARE(main->activeChild(), third.data());
    QVERIFY(!placementStored());

    // Asked again, each edited document once.
    messages.answers = {QMessageBox::Discard, QMessageBox::Discard};
    // Both edited documents are asked again, in the same order, and this time the exit goes
    // through.
    QVERIFY(main->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(messages.shown.size(), 4);
    QVERIFY(messages.shown.at(2).text.contains("\"Document 1\""));
    QVERIFY(messages.shown.at(3).text.contains("\"Document 3\""));
    QVERIFY(!main);
    QVERIFY(placementStored());
    // Discard never saves, so no file dialog came up in either attempt.
    QCOMPARE(dialogs.shown.size(), 0);
}

void tst_UnsavedChanges::questionAnswersToItsKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("alt");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("onDiskAfter");

    // Alt plus an access key picks the button with that letter. Saving writes the typed text to
    // existing.html.
    QTest::newRow("Alt+S saves") << int(Qt::Key_S) << true << true << typed;
    QTest::newRow("Alt+D discards") << int(Qt::Key_D) << true << true << onDisk;
    QTest::newRow("Escape cancels") << int(Qt::Key_Escape) << false << false << onDisk;
    // Return picks the default button, which the expected file shows to be Save.
    QTest::newRow("Enter saves") << int(Qt::Key_Return) << false << true << typed;
}

// The question as the program shows it, answered from the keyboard.
void tst_UnsavedChanges::questionAnswersToItsKeys()
{
    QFETCH(int, key);
    QFETCH(bool, alt);
    QFETCH(bool, closes);
    QFETCH(QString, onDiskAfter);

    QPointer<frmMain> main = new frmMain;
    main->show();
    QPointer<frmDocument> document = newDocument(main, resolve("$D/existing.html"), true);
    QCOMPARE(document->rtfText->toPlainText(), typed);
    QPointer<QMdiSubWindow> window = main->mdiArea()->currentSubWindow();

    bool found = false;
    QStringList buttons;
    // The callback runs on the message box once it is shown, and found records that a box
    // appeared.
    TestSupport::whenModal<QMessageBox>(
        [&](QMessageBox *box) {
            for (const QAbstractButton *button : box->buttons())
                buttons.append(button->text());
            // If the box never gets focus, it is rejected so that the test cannot hang.
            if (!QTest::qWaitForWindowActive(box))
                box->reject();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), alt ? Qt::AltModifier : Qt::NoModifier);
            // A key that answers nothing leaves the box up; it is cancelled then.
            QTimer::singleShot(2000, box, [box] { box->done(QMessageBox::Cancel); });
        },
        &found);
    // Closing the edited window is what brings up the question.
    const bool closed = window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QVERIFY(found);
    buttons.sort();
    // Sorted, because the order of the buttons depends on the platform. The "&" marks each access
    // key, and Cancel has none because Escape answers it.
    QCOMPARE(buttons, (QStringList{"&Discard", "&Save", "Cancel"}));
    QCOMPARE(closed, closes);
    QCOMPARE(document.isNull(), closes);
    QCOMPARE(read("existing.html"), onDiskAfter);
}

void tst_UnsavedChanges::loadedOrSavedTextGoesWithoutQuestion_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("opened") << "Open";
    QTest::newRow("saved") << "Save";
    QTest::newRow("saved as") << "Save As";
}

void tst_UnsavedChanges::loadedOrSavedTextGoesWithoutQuestion()
{
    QFETCH(QString, command);
    ScriptedDialogs dialogs;
    // The one dialog answer serves both Open and Save As.
    dialogs.answers = QStringList{resolve("$D/new.html")};
    // new.html already exists, so Open has something to load and the saves have something to
    // overwrite.
    write("new.html", onDisk);
    ScriptedMessages messages;
    QPointer<frmMain> main = new frmMain;
    main->show();
    // Edited unless the command is Open. Open loads the file into an unedited document.
    newDocument(main, resolve("$D/new.html"), command != "Open");
    if (command == "Open")
        FileCommands::Open(*main);
    else if (command == "Save")
        FileCommands::Save(*main);
    else
        FileCommands::SaveAs(*main);

    // Loaded or saved text counts as unmodified, so the close succeeds without any message.
    QVERIFY(main->close());
    QCOMPARE(messages.shown.size(), 0);
    // Open leaves the file as it was, while Save and Save As write the typed text.
    QCOMPARE(read("new.html"), command == "Open" ? onDisk : typed);
}

QTEST_MAIN(tst_UnsavedChanges)
#include "tst_unsavedchanges.moc"
