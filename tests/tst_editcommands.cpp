/*
 * Tests the Cut, Copy and Paste commands of ClipboardCommands and the Undo command, run against a
 * shown main window that holds document windows. init shows a new frmMain and puts "before" on the
 * clipboard as a marker. A test opens documents through newDocument, selects a range with select,
 * runs a command on the main window's active child, and checks the text, the caret and the
 * clipboard. Copied content goes on the clipboard as RTF markup in plain text, which RtfReader
 * decodes for comparison. Undo shows a message box, recorded by ScriptedMessages or found and
 * closed by a timer.
 */
#include "ScriptedHosts.h"
#include "TestSupport.h"
#include "documents/ClipboardCommands.h"
#include "documents/UndoCommand.h"
#include "documents/frmDocument.h"
#include "platform/editor/RichTextBox.h"
#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfWriter.h"
#include "shell/frmMain.h"

#include <QClipboard>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

namespace {

QClipboard *clipboard()
{
    return QGuiApplication::clipboard();
}

// The anchor goes to start and the position to start plus length, so a length of 0 just places the
// caret. Positions count UTF-16 units.
void select(RichTextBox *box, int start, int length)
{
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
}

QString textOf(RichTextBox *box)
{
    // The raw text keeps U+2029 between blocks; replacing it with '\n' lets the results be
    // compared with plain literals.
    QString text = box->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

void activate(frmMain *main, QWidget *child)
{
    // If no subwindow holds child, the active window stays as it was.
    for (QMdiSubWindow *window : main->mdiArea()->subWindowList()) {
        if (window->widget() == child)
            main->mdiArea()->setActiveSubWindow(window);
    }
}

void run(const QString &command, QWidget *activeChild)
{
    // Any other command name does nothing.
    if (command == QLatin1String("Cut"))
        ClipboardCommands::Cut(activeChild);
    else if (command == QLatin1String("Copy"))
        ClipboardCommands::Copy(activeChild);
    else if (command == QLatin1String("Paste"))
        ClipboardCommands::Paste(activeChild);
}

} // namespace

class tst_EditCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void copyPutsTheSelectionOnTheClipboardAsRtf();
    void cutThenPasteMovesTheSelection_data();
    void cutThenPasteMovesTheSelection();
    void copyWithEmptySelection();
    void pasteWithEmptyClipboard_data();
    void pasteWithEmptyClipboard();
    void pasteFromAnotherProgram_data();
    void pasteFromAnotherProgram();
    void withoutADocumentNothingChanges_data();
    void withoutADocumentNothingChanges();
    void controlUndoesACut();
    void caretInViewAfterPaste_data();
    void caretInViewAfterPaste();
    void undoShowsItsMessage_data();
    void undoShowsItsMessage();
    void undoWaitsForTheBoxToClose();

private:
    // The tests rely on the newest document window being the main window's active child.
    frmDocument *newDocument(const QString &text);

    // QPointer becomes null once cleanup deletes the main window, instead of dangling.
    QPointer<frmMain> m_main;
};

void tst_EditCommands::init()
{
    m_main = new frmMain;
    // A real, exposed window is needed for focus, key clicks and scrolling.
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
    // Tests in which nothing should be copied check that this marker is still on the clipboard.
    clipboard()->setText(QStringLiteral("before"));
}

