#include "platform/editor/HighlightTheme.h"
#include "platform/editor/HtmlHighlighter.h"
#include "platform/editor/RichTextBox.h"
#include "platform/text/BlockLimits.h"
#include "platform/text/TextModel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

#include <memory>

namespace {

using Kind = HtmlScanner::Kind;

QColor colourOf(const RichTextBox &box, Kind kind)
{
    return box.highlighter()->theme().colour(kind);
}

// The colour that the character at position is drawn in, as the
// highlighter last coloured its block; invalid when it has none of its own.
QColor colourAt(const RichTextBox &box, int position)
{
    const QTextBlock block = box.document()->findBlock(position);
    const int inBlock = position - block.position();
    for (const HtmlScanner::Span &span : box.highlighter()->spans(block)) {
        if (inBlock >= span.start && inBlock < span.start + span.length)
            return colourOf(box, span.kind);
    }
    return {};
}

// Colours every block, as painting them all would.
void colourAll(RichTextBox &box)
{
    box.highlighter()->settle();
    box.highlighter()->colour(box.document()->firstBlock(), box.document()->lastBlock());
}

QString pageOfLines(int lines)
{
    QString text;
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("<p class=\"c\">line %1 &amp; more</p>\n").arg(i);
    return text;
}

std::unique_ptr<RichTextBox> shownBox(const QString &text, const BlockLimits &limits = {})
{
    auto box = std::make_unique<RichTextBox>();
    box->resize(500, 300);
    box->model()->setLimits(limits);
    box->setPlainText(text);
    box->show();
    if (!QTest::qWaitForWindowExposed(box.get()))
        return nullptr;
    return box;
}

int distance(QRgb one, const QColor &other)
{
    return std::abs(qRed(one) - other.red()) + std::abs(qGreen(one) - other.green())
        + std::abs(qBlue(one) - other.blue());
}

// The text as the control paints it afresh, or as the screen shows it now.
QImage shownText(RichTextBox &box, bool onScreen)
{
    QWidget *viewport = box.viewport();
    if (!onScreen)
        return viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint at = viewport->mapTo(box.window(), QPoint(0, 0));
    return box.screen()
        ->grabWindow(box.window()->winId(), at.x(), at.y(), viewport->width(), viewport->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Whether some pixel of the character at position is near colour: glyphs
// are smoothed at their edges, but their stems have it.
bool paintedNear(RichTextBox &box, int position, const QColor &colour, bool onScreen = false)
{
    const QImage shown = shownText(box, onScreen);
    QTextCursor cursor(box.document());
    cursor.setPosition(position);
    const QRect before = box.cursorRect(cursor);
    cursor.setPosition(position + 1);
    const QRect after = box.cursorRect(cursor);
    const QRect glyph = QRect(QPoint(before.left(), before.top()), QPoint(after.left() - 1, before.bottom()))
        & shown.rect();
    for (int y = glyph.top(); y <= glyph.bottom(); ++y) {
        for (int x = glyph.left(); x <= glyph.right(); ++x) {
            if (distance(shown.pixel(x, y), colour) < 60)
                return true;
        }
    }
    return false;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every block's end state, packed as the highlighter keeps it.
std::vector<int> blockStates(const QTextDocument *document)
{
    std::vector<int> states;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        states.push_back(block.userState());
    return states;
}

// The first character that is painted.
int firstShown(const RichTextBox &box)
{
    return box.cursorForPosition(QPoint(2, 2)).block().position();
}

} // namespace

class tst_Highlighting : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void shownIsColouredWhenPainted();
    void paintedInTheirColours_data();
    void paintedInTheirColours();
    void coloursStayWithTheirCharacters_data();
    void coloursStayWithTheirCharacters();
    void stateAcrossCutPieces();
    void stateAcrossGroupedLines();
    void loadedStatesAreTheSlicesOwn_data();
    void loadedStatesAreTheSlicesOwn();
    void largeFileComesInColoured();
    void editFarAboveTheView_data();
    void editFarAboveTheView();
    void keystrokeLeavesTheRestToSlices();
    void editWhileSlicesAreOnTheirWay();
    void openerRepaintsTheLinesBelow();
    void textStaysTheSame_data();
    void textStaysTheSame();
    void switchedOff();
    void readableOnLightAndDark_data();
    void readableOnLightAndDark();
};

void tst_Highlighting::cleanup()
{
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_Highlighting::shownIsColouredWhenPainted()
{
    const auto box = shownBox(QStringLiteral("<!DOCTYPE html>\n<p title='t'>a &lt; b<!-- c --></p>\n"));
    QVERIFY(box);
    QTRY_VERIFY(colourAt(*box, 0).isValid());
    QCOMPARE(colourAt(*box, 0), colourOf(*box, Kind::Doctype));
    const QString text = box->toPlainText();
    QCOMPARE(colourAt(*box, int(text.indexOf(QLatin1String("<p")))), colourOf(*box, Kind::Tag));
    QCOMPARE(colourAt(*box, int(text.indexOf(QLatin1String("title")))), colourOf(*box, Kind::AttributeName));
    QCOMPARE(colourAt(*box, int(text.indexOf(QLatin1String("'t'")))), colourOf(*box, Kind::AttributeValue));
    QCOMPARE(colourAt(*box, int(text.indexOf(QLatin1String("&lt;")))), colourOf(*box, Kind::Entity));
    QCOMPARE(colourAt(*box, int(text.indexOf(QLatin1String("c -->")))), colourOf(*box, Kind::Comment));
    QVERIFY(!colourAt(*box, int(text.indexOf(QLatin1String("a &")))).isValid());
    // And painted so: glyphs are smoothed at their edges, but their stems
    // have the colour.
    const QImage shown = box->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb tag = colourOf(*box, Kind::Tag).rgb();
    bool found = false;
    for (int y = 0; y < shown.height() && !found; ++y) {
        for (int x = 0; x < shown.width() && !found; ++x)
            found = std::abs(qRed(shown.pixel(x, y)) - qRed(tag)) + std::abs(qGreen(shown.pixel(x, y)) - qGreen(tag))
                    + std::abs(qBlue(shown.pixel(x, y)) - qBlue(tag))
                < 40;
    }
    QVERIFY(found);
}

void tst_Highlighting::paintedInTheirColours_data()
{
    QTest::addColumn<QString>("at");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("highlighting");
    QTest::addColumn<bool>("selected");
    QTest::newRow("tag") << QStringLiteral("p title") << int(Kind::Tag) << true << false;
    QTest::newRow("attribute name") << QStringLiteral("itle") << int(Kind::AttributeName) << true << false;
    QTest::newRow("comment") << QStringLiteral("c -->") << int(Kind::Comment) << true << false;
    QTest::newRow("on a later line of a block") << QStringLiteral("b>bold") << int(Kind::Tag) << true << false;
    QTest::newRow("text") << QStringLiteral("a &") << int(Kind::Plain) << true << false;
    QTest::newRow("tag, selected") << QStringLiteral("p title") << int(Kind::Tag) << true << true;
    QTest::newRow("tag, not highlighted") << QStringLiteral("p title") << int(Kind::Tag) << false << false;
}

// What is painted, not only what is worked out: each character in its
// kind's colour, selected text in the selection's, and nothing coloured
// when highlighting is off.
void tst_Highlighting::paintedInTheirColours()
{
    QFETCH(QString, at);
    QFETCH(int, kind);
    QFETCH(bool, highlighting);
    QFETCH(bool, selected);
    BlockLimits limits;
    limits.groupingFrom = 0;
    limits.linesPerBlock = 4;
    const auto box = shownBox(QStringLiteral("<p title='t'>a &lt; b<!-- c --></p>\nplain\n<b>bold</b>\n"), limits);
    QVERIFY(box);
    QVERIFY(box->model()->groupsLines(0));
    box->setHighlighting(highlighting);
    const int position = int(box->toPlainText().indexOf(at));
    QVERIFY(position >= 0);
    const QColor own = colourOf(*box, Kind(kind));
    const QColor text = box->palette().text().color();
    if (selected) {
        QTextCursor cursor(box->document());
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        box->setTextCursor(cursor);
        const QColor highlighted = box->palette().highlightedText().color();
        QTRY_VERIFY(paintedNear(*box, position, highlighted));
        QVERIFY(!paintedNear(*box, position, own));
    } else if (highlighting && own.isValid()) {
        QTRY_VERIFY(paintedNear(*box, position, own));
        QVERIFY(!paintedNear(*box, position, text));
    } else {
        QVERIFY(paintedNear(*box, position, text));
        const QColor tag = colourOf(*box, Kind::Tag);
        QVERIFY(!paintedNear(*box, position, tag));
    }
}

void tst_Highlighting::coloursStayWithTheirCharacters_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("after letters of other scripts")
        << QStringLiteral("Ελληνικά Кириллица 日本語のテキスト ") << QString();
    QTest::newRow("after characters beyond 16 bits") << QStringLiteral("\U0001F600 \U00020000 ") << QString();
    QTest::newRow("after tabs") << QStringLiteral("\t\tx\t") << QString();
    QTest::newRow("after lines grouped with it") << QStringLiteral("<i>\n</i>\n<u>\n") << QString();
    QTest::newRow("after an accent composed with its letter") << QStringLiteral("cafe\u0301 e\u0301 ") << QString();
    QTest::newRow("after text that runs right to left") << QStringLiteral("a \u05e9\u05dc\u05d5\u05dd. ") << QString();
    QTest::newRow("far along a long line") << QString(300, QLatin1Char('w')) + QLatin1Char(' ') << QString();
    QTest::newRow("on a line that wraps at spaces") << QString() << QStringLiteral("   words").repeated(20);
}

// Each glyph takes the colour of its own character, whatever else its line
// draws: wide characters, characters of two units, tabs that draw nothing,
// accents that join their letters, right-to-left runs, spaces it wraps
// after.
void tst_Highlighting::coloursStayWithTheirCharacters()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    BlockLimits limits;
    limits.groupingFrom = 0;
    limits.linesPerBlock = 4;
    const QString text = before + QStringLiteral("<b class=x>y &amp; z</b>") + after + QLatin1Char('\n');
    const auto box = shownBox(text, limits);
    QVERIFY(box);
    QVERIFY(box->model()->groupsLines(0));
    const QString shown = box->toPlainText();
    const int tag = int(shown.indexOf(QLatin1String("b class")));
    const struct
    {
        int at;
        Kind kind;
    } marks[] = {{tag, Kind::Tag},
                 {int(shown.indexOf(QLatin1String("lass"))), Kind::AttributeName},
                 {int(shown.indexOf(QLatin1String("amp"))), Kind::Entity},
                 {int(shown.indexOf(QLatin1String("/b>"))) + 1, Kind::Tag}};
    for (const auto &mark : marks) {
        QVERIFY(mark.at > 0);
        QTRY_VERIFY(paintedNear(*box, mark.at, colourOf(*box, mark.kind)));
        QVERIFY(!paintedNear(*box, mark.at, box->palette().text().color()));
    }
    // Text between them in the text's colour.
    const int y = int(shown.indexOf(QLatin1String("y &")));
    QVERIFY(paintedNear(*box, y, box->palette().text().color()));
    QVERIFY(!paintedNear(*box, y, colourOf(*box, Kind::Tag)));
}

// A comment opened in the first piece of a long line colours every piece
// after it up to its end, and nothing past it.
void tst_Highlighting::stateAcrossCutPieces()
{
    BlockLimits limits;
    limits.longestBlock = 16;
    const QString line = QStringLiteral("<b>x</b><!-- ") + QString(100, QLatin1Char('y')) + QStringLiteral(" --><i>z");
    const auto box = shownBox(line, limits);
    QVERIFY(box);
    QVERIFY(box->document()->blockCount() > 6);
    colourAll(*box);
    // The document's positions count a break at each cut.
    const QTextDocument *document = box->document();
    const int closing = int(document->find(QStringLiteral("-->")).selectionStart());
    QVERIFY(closing > 0);
    for (QTextBlock block = document->findBlock(20); block.isValid() && block.position() + block.length() < closing;
         block = block.next())
        QCOMPARE(colourAt(*box, block.position() + 1), colourOf(*box, Kind::Comment));
    const int italic = int(document->find(QStringLiteral("<i>")).selectionStart());
    QCOMPARE(colourAt(*box, italic), colourOf(*box, Kind::Tag));
    QVERIFY(!colourAt(*box, document->characterCount() - 2).isValid());
}

// Lines that share a block and lines in blocks of their own carry a script
// and a comment alike.
void tst_Highlighting::stateAcrossGroupedLines()
{
    BlockLimits limits;
    limits.groupingFrom = 0;
    limits.linesPerBlock = 3;
    QString text = QStringLiteral("<script>\n/* a\n");
    for (int i = 0; i < 10; ++i)
        text += QStringLiteral("still comment %1\n").arg(i);
    text += QStringLiteral("*/\nif (x) return;\n</script>\nif\n");
    const auto box = shownBox(text, limits);
    QVERIFY(box);
    QVERIFY(box->model()->groupsLines(0));
    QVERIFY(box->document()->blockCount() < box->model()->lineCount());
    colourAll(*box);
    const TextModel *model = box->model();
    for (int line = 1; line < 13; ++line)
        QCOMPARE(colourAt(*box, model->lineStart(line)), colourOf(*box, Kind::Comment));
    QCOMPARE(colourAt(*box, model->lineStart(13)), colourOf(*box, Kind::Keyword));
    QCOMPARE(colourAt(*box, model->lineStart(14)), colourOf(*box, Kind::Tag));
    // After the script, "if" is text again.
    QVERIFY(!colourAt(*box, model->lineStart(15)).isValid());
}

void tst_Highlighting::loadedStatesAreTheSlicesOwn_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("groupingFrom");
    const QString page = QStringLiteral("<!DOCTYPE html>\n<style>\np { color: red }\n/* a\nb */\n</style>\n"
                                        "<script>\nvar s = 'x';\n/* still\nin it\n*/ if (s) {}\n`a\nb`\n"
                                        "</script>\n<p title=\"x\ny\">a &amp; b<!-- c\nd\ne -->\n");
    const QString longLine = QStringLiteral("<p>") + QString(150, u'a') + QStringLiteral("<!-- ") + QString(200, u'b')
        + QStringLiteral(" --><b class=x>") + QString(150, u'c') + QStringLiteral("<script>x = 1; // ")
        + QString(200, u'd') + QStringLiteral(" if (x) {}</script>\n");
    QTest::newRow("lines grouped") << page.repeated(6) << qsizetype(0);
    QTest::newRow("a line to a block") << page.repeated(6) << std::numeric_limits<qsizetype>::max();
    QTest::newRow("long lines cut") << (longLine + page).repeated(3) << qsizetype(0);
    QTest::newRow("long lines cut, not grouped")
        << (longLine + page).repeated(3) << std::numeric_limits<qsizetype>::max();
    // Its own U+2028 is a character, which ends no line comment.
    QTest::newRow("line separators of its own")
        << QStringLiteral("<script>// a\u2028if (x) {}\nvar y;\n</script>\n").repeated(10) + page << qsizetype(0);
    QTest::newRow("no line break at the end") << page + QStringLiteral("<!-- x") << qsizetype(0);
    QTest::newRow("empty") << QString() << qsizetype(0);
}

