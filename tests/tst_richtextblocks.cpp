/*
 * Tests how RichTextBox holds a file as text blocks while showing, copying and saving the file's
 * exact text. BlockSplitter cuts a line longer than its limit into pieces, each later piece a
 * block marked as continuing the line, and packs many short lines into grouped blocks joined by
 * U+2028. BlockText reads those marks and converts document positions to text offsets. A cut takes
 * a document position but no character, which is why positionOf and firstCut exist, and press,
 * undoAll and redoAll check the model's invariants after every step.
 */
#include "TestSupport.h"
#include "platform/editor/RichTextBox.h"
#include "platform/rtf/RtfWriter.h"
#include "platform/text/BlockSplitter.h"
#include "platform/text/BlockText.h"
#include "platform/text/TextModel.h"

#include <QClipboard>
#include <QFile>
#include <QInputMethodEvent>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

namespace {

// Markup on one line, with tags and spaces for a cut to fall on.
QString oneLine(qsizetype length)
{
    QString line;
    // The pieces contain é, so the UTF-8 file is longer than the character count; the extra
    // reserve covers the last piece, which passes length before truncate cuts it back.
    line.reserve(length + 32);
    for (int i = 0; line.size() < length; ++i)
        line += QStringLiteral("<b class=\"c%1\">caf\u00E9</b> ").arg(i);
    line.truncate(length);
    return line;
}

// Enough short lines for them to be grouped, each different.
QString manyLines(int lines)
{
    // Every line, the last included, ends in '\n', so the text ends with a break.
    QString text;
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("<p id=\"p%1\">line %1</p>\n").arg(i);
    return text;
}

void place(RichTextBox &box, int position)
{
    // textCursor returns a copy, so the moved cursor has to be set back on the box.
    QTextCursor cursor = box.textCursor();
    cursor.setPosition(position);
    box.setTextCursor(cursor);
}

void select(RichTextBox &box, int from, int to)
{
    QTextCursor cursor = box.textCursor();
    cursor.setPosition(from);
    // The anchor stays at from, so a to before from makes a backward selection.
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    box.setTextCursor(cursor);
}

// The position where the first block that continues a line starts.
int firstCut(const RichTextBox &box)
{
    // Returns -1 when no block continues a line; callers assert a result above 0.
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
        if (BlockText::continuesLine(block))
            return block.position();
    }
    return -1;
}

void checkModel(const RichTextBox &box)
{
    // An empty string means every invariant holds; otherwise it carries the message shown on
    // failure.
    const QString fault = box.model()->checkInvariants();
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// Keys by name, separated by spaces; a single letter is typed.
void press(RichTextBox &box, const QString &keys)
{
    // The model is checked before each key and once after the last, so a failure points at the key
    // just pressed.
    for (const QString &key : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        checkModel(box);
        // Only these exact names are special keys; any other word, such as yz, is typed character
        // by character.
        if (key == "Return")
            QTest::keyClick(&box, Qt::Key_Return);
        else if (key == "Shift+Return")
            QTest::keyClick(&box, Qt::Key_Return, Qt::ShiftModifier);
        else if (key == "Backspace")
            QTest::keyClick(&box, Qt::Key_Backspace);
        else if (key == "Delete")
            QTest::keyClick(&box, Qt::Key_Delete);
        else if (key == "Left")
            QTest::keyClick(&box, Qt::Key_Left);
        else if (key == "Right")
            QTest::keyClick(&box, Qt::Key_Right);
        else if (key == "Shift+Left")
            QTest::keyClick(&box, Qt::Key_Left, Qt::ShiftModifier);
        else if (key == "Shift+Right")
            QTest::keyClick(&box, Qt::Key_Right, Qt::ShiftModifier);
        else
            QTest::keyClicks(&box, key);
    }
    checkModel(box);
}

// The document position of an offset in the text: each cut before it takes
// a position but no character.
int positionOf(const RichTextBox &box, int offset)
{
    // cuts counts continuation blocks seen so far, each adding a position with no character.
    int cuts = 0;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
        if (BlockText::continuesLine(block))
            ++cuts;
        // start is the block's first text offset, and block.length() includes its separator, which
        // for a real line break is the text's '\n'. For example, after a first block of 8
        // characters, the continuation starts at position 9 with cuts 1 and start 8, so offset 10
        // maps to position 11.
        const int start = block.position() - cuts;
        if (offset < start + block.length())
            return offset + cuts;
    }
    // An offset past the end of the text gives -1.
    return -1;
}

void undoAll(RichTextBox &box)
{
    // Undoes until the stack is empty, checking the model after each step so a broken undo is
    // caught where it happens.
    while (box.document()->isUndoAvailable()) {
        box.undo();
        checkModel(box);
    }
}

