/*
 * Drives the whole editor through its menus and title-bar clicks to check what it does when
 * another program writes, replaces or deletes the file behind an open document window. Each test
 * starts in init, which writes page.html into a fresh temporary folder, shows a loaded main window
 * and creates ScriptedDialogs and ScriptedMessages, whose answers queues supply the file names and
 * buttons the app asks for and whose shown lists record each box. A test changes the file with
 * change(), lets PathWatcher's changed notice arrive and run through waitForNotice, and often
 * activates a window before checking the text, the modified flag, the DiskNote bar and the boxes
 * shown. cleanup deletes the scripted objects, every window and the folder, so no state carries
 * into the next test.
 */
#include "ScriptedHosts.h"
#include "TestSupport.h"
#include "documents/DiskNote.h"
#include "documents/frmDocument.h"
#include "platform/editor/RichTextBox.h"
#include "platform/files/PathWatcher.h"
#include "shell/frmMain.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

// Another program writes, replaces or deletes the file of an open document.
class tst_ExternalChanges : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void toldWhenWindowIsNextActive_data();
    void toldWhenWindowIsNextActive();
    void activeWindowToldAtOnceAndWatchLasts_data();
    void activeWindowToldAtOnceAndWatchLasts();
    void fileStillBeingWrittenAsksOnce_data();
    void fileStillBeingWrittenAsksOnce();
    void fileWrittenAgainAfterDeletionIsSeen();
    void toldWhenMainWindowComesBack();
    void reloadKeepsCaretAndScroll();
    void deletedFileComesBackWhenSavedOnClose();
    void saveAsksBeforeOverwriting_data();
    void saveAsksBeforeOverwriting();
    void ownSavesNeverAsk();
    void saveFromAnotherWindowReachesTheFilesOtherWindow();

private:
    // The default name is the file init writes; other names such as copy.html resolve into the
    // same temporary folder and are absent until a test creates them.
    QString path(const QString &name = QStringLiteral("page.html")) const { return m_dir->filePath(name); }
    // Opens the file as a person does, through File > Open.
    frmDocument *open(const QString &file);
    // A document's parent widget is expected to be its MDI subwindow; qobject_cast gives null for
    // any other parent.
    QMdiSubWindow *windowOf(frmDocument *document) const;
    // The name must match the objectName of a QAction under the main window, since findChild's
    // result is used at once.
    void trigger(const char *action);
    // Waits until the system's notice of a change has come in and been seen.
    void waitForNotice(QSignalSpy &notices);

    // Recreated for every test, so each starts with only page.html, and reset in cleanup, which
    // removes the folder and whatever the test wrote there.
    std::unique_ptr<QTemporaryDir> m_dir;
    // A QPointer, so it reads null once the main window has been deleted, whether by a test's
    // close or by cleanup.
    QPointer<frmMain> m_main;
    // Created in init and deleted in cleanup before the windows; tests refill answers and read
    // shown between those points.
    ScriptedDialogs *m_dialogs = nullptr;
    ScriptedMessages *m_messages = nullptr;
};

namespace {

// The content init writes to page.html, so an opened, unedited document's plain text equals it
// exactly.
const QByteArray loaded = "<p>as loaded</p>\n";
// What change() writes by default; the tests compare it with the editor's text to tell a reload
// from kept text.
const QByteArray written = "<p>as another program wrote it</p>\n";
// Typed as keystrokes into the editor at the caret, which sits at the start after opening, so the
// edited text is typed followed by loaded.
const QString typed = QStringLiteral("<b>");

// The three ways a file changes under an editor.
void change(const QString &path, const QString &how, const QByteArray &bytes)
{
    // The QVERIFY fails the test if the file was already gone, so a test can delete a given file
    // only once.
    if (how == "delete") {
        QVERIFY(QFile::remove(path));
    } else if (how == "replace") {
        // As tools do that save atomically: a new file renamed over the old.
        const QString fresh = path + ".new";
        QVERIFY(TestSupport::writeBytes(fresh, bytes));
        QCOMPARE(std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()), 0);
    } else {
        // "write", and any other value, overwrites the existing file in place, keeping the same
        // file under the path.
        QVERIFY(TestSupport::writeBytes(path, bytes));
    }
}

// Returns an empty string both when there is no DiskNote and when it is hidden, so callers test
// isEmpty() for absence and contains() for what it says.
QString noteShown(frmDocument *document)
{
    auto *note = document->findChild<DiskNote *>();
    return note && note->isVisible() ? note->text() : QString();
}

