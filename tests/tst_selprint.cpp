/*
 * Checks how a RichTextBox counts its selection and prints it. Each test writes a PDF through a
 * high-resolution QPrinter into a fresh temporary folder, and PdfReader reads back the words,
 * pages, fonts and word boxes. The selection, or the whole text when nothing is selected, must
 * print in order without being cut off at the page edges. Long lines must wrap, tabs must keep
 * their width, and the text must use the control's font and highlight colours. A printer that
 * cannot produce output must cause a failure without leaving any file, and must still work for the
 * next job.
 */
#include "PdfReader.h"
#include "platform/editor/HtmlHighlighter.h"
#include "platform/editor/RichTextBox.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

class tst_SelPrint : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void selLengthCountsSelectedCharacters_data();
    void selLengthCountsSelectedCharacters();
    void printsSelectionOrWholeText_data();
    void printsSelectionOrWholeText();
    void emptyTextPrintsABlankPage();
    void longDocumentSpansPages();
    void longLinesWrapToThePage_data();
    void longLinesWrapToThePage();
    void tabsKeepTheirWidth();
    void printsInTheControlsFont_data();
    void printsInTheControlsFont();
    void failsWhenNothingCanBePrinted_data();
    void failsWhenNothingCanBePrinted();
    void printsInTheColoursShown();

private:
    // Every output file lies in the folder made for the current test.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    std::unique_ptr<QPrinter> pdfPrinter(const QString &file) const;

    // Made again before each test, so PDFs from one test never meet another.
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

// Sets the anchor first and then moves the position while keeping the anchor, so a position before
// the anchor gives a backwards selection.
void select(RichTextBox &box, int anchor, int position)
{
    QTextCursor cursor = box.textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    box.setTextCursor(cursor);
}

// Splits on any run of whitespace and drops empty pieces, so line breaks, spaces and form feeds
// all just separate words.
QStringList words(const QString &text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

} // namespace

void tst_SelPrint::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_SelPrint::cleanup()
{
    m_dir.reset();
    // The boxes are local to each test, so no window should outlive it.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

std::unique_ptr<QPrinter> tst_SelPrint::pdfPrinter(const QString &file) const
{
    // High resolution makes glyph positions in the PDF fine enough for the checks on word boxes
    // and tab stops.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    return printer;
}

// The text below is "<p>first</p>" (12 characters), a line break, then "<p>next</p>" (11), 24 in
// all; 8 to 18 spans 10 characters, the line break counted as one.
void tst_SelPrint::selLengthCountsSelectedCharacters_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("length");
    QTest::newRow("nothing selected") << 4 << 4 << 0;
    QTest::newRow("forwards") << 3 << 10 << 7;
    QTest::newRow("backwards") << 10 << 3 << 7;
    QTest::newRow("across a line break") << 8 << 18 << 10;
    QTest::newRow("everything") << 0 << 24 << 24;
}

void tst_SelPrint::selLengthCountsSelectedCharacters()
{
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(int, length);
    RichTextBox box;
    box.setPlainText(QStringLiteral("<p>first</p>\n<p>next</p>"));
    select(box, anchor, position);
    QCOMPARE(box.SelLength(), length);
}

// The text is 51 characters: "<html>" ends at 6, the first paragraph runs from 7 to 24, the second
// from 25 to 43, and "</html>" from 44 to 51. Positions 10 to 15 hold "alpha", and 16 to 33 hold
// "beta</p>", a line break and "<p>gamma".
void tst_SelPrint::printsSelectionOrWholeText_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QStringList>("printed");
    const QStringList all = {"<html>", "<p>alpha", "beta</p>", "<p>gamma", "delta</p>", "</html>"};
    QTest::newRow("nothing selected: all of it") << 0 << 0 << all;
    // A cursor with no selection prints everything, the same as position 0.
    QTest::newRow("cursor in the middle: all of it") << 20 << 20 << all;
    QTest::newRow("one word") << 10 << 15 << QStringList{"alpha"};
    QTest::newRow("across lines") << 16 << 33 << QStringList{"beta</p>", "<p>gamma"};
    QTest::newRow("selected backwards") << 33 << 16 << QStringList{"beta</p>", "<p>gamma"};
    QTest::newRow("everything selected") << 0 << 51 << all;
}