void redoAll(RichTextBox &box)
{
    while (box.document()->isRedoAvailable()) {
        box.redo();
        checkModel(box);
    }
}

} // namespace

class tst_RichTextBlocks : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void splitter_data();
    void splitter();

    void fileBecomesBlocks_data();
    void fileBecomesBlocks();
    void editAtCut_data();
    void editAtCut();
    void emptiedBlockBesideCut_data();
    void emptiedBlockBesideCut();
    void selectionAcrossCut();
    void pasteIntoContinuation();
    void editGroupedLines_data();
    void editGroupedLines();
    void deleteToEndOfLineStopsAtTheLine();
    void lineSeparatorStaysACharacter();
    void oneLineOfThreeMegabytes();
    void largeReplacement_data();
    void largeReplacement();
    void lineSeparatorPutInStaysACharacter_data();
    void lineSeparatorPutInStaysACharacter();

private:
    QString load(RichTextBox &box, const QByteArray &bytes);
    // Shared by every test in the object; load writes page.html into it and fileBecomesBlocks
    // writes copy.html.
    QTemporaryDir m_dir;
};

void tst_RichTextBlocks::cleanup()
{
    // Runs after each test function and requires that no top-level window outlives it.
    TestSupport::deleteAllWindows();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

QString tst_RichTextBlocks::load(RichTextBox &box, const QByteArray &bytes)
{
    // Returns the file's path only when both writing and loading succeed, else an empty string
    // that callers check with isEmpty.
    const QString path = m_dir.filePath(QStringLiteral("page.html"));
    if (!TestSupport::writeBytes(path, bytes))
        return QString();
    const FileResult loaded = box.LoadFile(path);
    return loaded.ok ? path : QString();
}

// Each block as its text, '\n' inside it shown as '/', and a leading '+' for
// a block that continues the line before.
void tst_RichTextBlocks::splitter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("linesPerBlock");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QStringList>("blocks");

    // Empty text still yields one empty block.
    QTest::newRow("empty") << QString() << 1 << 8 << QStringList{""};
    // A final break leaves an empty last line as a block of its own.
    QTest::newRow("a line a block") << "a\nbc\n" << 1 << 8 << QStringList{"a", "bc", ""};
    // At 2 lines per block, five lines make blocks of 2, 2 and 1.
    QTest::newRow("grouped") << "a\nb\nc\nd\ne" << 2 << 8 << QStringList{"a/b", "c/d", "e"};
    QTest::newRow("last break stays a block break") << "a\nb\n" << 4 << 8 << QStringList{"a/b", ""};
    // "abc/def" is 7 characters; adding gh would pass 8, so gh starts the next block.
    QTest::newRow("grouped up to the length") << "abc\ndef\ngh\n" << 8 << 8 << QStringList{"abc/def", "gh", ""};
    // The cut goes after the last > within the limit of 8, so the piece is "abcdef>", 7
    // characters.
    QTest::newRow("cut after a > near the limit") << "abcdef>ghij" << 1 << 8 << QStringList{"abcdef>", "+ghij"};
    // A > is preferred to a space that comes after it.
    QTest::newRow("> rather than a space") << "abcdef> ghi" << 1 << 8 << QStringList{"abcdef>", "+ ghi"};
    QTest::newRow("cut after a space near the limit") << "abcdef ghij" << 1 << 8 << QStringList{"abcdef ", "+ghij"};
    // The only > is at index 2, too far back to use, so the cut falls at the limit: 8 characters,
    // then 3.
    QTest::newRow("a > too far back is no use") << "ab>cdefghij" << 1 << 8 << QStringList{"ab>cdefg", "+hij"};
    // With no > or space, pieces are exactly 8 long: 18 characters give 8, 8 and 2.
    QTest::newRow("cut at the limit") << "abcdefghijklmnopqr" << 1 << 8 << QStringList{"abcdefgh", "+ijklmnop", "+qr"};
    // A line of exactly 8 needs no cut.
    QTest::newRow("break just in reach") << "abcdefgh\nij" << 1 << 8 << QStringList{"abcdefgh", "ij"};
    // 12 characters split into 8 and 4, and the next line starts a new block.
    QTest::newRow("break beyond reach") << "abcdefghijkl\nm" << 1 << 8 << QStringList{"abcdefgh", "+ijkl", "m"};
    // ab stands alone because the next line is too long to join it; the long line's tail kl then
    // groups with m.
    QTest::newRow("long line after short ones")
        << "ab\ncdefghijkl\nm" << 4 << 8 << QStringList{"ab", "cdefghij", "+kl/m"};
    // The surrogate pair sits at indexes 7 and 8, across the limit, so the cut comes before it,
    // after 7 characters.
    QTest::newRow("surrogate pair kept whole")
        << QStringLiteral("abcdefg\U0001F600xyz") << 1 << 8 << QStringList{"abcdefg", QStringLiteral("+\U0001F600xyz")};
    // e and its combining accent sit at indexes 7 and 8, so the cut comes before the e.
    QTest::newRow("combining mark kept with its letter")
        << QStringLiteral("abcdefge\u0301xyz") << 1 << 8 << QStringList{"abcdefg", QStringLiteral("+e\u0301xyz")};
}