bool isModified(frmDocument *document)
{
    // Reads the QTextDocument's modified flag, which typing sets and the tests expect a reload to
    // clear.
    return document->rtfText->document()->isModified();
}

// A click on the middle of the title bar, where no button is.
void clickTitle(QMdiSubWindow *window)
{
    // Six pixels down lands inside the title bar, and the middle of its width stays clear of the
    // buttons at the corners; the click activates that subwindow, which is when deferred notices
    // are handled.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(window->width() / 2, 6));
}

} // namespace

void tst_ExternalChanges::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The file exists before the main window does, so every test can open it at once.
    QVERIFY(TestSupport::writeBytes(path(), loaded));
    m_dialogs = new ScriptedDialogs;
    m_messages = new ScriptedMessages;
    m_main = new frmMain;
    m_main->Form_Load();
    m_main->show();
    // Later checks of focus and activation rely on the main window being active before the test
    // begins.
    QVERIFY(QTest::qWaitForWindowActive(m_main));
}

void tst_ExternalChanges::cleanup()
{
    delete m_messages;
    delete m_dialogs;
    TestSupport::deleteAllWindows();
    m_dir.reset();
    // Fails if any top-level widget outlives the test, such as the otherProgram widget or a window
    // cleanup could not delete.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

frmDocument *tst_ExternalChanges::open(const QString &file)
{
    // The queued name is taken by the file dialog that File > Open shows.
    m_dialogs->answers.append(file);
    trigger("mnuFileOpen");
    auto *document = qobject_cast<frmDocument *>(m_main->activeChild());
    // Null when the open failed or put the file somewhere other than the active child, for example
    // after a read error.
    if (!document || document->Caption() != file)
        return nullptr;
    return document;
}

QMdiSubWindow *tst_ExternalChanges::windowOf(frmDocument *document) const
{
    return qobject_cast<QMdiSubWindow *>(document->parentWidget());
}

void tst_ExternalChanges::trigger(const char *action)
{
    m_main->findChild<QAction *>(QLatin1String(action))->trigger();
}

void tst_ExternalChanges::waitForNotice(QSignalSpy &notices)
{
    // Polls while processing events, up to QTRY's default timeout, so a notice delivered late by
    // the system still counts.
    QTRY_VERIFY(notices.count() > 0);
    // What the notice set going runs from the event loop.
    QCoreApplication::processEvents();
    // A second pass runs events that the first pass's handlers posted themselves.
    QCoreApplication::processEvents();
}

void tst_ExternalChanges::toldWhenWindowIsNextActive_data()
{
    QTest::addColumn<bool>("edited");
    QTest::addColumn<QString>("how");
    // Zero means no box is expected to need an answer, so none is queued.
    QTest::addColumn<int>("answer");      // to a question, when one comes
    QTest::addColumn<QString>("message"); // part of the box shown, if any
    QTest::addColumn<QString>("text");    // "loaded", "edited" or "written"
    QTest::addColumn<bool>("modified");
    QTest::addColumn<bool>("note");

    for (const char *how : {"write", "replace"}) {
        // Fills the first two columns: edited is false only for the "unchanged" row, and how
        // repeats the loop's way of changing the file.
        const auto row = [how](const char *name) -> QTestData & {
            return QTest::addRow("%s, %s", how, name) << (QByteArrayView(name) != "unchanged") << QString(how);
        };
        // An unedited document reloads without asking and shows the note naming the file instead.
        row("unchanged") << 0 << ""
                         << "written" << false << true;
        // Yes to the question reloads the file and drops the edits; after an answered question no
        // note is shown.
        row("edited, reloaded") << int(QMessageBox::Yes) << "changed by another program"
                                << "written" << false << false;
        // No keeps the typed text and leaves the document modified, so a later save still has
        // something to write.
        row("edited, kept") << int(QMessageBox::No) << "changed by another program"
                            << "edited" << true << false;
    }
    // A deleted file can't be reloaded, so both rows expect the deletion box, the text as it stood
    // and the modified flag set even without edits.
    QTest::newRow("delete, unchanged") << false << "delete" << 0 << "deleted or moved"
                                       << "loaded" << true << false;
    QTest::newRow("delete, edited") << true << "delete" << 0 << "deleted or moved"
                                    << "edited" << true << false;
}

void tst_ExternalChanges::toldWhenWindowIsNextActive()
{
    QFETCH(bool, edited);
    QFETCH(QString, how);
    QFETCH(int, answer);
    QFETCH(QString, message);
    QFETCH(QString, text);
    QFETCH(bool, modified);
    QFETCH(bool, note);

    QPointer<frmDocument> document = open(path());
    QVERIFY(document);
    // After open() the keyboard focus is the document's editor, so the keystrokes land in its
    // text.
    if (edited)
        QTest::keyClicks(QApplication::focusWidget(), typed);
    const QString editedText = typed + QString::fromUtf8(loaded);
    QCOMPARE(document->rtfText->toPlainText(), edited ? editedText : QString::fromUtf8(loaded));
    // A second document window takes the front, so the change arrives while the watched window is
    // in the background.
    QPointer<frmDocument> elsewhere = m_main->NewDocumentWindow();
    QCOMPARE(m_main->activeChild(), elsewhere.data());
    if (answer)
        m_messages->answers.append(QMessageBox::StandardButton(answer));

    // The spy exists before the change, so the notice cannot come and go before the test starts
    // waiting.
    QSignalSpy notices(&PathWatcher::instance(), &PathWatcher::changed);
    change(path(), how, written);
    waitForNotice(notices);
    // The user is at work in another window: nothing happens yet.
    QCOMPARE(m_messages->shown.size(), 0);
    QCOMPARE(document->rtfText->toPlainText(), edited ? editedText : QString::fromUtf8(loaded));

    // Activating the window is what makes it deal with the change it missed.
    clickTitle(windowOf(document));
    QCOMPARE(m_main->activeChild(), document.data());
    const QString expected = text == "written" ? QString::fromUtf8(written)
        : text == "edited"                     ? editedText
                                               : QString::fromUtf8(loaded);
    // An empty message column means the silent path: the reload is polled for and the note must
    // name page.html.
    if (message.isEmpty()) {
        QTRY_COMPARE(document->rtfText->toPlainText(), expected);
        QVERIFY(noteShown(document).contains("page.html"));
    } else {
        QTRY_COMPARE(m_messages->shown.size(), 1);
        QVERIFY2(m_messages->shown.at(0).text.contains(message), qPrintable(m_messages->shown.at(0).text));
        QVERIFY(m_messages->shown.at(0).text.contains(path()));
        QCOMPARE(document->rtfText->toPlainText(), expected);
        // The note is expected only where the row says so, as for the unedited deletion.
        QCOMPARE(noteShown(document).isEmpty(), !note);
    }
    QCOMPARE(isModified(document), modified);
    // The caption keeps the path even when the file is gone.
    QCOMPARE(document->Caption(), path());

    // Told once: coming back to the window again asks nothing more.
    const int told = m_messages->shown.size();
    clickTitle(windowOf(elsewhere));
    clickTitle(windowOf(document));
    // Lets any deferred handling from the two activations run before the count is read.
    QCoreApplication::processEvents();
    QCOMPARE(m_messages->shown.size(), told);
    QCOMPARE(document->rtfText->toPlainText(), expected);
    // The file is still what the other program left.
    QCOMPARE(TestSupport::readBytes(path()), how == "delete" ? QByteArray("<unreadable>") : written);
}

// The window in front hears of each change as it happens, also of one made to
// the file that replaced the one it loaded.
void tst_ExternalChanges::activeWindowToldAtOnceAndWatchLasts_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("written in place") << "write";
    QTest::newRow("replaced") << "replace";
}

