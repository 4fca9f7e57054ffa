/*
 * Checks that CommonDialog's ShowPrinter turns its flag bits into a print dialog's title, options
 * and range, reports confirm or cancel as a result, and hands out one shared printer through hDC.
 * Most tests put a ScriptedPrinter in place. It records each showing (title, options, range,
 * printer) in `shown` and answers from `answers` in turn. realDialog lets Qt's own QPrintDialog
 * come up instead, and drives it from a whenModal callback that must be registered before
 * ShowPrinter blocks. cleanup deletes every window, so each row starts with no top-level widget
 * left over.
 */
#include "ScriptedPrinter.h"
#include "TestSupport.h"
#include "WhenModal.h"
#include "platform/hosts/CommonDialog.h"
#include "shell/frmMain.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

using Options = QAbstractPrintDialog::PrintDialogOptions;
// PrintRange must be a registered metatype before it can serve as a QTest column and a QFETCH
// type.
Q_DECLARE_METATYPE(QAbstractPrintDialog::PrintRange)

class tst_PrintDialog : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void flagsBecomeDialogOptions_data();
    void flagsBecomeDialogOptions();
    void outcome_data();
    void outcome();
    void settingsCarryFromUseToUse();
    void realDialog_data();
    void realDialog();
};

void tst_PrintDialog::cleanup()
{
    TestSupport::deleteAllWindows();
    // A window left alive here would carry into the next row, which builds its own frmMain.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_PrintDialog::flagsBecomeDialogOptions_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("pageNumbers");
    QTest::addColumn<bool>("selection");
    QTest::addColumn<QAbstractPrintDialog::PrintRange>("range");
    QTest::newRow("none") << 0 << true << false << QAbstractPrintDialog::AllPages;
    // The row names give the bits: 264 is 256 (device context) with 8 (no page numbers), and 265
    // adds 1 (selection), which also turns the range to Selection.
    QTest::newRow("print, no selection") << 264 << false << false << QAbstractPrintDialog::AllPages;
    QTest::newRow("print, selection") << 265 << false << true << QAbstractPrintDialog::Selection;
    QTest::newRow("selection alone") << 1 << true << true << QAbstractPrintDialog::Selection;
    QTest::newRow("no page numbers alone") << 8 << false << false << QAbstractPrintDialog::AllPages;
    QTest::newRow("device context alone") << 256 << true << false << QAbstractPrintDialog::AllPages;
    // 264 | 2 | 4096 is 4362; the extra bits must change nothing, so the row expects exactly what
    // 264 gives.
    QTest::newRow("bits nobody reads") << (264 | 2 | 4096) << false << false << QAbstractPrintDialog::AllPages;
}

void tst_PrintDialog::flagsBecomeDialogOptions()
{
    QFETCH(int, flags);
    QFETCH(bool, pageNumbers);
    QFETCH(bool, selection);
    QFETCH(QAbstractPrintDialog::PrintRange, range);
    ScriptedPrinter printers;
    frmMain main;
    CommonDialog *dialog = main.dlgCommonDialog();
    dialog->setDialogTitle("Choose a printer");
    dialog->setFlags(flags);

    dialog->ShowPrinter();
    QCOMPARE(printers.shown.size(), 1);
    const ScriptedPrinter::Shown shown = printers.shown.at(0);
    QCOMPARE(shown.title, QStringLiteral("Choose a printer"));
    QCOMPARE(shown.options.testFlag(QAbstractPrintDialog::PrintPageRange), pageNumbers);
    QCOMPARE(shown.options.testFlag(QAbstractPrintDialog::PrintSelection), selection);
    // Printing to a PDF file stays on offer, for a machine without printers.
    QVERIFY(shown.options.testFlag(QAbstractPrintDialog::PrintToFile));
    // Current-page printing is never offered, whatever the flags.
    QVERIFY(!shown.options.testFlag(QAbstractPrintDialog::PrintCurrentPage));
    QCOMPARE(shown.range, range);
    // Ties the static mapping to what ShowPrinter really passed on, so realDialog can use
    // printOptions as its reference.
    QCOMPARE(shown.options, CommonDialog::printOptions(flags));
    // Flags reads back the raw value, unknown bits included.
    QCOMPARE(dialog->Flags(), flags);
}