void tst_RichTextBlocks::splitter()
{
    QFETCH(QString, text);
    QFETCH(int, linesPerBlock);
    QFETCH(int, maxLength);
    QFETCH(QStringList, blocks);

    BlockSplitter splitter(text, linesPerBlock, maxLength);
    QStringList found;
    QString whole;
    // The bound stops a splitter that runs past the expected block count, and the comparison below
    // then fails.
    while (!splitter.atEnd() && found.size() <= blocks.size()) {
        const BlockSplitter::Block block = splitter.next();
        QString shown = block.text.toString();
        found << (block.continuesLine ? QStringLiteral("+") : QString()) + shown.replace(u'\n', u'/');
        // A '\n' goes before each block except the first, unless the block continues a line; the
        // found.size() test still applies after an empty first block, when whole is empty.
        if (!whole.isEmpty() || found.size() > 1)
            whole += block.continuesLine ? QString() : QStringLiteral("\n");
        whole += block.text;
    }
    QCOMPARE(found, blocks);
    // Rebuilding the exact text proves the blocks neither lose nor add anything.
    QCOMPARE(whole, text);
}

// A file opens as blocks that each stay cheap to lay out, and still shows and
// saves as it was.
void tst_RichTextBlocks::fileBecomesBlocks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("grouped");

    // Two lines are too few to group.
    QTest::newRow("few lines") << QStringLiteral("<p>a</p>\n<p>b</p>\n") << false;
    QTest::newRow("many lines") << manyLines(20000) << true;
    QTest::newRow("many lines without a last break") << manyLines(20000).chopped(1) << true;
    // Grouped blocks count U+2028 as a line break (see the loop below), so a file holding its own
    // U+2028 is left ungrouped.
    QTest::newRow("many lines holding a line separator") << QStringLiteral("a\u2028b\n") + manyLines(20000) << false;
    // A 20000-character line among short lines: the file still groups and that line is cut.
    QTest::newRow("long lines among short ones")
        << manyLines(9000) + oneLine(20000) + QStringLiteral("\n") + manyLines(9000) << true;
}

void tst_RichTextBlocks::fileBecomesBlocks()
{
    QFETCH(QString, text);
    QFETCH(bool, grouped);

    RichTextBox box;
    const QByteArray bytes = text.toUtf8();
    QVERIFY(!load(box, bytes).isEmpty());
    QCOMPARE(box.toPlainText(), text);
    // Loading is neither a modification nor an undo step.
    QVERIFY(!box.document()->isModified());
    QVERIFY(!box.document()->isUndoAvailable());

    int lines = 0;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
        // block.length() includes the block's separator, so length() - 1 is its text.
        QVERIFY(block.length() - 1 <= BlockSplitter::MaxBlockLength + BlockSplitter::LinesPerBlock);
        QCOMPARE(BlockText::groupsLines(block), grouped);
        // A line begins at each block that does not continue one; in grouped blocks each U+2028
        // adds a line. Multiplying by the bool drops that count in ungrouped files, whose U+2028
        // is a character.
        if (!BlockText::continuesLine(block))
            ++lines;
        lines += block.text().count(QChar(QChar::LineSeparator)) * grouped;
    }
    // The text has one more line than '\n' characters: manyLines(20000) ends with a break, so
    // 20001 lines, the last one empty.
    QCOMPARE(lines, text.count(u'\n') + 1);
    if (grouped)
        QVERIFY(box.document()->blockCount() < lines / 8);

    const QString copy = m_dir.filePath(QStringLiteral("copy.html"));
    QVERIFY(box.SaveFile(copy).ok);
    QCOMPARE(TestSupport::readBytes(copy), bytes);
    // Typing and taking it back changes nothing either.
    place(box, box.document()->characterCount() / 2);
    box.insertPlainText(QStringLiteral("x"));
    QVERIFY(box.SaveFile(copy).ok);
    QVERIFY(TestSupport::readBytes(copy) != bytes);
    box.undo();
    QVERIFY(box.SaveFile(copy).ok);
    QCOMPARE(TestSupport::readBytes(copy), bytes);
}