void tst_ExternalChanges::activeWindowToldAtOnceAndWatchLasts()
{
    QFETCH(QString, how);
    QPointer<frmDocument> document = open(path());
    QVERIFY(document);
    // The second version is longer than the first and the third shorter, and with "replace" each
    // one is a new file, so the watch must follow the path onto each replacement.
    const QList<QByteArray> versions{written, "<p>and again, longer than before</p>\n", "<p>third</p>\n"};
    for (const QByteArray &version : versions) {
        change(path(), how, version);
        // No click is needed: the document stays the active window, so it reloads at once.
        QTRY_COMPARE(document->rtfText->toPlainText(), QString::fromUtf8(version));
        QVERIFY(!isModified(document));
    }
    // An unedited front window reloads each version without any box.
    QCOMPARE(m_messages->shown.size(), 0);
}

void tst_ExternalChanges::fileStillBeingWrittenAsksOnce_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("written in place") << "write";
    QTest::newRow("replaced") << "replace";
}

// A program that writes a line every tenth of a second, as a log does: while
// it goes on, nothing is asked; once it has stopped, one question.
void tst_ExternalChanges::fileStillBeingWrittenAsksOnce()
{
    QFETCH(QString, how);
    QPointer<frmDocument> document = open(path());
    QVERIFY(document);
    QTest::keyClicks(QApplication::focusWidget(), typed);
    // Three No answers are queued though one question is expected, so any extra question still
    // gets an answer and shows up in the size checks below.
    m_messages->answers = {QMessageBox::No, QMessageBox::No, QMessageBox::No};

    QByteArray log = loaded;
    // Twenty writes a tenth of a second apart keep the file changing for about two seconds.
    for (int line = 1; line <= 20; ++line) {
        log += "<p>line " + QByteArray::number(line) + "</p>\n";
        change(path(), how, log);
        QTest::qWait(100);
        // Any question while the writes go on fails the test with the line count reached.
        QVERIFY2(m_messages->shown.isEmpty(), qPrintable(QStringLiteral("asked after %1 lines").arg(line)));
    }
    QTRY_COMPARE(m_messages->shown.size(), 1);
    QVERIFY(m_messages->shown.first().text.contains("changed by another program"));
    // A further second with no writes must bring no repeat of the question.
    QTest::qWait(1000);
    QCOMPARE(m_messages->shown.size(), 1);
    // The No answer kept the edits over all twenty versions of the file.
    QCOMPARE(document->rtfText->toPlainText(), typed + QString::fromUtf8(loaded));
    QVERIFY(isModified(document));
}

