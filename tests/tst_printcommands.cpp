/*
 * Tests the Print and Page Setup commands against the main window's CommonDialog. ScriptedPrinter
 * replaces the print dialog with queued answer functions that receive the QPrinter and return
 * whether the user accepted, and records each dialog it was asked to show: title, options, range
 * and printer. PdfReader reads back the words and page size of the PDF a job produced. Each test
 * builds its own frmMain, opens documents with a given selection or browser windows, runs a
 * command, then checks what the dialog was shown, the flags left on CommonDialog and the printed
 * file. init creates a temporary directory per test and cleanup deletes it along with all windows.
 */
#include "PdfReader.h"
#include "ScriptedPrinter.h"
#include "TestSupport.h"
#include "WhenModal.h"
#include "documents/PrintCommands.h"
#include "documents/frmDocument.h"
#include "platform/editor/RichTextBox.h"
#include "platform/hosts/CommonDialog.h"
#include "shell/frmMain.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

class tst_PrintCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void print_data();
    void print();
    void everyPrintStartsFromItsOwnFlags();
    void pageSetup_data();
    void pageSetup();
    void pageSetupChoicesReachTheNextPrint();
    void failedJobEndsQuietly_data();
    void failedJobEndsQuietly();
    void menuAndToolbarReachTheCommands();
    void realDialogPrintsTheSelection();

private:
    // Valid only between init and cleanup, while m_dir exists.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    frmMain *start();
    frmDocument *openDocument(int anchor = 0, int position = 0);
    void openBrowser();

    // Recreated for each test, so printed files never carry over.
    std::unique_ptr<QTemporaryDir> m_dir;
    frmMain *m_main = nullptr;
};

namespace {

// "<p>one two</p>" is characters 0 to 13; "three" is 18 to 22.
const QString text = QStringLiteral("<p>one two</p>\n<p>three</p>");
// The words PdfReader finds in the whole text: since the text is plain, the markup characters
// print as they are.
const QStringList allWords = {"<p>one", "two</p>", "<p>three</p>"};

} // namespace