// Each row acts at the cut between a long line's first two pieces, placed at
// the end of the first (0) or the start of the second (1), and then changes
// the line at the cut's place as given.
void tst_RichTextBlocks::editAtCut_data()
{
    // side picks where the cursor starts; at, removed and inserted describe the change from the
    // cut's text offset; selected is the signed selection length, negative when it runs back.
    QTest::addColumn<int>("side");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("at"); // from the cut
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<int>("selected");

    // Enter on either side inserts one '\n' at the cut's offset, because both sides are one place
    // in the text.
    QTest::newRow("Enter at the end of the first block") << 0 << "Return" << 0 << 0 << "\n" << 0;
    QTest::newRow("Enter at the start of the second") << 1 << "Return" << 0 << 0 << "\n" << 0;
    QTest::newRow("Shift+Enter at the start of the second") << 1 << "Shift+Return" << 0 << 0 << "\n" << 0;
    QTest::newRow("Enter and Backspace") << 1 << "Return Backspace" << 0 << 0 << "" << 0;
    // Backspace on either side removes the one character before the cut.
    QTest::newRow("Backspace at the start of the second") << 1 << "Backspace" << -1 << 1 << "" << 0;
    QTest::newRow("Backspace at the end of the first") << 0 << "Backspace" << -1 << 1 << "" << 0;
    QTest::newRow("Backspace twice") << 1 << "Backspace Backspace" << -2 << 2 << "" << 0;
    QTest::newRow("Delete at the end of the first") << 0 << "Delete" << 0 << 1 << "" << 0;
    QTest::newRow("Delete at the start of the second") << 1 << "Delete" << 0 << 1 << "" << 0;
    QTest::newRow("Delete twice") << 0 << "Delete Delete" << 0 << 2 << "" << 0;
    QTest::newRow("typing at the end of the first") << 0 << "yz" << 0 << 0 << "yz" << 0;
    QTest::newRow("typing at the start of the second") << 1 << "yz" << 0 << 0 << "yz" << 0;
    // Right from the end of the first block steps over one character, not over the cut, so y lands
    // 1 past it.
    QTest::newRow("Right passes one character") << 0 << "Right y" << 1 << 0 << "y" << 0;
    QTest::newRow("Left passes one character") << 1 << "Left y" << -1 << 0 << "y" << 0;
    // Shift+Right selects one character forward from the cut, and Shift+Left one back, shown by
    // the sign of selected.
    QTest::newRow("Shift+Right selects one character") << 0 << "Shift+Right" << 0 << 0 << "" << 1;
    QTest::newRow("Shift+Left selects one character") << 1 << "Shift+Left" << 0 << 0 << "" << -1;
    // Typing over the selected character replaces it.
    QTest::newRow("typing over the character past it") << 0 << "Shift+Right y" << 0 << 1 << "y" << 0;
}

void tst_RichTextBlocks::editAtCut()
{
    QFETCH(int, side);
    QFETCH(QString, keys);
    QFETCH(int, at);
    QFETCH(int, removed);
    QFETCH(QString, inserted);
    QFETCH(int, selected);

    // A 10000-character line between two short lines, so it has at least one cut for firstCut to
    // find.
    const QString text = QStringLiteral("<html>\n") + oneLine(10000) + QStringLiteral("\n</html>\n");
    RichTextBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QString path = load(box, text.toUtf8());
    QVERIFY(!path.isEmpty());
    const int cut = firstCut(box);
    QVERIFY(cut > 0);
    const int logical = cut - 1; // where the cut lies in the text

    // cut - 1 ends the first block and cut starts the continuation; both are the same text offset,
    // logical.
    place(box, side == 0 ? cut - 1 : cut);
    press(box, keys);
    QCOMPARE(box.SelLength(), qAbs(selected));
    // text.mid starts at whichever end of the selection comes first in the text.
    if (selected != 0)
        QCOMPARE(box.SelText(), text.mid(qMin(logical, logical + selected), qAbs(selected)));

    QString edited = text;
    edited.replace(logical + at, removed, inserted);
    QCOMPARE(box.toPlainText(), edited);
    QVERIFY(box.SaveFile(path).ok);
    QCOMPARE(TestSupport::readBytes(path), edited.toUtf8());

    // Undo and redo step through every key pressed, checking the model each time, and must return
    // to the original and edited texts.
    undoAll(box);
    QCOMPARE(box.toPlainText(), text);
    redoAll(box);
    QCOMPARE(box.toPlainText(), edited);
    QVERIFY(box.SaveFile(path).ok);
    QCOMPARE(TestSupport::readBytes(path), edited.toUtf8());
}