// Once the file is gone there is nothing of it to watch; its folder tells
// when it is back.
void tst_ExternalChanges::fileWrittenAgainAfterDeletionIsSeen()
{
    QPointer<frmDocument> document = open(path());
    QVERIFY(document);
    change(path(), "delete", {});
    // The document is in front, so the deletion box comes without any click.
    QTRY_COMPARE(m_messages->shown.size(), 1);
    QVERIFY(m_messages->shown.at(0).text.contains("deleted or moved"));

    // The reply to the question the returning file raises.
    m_messages->answers = {QMessageBox::Yes};
    // The file comes back at the same path; the test requires this to be noticed even though the
    // file was gone in between.
    change(path(), "write", written);
    QTRY_COMPARE(m_messages->shown.size(), 2);
    QVERIFY(m_messages->shown.at(1).text.contains("changed by another program"));
    // Yes reloaded the new content and cleared the modified flag that the deletion set.
    QCOMPARE(document->rtfText->toPlainText(), QString::fromUtf8(written));
    QVERIFY(!isModified(document));
}

void tst_ExternalChanges::toldWhenMainWindowComesBack()
{
    QPointer<frmDocument> document = open(path());
    QVERIFY(document);
    // A separate top-level window takes activation from the whole application.
    QWidget otherProgram;
    otherProgram.show();
    otherProgram.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&otherProgram));

    QSignalSpy notices(&PathWatcher::instance(), &PathWatcher::changed);
    change(path(), "replace", written);
    waitForNotice(notices);
    // Even the active child is not reloaded while the application is in the background.
    QCOMPARE(document->rtfText->toPlainText(), QString::fromUtf8(loaded));

    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    // Activating the main window again reloads the unedited active document with no box.
    QTRY_COMPARE(document->rtfText->toPlainText(), QString::fromUtf8(written));
    QCOMPARE(m_messages->shown.size(), 0);
}

void tst_ExternalChanges::reloadKeepsCaretAndScroll()
{
    QByteArray lines;
    // Four hundred lines make the editor scroll, so a scroll position can be checked.
    for (int i = 1; i <= 400; ++i)
        lines += "<li>line " + QByteArray::number(i) + "</li>\n";
    QVERIFY(TestSupport::writeBytes(path(), lines));
    QPointer<frmDocument> document = open(path());
    QVERIFY(document);
    QWidget *keys = QApplication::focusWidget();
    QCOMPARE(keys, document->rtfText);
    // Ctrl+End then 150 lines up and 4 characters right put the caret well before the end, where
    // the appended line lands, leaving its offset valid after the reload.
    QTest::keyClick(keys, Qt::Key_End, Qt::ControlModifier);
    for (int i = 0; i < 150; ++i)
        QTest::keyClick(keys, Qt::Key_Up);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(keys, Qt::Key_Right);
    const int caret = document->rtfText->textCursor().position();
    const int scrolled = document->rtfText->verticalScrollBar()->value();
    // Guards the test itself: an unscrolled view would let the scroll check pass without meaning
    // anything.
    QVERIFY(scrolled > 0);

    // A new document window in front, so the reload waits for the click below.
    clickTitle(windowOf(m_main->NewDocumentWindow()));
    change(path(), "write", lines + "<li>added at the end</li>\n");
    clickTitle(windowOf(document));
    QTRY_VERIFY(document->rtfText->toPlainText().endsWith("added at the end</li>\n"));
    QCOMPARE(document->rtfText->textCursor().position(), caret);
    // Both the caret offset and the scroll bar value must come back as they were before the
    // reload.
    QCOMPARE(document->rtfText->verticalScrollBar()->value(), scrolled);
    QVERIFY(!noteShown(document).isEmpty());
    QCOMPARE(m_messages->shown.size(), 0);
}