void tst_SelPrint::printsSelectionOrWholeText()
{
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QStringList, printed);
    RichTextBox box;
    box.setPlainText(QStringLiteral("<html>\n<p>alpha beta</p>\n<p>gamma delta</p>\n</html>"));
    select(box, anchor, position);
    const QString file = path("out.pdf");
    auto printer = pdfPrinter(file);

    QVERIFY(box.SelPrint(printer.get()));
    QCOMPARE(PdfReader::words(file), printed);
    // This short text must fit on a single page.
    QCOMPARE(PdfReader::pages(file), 1);
    // Printing leaves the text and its selection as they were.
    QCOMPARE(box.SelLength(), qAbs(position - anchor));
    // 51 is the length of the text set above.
    QCOMPARE(box.toPlainText().size(), 51);
}

void tst_SelPrint::emptyTextPrintsABlankPage()
{
    RichTextBox box;
    const QString file = path("empty.pdf");
    auto printer = pdfPrinter(file);

    // A box with no text still prints one page, with no words on it.
    QVERIFY(box.SelPrint(printer.get()));
    QCOMPARE(PdfReader::pages(file), 1);
    QCOMPARE(PdfReader::words(file), QStringList());
}

void tst_SelPrint::longDocumentSpansPages()
{
    QStringList lines;
    // 300 short lines are more than one page holds, so at least three pages are expected.
    for (int i = 1; i <= 300; ++i)
        lines << QStringLiteral("<li>item%1</li>").arg(i);
    RichTextBox box;
    box.setPlainText(lines.join(QLatin1Char('\n')));
    const QString file = path("long.pdf");
    auto printer = pdfPrinter(file);

    QVERIFY(box.SelPrint(printer.get()));
    const int pages = PdfReader::pages(file);
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
    const QString text = PdfReader::text(file);
    // The text must hold one form feed per page.
    QCOMPARE(text.count(QLatin1Char('\f')), pages);
    // Every line once, in order, none cut between two pages.
    QCOMPARE(words(text), lines);
    // A page that begins or ends with part of an item would show that a line was split across two
    // pages.
    for (const QString &page : text.split(QLatin1Char('\f'), Qt::SkipEmptyParts)) {
        const QStringList onPage = words(page);
        if (!onPage.isEmpty())
            QVERIFY2(onPage.first().startsWith("<li>") && onPage.last().endsWith("</li>"), qPrintable(page));
    }
}

void tst_SelPrint::longLinesWrapToThePage_data()
{
    QTest::addColumn<QString>("line");
    QStringList many;
    for (int i = 1; i <= 120; ++i)
        many << QStringLiteral("word%1").arg(i);
    QTest::newRow("many words") << many.join(QLatin1Char(' '));
    // 400 characters with no space cannot wrap at a word, so the line has to break within the
    // word.
    QTest::newRow("one word longer than the page") << QString(400, QLatin1Char('x'));
}

void tst_SelPrint::longLinesWrapToThePage()
{
    QFETCH(QString, line);
    RichTextBox box;
    box.setPlainText(line);
    const QString file = path("wide.pdf");
    auto printer = pdfPrinter(file);
    printer->setPageSize(QPageSize(QPageSize::A4));
    // Margins are left, top, right and bottom in millimetres, so the usable area is 150 by 217 mm
    // on the 210 by 297 mm page.
    printer->setPageMargins(QMarginsF(20, 30, 40, 50), QPageLayout::Millimeter);

    QVERIFY(box.SelPrint(printer.get()));
    // Every word stands inside the margins of the A4 page.
    const qreal mm = 72 / 25.4;
    const QRectF inside(QPointF(20 * mm, 30 * mm), QPointF((210 - 40) * mm, (297 - 50) * mm));
    const QList<QRectF> boxes = PdfReader::wordBoxes(file);
    QVERIFY(!boxes.isEmpty());
    qreal right = 0;
    for (const QRectF &word : boxes) {
        // One point of slack on each side allows for glyph extents and rounding.
        QVERIFY2(
            inside.adjusted(-1, -1, 1, 1).contains(word),
            qPrintable(
                QStringLiteral("%1,%2 %3,%4").arg(word.left()).arg(word.top()).arg(word.right()).arg(word.bottom())));
        right = qMax(right, word.right());
    }
    // and the lines run close to the right margin before they wrap.
    QVERIFY2(right > inside.right() - 20 * mm, qPrintable(QString::number(right)));
    const QStringList printedLines = PdfReader::text(file).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // More than three printed lines show that the one long line actually wrapped.
    QVERIFY2(printedLines.size() > 3, qPrintable(printedLines.join('|')));
    // Nothing is lost off the right edge.
    QCOMPARE(printedLines.join(QLatin1Char(' ')).remove(QLatin1Char('\f')).simplified().remove(' '),
             QString(line).remove(' '));
}