// A block beside a cut whose text is all taken out leaves no trace: the next
// key acts on the text as the user sees it.
void tst_RichTextBlocks::emptiedBlockBesideCut_data()
{
    // at counts from where the emptied block's text was.
    QTest::addColumn<int>("which"); // 0: the line's first block, 1: the one that continues it
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("at"); // from where the block's text was
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("inserted");

    // Each key list first takes out the selected block's text, by Delete, Backspace or typing over
    // it, and the rest must act as though the emptied block were not there: this Backspace removes
    // the character before the removed text.
    QTest::newRow("first, then Backspace") << 0 << "Delete Backspace" << -1 << 1 << "";
    QTest::newRow("first, then Delete") << 0 << "Delete Delete" << 0 << 1 << "";
    QTest::newRow("first, then Enter") << 0 << "Delete Return" << 0 << 0 << "\n";
    QTest::newRow("first, typed over") << 0 << "y" << 0 << 0 << "y";
    // After emptying, two Shift+Right select the two characters after the removed text, across the
    // cut, and Delete removes them.
    QTest::newRow("first, then a selection past the cut")
        << 0 << "Delete Shift+Right Shift+Right Delete" << 0 << 2 << "";
    QTest::newRow("continuation, then Backspace") << 1 << "Backspace Backspace" << -1 << 1 << "";
    QTest::newRow("continuation, then Delete") << 1 << "Delete Delete" << 0 << 1 << "";
    QTest::newRow("continuation, then Enter") << 1 << "Backspace Return" << 0 << 0 << "\n";
    QTest::newRow("continuation, then a selection back past the cut")
        << 1 << "Delete Shift+Left Shift+Left Delete" << -2 << 2 << "";
}

void tst_RichTextBlocks::emptiedBlockBesideCut()
{
    QFETCH(int, which);
    QFETCH(QString, keys);
    QFETCH(int, at);
    QFETCH(int, removed);
    QFETCH(QString, inserted);

    const QString text = QStringLiteral("<html>\n") + oneLine(10000) + QStringLiteral("\n</html>\n");
    RichTextBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QString path = load(box, text.toUtf8());
    QVERIFY(!path.isEmpty());
    const int cut = firstCut(box);
    QVERIFY(cut > 0);
    // Position cut - 1 lies in the line's first piece and cut in its continuation.
    const QTextBlock block = box.document()->findBlock(which == 0 ? cut - 1 : cut);
    const int from = block.position();
    // to stops before the block's separator, so only the block's text is selected.
    const int to = from + block.length() - 1;
    // A continuation has one cut before it, so its text offset is one less than its position.
    const int logical = which == 0 ? from : from - 1;

    select(box, from, to);
    press(box, keys);
    QString edited = text;
    // The block's text is removed first, then the row's change is applied at its offset from
    // there.
    edited.remove(logical, to - from);
    edited.replace(logical + at, removed, inserted);
    QCOMPARE(box.toPlainText(), edited);
    QVERIFY(box.SaveFile(path).ok);
    QCOMPARE(TestSupport::readBytes(path), edited.toUtf8());
    undoAll(box);
    QCOMPARE(box.toPlainText(), text);
    redoAll(box);
    QCOMPARE(box.toPlainText(), edited);
}

// The text that leaves the control, by any road, has no break at a cut.
void tst_RichTextBlocks::selectionAcrossCut()
{
    const QString text = oneLine(9000);
    RichTextBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY(!load(box, text.toUtf8()).isEmpty());
    const int cut = firstCut(box);
    QVERIFY(cut > 0);
    // Before the cut a position is the text's offset; the cut itself takes
    // a position but no character.
    const QString expected = text.mid(cut - 5, 10);

    // The 11 positions from cut - 5 to cut + 5 include the cut's own, which leaves 10 characters.
    select(box, cut - 5, cut + 5 + 1);
    QCOMPARE(box.SelText(), expected);
    QCOMPARE(box.SelLength(), 10);

    QGuiApplication::clipboard()->clear();
    // Ctrl+Insert copies the selection, and the clipboard must get the same 10 characters.
    QTest::keyClick(&box, Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);

    RichTextBox to;
    // The selection's RTF, put into a second box, must also come out without a break at the cut.
    to.setSelRTF(box.SelRTF());
    QCOMPARE(to.toPlainText(), expected);

    box.selectAll();
    QCOMPARE(box.SelText(), text);
    // SelLength counts characters, not positions, so the cuts do not add to it.
    QCOMPARE(box.SelLength(), text.size());
}

