/*
 * Tests the CommonDialog that the main window owns. The tests cover how a filter string of
 * text|pattern pairs becomes QFileDialog name filters, and how its properties carry over from one
 * ShowOpen or ShowSave to the next. They also check what a cancel returns and leaves in FileName,
 * and how a real QFileDialog is set up and answered. Tests using ScriptedDialogs get preset
 * answers and a record of each dialog requested. The real-dialog tests arm TestSupport::whenModal
 * with a callback that inspects the QFileDialog once it is up and types a path into it.
 */
#include "ScriptedHosts.h"
#include "TestSupport.h"
#include "WhenModal.h"
#include "platform/hosts/CommonDialog.h"
#include "shell/frmMain.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

class tst_CommonDialog : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void oneSharedDialogOnTheMainWindow();
    void filterBecomesNameFilters_data();
    void filterBecomesNameFilters();
    void propertiesKeepTheirValues();
    void cancelEmptiesFileName_data();
    void cancelEmptiesFileName();
    void realDialogReturnsTypedPath_data();
    void realDialogReturnsTypedPath();
    void realSaveDialogAsksBeforeReplacing_data();
    void realSaveDialogAsksBeforeReplacing();
};

namespace {

void type(QFileDialog *dialog, const QString &path)
{
    // The edit is looked up by its object name, fileNameEdit.
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    // Set whole: typed key by key into an unfocused offscreen dialog, each
    // folder on the way would stay selected in its list.
    edit->setText(path);
    // Return accepts the dialog as if the user had typed the path and pressed the key.
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

void tst_CommonDialog::cleanup()
{
    TestSupport::deleteAllWindows();
    // No top-level widget, such as a dialog left open, may outlive the test.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_CommonDialog::oneSharedDialogOnTheMainWindow()
{
    frmMain main;
    // Exactly one CommonDialog child must exist, reachable both through dlgCommonDialog and by its
    // object name, so every caller shares its state.
    QVERIFY(main.dlgCommonDialog());
    QCOMPARE(main.findChildren<CommonDialog *>().size(), 1);
    QCOMPARE(main.findChild<CommonDialog *>(QStringLiteral("dlgCommonDialog")), main.dlgCommonDialog());
}

void tst_CommonDialog::filterBecomesNameFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("nameFilters");
    // Each text|pattern pair becomes "text (pattern)".
    QTest::newRow("open's filter") << "html file|*.html" << QStringList{"html file (*.html)"};
    // Text that already ends with its pattern in parentheses is kept as written, without the
    // pattern appended twice.
    QTest::newRow("text already names its pattern") << "html (*.html)|*.html" << QStringList{"html (*.html)"};
    QTest::newRow("upper case kept") << "HTML (*.HTML)|*.HTML" << QStringList{"HTML (*.HTML)"};
    QTest::newRow("two entries") << "Web pages|*.html|All files|*"
                                 << QStringList{"Web pages (*.html)", "All files (*)"};
    // Patterns separated by ; are joined with spaces inside the parentheses.
    QTest::newRow("several patterns") << "Web pages|*.htm;*.html" << QStringList{"Web pages (*.htm *.html)"};
    QTest::newRow("no text") << "|*.html" << QStringList{"(*.html)"};
    // A trailing text with no pattern after it is dropped.
    QTest::newRow("text without a pattern") << "html file|*.html|stray" << QStringList{"html file (*.html)"};
    // An empty filter gives no name filters at all.
    QTest::newRow("empty") << "" << QStringList{};
}

void tst_CommonDialog::filterBecomesNameFilters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, nameFilters);
    // nameFilters is static, so it is checked without any dialog.
    QCOMPARE(CommonDialog::nameFilters(filter), nameFilters);
}

void tst_CommonDialog::propertiesKeepTheirValues()
{
    ScriptedDialogs dialogs;
    // Two preset answers, taken in order by the two Show calls.
    dialogs.answers = QStringList{"/docs/first.html", "/docs/second"};
    frmMain main;
    CommonDialog *dialog = main.dlgCommonDialog();
    // A new dialog has no file name, so the first dialog shown starts with none.
    QCOMPARE(dialog->FileName(), QString());

    dialog->setDialogTitle("Open");
    dialog->setFilter("html file|*.html");
    // The flags value is only stored; the end of the test checks that it comes back unchanged.
    dialog->setFlags(264);
    QCOMPARE(dialog->ShowOpen(), 0);
    QCOMPARE(dialog->FileName(), QStringLiteral("/docs/first.html"));

    // The next use sets nothing: it shows what the last one left.
    QCOMPARE(dialog->ShowSave(), 0);
    QCOMPARE(dialogs.shown.size(), 2);
    QCOMPARE(dialogs.shown.at(0).kind, QStringLiteral("open"));
    QCOMPARE(dialogs.shown.at(0).start, QString());
    QCOMPARE(dialogs.shown.at(1).kind, QStringLiteral("save"));
    QCOMPARE(dialogs.shown.at(1).title, QStringLiteral("Open"));
    QCOMPARE(dialogs.shown.at(1).filters, QStringList{"html file (*.html)"});
    QCOMPARE(dialogs.shown.at(1).start, QStringLiteral("/docs/first.html"));
    QCOMPARE(dialog->FileName(), QStringLiteral("/docs/second"));
    QCOMPARE(dialog->Flags(), 264);
    // CancelError was never set, so it must still be false.
    QCOMPARE(dialog->CancelError(), false);
}