// A tab reaches as far on paper as it does on the screen.
void tst_SelPrint::tabsKeepTheirWidth()
{
    RichTextBox box;
    box.setPlainText(QStringLiteral("a\tb\t\tc"));
    const QString file = path("tabs.pdf");
    auto printer = pdfPrinter(file);

    QVERIFY(box.SelPrint(printer.get()));
    const QList<QRectF> words = PdfReader::wordBoxes(file);
    QCOMPARE(words.size(), 3);
    // The tab distance is in screen pixels; multiplying by 72 and dividing by the screen's DPI
    // gives PDF points. For example, 80 px at 96 DPI is 60 pt.
    const qreal stop = box.tabStopDistance() * 72 / box.logicalDpiX();
    QVERIFY(stop > 10);
    // "a" starts at column 0, so "b" should be one stop further right and "c", after two more
    // tabs, three stops; 1 point is allowed for rounding.
    QVERIFY2(qAbs(words.at(1).left() - words.at(0).left() - stop) < 1, qPrintable(QString::number(words.at(1).left())));
    QVERIFY2(qAbs(words.at(2).left() - words.at(0).left() - 3 * stop) < 1,
             qPrintable(QString::number(words.at(2).left())));
}

void tst_SelPrint::printsInTheControlsFont_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("inPixels");
    QTest::addColumn<QString>("embedded");
    QTest::addColumn<int>("pages");
    // The name in the last column has no spaces because the test only checks that the embedded
    // font's name ends with it, which allows a prefix before it.
    QTest::newRow("fixed 10 pt") << "DejaVu Sans Mono" << 10 << false << "DejaVuSansMono" << 1;
    QTest::newRow("serif 10 pt") << "DejaVu Serif" << 10 << false << "DejaVuSerif" << 1;
    QTest::newRow("sans 30 pt") << "DejaVu Sans" << 30 << false << "DejaVuSans" << 3;
    QTest::newRow("sized in pixels") << "DejaVu Serif" << 30 << true << "DejaVuSerif" << 3;
}

// Sixty lines fit on one A4 page at 10 points; at 30 points some 22 lines do.
void tst_SelPrint::printsInTheControlsFont()
{
    QFETCH(QString, family);
    QFETCH(int, points);
    QFETCH(bool, inPixels);
    QFETCH(QString, embedded);
    QFETCH(int, pages);
    RichTextBox box;
    QFont font(family);
    // Turns points into pixels at the screen's DPI; at 96 DPI, 30 pt is 40 px. The page count
    // should then match the point-sized row.
    if (inPixels)
        font.setPixelSize(qRound(points * box.logicalDpiY() / 72.0));
    else
        font.setPointSize(points);
    box.setFont(font);
    QStringList lines;
    for (int i = 1; i <= 60; ++i)
        lines << QStringLiteral("line%1").arg(i);
    box.setPlainText(lines.join(QLatin1Char('\n')));
    const QString file = path("font.pdf");
    auto printer = pdfPrinter(file);
    printer->setPageSize(QPageSize(QPageSize::A4));

    QVERIFY(box.SelPrint(printer.get()));
    const QStringList fonts = PdfReader::fonts(file);
    // One font only: the printout must not fall back to a second font for any line.
    QCOMPARE(fonts.size(), 1);
    QVERIFY2(fonts.first().endsWith(embedded), qPrintable(fonts.join(',')));
    QCOMPARE(PdfReader::pages(file), pages);
    QCOMPARE(PdfReader::words(file), lines);
}