// Lines pasted into the middle of a line's continuation start blocks of their
// own, and the rest of the line still follows on.
void tst_RichTextBlocks::pasteIntoContinuation()
{
    const QString text = oneLine(9000) + QStringLiteral("\nend");
    RichTextBox box;
    const QString path = load(box, text.toUtf8());
    QVERIFY(!path.isEmpty());
    const int cut = firstCut(box);
    QVERIFY(cut > 0);
    // Position cut + 20 is 20 characters into the continuation, which has one cut before it, so
    // its text offset is cut - 1 + 20.
    const int logical = cut - 1 + 20;

    place(box, cut + 20);
    // The pasted CRLF becomes a single '\n' in the text.
    box.setSelText(QStringLiteral("one\r\ntwo\nthree"));
    QString edited = text;
    edited.insert(logical, QStringLiteral("one\ntwo\nthree"));
    QCOMPARE(box.toPlainText(), edited);

    // A paste of a long line is cut up like a loaded one.
    place(box, 0);
    const QString pasted = oneLine(12000);
    box.setSelText(pasted);
    edited.prepend(pasted);
    QCOMPARE(box.toPlainText(), edited);
    // length() includes the separator, so at most MaxBlockLength characters: the pasted line was
    // cut.
    QVERIFY(box.document()->firstBlock().length() <= BlockSplitter::MaxBlockLength + 1);

    QVERIFY(box.SaveFile(path).ok);
    QCOMPARE(TestSupport::readBytes(path), edited.toUtf8());
    // Each paste is one undo step, so two undos restore the loaded text.
    box.undo();
    box.undo();
    QCOMPARE(box.toPlainText(), text);
}

// In blocks that group lines, each key acts on the lines as the user sees them.
void tst_RichTextBlocks::editGroupedLines_data()
{
    // change is parsed below as offset from the line's start, count removed and text inserted.
    QTest::addColumn<int>("line"); // placed at the start of this line
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("change"); // "line:removed:inserted" at the line's start

    QTest::newRow("Enter") << 5 << "Return"
                           << "0:0:\n";
    QTest::newRow("Backspace merges two lines") << 5 << "Backspace"
                                                << "-1:1:";
    QTest::newRow("Delete at a line's end merges two lines") << 5 << "Left Delete"
                                                             << "-1:1:";
    // Left, then Right back over the break, then one more Right: y lands one character into the
    // line.
    QTest::newRow("Left and Right pass the break as one") << 5 << "Left Right Right y"
                                                          << "1:0:y";
    QTest::newRow("typing") << 40 << "abc"
                            << "0:0:abc";
}

void tst_RichTextBlocks::editGroupedLines()
{
    QFETCH(int, line);
    QFETCH(QString, keys);
    QFETCH(QString, change);

    const QString text = manyLines(20000);
    RichTextBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QString path = load(box, text.toUtf8());
    QVERIFY(!path.isEmpty());
    // The first block groups lines, so every row edits inside grouped blocks.
    QVERIFY(BlockText::groupsLines(box.document()->firstBlock()));

    int start = 0;
    // start becomes the text offset of the first character of the given line.
    for (int i = 0; i < line; ++i)
        start = text.indexOf(u'\n', start) + 1;
    // Without cuts before it, the text's offset is the document's position.
    place(box, start);
    press(box, keys);

    // For example "-1:1:" splits into -1, 1 and an empty insertion.
    const QStringList parts = change.split(QLatin1Char(':'));
    QString edited = text;
    edited.replace(start + parts.at(0).toInt(), parts.at(1).toInt(), parts.at(2));
    QVERIFY(box.SaveFile(path).ok);
    QCOMPARE(TestSupport::readBytes(path), edited.toUtf8());
    undoAll(box);
    QVERIFY(box.SaveFile(path).ok);
    QCOMPARE(TestSupport::readBytes(path), text.toUtf8());
}

void tst_RichTextBlocks::deleteToEndOfLineStopsAtTheLine()
{
    // Some platforms bind no key to this action, so the test is skipped there.
    const QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::DeleteEndOfLine);
    if (keys.isEmpty())
        QSKIP("this platform has no key that deletes to the end of a line");
    const QString text = manyLines(20000);
    RichTextBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY(!load(box, text.toUtf8()).isEmpty());
    place(box, 3);
    QTest::keySequence(&box, keys.first());
    QString edited = text;
    edited.remove(3, text.indexOf(u'\n') - 3);
    QCOMPARE(box.toPlainText(), edited);
}

// A file that holds U+2028 of its own keeps it as a character, whatever is
// typed around it.
void tst_RichTextBlocks::lineSeparatorStaysACharacter()
{
    // The first line holds U+2028 at offset 4, between a and b. A file with its own separator is
    // not grouped and these lines are short, so positions equal offsets.
    const QString text = QStringLiteral("<p>a\u2028b</p>\n") + manyLines(20000);
    RichTextBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QString path = load(box, text.toUtf8());
    QVERIFY(!path.isEmpty());
    // Saving right after loading must give back the file byte for byte.
    QVERIFY(box.SaveFile(path).ok);
    QCOMPARE(TestSupport::readBytes(path), text.toUtf8());

    // Position 5 is before b. Shift+Return adds a break and x is typed and erased, which leaves
    // one '\n' inserted at 5.
    place(box, 5);
    press(box, QStringLiteral("Shift+Return x Backspace"));
    place(box, 3);
    press(box, QStringLiteral("Return"));
    // Inserting at 5 before 3 keeps offset 3 valid in the original text.
    QString edited = text;
    edited.insert(5, QStringLiteral("\n"));
    edited.insert(3, QStringLiteral("\n"));
    QVERIFY(box.SaveFile(path).ok);
    QCOMPARE(TestSupport::readBytes(path), edited.toUtf8());
    // The only U+2028 left is the file's own; the Shift+Return came out as '\n'.
    QCOMPARE(box.toPlainText().count(QChar(QChar::LineSeparator)), 1);
}