// The states a load finds beside the filling are those the slices find
// when they go through the same text after it is in, block for block.
void tst_Highlighting::loadedStatesAreTheSlicesOwn()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, groupingFrom);
    BlockLimits limits;
    limits.groupingFrom = groupingFrom;
    limits.linesPerBlock = 4;
    limits.longestBlock = 64;
    RichTextBox box;
    box.model()->setLimits(limits);
    box.setPlainText(text);
    box.highlighter()->settle();
    QVERIFY(box.document()->blockCount() > (text.isEmpty() ? 0 : 4));
    const bool lineSeparators = text.contains(QChar::LineSeparator);
    QCOMPARE(HtmlHighlighter::loadedStates(text, lineSeparators, limits), blockStates(box.document()));
}

// A file large enough to come in a step at a time is coloured all through
// once it is in, with the states the slices would have found.
void tst_Highlighting::largeFileComesInColoured()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray bytes = "<!DOCTYPE html>\n<script>\n";
    for (int i = 0; i < 12000; ++i)
        bytes += "var s" + QByteArray::number(i) + " = 'a'; /* b\n c */\n";
    bytes += "</script>\n<!--\n";
    for (int i = 0; i < 12000; ++i)
        bytes += "<p class=x>line " + QByteArray::number(i) + " &amp; more</p>\n";
    const QString path = dir.filePath(QStringLiteral("large.html"));
    QVERIFY(writeFile(path, bytes));

    RichTextBox box;
    box.resize(500, 300);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY(box.LoadFile(path).ok);
    QVERIFY(box.highlighter()->isSettled());
    // And the screen shows it so, though no slice came to repaint it.
    QTRY_VERIFY(paintedNear(box, 2, colourOf(box, Kind::Doctype), true));
    const std::vector<int> loaded = blockStates(box.document());
    box.highlighter()->setEnabled(false);
    box.highlighter()->setEnabled(true);
    box.highlighter()->settle();
    QCOMPARE(loaded, blockStates(box.document()));
    // The comment opened near the end runs on to it.
    const QTextBlock last = box.document()->lastBlock();
    box.highlighter()->colour(last.previous(), last);
    QCOMPARE(colourAt(box, last.previous().position() + 1), colourOf(box, Kind::Comment));
}