namespace {

// Whether the image has a pixel of about that colour: glyphs are smoothed
// at their edges, but their stems have it.
bool hasColour(const QImage &image, const QColor &colour)
{
    // Compares every pixel, summing the red, green and blue differences; a sum under 40 counts as
    // a match.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (qAbs(pixel.red() - colour.red()) + qAbs(pixel.green() - colour.green())
                    + qAbs(pixel.blue() - colour.blue())
                < 40)
                return true;
        }
    }
    return false;
}

} // namespace

// The selection begins inside a comment, and its first words print as the
// rest of the comment, its tag as a tag.
void tst_SelPrint::printsInTheColoursShown()
{
    RichTextBox box;
    box.setPlainText(QStringLiteral("<!-- alpha beta gamma -->\n<b>delta</b>"));
    // Position 11 is the "b" of "beta", past "<!-- " (5) and "alpha " (6), so the selection starts
    // inside the comment.
    select(box, 11, box.toPlainText().size());
    const QString file = path("coloured.pdf");
    auto printer = pdfPrinter(file);
    QVERIFY(box.SelPrint(printer.get()));
    QCOMPARE(PdfReader::words(file), QStringList({"beta", "gamma", "-->", "<b>delta</b>"}));
    const QString image = path("coloured");
    // Renders the PDF at 100 DPI into one PNG; with -singlefile, pdftoppm adds ".png" to the name
    // given.
    PdfReader::run(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                    file, image});
    const QImage page(image + QStringLiteral(".png"));
    QVERIFY(!page.isNull());
    const HighlightTheme &theme = box.highlighter()->theme();
    QVERIFY(hasColour(page, theme.colour(HtmlScanner::Kind::Comment)));
    QVERIFY(hasColour(page, theme.colour(HtmlScanner::Kind::Tag)));
    // No keyword is printed, so the keyword colour must not appear; this shows the colour checks
    // can tell the colours apart.
    QVERIFY(!hasColour(page, theme.colour(HtmlScanner::Kind::Keyword)));
}

void tst_SelPrint::failsWhenNothingCanBePrinted_data()
{
    QTest::addColumn<QString>("output");
    // "$D" stands for the test's folder; an empty name leaves the PDF printer with nowhere to
    // write.
    QTest::newRow("no printer") << "(none)";
    QTest::newRow("PDF without a file name") << "";
    QTest::newRow("a folder") << "$D";
    QTest::newRow("a missing folder") << "$D/missing/out.pdf";
    QTest::newRow("under a regular file") << "$D/plain/out.pdf";
}

// A job that cannot start reports it, and the printer still takes the next one.
void tst_SelPrint::failsWhenNothingCanBePrinted()
{
    QFETCH(QString, output);
    {
        // Made in each row, so "$D/plain/out.pdf" puts the output under a regular file.
        QFile plain(path("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
    }
    RichTextBox box;
    box.setPlainText(QStringLiteral("<p>text</p>"));
    if (output == "(none)") {
        // A null printer must make the call return false.
        QVERIFY(!box.SelPrint(nullptr));
        return;
    }
    // replace() changes output in place, so the file check below uses the resolved path.
    auto printer = pdfPrinter(output.replace("$D", m_dir->path()));

    QVERIFY(!box.SelPrint(printer.get()));
    QVERIFY(!QFileInfo(output).isFile());
    // The failed job must leave no file at all, partial or empty, beside "plain".
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"plain"});

    const QString good = path("good.pdf");
    // The same printer object is reused, so the failed job must not have left it unusable.
    printer->setOutputFileName(good);
    QCOMPARE(printer->outputFileName(), good);
    QVERIFY(box.SelPrint(printer.get()));
    QCOMPARE(PdfReader::words(good), QStringList{"<p>text</p>"});
}

QTEST_MAIN(tst_SelPrint)
#include "tst_selprint.moc"