// A minified page of 3 MB on one line: it opens cut into blocks, takes typing
// anywhere, and saves as one line again.
void tst_RichTextBlocks::oneLineOfThreeMegabytes()
{
    // 3 MiB of characters on one line; the é in each piece makes the UTF-8 file bigger still.
    const QString text = oneLine(3 * 1024 * 1024);
    RichTextBox box;
    box.resize(600, 400);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QString path = load(box, text.toUtf8());
    QVERIFY(!path.isEmpty());
    // More blocks than size / MaxBlockLength shows the line was cut throughout.
    QVERIFY(box.document()->blockCount() > text.size() / BlockSplitter::MaxBlockLength);

    // From the end backwards, so that each place in the text still holds
    // when the next is worked out.
    QString edited = text;
    const int end = BlockText::endPosition(box.document());
    for (const int position : {end, end / 2, 0}) {
        // at is the text offset of the position, counted by BlockText::length from the document's
        // start.
        const int at = BlockText::length(box.document(), 0, position);
        place(box, position);
        // Typing "<i>", then Backspace to remove the >, then Delete to remove the character after
        // the cursor leaves "<i" in place of one character, or appended at the end where nothing
        // follows.
        QTest::keyClicks(&box, QStringLiteral("<i>"));
        QTest::keyClick(&box, Qt::Key_Backspace);
        QTest::keyClick(&box, Qt::Key_Delete);
        edited.replace(at, at < edited.size() ? 1 : 0, QStringLiteral("<i"));
        QCOMPARE(box.toPlainText(), edited);
    }

    QVERIFY(box.SaveFile(path).ok);
    const QByteArray saved = TestSupport::readBytes(path);
    // The cuts are never written as breaks, so the saved file stays one line.
    QVERIFY(!saved.contains('\n'));
    QCOMPARE(saved, edited.toUtf8());
    undoAll(box);
    QVERIFY(box.SaveFile(path).ok);
    QCOMPARE(TestSupport::readBytes(path), text.toUtf8());
}

// A large text put in place of a selection goes in as runs of blocks; at
// either end it meets blocks of every kind, whose marks it must not take on.
void tst_RichTextBlocks::largeReplacement_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("inserted");

    // grouped has 20000 short lines. withLongLine has 10000 short lines, a 9000-character line
    // that gets cut, then 100 more, so offsets from line onward fall inside that long line.
    const QString grouped = manyLines(20000);
    const QString before = manyLines(10000);
    const QString withLongLine = before + oneLine(9000) + QStringLiteral("\n") + manyLines(100);
    // line is the text offset where the long line begins.
    const int line = int(before.size());
    const QString small = QStringLiteral("one\ntwo\nthree");
    const struct
    {
        const char *name;
        QString text;
        int from;
        int to;
    } places[] = {
        {"grouped, mid-line", grouped, 103, 103},
        {"grouped, across groups", grouped, 50, 5000},
        {"grouped, everything", grouped, 0, int(grouped.size())},
        {"in a continuation", withLongLine, line + 5000, line + 5000},
        {"across cuts", withLongLine, line + 1000, line + 8000},
        {"from grouped lines into a continuation", withLongLine, 100, line + 3000},
        {"from a continuation into grouped lines", withLongLine, line + 7000, int(withLongLine.size()) - 500},
        {"into a small text", small, 5, 5},
    };
    // The insertions are only short lines, short lines with a long line at each end, or short
    // lines with a break at each end.
    const struct
    {
        const char *name;
        QString text;
    } insertions[] = {
        {"short lines", manyLines(15000)},
        {"long lines at both ends", oneLine(5000) + QStringLiteral("\n") + manyLines(12000) + oneLine(5000)},
        {"breaks at both ends", QStringLiteral("\n") + manyLines(12000) + QStringLiteral("\n")},
    };
    // Every place is paired with every insertion: 8 places by 3 insertions make 24 rows.
    for (const auto &place : places) {
        for (const auto &insertion : insertions)
            QTest::addRow("%s, %s", place.name, insertion.name)
                << place.text << place.from << place.to << insertion.text;
    }
}