void tst_ExternalChanges::deletedFileComesBackWhenSavedOnClose()
{
    QPointer<frmDocument> document = open(path());
    QVERIFY(document);
    change(path(), "delete", {});
    // The document is in front, so the deletion box comes at once.
    QTRY_COMPARE(m_messages->shown.size(), 1);
    // Deletion marks the unedited document modified, which is why closing it asks to save.
    QVERIFY(isModified(document));

    // Save is the answer to the save question that the close raises.
    m_messages->answers = {QMessageBox::Save};
    // close() returns true because the save went through and the window closed.
    QVERIFY(windowOf(document)->close());
    QCOMPARE(m_messages->shown.size(), 2);
    QCOMPARE(m_messages->shown.at(1).buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    // The save wrote the document's text back, recreating the file with its loaded content.
    QCOMPARE(TestSupport::readBytes(path()), loaded);
}

// The other program changed the file while the document had edits of its own,
// and the user kept them; each way of saving to that file asks before writing
// over it. Saving as another file is a choice of its own and asks nothing.
void tst_ExternalChanges::saveAsksBeforeOverwriting_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<int>("answer"); // to the question whether to overwrite, when one comes
    QTest::addColumn<bool>("written");

    // Each of these four routes writes to page.html and meets the overwrite question, once
    // answered Yes and once Cancel.
    for (const char *route : {"save", "close", "exit", "save as the same file"}) {
        QTest::addRow("%s, overwritten", route) << QString(route) << int(QMessageBox::Yes) << true;
        QTest::addRow("%s, cancelled", route) << QString(route) << int(QMessageBox::Cancel) << false;
    }
    // Zero: no overwrite question is expected, so nothing is queued for one.
    QTest::newRow("save as another file") << "save as another file" << 0 << false;
}

void tst_ExternalChanges::saveAsksBeforeOverwriting()
{
    QFETCH(QString, route);
    QFETCH(int, answer);
    QFETCH(bool, written);

    QPointer<frmDocument> document = open(path());
    QVERIFY(document);
    QTest::keyClicks(QApplication::focusWidget(), typed);
    const QByteArray edited = typed.toUtf8() + loaded;
    // No to the first question keeps the edits, which is the state every row starts the save from.
    m_messages->answers = {QMessageBox::No};
    // The global is named with :: because the local bool written hides it.
    change(path(), "write", ::written);
    QTRY_COMPARE(m_messages->shown.size(), 1);

    QPointer<QMdiSubWindow> window = windowOf(document);
    // Close and exit first ask whether to save; Save is queued for that, before the overwrite
    // answer.
    const bool asksToSave = route == "close" || route == "exit";
    const bool elsewhere = route == "save as another file";
    if (asksToSave)
        m_messages->answers.append(QMessageBox::Save);
    if (answer)
        m_messages->answers.append(QMessageBox::StandardButton(answer));
    if (route == "save") {
        trigger("mnuFileSave");
    } else if (route == "close") {
        // close() returns whether the window actually closed, which Cancel at the overwrite
        // question prevents.
        QCOMPARE(window->close(), written);
    } else if (route == "exit") {
        // Closing the main window goes through the same questions and returns false when the
        // overwrite is cancelled.
        QCOMPARE(m_main->close(), written);
    } else {
        // Naming the document's own file in Save As counts as writing over it; copy.html is a
        // different file and is not asked about.
        m_dialogs->answers.append(elsewhere ? path("copy.html") : path());
        trigger("mnuFileSaveAs");
    }
    // Runs pending deleteLater calls, so windows closed above are gone and the QPointer document
    // reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Counts the boxes: for "close, overwritten" 1 + 1 + 1 = 3 (kept edits, save, overwrite); for
    // "save as another file" 1 + 0 + 0 = 1.
    QCOMPARE(m_messages->shown.size(), 1 + int(asksToSave) + int(!elsewhere));
    if (!elsewhere) {
        const ScriptedMessages::Shown question = m_messages->shown.last();
        QVERIFY2(question.text.contains("overwrite"), qPrintable(question.text));
        QVERIFY(question.text.contains(path()));
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::Cancel);
        // Cancel is the default button, so a plain Enter does not overwrite.
        QCOMPARE(question.defaultButton, QMessageBox::Cancel);
    }
    QCOMPARE(TestSupport::readBytes(path()), written ? edited : ::written);
    if (elsewhere)
        QCOMPARE(TestSupport::readBytes(path("copy.html")), edited);
    // The document is still there unless a close or exit wrote the file and closed it.
    if (!written || !asksToSave) {
        QVERIFY(document);
        // For "save, cancelled" this expects modified to stay true; for "save as another file" the
        // save succeeded, so it expects false.
        QCOMPARE(isModified(document), !written && !elsewhere);
        QCOMPARE(document->rtfText->toPlainText(), QString::fromUtf8(edited));
    }
}