void tst_PrintCommands::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_PrintCommands::cleanup()
{
    // Resetting deletes the directory and everything printed into it.
    m_dir.reset();
    TestSupport::deleteAllWindows();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

frmMain *tst_PrintCommands::start()
{
    // Built directly rather than through Module1::Main, so no document window exists until a test
    // opens one; the "no window" cases rely on that.
    m_main = new frmMain;
    m_main->show();
    return m_main;
}

frmDocument *tst_PrintCommands::openDocument(int anchor, int position)
{
    frmDocument *document = m_main->NewDocumentWindow();
    document->rtfText->setPlainText(text);
    QTextCursor cursor = document->rtfText->textCursor();
    cursor.setPosition(anchor);
    // The anchor is placed first and position extends from it, so equal values leave no selection
    // and the selection may run in either direction.
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    document->rtfText->setTextCursor(cursor);
    return document;
}

// Any child window without an edit control stands for a browser window.
void tst_PrintCommands::openBrowser()
{
    // A plain widget has no edit control, so Print must treat this window differently from a
    // document.
    auto *browser = new QWidget;
    browser->setWindowTitle("Start page");
    QMdiSubWindow *window = m_main->mdiArea()->addSubWindow(browser);
    window->setAttribute(Qt::WA_DeleteOnClose);
    browser->show();
    m_main->mdiArea()->setActiveSubWindow(window);
}

void tst_PrintCommands::print_data()
{
    QTest::addColumn<QString>("child"); // "", "document" or "browser"
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("answer"); // what the person does in the dialog
    QTest::addColumn<int>("flags");      // as the dialog saw them; 0: no dialog
    QTest::addColumn<QStringList>("printed");
    const QStringList nothing = {"(no file)"};
    // With no child window, no dialog appears and the dialog's settings stay as they were.
    QTest::newRow("no window") << "" << 0 << 0 << "confirm" << 0 << nothing;
    QTest::newRow("no selection") << "document" << 5 << 5 << "confirm" << 264 << allWords;
    // 3 to 10 covers "one two" only, so the tags around it are not printed.
    QTest::newRow("selection") << "document" << 3 << 10 << "confirm" << 265 << QStringList{"one", "two"};
    QTest::newRow("selection, user picks all pages")
        << "document" << 3 << 10 << "all pages" << 265 << QStringList{"one", "two"};
    // Asking for the selection with nothing selected prints the whole text.
    QTest::newRow("no selection, user picks the selection") << "document" << 0 << 0 << "selection" << 264 << allWords;
    QTest::newRow("selection across lines")
        << "document" << 7 << 20 << "confirm" << 265 << QStringList{"two</p>", "<p>th"};
    QTest::newRow("everything selected") << "document" << 0 << 27 << "confirm" << 265 << allWords;
    QTest::newRow("no selection, cancelled") << "document" << 0 << 0 << "cancel" << 264 << nothing;
    QTest::newRow("selection, cancelled") << "document" << 3 << 10 << "cancel" << 265 << nothing;
    // The document's window closes while the dialog is open, so even a confirmed dialog prints
    // nothing.
    QTest::newRow("window gone when the dialog closes") << "document" << 3 << 10 << "close" << 265 << nothing;
    QTest::newRow("browser window") << "browser" << 0 << 0 << "confirm" << 264 << nothing;
    QTest::newRow("browser window, cancelled") << "browser" << 0 << 0 << "cancel" << 264 << nothing;
}

void tst_PrintCommands::print()
{
    QFETCH(QString, child);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QString, answer);
    QFETCH(int, flags);
    QFETCH(QStringList, printed);
    start();
    CommonDialog *dialog = m_main->dlgCommonDialog();
    // Odd starting values show whether Print replaced them; the "no window" row expects them
    // untouched.
    dialog->setDialogTitle("Open");
    dialog->setCancelError(false);
    dialog->setFlags(0);
    if (child == "document")
        openDocument(anchor, position);
    else if (child == "browser")
        openBrowser();
    const QString file = path("printed.pdf");
    ScriptedPrinter printers;
    // Each answer first points output at the PDF file, then applies the row's choice. "close"
    // closes the active child and flushes deletions while the dialog is still up. Only "cancel"
    // returns false.
    printers.answers = {[&](QPrinter *printer) {
        ScriptedPrinter::printTo(file)(printer);
        if (answer == "all pages")
            printer->setPrintRange(QPrinter::AllPages);
        else if (answer == "selection")
            printer->setPrintRange(QPrinter::Selection);
        else if (answer == "close") {
            m_main->mdiArea()->closeActiveSubWindow();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return answer != "cancel";
    }};

    PrintCommands::Print(*m_main);

    if (flags == 0) {
        QCOMPARE(printers.shown.size(), 0);
        QCOMPARE(dialog->DialogTitle(), QStringLiteral("Open"));
        QCOMPARE(dialog->Flags(), 0);
    } else {
        QCOMPARE(printers.shown.size(), 1);
        QCOMPARE(printers.shown.at(0).title, QStringLiteral("Print"));
        QCOMPARE(printers.shown.at(0).options, CommonDialog::printOptions(flags));
        // Options and range are derived from the flags through CommonDialog's own helpers, so the
        // dialog must match the flags Print set.
        QCOMPARE(printers.shown.at(0).range, CommonDialog::printRange(flags));
        QCOMPARE(dialog->Flags(), flags);
        // Print turns CancelError on, whatever it was before.
        QVERIFY(dialog->CancelError());
    }
    // "(no file)" stands in the comparison for a job that wrote nothing.
    QCOMPARE(QFile::exists(file) ? PdfReader::words(file) : QStringList{"(no file)"}, printed);
    if (auto *document = qobject_cast<frmDocument *>(m_main->activeChild())) {
        QCOMPARE(document->rtfText->toPlainText(), text);
        // Printing leaves the text and its selection as they were; for example 3 to 10 still
        // selects 7 characters.
        QCOMPARE(document->rtfText->SelLength(), qAbs(position - anchor));
    }
}

void tst_PrintCommands::everyPrintStartsFromItsOwnFlags()
{
    start();
    frmDocument *document = openDocument(3, 10);
    ScriptedPrinter printers;
    // One cancel for each of the four Print calls.
    printers.answers = {ScriptedPrinter::cancel(), ScriptedPrinter::cancel(), ScriptedPrinter::cancel(),
                        ScriptedPrinter::cancel()};
    CommonDialog *dialog = m_main->dlgCommonDialog();
    // Every call must set its own flags, not add to this preset: selection, cleared selection,
    // browser, then a new document with 0 to 1 selected give 265, 264, 264 and 265.
    dialog->setFlags(0xffff);

    PrintCommands::Print(*m_main);
    QTextCursor cursor = document->rtfText->textCursor();
    cursor.clearSelection();
    document->rtfText->setTextCursor(cursor);
    PrintCommands::Print(*m_main);
    openBrowser();
    PrintCommands::Print(*m_main);
    openDocument(0, 1);
    PrintCommands::Print(*m_main);

    QCOMPARE(printers.shown.size(), 4);
    const QList<int> expected = {265, 264, 264, 265};
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(printers.shown.at(i).options, CommonDialog::printOptions(expected.at(i)));
        QCOMPARE(printers.shown.at(i).range, CommonDialog::printRange(expected.at(i)));
    }
    // The flags from the last call remain.
    QCOMPARE(dialog->Flags(), 265);
}