void tst_RichTextBlocks::largeReplacement()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, inserted);

    RichTextBox box;
    const QString path = load(box, text.toUtf8());
    QVERIFY(!path.isEmpty());
    // Whether the file grouped its lines decides the format every block must carry afterwards.
    const bool grouped = BlockText::groupsLines(box.document()->firstBlock());
    // positionOf turns the text offsets into positions across any cuts, and the SelText check
    // confirms the mapping.
    select(box, positionOf(box, from), positionOf(box, to));
    QCOMPARE(box.SelText(), text.mid(from, to - from));

    box.setSelText(inserted);
    QString edited = text;
    edited.replace(from, to - from, inserted);
    QCOMPARE(box.toPlainText(), edited);
    QVERIFY(!box.textCursor().hasSelection());
    // The cursor ends right after the inserted text, at offset from + inserted.size().
    QCOMPARE(BlockText::length(box.document(), 0, box.textCursor().position()), from + inserted.size());
    // Every block keeps the marks of its kind and no more, none grows past
    // what a loaded block and a pasted one make together, and no cut has an
    // empty block beside it.
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
        const bool continues = BlockText::continuesLine(block);
        QCOMPARE(block.blockFormat(), BlockText::format(grouped, continues));
        QVERIFY(block.length() <= 2 * (BlockSplitter::MaxBlockLength + BlockSplitter::LinesPerBlock));
        // length() > 1 means a block holds at least one character besides its separator.
        if (continues)
            QVERIFY(block.length() > 1 && block.previous().length() > 1);
    }
    QVERIFY(box.SaveFile(path).ok);
    QCOMPARE(TestSupport::readBytes(path), edited.toUtf8());

    // The whole replacement is one undo step and loading adds none, so one undo empties the stack.
    box.undo();
    QCOMPARE(box.toPlainText(), text);
    QVERIFY(!box.document()->isUndoAvailable());
    box.redo();
    QCOMPARE(box.toPlainText(), edited);
}

// A line separator that comes in by any way into a document whose lines share
// blocks is still a character when the text comes out, and the edit undoes
// in one step.
void tst_RichTextBlocks::lineSeparatorPutInStaysACharacter_data()
{
    // way picks how the text goes in: setSelText, setSelRTF from RtfWriter, or a committed input
    // method event.
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("inserted");

    const QString separated = QStringLiteral("x\u2028y");
    // Offset 1003 lies inside a line.
    QTest::newRow("pasted inside a line") << "paste" << 1003 << 1003 << separated;
    QTest::newRow("pasted at the start of a block") << "paste" << 0 << 0 << separated;
    QTest::newRow("pasted at a line's end") << "paste" << 21 << 21 << separated;
    // Replacing 20 to 900 spans lines in two blocks.
    QTest::newRow("pasted over lines of two blocks") << "paste" << 20 << 900 << separated;
    QTest::newRow("pasted alone") << "paste" << 1003 << 1003 << QStringLiteral("\u2028");
    QTest::newRow("pasted with line breaks") << "paste" << 1003 << 1003 << QStringLiteral("a\nb\u2028c\nd");
    // Replaces 7 characters with RTF built from the same text.
    QTest::newRow("from markup") << "markup" << 1003 << 1010 << separated;
    QTest::newRow("from an input method") << "input method" << 1003 << 1003 << separated;
}

void tst_RichTextBlocks::lineSeparatorPutInStaysACharacter()
{
    QFETCH(QString, way);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, inserted);

    const QString text = manyLines(20000);
    RichTextBox box;
    const QString path = load(box, text.toUtf8());
    QVERIFY(!path.isEmpty());
    // The document must be grouped, where U+2028 otherwise marks where lines join.
    QVERIFY(BlockText::groupsLines(box.document()->firstBlock()));
    select(box, positionOf(box, from), positionOf(box, to));
    if (way == "paste") {
        box.setSelText(inserted);
    } else if (way == "markup") {
        // RtfWriter turns the plain text into RTF in the box's font family, and setSelRTF puts it
        // in place of the selection.
        box.setSelRTF(RtfWriter::write(inserted, RtfFont{box.font().family()}));
    } else {
        QInputMethodEvent event;
        // A commit string with no preedit is inserted as though typed.
        event.setCommitString(inserted);
        QApplication::sendEvent(&box, &event);
    }
    QString edited = text;
    edited.replace(from, to - from, inserted);
    // The inserted U+2028 shows in the text as itself, the cursor ends right after the insertion,
    // and one undo takes the whole edit back.
    QCOMPARE(box.toPlainText(), edited);
    QCOMPARE(BlockText::length(box.document(), 0, box.textCursor().position()), from + inserted.size());
    QVERIFY(box.SaveFile(path).ok);
    QCOMPARE(TestSupport::readBytes(path), edited.toUtf8());
    box.undo();
    QCOMPARE(box.toPlainText(), text);
}

QTEST_MAIN(tst_RichTextBlocks)
#include "tst_richtextblocks.moc"