void tst_PrintDialog::outcome_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("cancelError");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("deviceContext");
    QTest::newRow("confirmed") << 264 << true << true << 0 << true;
    QTest::newRow("confirmed, no device context asked") << 8 << true << true << 0 << false;
    // With cancelError set, a cancel comes back as CancelFailure; in the next row the same cancel
    // returns 0 but still clears hDC.
    QTest::newRow("cancelled, cancel is a failure") << 265 << true << false << CommonDialog::CancelFailure << false;
    QTest::newRow("cancelled, quietly") << 264 << false << false << 0 << false;
}

void tst_PrintDialog::outcome()
{
    QFETCH(int, flags);
    QFETCH(bool, cancelError);
    QFETCH(bool, confirm);
    QFETCH(int, result);
    QFETCH(bool, deviceContext);
    ScriptedPrinter printers;
    // A confirmed use first, so that a later cancel must take its printer away.
    printers.answers = {ScriptedPrinter::confirm(), confirm ? ScriptedPrinter::confirm() : ScriptedPrinter::cancel()};
    frmMain main;
    CommonDialog *dialog = main.dlgCommonDialog();
    // No printer is handed out before the first use.
    QCOMPARE(dialog->hDC(), nullptr);
    // 256 alone asks for a device context, so this confirmed first use leaves a printer in hDC.
    dialog->setFlags(256);
    QCOMPARE(dialog->ShowPrinter(), 0);
    QVERIFY(dialog->hDC());

    dialog->setFlags(flags);
    dialog->setCancelError(cancelError);
    QCOMPARE(dialog->ShowPrinter(), result);
    // A confirmed use with 256 in its flags hands out the printer of that showing; a cancel, or
    // flags without 256, leaves hDC null even though the first use had set it.
    QCOMPARE(dialog->hDC(), deviceContext ? printers.shown.at(1).printer : nullptr);
    QCOMPARE(printers.shown.size(), 2);
}

// One printer serves every use, whoever set it up last.
void tst_PrintDialog::settingsCarryFromUseToUse()
{
    ScriptedPrinter printers;
    QPageLayout::Orientation secondSaw = QPageLayout::Portrait;
    QString secondFile;
    printers.answers = {[](QPrinter *printer) {
                            printer->setPageOrientation(QPageLayout::Landscape);
                            printer->setOutputFileName("/somewhere/chosen.pdf");
                            return true;
                        },
                        [&](QPrinter *printer) {
                            secondSaw = printer->pageLayout().orientation();
                            secondFile = printer->outputFileName();
                            return true;
                        }};
    frmMain main;
    CommonDialog *dialog = main.dlgCommonDialog();
    // 0 is the Page Setup case in realDialog; it still creates the printer that the 264 use below
    // reuses.
    dialog->setFlags(0);
    QCOMPARE(dialog->ShowPrinter(), 0);
    dialog->setFlags(264);
    QCOMPARE(dialog->ShowPrinter(), 0);

    QCOMPARE(printers.shown.size(), 2);
    QVERIFY(printers.shown.at(0).printer);
    // The second use gets the very same QPrinter, not a fresh one, which is why the landscape and
    // file name set in the first answer are still seen.
    QCOMPARE(printers.shown.at(1).printer, printers.shown.at(0).printer);
    QCOMPARE(secondSaw, QPageLayout::Landscape);
    QCOMPARE(secondFile, QStringLiteral("/somewhere/chosen.pdf"));
    QCOMPARE(dialog->hDC(), printers.shown.at(0).printer);
}

void tst_PrintDialog::realDialog_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("confirm");
    QTest::newRow("print with a selection, confirmed") << 265 << "Print" << true;
    QTest::newRow("print, cancelled") << 264 << "Print" << false;
    QTest::newRow("page setup before any print, confirmed") << 0 << "Page Setup" << true;
}