void tst_EditCommands::cleanup()
{
    TestSupport::deleteAllWindows();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

frmDocument *tst_EditCommands::newDocument(const QString &text)
{
    frmDocument *document = m_main->NewDocumentWindow();
    document->rtfText->setPlainText(text);
    return document;
}

void tst_EditCommands::copyPutsTheSelectionOnTheClipboardAsRtf()
{
    frmDocument *document = newDocument(QStringLiteral("<p>{wörld}\n\tline</p>"));
    RichTextBox *rtfText = document->rtfText;
    // From 3 to 16 covers "{wörld}\n\tline", 13 units with ö as one unit. The braces and the tab
    // check that the RTF escaping reads back exactly.
    select(rtfText, 3, 13);
    ClipboardCommands::Copy(m_main->activeChild());

    const QString markup = clipboard()->text();
    QCOMPARE(markup, rtfText->SelRTF());
    QCOMPARE(RtfReader::read(markup), QStringLiteral("{wörld}\n\tline"));
    QCOMPARE(textOf(rtfText), QStringLiteral("<p>{wörld}\n\tline</p>"));
    // Copy leaves the selection as it was, anchor and position alike.
    QCOMPARE(rtfText->textCursor().anchor(), 3);
    QCOMPARE(rtfText->textCursor().position(), 16);
}

void tst_EditCommands::cutThenPasteMovesTheSelection_data()
{
    QTest::addColumn<bool>("sameWindow");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("result");
    // "another window" pastes at 1, between the brackets; "same window" pastes at 3, after "one"
    // in what the cut left.
    QTest::newRow("another window") << false << QStringLiteral("[]") << 1
                                    << QStringLiteral("[two\n日本 \U0001F600\nth]");
    QTest::newRow("same window") << true << QString() << 3 << QStringLiteral("onetwo\n日本 \U0001F600\nth\nree");
}

void tst_EditCommands::cutThenPasteMovesTheSelection()
{
    QFETCH(bool, sameWindow);
    QFETCH(QString, target);
    QFETCH(int, caret);
    QFETCH(QString, result);
    frmDocument *source = newDocument(QStringLiteral("one\ntwo\n日本 \U0001F600\nthree"));
    frmDocument *destination = sameWindow ? source : newDocument(target);
    activate(m_main, source);
    // 12 units cover "two\n日本 \U0001F600\nth": 4 for "two\n", 3 for the two ideographs and the
    // space, 2 for the emoji's surrogate pair, 1 for the break and 2 for "th".
    select(source->rtfText, 4, 12);

    ClipboardCommands::Cut(m_main->activeChild());
    QCOMPARE(textOf(source->rtfText), QStringLiteral("one\nree"));
    QCOMPARE(RtfReader::read(clipboard()->text()), QStringLiteral("two\n日本 \U0001F600\nth"));

    activate(m_main, destination);
    QCOMPARE(m_main->activeChild(), destination);
    select(destination->rtfText, caret, 0);
    ClipboardCommands::Paste(m_main->activeChild());
    QCOMPARE(textOf(destination->rtfText), result);
    // The caret ends just after the 12 pasted units.
    QCOMPARE(destination->rtfText->textCursor().position(), caret + 12);
}

// Even with nothing selected, Copy replaces "before" with an RTF document that reads back as
// empty.
void tst_EditCommands::copyWithEmptySelection()
{
    frmDocument *document = newDocument(QStringLiteral("text"));
    select(document->rtfText, 2, 0);
    ClipboardCommands::Copy(m_main->activeChild());
    const QString markup = clipboard()->text();
    QCOMPARE(markup, document->rtfText->SelRTF());
    QVERIFY(RtfReader::isRtf(markup));
    QCOMPARE(RtfReader::read(markup), QString());
    QCOMPARE(textOf(document->rtfText), QStringLiteral("text"));
}

// An empty clipboard hands the empty string on, which replaces the selection
// by nothing.
void tst_EditCommands::pasteWithEmptyClipboard_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("result");
    QTest::newRow("selection") << 3 << QStringLiteral("othree");
    QTest::newRow("caret") << 0 << QStringLiteral("one\nthree");
}

void tst_EditCommands::pasteWithEmptyClipboard()
{
    QFETCH(int, length);
    QFETCH(QString, result);
    frmDocument *document = newDocument(QStringLiteral("one\nthree"));
    // With length 3 the range "ne\n" is removed; with length 0 nothing is. Either way the caret
    // stays at 1.
    select(document->rtfText, 1, length);
    clipboard()->clear();
    QVERIFY(clipboard()->text().isEmpty());
    ClipboardCommands::Paste(m_main->activeChild());
    QCOMPARE(textOf(document->rtfText), result);
    QCOMPARE(document->rtfText->textCursor().position(), 1);
}

void tst_EditCommands::pasteFromAnotherProgram_data()
{
    QTest::addColumn<QString>("clipboardText");
    QTest::addColumn<QString>("pasted");
    // Text that is not RTF is pasted as written, even backslashes and braces that look like RTF
    // control words.
    QTest::newRow("plain text") << QStringLiteral("<a href=\"x\">\\par {y}</a>\ttab")
                                << QStringLiteral("<a href=\"x\">\\par {y}</a>\ttab");
    QTest::newRow("plain text with CRLF")
        << QStringLiteral("line 1\r\nline 2\r\n") << QStringLiteral("line 1\nline 2\n");
    // TESTS_SOURCE_DIR locates the test data. The file is read as bytes and turned into text with
    // fromLatin1, one character per byte.
    QFile table(QStringLiteral(TESTS_SOURCE_DIR "/data/rtf/table.rtf"));
    QVERIFY(table.open(QIODevice::ReadOnly));
    QTest::newRow("another program's RTF")
        << QString::fromLatin1(table.readAll())
        << QStringLiteral("Dish\tPrice\nSoupe à l’oignon\t7,50 €\nStrudel\t5 €\n\nText after the table.\n");
}