void tst_CommonDialog::cancelEmptiesFileName_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("cancelError");
    QTest::addColumn<int>("result");
    QTest::newRow("open") << false << false << 0;
    QTest::newRow("save") << true << false << 0;
    // With CancelError set, a cancel returns a failure code. Without it, a cancel returns 0 like a
    // choice, and only the emptied FileName tells them apart.
    QTest::newRow("open, cancel is a failure") << false << true << CommonDialog::CancelFailure;
    QTest::newRow("save, cancel is a failure") << true << true << 32755;
}

void tst_CommonDialog::cancelEmptiesFileName()
{
    QFETCH(bool, save);
    QFETCH(bool, cancelError);
    QFETCH(int, result);
    // No answers are preset, and the row expects the scripted dialog to end as a cancel.
    ScriptedDialogs dialogs;
    frmMain main;
    CommonDialog *dialog = main.dlgCommonDialog();
    dialog->setFileName("/docs/last.html");
    dialog->setCancelError(cancelError);

    QCOMPARE(save ? dialog->ShowSave() : dialog->ShowOpen(), result);
    QCOMPARE(dialogs.shown.size(), 1);
    // The dialog still opened at the last name; only after the cancel must the name be empty.
    QCOMPARE(dialogs.shown.at(0).start, QStringLiteral("/docs/last.html"));
    QCOMPARE(dialog->FileName(), QString());
}

void tst_CommonDialog::realDialogReturnsTypedPath_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("open") << false;
    QTest::newRow("save") << true;
}

void tst_CommonDialog::realDialogReturnsTypedPath()
{
    QFETCH(bool, save);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    frmMain main;
    main.show();
    CommonDialog *dialog = main.dlgCommonDialog();
    dialog->setDialogTitle(save ? "Save As" : "Open");
    dialog->setFilter(save ? "HTML (*.HTML)|*.HTML" : "html file|*.html");
    // This one path supplies both the folder and the name the dialog should open at.
    dialog->setFileName(dir.filePath("previous.html"));
    // Typed without an extension, and not there yet: both are taken as typed.
    const QString typed = dir.filePath("notes");

    // These are filled in by the callback while the dialog is up and checked only after Show
    // returns, outside the callback.
    QString title, startName, startFolder;
    QStringList filters;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    Qt::WindowModality modality = Qt::NonModal;
    QWidget *parent = nullptr;
    bool found = false;
    // The test reads found as proof that a QFileDialog was shown and the callback ran.
    TestSupport::whenModal<QFileDialog>(
        [&](QFileDialog *shown) {
            title = shown->windowTitle();
            filters = shown->nameFilters();
            mode = shown->acceptMode();
            modality = shown->windowModality();
            parent = shown->parentWidget();
            startFolder = shown->directory().absolutePath();
            startName = shown->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            type(shown, typed);
        },
        &found);
    // Show stays in the dialog's modal loop until type presses Return inside the callback.
    QCOMPARE(save ? dialog->ShowSave() : dialog->ShowOpen(), 0);

    QVERIFY(found);
    QCOMPARE(title, dialog->DialogTitle());
    QCOMPARE(filters, CommonDialog::nameFilters(dialog->Filter()));
    QCOMPARE(mode, save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Any modality but none, so the dialog blocks input to the main window it is parented to.
    QVERIFY(modality != Qt::NonModal);
    QCOMPARE(parent, &main);
    QCOMPARE(startFolder, QDir(dir.path()).absolutePath());
    // Only the file part shows in the edit; the folder part became the dialog's directory.
    QCOMPARE(startName, QStringLiteral("previous.html"));
    QCOMPARE(dialog->FileName(), typed);
}

void tst_CommonDialog::realSaveDialogAsksBeforeReplacing_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("replace") << true;
    QTest::newRow("keep, then cancel") << false;
}

void tst_CommonDialog::realSaveDialogAsksBeforeReplacing()
{
    QFETCH(bool, replace);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString existing = dir.filePath("existing.html");
    {
        // Written and closed within this block, so the file exists on disk before the dialog is
        // shown.
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<p>on disk</p>\n");
    }
    frmMain main;
    main.show();
    CommonDialog *dialog = main.dlgCommonDialog();
    dialog->setDialogTitle("Save");
    // With CancelError set, refusing and then giving up returns the failure code, which tells that
    // outcome apart from a save.
    dialog->setCancelError(true);

    bool foundDialog = false, foundQuestion = false;
    QString question;
    TestSupport::whenModal<QFileDialog>(
        [&](QFileDialog *shown) {
            // Armed when the file dialog is up and before the existing name is typed, so it
            // catches the question that typing the name raises.
            TestSupport::whenModal<QMessageBox>(
                [&, shown](QMessageBox *box) {
                    question = box->text();
                    box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
                    // Kept: the file dialog is still up for another name.
                    if (!replace)
                        QTimer::singleShot(0, shown, [shown] { shown->reject(); });
                },
                &foundQuestion);
            type(shown, existing);
        },
        &foundDialog);
    const int result = dialog->ShowSave();

    QVERIFY(foundDialog);
    QVERIFY(foundQuestion);
    // The question must name the file it would replace.
    QVERIFY2(question.contains("existing.html"), qPrintable(question));
    QCOMPARE(result, replace ? 0 : CommonDialog::CancelFailure);
    QCOMPARE(dialog->FileName(), replace ? existing : QString());
}

QTEST_MAIN(tst_CommonDialog)
#include "tst_commondialog.moc"