void tst_PrintCommands::pageSetup_data()
{
    QTest::addColumn<bool>("withDocument");
    QTest::addColumn<int>("flagsBefore");
    QTest::addColumn<bool>("confirm");
    QTest::newRow("no window, first use") << false << 0 << true;
    QTest::newRow("no window, cancelled") << false << 0 << false;
    QTest::newRow("after a print of a selection") << true << 265 << true;
    QTest::newRow("after a print, cancelled") << true << 264 << false;
}

// Page Setup needs no document, keeps the flags it finds and prints nothing.
void tst_PrintCommands::pageSetup()
{
    QFETCH(bool, withDocument);
    QFETCH(int, flagsBefore);
    QFETCH(bool, confirm);
    start();
    if (withDocument)
        openDocument(3, 10);
    CommonDialog *dialog = m_main->dlgCommonDialog();
    dialog->setDialogTitle("Save");
    dialog->setCancelError(false);
    // Page Setup must leave these flags alone but change the title and CancelError.
    dialog->setFlags(flagsBefore);
    const QString file = path("printed.pdf");
    ScriptedPrinter printers;
    printers.answers = {[&](QPrinter *printer) {
        ScriptedPrinter::printTo(file)(printer);
        return confirm;
    }};

    PrintCommands::PageSetup(*m_main);

    QCOMPARE(printers.shown.size(), 1);
    QCOMPARE(printers.shown.at(0).title, QStringLiteral("Page Setup"));
    QCOMPARE(printers.shown.at(0).options, CommonDialog::printOptions(flagsBefore));
    QCOMPARE(printers.shown.at(0).range, CommonDialog::printRange(flagsBefore));
    QCOMPARE(dialog->DialogTitle(), QStringLiteral("Page Setup"));
    QVERIFY(dialog->CancelError());
    QCOMPARE(dialog->Flags(), flagsBefore);
    // Even a confirmed Page Setup writes no file.
    QVERIFY(!QFile::exists(file));
    // No document is created by Page Setup.
    QCOMPARE(m_main->mdiArea()->subWindowList().size(), withDocument ? 1 : 0);
}