void tst_Highlighting::editFarAboveTheView_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("at");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("kindBefore");
    QTest::addColumn<int>("kindAfter");
    QTest::newRow("opens a comment") << QString() << 0 << QStringLiteral("<!--") << int(Kind::Tag)
                                     << int(Kind::Comment);
    QTest::newRow("closes a comment") << QStringLiteral("<!-- x\n") << 6 << QStringLiteral(" -->") << int(Kind::Comment)
                                      << int(Kind::Tag);
}

// The view shows the end of the text; an edit at its start changes the
// colours shown there, soon, without the caret or the view moving, and
// adds only its own step to the undo history.
void tst_Highlighting::editFarAboveTheView()
{
    QFETCH(QString, before);
    QFETCH(int, at);
    QFETCH(QString, typed);
    QFETCH(int, kindBefore);
    QFETCH(int, kindAfter);
    const auto box = shownBox(before + pageOfLines(4000));
    QVERIFY(box);
    box->moveCursor(QTextCursor::End);
    box->ensureCursorVisible();
    QTRY_VERIFY(box->highlighter()->isSettled());
    const int shown = firstShown(*box);
    QVERIFY(shown > 10000);
    QTRY_COMPARE(colourAt(*box, shown), colourOf(*box, Kind(kindBefore)));

    QTextCursor cursor(box->document());
    cursor.setPosition(at);
    cursor.beginEditBlock();
    box->model()->insert(cursor, typed);
    cursor.endEditBlock();
    QCOMPARE(box->document()->availableUndoSteps(), 1);
    const int shownNow = firstShown(*box);
    QTRY_COMPARE(colourAt(*box, shownNow), colourOf(*box, Kind(kindAfter)));
    QTRY_VERIFY(box->highlighter()->isSettled());
    QCOMPARE(box->document()->availableUndoSteps(), 1);
    QCOMPARE(box->document()->lastBlock().userState() >= 0, true);
}