// Qt's own dialog, modal over the main window, shows what the flags ask for;
// confirming it with a file name typed in makes that file the printer's.
void tst_PrintDialog::realDialog()
{
    QFETCH(int, flags);
    QFETCH(QString, title);
    QFETCH(bool, confirm);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath("printed.pdf");
    frmMain main;
    main.show();
    CommonDialog *dialog = main.dlgCommonDialog();
    dialog->setDialogTitle(title);
    dialog->setCancelError(true);
    dialog->setFlags(flags);

    QString shownTitle;
    Options options;
    // These start values differ from anything the flags can produce, so the later checks prove the
    // dialog really set them.
    QAbstractPrintDialog::PrintRange range = QAbstractPrintDialog::PageRange;
    Qt::WindowModality modality = Qt::NonModal;
    QWidget *parent = nullptr;
    bool selectionShown = false, selectionChecked = false, allChecked = false;
    QStringList pageNumberWidgets;
    bool found = false;
    // whenModal runs the callback once a QPrintDialog goes modal and sets found; it is armed first
    // because ShowPrinter below does not return until the dialog closes.
    TestSupport::whenModal<QPrintDialog>(
        [&](QPrintDialog *shown) {
            shownTitle = shown->windowTitle();
            options = shown->options();
            range = shown->printRange();
            modality = shown->windowModality();
            parent = shown->parentWidget();
            // These object names belong to Qt's own print dialog widgets.
            auto *selection = shown->findChild<QRadioButton *>("printSelection");
            auto *all = shown->findChild<QRadioButton *>("printAll");
            QVERIFY(selection && all);
            selectionShown = !selection->isHidden();
            selectionChecked = selection->isChecked();
            allChecked = all->isChecked();
            auto *group = shown->findChild<QGroupBox *>("gbPrintRange");
            QVERIFY(group);
            // Only direct children of the range group are scanned; hidden ones are left out, so
            // the list holds just the page-number controls the user can see.
            for (QWidget *widget : group->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if ((qobject_cast<QSpinBox *>(widget) || qobject_cast<QLineEdit *>(widget)
                     || widget->objectName() == "printRange" || widget->objectName() == "pagesRadioButton")
                    && !widget->isHidden())
                    pageNumberWidgets << widget->objectName();
            }
            auto *buttons = shown->findChild<QDialogButtonBox *>();
            QVERIFY(buttons);
            if (!confirm) {
                buttons->button(QDialogButtonBox::Cancel)->click();
                // Cancelling skips the file name entirely, so no printer is expected afterwards.
                return;
            }
            auto *name = shown->findChild<QLineEdit *>("filename");
            QVERIFY(name);
            // Typing a PDF path lets the test pass on a machine with no printers.
            name->setText(file);
            // The dialog's own Print button, which checks the file name first.
            for (QAbstractButton *button : buttons->buttons()) {
                if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                    button->click();
            }
        },
        &found);
    const int result = dialog->ShowPrinter();

    QVERIFY(found);
    QCOMPARE(shownTitle, title);
    QCOMPARE(options, CommonDialog::printOptions(flags));
    QCOMPARE(range, CommonDialog::printRange(flags));
    QVERIFY(modality != Qt::NonModal);
    QCOMPARE(parent, &main);
    // Bit 1 asks for Selection: its radio button must be shown and checked, and All must not be.
    const bool selection = flags & 1;
    QCOMPARE(selectionShown, selection);
    QCOMPARE(selectionChecked, selection);
    QCOMPARE(allChecked, !selection);
    // With bit 8 every page-number control is hidden; otherwise at least the range box named
    // printRange must show.
    if (flags & 8)
        QCOMPARE(pageNumberWidgets, QStringList());
    else
        QVERIFY2(pageNumberWidgets.contains("printRange"), qPrintable(pageNumberWidgets.join(',')));

    QCOMPARE(result, confirm ? 0 : CommonDialog::CancelFailure);
    if (!confirm) {
        QCOMPARE(dialog->hDC(), nullptr);
        return;
    }
    QPrinter *printer = dialog->hDC();
    // Only flags carrying 256 hand out a printer; the Page Setup row, with flags 0, gets none.
    QCOMPARE(printer != nullptr, bool(flags & 256));
    // Page Setup asks for no device context; the next print starts from its choice.
    if (!printer) {
        dialog->setFlags(264);
        // A scripted printer takes over for this follow-up use; the printer it confirms must still
        // hold the file name typed into the real dialog.
        ScriptedPrinter printers;
        printers.answers = {ScriptedPrinter::confirm()};
        QCOMPARE(dialog->ShowPrinter(), 0);
        printer = dialog->hDC();
        QVERIFY(printer);
    }
    QCOMPARE(printer->outputFormat(), QPrinter::PdfFormat);
    QCOMPARE(printer->outputFileName(), file);
    // The dialog only tried the name; nothing is printed yet.
    QVERIFY(!QFile::exists(file));
}

QTEST_MAIN(tst_PrintDialog)
#include "tst_printdialog.moc"