// What Page Setup chose with no document open is where the next Print starts.
void tst_PrintCommands::pageSetupChoicesReachTheNextPrint()
{
    start();
    const QString file = path("landscape.pdf");
    ScriptedPrinter printers;
    // The first answer is for Page Setup and changes the page; the second, confirm(), answers the
    // Print dialog.
    printers.answers = {[&](QPrinter *printer) {
                            ScriptedPrinter::printTo(file)(printer);
                            printer->setPageSize(QPageSize(QPageSize::A5));
                            printer->setPageOrientation(QPageLayout::Landscape);
                            return true;
                        },
                        ScriptedPrinter::confirm()};

    PrintCommands::PageSetup(*m_main);
    QVERIFY(!QFile::exists(file));
    openDocument();
    PrintCommands::Print(*m_main);

    QCOMPARE(printers.shown.size(), 2);
    // Both dialogs are shown the same printer object, so what Page Setup chose is still in place
    // for Print.
    QCOMPARE(printers.shown.at(1).printer, printers.shown.at(0).printer);
    QCOMPARE(PdfReader::words(file), allWords);
    // A5 across: 210 x 148 mm.
    const QSizeF size = PdfReader::pageSize(file);
    // In points, at 72 per inch, 210 mm is about 595.3 and 148 mm about 419.5; 2 points of slack
    // absorbs rounding.
    QVERIFY2(qAbs(size.width() - 595.3) < 2 && qAbs(size.height() - 419.5) < 2,
             qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
}

void tst_PrintCommands::failedJobEndsQuietly_data()
{
    QTest::addColumn<QString>("output");
    QTest::newRow("no file name") << "";
    // $D becomes the temporary directory: the folder itself, or a file inside a subfolder that
    // does not exist.
    QTest::newRow("a folder") << "$D";
    QTest::newRow("a missing folder") << "$D/missing/printed.pdf";
}

// No printer is installed here, so only a file can be printed to: a file that
// cannot be written prints nothing, says nothing, and the next job still runs.
void tst_PrintCommands::failedJobEndsQuietly()
{
    QFETCH(QString, output);
    output.replace("$D", m_dir->path());
    start();
    openDocument();
    const QString good = path("good.pdf");
    ScriptedPrinter printers;
    printers.answers = {ScriptedPrinter::printTo(output), ScriptedPrinter::printTo(good)};

    PrintCommands::Print(*m_main);
    // The directory stays empty, so the failed job created neither a file nor a folder.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    QVERIFY(m_main->isVisible());
    // No message box may be left open.
    for (QWidget *window : QApplication::topLevelWidgets())
        QVERIFY2(!qobject_cast<QMessageBox *>(window), qPrintable(window->objectName()));

    // The second job writes good.pdf, showing that the failure left nothing stuck.
    PrintCommands::Print(*m_main);
    QCOMPARE(printers.shown.size(), 2);
    QCOMPARE(PdfReader::words(good), allWords);
}

void tst_PrintCommands::menuAndToolbarReachTheCommands()
{
    start();
    openDocument();
    ScriptedPrinter printers;
    m_main->findChild<QAction *>("mnuFilePrint")->trigger();
    // The toolbar's print button is found by the object name "Print".
    auto *button = m_main->findChild<QToolButton *>("Print");
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    m_main->findChild<QAction *>("mnuFilePageSetup")->trigger();

    QCOMPARE(printers.shown.size(), 3);
    QCOMPARE(printers.shown.at(0).title, QStringLiteral("Print"));
    QCOMPARE(printers.shown.at(1).title, QStringLiteral("Print"));
    QCOMPARE(printers.shown.at(2).title, QStringLiteral("Page Setup"));
}

// The whole road through Qt's own dialog: a person switches the range to all
// pages, types a file name and presses Print; the selection alone is printed.
void tst_PrintCommands::realDialogPrintsTheSelection()
{
    start();
    // 18 to 23 selects "three".
    openDocument(18, 23);
    const QString file = path("printed.pdf");
    bool found = false;
    QString title;
    // The callback acts on Qt's dialog once it opens modally, and found is checked afterwards to
    // show that the dialog appeared.
    TestSupport::whenModal<QPrintDialog>(
        [&](QPrintDialog *shown) {
            title = shown->windowTitle();
            // These object names are the ones Qt's print dialog gives its own widgets.
            auto *all = shown->findChild<QAbstractButton *>("printAll");
            auto *name = shown->findChild<QLineEdit *>("filename");
            auto *buttons = shown->findChild<QDialogButtonBox *>();
            QVERIFY(all && name && buttons);
            all->click();
            name->setText(file);
            // Clicking the accept-role button works like pressing Print.
            for (QAbstractButton *button : buttons->buttons()) {
                if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                    button->click();
            }
        },
        &found);

    PrintCommands::Print(*m_main);

    QVERIFY(found);
    QCOMPARE(title, QStringLiteral("Print"));
    // Only the selected word is printed even though all pages was chosen.
    QCOMPARE(PdfReader::words(file), QStringList{"three"});
    // The dialog's printer keeps the range the person picked.
    QCOMPARE(m_main->dlgCommonDialog()->hDC()->printRange(), QPrinter::AllPages);
}

QTEST_MAIN(tst_PrintCommands)
#include "tst_printcommands.moc"