// A comment opened at the top of a large text: the lines shown are
// coloured when the keystroke is painted, the rest only later.
void tst_Highlighting::keystrokeLeavesTheRestToSlices()
{
    const auto box = shownBox(pageOfLines(40000));
    QVERIFY(box);
    QTRY_VERIFY(box->highlighter()->isSettled());
    box->setFocus();
    QTest::keyClicks(box.get(), QStringLiteral("<!--"));
    QVERIFY(!box->highlighter()->isSettled());
    QVERIFY(QTest::qWaitFor([&] { return colourAt(*box, 10) == colourOf(*box, Kind::Comment); }, 1000));
    QTRY_VERIFY_WITH_TIMEOUT(box->highlighter()->isSettled(), 20000);
    // Unclosed, it runs to the end of the text.
    const QTextBlock last = box->document()->lastBlock();
    QTextBlock before = last.previous();
    box->highlighter()->colour(before, last);
    QCOMPARE(colourAt(*box, before.position()), colourOf(*box, Kind::Comment));
}

// A keystroke at the start while the slices are still carrying a comment
// down the text, one that leaves the first line ending as it did: the
// slices must still go all the way, and the last line stays in the comment.
void tst_Highlighting::editWhileSlicesAreOnTheirWay()
{
    const auto box = shownBox(pageOfLines(100000));
    QVERIFY(box);
    QTRY_VERIFY(box->highlighter()->isSettled());
    box->setFocus();
    QSignalSpy slices(box->highlighter(), &HtmlHighlighter::recoloured);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("<!--"));
    QVERIFY(slices.wait(5000));
    QVERIFY(!box->highlighter()->isSettled());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
    QTRY_VERIFY_WITH_TIMEOUT(box->highlighter()->isSettled(), 20000);
    const QTextBlock last = box->document()->lastBlock();
    const QTextBlock before = last.previous();
    box->highlighter()->colour(before, last);
    QCOMPARE(colourAt(*box, before.position()), colourOf(*box, Kind::Comment));
}