void tst_EditCommands::pasteFromAnotherProgram()
{
    QFETCH(QString, clipboardText);
    QFETCH(QString, pasted);
    frmDocument *document = newDocument(QStringLiteral("[old]"));
    select(document->rtfText, 1, 3);
    clipboard()->setText(clipboardText);
    ClipboardCommands::Paste(m_main->activeChild());
    // The pasted text replaces "old" between the two brackets.
    QCOMPARE(textOf(document->rtfText), QLatin1Char('[') + pasted + QLatin1Char(']'));
}

void tst_EditCommands::withoutADocumentNothingChanges_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("browserActive");
    // Six rows: each command with no active window and with a plain widget as the active window.
    for (const char *command : {"Cut", "Copy", "Paste"}) {
        QTest::addRow("%s, no active window", command) << QString::fromLatin1(command) << false;
        QTest::addRow("%s, browser window", command) << QString::fromLatin1(command) << true;
    }
}

void tst_EditCommands::withoutADocumentNothingChanges()
{
    QFETCH(QString, command);
    QFETCH(bool, browserActive);
    frmDocument *document = newDocument(QStringLiteral("untouched"));
    select(document->rtfText, 2, 4);
    if (browserActive) {
        // A plain QWidget is not a document window. WA_DeleteOnClose frees it when its subwindow
        // closes.
        auto *browser = new QWidget;
        m_main->mdiArea()->addSubWindow(browser)->setAttribute(Qt::WA_DeleteOnClose);
        browser->show();
        activate(m_main, browser);
        QCOMPARE(m_main->activeChild(), browser);
    } else {
        m_main->mdiArea()->setActiveSubWindow(nullptr);
        QCOMPARE(m_main->activeChild(), nullptr);
    }
    // Counted so the check can see that no command opened or closed a window.
    const int windows = int(m_main->mdiArea()->subWindowList().size());

    run(command, m_main->activeChild());
    QCOMPARE(clipboard()->text(), QStringLiteral("before"));
    QCOMPARE(textOf(document->rtfText), QStringLiteral("untouched"));
    // The selection from 2 with length 4 must be unchanged.
    QCOMPARE(document->rtfText->SelText(), QStringLiteral("touc"));
    QCOMPARE(m_main->mdiArea()->subWindowList().size(), windows);
}

// The edit control keeps its own undo key whatever the commands did to it.
void tst_EditCommands::controlUndoesACut()
{
    frmDocument *document = newDocument(QStringLiteral("one\ntwo\nthree"));
    // From 2, length 7 removes "e\ntwo\nt", which leaves "onhree".
    select(document->rtfText, 2, 7);
    ClipboardCommands::Cut(m_main->activeChild());
    QCOMPARE(textOf(document->rtfText), QStringLiteral("onhree"));
    // Key clicks reach the control only when the window is active and the control holds focus.
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    QCOMPARE(QApplication::focusWidget(), document->rtfText);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(textOf(document->rtfText), QStringLiteral("one\ntwo\nthree"));
    // Ctrl+Shift+Z redoes the cut through the control's own key handling.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(textOf(document->rtfText), QStringLiteral("onhree"));
}

void tst_EditCommands::caretInViewAfterPaste_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("Ctrl+V, lines ending in a break") << true << ""
                                                     << "\n";
    QTest::newRow("Edit > Paste, lines ending in a break") << false << ""
                                                           << "\n";
    QTest::newRow("Ctrl+V, before a line") << true << "first line"
                                           << "";
    QTest::newRow("Edit > Paste, at the end of a line") << false << "first line"
                                                        << "";
}