void tst_ExternalChanges::ownSavesNeverAsk()
{
    QPointer<frmDocument> document = open(path());
    QVERIFY(document);
    QWidget *keys = QApplication::focusWidget();
    // An own save also changes the file on disk, so the spy sees a notice the app must recognise
    // as its own.
    QSignalSpy notices(&PathWatcher::instance(), &PathWatcher::changed);

    QTest::keyClicks(keys, typed);
    trigger("mnuFileSave");
    QCOMPARE(TestSupport::readBytes(path()), typed.toUtf8() + loaded);
    // Waiting lets that notice be fully handled, so a question it wrongly raised would show in the
    // count checked later.
    waitForNotice(notices);

    // Save As to another file moves the watch along with the caption.
    m_dialogs->answers.append(path("copy.html"));
    trigger("mnuFileSaveAs");
    QCOMPARE(document->Caption(), path("copy.html"));
    QTest::keyClicks(keys, typed);
    // Clearing makes the next wait cover the notice for copy.html, not the one already seen.
    notices.clear();
    trigger("mnuFileSave");
    waitForNotice(notices);
    QCOMPARE(TestSupport::readBytes(path("copy.html")), (typed + typed).toUtf8() + loaded);

    clickTitle(windowOf(m_main->NewDocumentWindow()));
    clickTitle(windowOf(document));
    // Handles whatever the two activations set going before the boxes and note are checked.
    QCoreApplication::processEvents();
    QCOMPARE(m_messages->shown.size(), 0);
    QVERIFY(noteShown(document).isEmpty());
    QVERIFY(!isModified(document));

    // The file it left is no longer its business.
    change(path(), "write", written);
    // Lets any notice for page.html arrive before the window switch below.
    QCoreApplication::processEvents();
    clickTitle(windowOf(m_main->NewDocumentWindow()));
    clickTitle(windowOf(document));
    QCoreApplication::processEvents();
    QCOMPARE(m_messages->shown.size(), 0);
    // No reload either: the text still holds both typings over loaded.
    QCOMPARE(document->rtfText->toPlainText(), (typed + typed) + QString::fromUtf8(loaded));
}

// Only the window that saved knows the file as it wrote it; another window
// on the same file hears of it like of any other program's change.
void tst_ExternalChanges::saveFromAnotherWindowReachesTheFilesOtherWindow()
{
    QPointer<frmDocument> reader = open(path());
    QVERIFY(reader);
    // With this action triggered first, the second open() gives a separate window on the same
    // path, as the next check requires.
    trigger("mnuWindowNewWindow");
    QPointer<frmDocument> writer = open(path());
    QVERIFY(writer && writer != reader);
    QTest::keyClicks(QApplication::focusWidget(), typed);
    trigger("mnuFileSave");
    QCOMPARE(TestSupport::readBytes(path()), typed.toUtf8() + loaded);

    clickTitle(windowOf(reader));
    // The reader has no edits, so it reloads the writer's save silently when activated.
    QTRY_COMPARE(reader->rtfText->toPlainText(), typed + QString::fromUtf8(loaded));
    QVERIFY(!noteShown(reader).isEmpty());
    clickTitle(windowOf(writer));
    QCoreApplication::processEvents();
    // The writer saved the file itself, so no note appears in its window.
    QVERIFY(noteShown(writer).isEmpty());
    QCOMPARE(m_messages->shown.size(), 0);
}

QTEST_MAIN(tst_ExternalChanges)
#include "tst_externalchanges.moc"