// What the screen shows, not a paint made for the test: a comment opened
// on the first line soon shows over the lines below, which the keystroke
// itself does not repaint.
void tst_Highlighting::openerRepaintsTheLinesBelow()
{
    const auto box = shownBox(pageOfLines(30));
    QVERIFY(box);
    box->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(box.get()));
    const int below = box->model()->lineStart(6) + 1;
    QTRY_VERIFY(paintedNear(*box, below, colourOf(*box, Kind::Tag), true));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("<!--"));
    QTRY_VERIFY(paintedNear(*box, below, colourOf(*box, Kind::Comment), true));
    QVERIFY(!paintedNear(*box, below, colourOf(*box, Kind::Tag), true));
}

void tst_Highlighting::textStaysTheSame_data()
{
    QTest::addColumn<bool>("highlighting");
    QTest::newRow("highlighted") << true;
    QTest::newRow("not highlighted") << false;
}

// Colouring is no change of the text: what is saved, selected, copied and
// the modified flag are as they would be without it, and the document
// reports no change while it is coloured.
void tst_Highlighting::textStaysTheSame()
{
    QFETCH(bool, highlighting);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray bytes =
        "<!DOCTYPE html>\r\n<style>p { color: #fff }</style>\r\n<script>var s = `${1}` /* x */;</script>\r\n";
    for (int i = 0; i < 2000; ++i)
        bytes += "<p class=x>caf\xc3\xa9 &amp; line " + QByteArray::number(i) + "</p>\r\n";
    const QString path = dir.filePath(QStringLiteral("in.html"));
    QVERIFY(writeFile(path, bytes));

    RichTextBox box;
    box.setHighlighting(highlighting);
    box.resize(500, 300);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY(box.LoadFile(path).ok);
    QSignalSpy changes(box.document(), &QTextDocument::contentsChanged);
    box.viewport()->repaint();
    box.verticalScrollBar()->setValue(box.verticalScrollBar()->maximum() / 2);
    box.viewport()->repaint();
    QTRY_VERIFY(!highlighting || box.highlighter()->isSettled());
    QCOMPARE(colourAt(box, 0).isValid(), highlighting);
    QCOMPARE(changes.count(), 0);
    QVERIFY(!box.document()->isModified());
    QCOMPARE(box.document()->availableUndoSteps(), 0);
    // The next edit reports only itself, not the blocks that were coloured.
    QSignalSpy edits(box.document(), &QTextDocument::contentsChange);
    QTextCursor cursor(box.document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("x"));
    QCOMPARE(edits.count(), 1);
    QVERIFY(edits.at(0).at(2).toInt() <= 2);
    cursor.deletePreviousChar();
    QCOMPARE(box.model()->checkInvariants(), QString());
    box.document()->setModified(false);

    const QString saved = dir.filePath(QStringLiteral("out.html"));
    QVERIFY(box.SaveFile(saved).ok);
    QFile out(saved);
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(out.readAll(), bytes);

    box.selectAll();
    const QString expected = QString::fromUtf8(bytes).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QCOMPARE(box.SelText(), expected);
    box.copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
}