// Many lines pasted leave the caret far below where the view was; the view
// follows the caret as it does after typing.
void tst_EditCommands::caretInViewAfterPaste()
{
    QFETCH(bool, byKey);
    QFETCH(QString, before);
    QFETCH(QString, after);
    frmDocument *document = newDocument(before);
    RichTextBox *edit = document->rtfText;
    // The caret moves to the end when text is to follow the pasted lines or the document is empty;
    // otherwise it stays at 0, before the existing text.
    if (!after.isEmpty() || before.isEmpty())
        edit->moveCursor(QTextCursor::End);
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    QCOMPARE(QApplication::focusWidget(), edit);
    QStringList lines;
    // 300 lines that wrap make the pasted text far taller than the view.
    for (int i = 0; i < 300; ++i)
        lines.append(QStringLiteral("<p>pasted line %1, long enough to wrap in the window more than once</p>").arg(i));
    clipboard()->setText(lines.join(QLatin1Char('\n')) + after);
    // The view must start at the top, so a later scroll can only come from the paste.
    QCOMPARE(edit->verticalScrollBar()->value(), 0);

    // Ctrl+V goes through the control's key handling, the other branch through the menu action
    // named mnuEditPaste.
    if (byKey)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    else
        m_main->findChild<QAction *>(QStringLiteral("mnuEditPaste"))->trigger();
    QVERIFY(textOf(edit).contains(QStringLiteral("than once</p>") + after));
    // Lets pending layout and scrolling run before the scroll bar and caret are read.
    QCoreApplication::processEvents();
    QVERIFY(edit->verticalScrollBar()->value() > 0);
    const QRect caret = edit->cursorRect();
    // The caret rectangle, in viewport coordinates, must lie wholly inside the viewport.
    QVERIFY2(edit->viewport()->rect().contains(caret),
             qPrintable(QStringLiteral("caret at y %1, view %2 high").arg(caret.y()).arg(edit->viewport()->height())));
}

void tst_EditCommands::undoShowsItsMessage_data()
{
    QTest::addColumn<QString>("active");
    QTest::newRow("document") << QStringLiteral("document");
    QTest::newRow("browser window") << QStringLiteral("browser");
    QTest::newRow("no window") << QStringLiteral("none");
}

void tst_EditCommands::undoShowsItsMessage()
{
    QFETCH(QString, active);
    frmDocument *document = newDocument(QStringLiteral("some text"));
    select(document->rtfText, 1, 3);
    if (active == QLatin1String("browser")) {
        auto *browser = new QWidget;
        m_main->mdiArea()->addSubWindow(browser)->setAttribute(Qt::WA_DeleteOnClose);
        browser->show();
        activate(m_main, browser);
    } else if (active == QLatin1String("none")) {
        m_main->mdiArea()->setActiveSubWindow(nullptr);
    }
    QWidget *activeBefore = m_main->activeChild();

    // While boxes is alive, each message box is recorded in boxes.shown instead of being waited
    // on.
    ScriptedMessages boxes;
    UndoCommand::Undo(m_main);

    // Exactly one box, whichever window is active.
    QCOMPARE(boxes.shown.size(), 1);
    const ScriptedMessages::Shown &shown = boxes.shown.first();
    QCOMPARE(shown.text, QStringLiteral("Add 'mnuEditUndo_Click' code."));
    QCOMPARE(shown.icon, QMessageBox::NoIcon);
    QCOMPARE(shown.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(shown.parent, m_main.data());

    // Undo changes nothing else: the text, the selection, the clipboard and the active window stay
    // as they were.
    QCOMPARE(textOf(document->rtfText), QStringLiteral("some text"));
    QCOMPARE(document->rtfText->SelText(), QStringLiteral("ome"));
    QCOMPARE(clipboard()->text(), QStringLiteral("before"));
    QCOMPARE(m_main->activeChild(), activeBefore);
}

// Without a runner the box is modal for real: it is found while Undo waits in
// it, and closing it ends the command.
void tst_EditCommands::undoWaitsForTheBoxToClose()
{
    QString seen;
    QString title;
    bool modal = false;
    QWidget *parent = nullptr;
    // Undo blocks inside the modal box's own event loop; the timer still fires there every 10 ms
    // and looks for a visible box.
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(window);
            if (box && box->isVisible()) {
                seen = box->text();
                title = box->windowTitle();
                modal = box->isModal();
                parent = box->parentWidget();
                // Stopped before the click, so no later tick handles the box a second time.
                closer.stop();
                box->button(QMessageBox::Ok)->click();
            }
        }
    });
    closer.start(10);
    UndoCommand::Undo(m_main);
    QCOMPARE(seen, QStringLiteral("Add 'mnuEditUndo_Click' code."));
    QCOMPARE(title, QStringLiteral("Vellumark"));
    QVERIFY(modal);
    QCOMPARE(parent, m_main.data());
}

QTEST_MAIN(tst_EditCommands)
#include "tst_editcommands.moc"