void tst_Highlighting::switchedOff()
{
    const auto box = shownBox(pageOfLines(20));
    QVERIFY(box);
    QTRY_VERIFY(colourAt(*box, 0).isValid());
    box->setProperty("highlighting", false);
    QVERIFY(!colourAt(*box, 0).isValid());
    box->viewport()->repaint();
    QVERIFY(!colourAt(*box, 0).isValid());
    box->setHighlighting(true);
    QTRY_VERIFY(colourAt(*box, 0).isValid());
}

void tst_Highlighting::readableOnLightAndDark_data()
{
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QColor>("text");
    QTest::newRow("light") << QColor(Qt::white) << QColor(Qt::black);
    QTest::newRow("light grey") << QColor(0xef, 0xef, 0xef) << QColor(Qt::black);
    QTest::newRow("dark") << QColor(0x1e, 0x1e, 0x1e) << QColor(0xe0, 0xe0, 0xe0);
    QTest::newRow("dark grey") << QColor(0x3c, 0x3f, 0x41) << QColor(Qt::white);
}

void tst_Highlighting::readableOnLightAndDark()
{
    QFETCH(QColor, base);
    QFETCH(QColor, text);
    QPalette palette;
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, text);
    const HighlightTheme theme = HighlightTheme::forPalette(palette);
    int coloured = 0;
    for (int kind = 0; kind < HtmlScanner::KindCount; ++kind) {
        const QColor colour = theme.colour(Kind(kind));
        if (!colour.isValid())
            continue;
        ++coloured;
        QVERIFY2(HighlightTheme::contrast(colour, base) >= 4.5,
                 qPrintable(QStringLiteral("%1 on %2").arg(colour.name(), base.name())));
    }
    QCOMPARE(coloured, HtmlScanner::KindCount - 1);
    // The palette follows into the control.
    RichTextBox box;
    box.setPalette(palette);
    QCOMPARE(box.highlighter()->theme().base(), base);
}

QTEST_MAIN(tst_Highlighting)
#include "tst_highlighting.moc"
