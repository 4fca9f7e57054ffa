#include "TestSupport.h"
#include "platform/editor/EditorPanels.h"
#include "platform/editor/RichTextBox.h"
#include "platform/text/BlockSplitter.h"
#include "platform/text/BlockText.h"

#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

// Typing into a large file, whose short lines share blocks, must look and
// undo exactly as it does in a plain edit control that holds one line a
// block. Each test puts the same text into both and compares them.
namespace {

constexpr int Lines = 20000;
constexpr int Long = 5; // the line in each group of lines that wraps

// Lines of one group share a block: none is long enough to end a group early.
QString groupedText()
{
    QString text;
    for (int i = 0; i < Lines; ++i) {
        if (i % BlockSplitter::LinesPerBlock == Long) {
            for (int word = 0; word < 40; ++word)
                text += QStringLiteral("w%1-%2 ").arg(i).arg(word);
        } else if (i % 7 != 0) {
            text += QStringLiteral("<p id=\"p%1\">line %1</p>").arg(i);
        }
        text += u'\n';
    }
    return text;
}

int positionOf(const QString &text, int line, int column)
{
    int at = 0;
    for (int i = 0; i < line; ++i)
        at = text.indexOf(u'\n', at) + 1;
    return at + column;
}

// "line:column", or "line:column-line:column" for a selection from the first
// to the second.
void select(QPlainTextEdit &edit, const QString &text, const QString &where)
{
    const auto position = [&text](const QString &place) {
        const QStringList parts = place.split(u':');
        return positionOf(text, parts.at(0).toInt(), parts.at(1).toInt());
    };
    const QStringList ends = where.split(u'-');
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(position(ends.first()));
    cursor.setPosition(position(ends.last()), QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
}

// Steps separated by spaces: "@line:column" (or a selection, as select()
// takes it), "type:text", a key by name, "paste:text", "undo", "redo".
void act(QPlainTextEdit &edit, const QString &text, const QString &step)
{
    if (step.startsWith(u'@')) {
        select(edit, text, step.mid(1));
    } else if (step.startsWith(QLatin1String("type:"))) {
        QTest::keyClicks(&edit, step.mid(5));
    } else if (step.startsWith(QLatin1String("paste:"))) {
        if (auto *box = qobject_cast<RichTextBox *>(&edit)) {
            box->setSelText(step.mid(6));
        } else {
            QTextCursor cursor = edit.textCursor();
            cursor.beginEditBlock();
            cursor.insertText(step.mid(6));
            cursor.endEditBlock();
            edit.setTextCursor(cursor);
        }
    } else if (step == QLatin1String("undo")) {
        edit.undo();
    } else if (step == QLatin1String("redo")) {
        edit.redo();
    } else {
        const QHash<QString, Qt::Key> keys{{"Backspace", Qt::Key_Backspace}, {"Delete", Qt::Key_Delete},
                                           {"Left", Qt::Key_Left},           {"Right", Qt::Key_Right},
                                           {"Down", Qt::Key_Down},           {"End", Qt::Key_End}};
        QVERIFY2(keys.contains(step), qPrintable(step));
        QTest::keyClick(&edit, keys.value(step));
    }
}

QString where(const QPlainTextEdit &edit)
{
    const QTextCursor cursor = edit.textCursor();
    return QStringLiteral("%1-%2").arg(cursor.anchor()).arg(cursor.position());
}

// The text position shown at the left of each line of the view.
QList<int> view(const QPlainTextEdit &edit)
{
    QList<int> shown;
    const int step = qMax(1, edit.fontMetrics().height() / 2);
    for (int y = 1; y < edit.viewport()->height(); y += step)
        shown << edit.cursorForPosition(QPoint(1, y)).position();
    return shown;
}

// Both show the same lines in the same places. A view scrolled to a line
// inside a block may keep a fraction of a pixel that one line a block does
// not, and the caret then shows a pixel apart.
void compareViews(const QPlainTextEdit &box, const QPlainTextEdit &plain)
{
    QCOMPARE(view(box), view(plain));
    const QRect caret = box.cursorRect();
    const QRect expected = plain.cursorRect();
    QCOMPARE(caret.left(), expected.left());
    QVERIFY2(qAbs(caret.top() - expected.top()) <= 1,
             qPrintable(QStringLiteral("caret at y %1, expected %2").arg(caret.top()).arg(expected.top())));
}

// The view with this position's line at the top: from the end, going back to
// a place above the view brings its line to the top.
void scrollTo(QPlainTextEdit &edit, int position)
{
    QTextCursor cursor = edit.textCursor();
    cursor.movePosition(QTextCursor::End);
    edit.setTextCursor(cursor);
    cursor.setPosition(position);
    edit.setTextCursor(cursor);
}

} // namespace

class tst_RichTextTyping : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void separatorsToBreaks_data();
    void separatorsToBreaks();
    void undoLikePlainEdit_data();
    void undoLikePlainEdit();
    void viewLikePlainEdit_data();
    void viewLikePlainEdit();

private:
    void open(RichTextBox &box, QPlainTextEdit &plain);

    QTemporaryDir m_dir;
    QString m_text;
    QString m_path;
};

void tst_RichTextTyping::initTestCase()
{
    m_text = groupedText();
    m_path = m_dir.filePath(QStringLiteral("page.html"));
    QVERIFY(TestSupport::writeBytes(m_path, m_text.toUtf8()));
}

void tst_RichTextTyping::cleanup()
{
    TestSupport::deleteAllWindows();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

// Both shown alike, the large file in the box and the same text in the plain
// control as one line a block.
void tst_RichTextTyping::open(RichTextBox &box, QPlainTextEdit &plain)
{
    QVERIFY(box.LoadFile(m_path).ok);
    QVERIFY(BlockText::groupsLines(box.document()->firstBlock()));
    // The rows count on groups of whole lines, each starting where a
    // multiple of the group's size of lines starts.
    const int group = 64 * BlockSplitter::LinesPerBlock;
    QCOMPARE(box.document()->findBlock(positionOf(m_text, group, 3)).position(), positionOf(m_text, group, 0));
    plain.setFont(box.font());
    plain.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    plain.setPlainText(m_text);
    // Line numbers would narrow the text beside the plain control's.
    box.panels()->setLineNumbersShown(false);
    for (QPlainTextEdit *edit : {static_cast<QPlainTextEdit *>(&box), &plain}) {
        edit->resize(480, 320);
        edit->show();
        QVERIFY(QTest::qWaitForWindowExposed(edit));
    }
    QCOMPARE(box.viewport()->width(), plain.viewport()->width());
}

// '|' is a line separator in a block that groups lines, '/' a block break;
// every position keeps its place in the text.
void tst_RichTextTyping::separatorsToBreaks_data()
{
    QTest::addColumn<QString>("blocks");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("isolated");

    QTest::newRow("middle line") << "a|bb|c" << 3 << "a/bb/c";
    QTest::newRow("at a line's start") << "a|bb|c" << 2 << "a/bb/c";
    QTest::newRow("at a line's end") << "a|bb|c" << 4 << "a/bb/c";
    QTest::newRow("first line") << "a|bb|c" << 0 << "a/bb|c";
    QTest::newRow("last line") << "a|bb|c" << 6 << "a|bb/c";
    QTest::newRow("empty line") << "a||c" << 2 << "a//c";
    QTest::newRow("line alone in its block") << "a|b/cc/d|e" << 5 << "a|b/cc/d|e";
    QTest::newRow("in a later block") << "a|b/c|dd|e" << 6 << "a|b/c/dd/e";
}

void tst_RichTextTyping::separatorsToBreaks()
{
    QFETCH(QString, blocks);
    QFETCH(int, position);
    QFETCH(QString, isolated);

    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.setBlockFormat(BlockText::format(true, false));
    const QStringList parts = blocks.split(u'/');
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            cursor.insertBlock(BlockText::format(true, false));
        cursor.insertText(QString(parts.at(i)).replace(u'|', QChar(QChar::LineSeparator)));
    }
    document.clearUndoRedoStacks();
    QList<QTextCursor> places;
    for (int at = 0; at <= BlockText::endPosition(&document); ++at)
        places << QTextCursor(&document);
    for (int at = 0; at < places.size(); ++at)
        places[at].setPosition(at);
    const QString text = BlockText::text(&document, 0, BlockText::endPosition(&document));

    QTextCursor cutting(&document);
    cutting.beginEditBlock();
    for (const int at : BlockText::separatorsAround(&document, position))
        BlockText::separatorToBreak(cutting, at);
    cutting.endEditBlock();

    QStringList found;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QVERIFY(BlockText::groupsLines(block));
        QVERIFY(!BlockText::continuesLine(block));
        found << block.text().replace(QChar(QChar::LineSeparator), u'|');
    }
    QCOMPARE(found.join(u'/'), isolated);
    QCOMPARE(BlockText::text(&document, 0, BlockText::endPosition(&document)), text);
    for (int at = 0; at < places.size(); ++at)
        QCOMPARE(places.at(at).position(), at);
    // One step of the undo history takes it all back.
    if (isolated != blocks) {
        document.undo();
        QCOMPARE(document.blockCount(), int(parts.size()));
        QCOMPARE(BlockText::text(&document, 0, BlockText::endPosition(&document)), text);
        QVERIFY(!document.isUndoAvailable());
    }
}

// After every step the texts and selections agree, and then each undo takes
// back the same.
void tst_RichTextTyping::undoLikePlainEdit_data()
{
    QTest::addColumn<QString>("steps");

    const int g = 64 * BlockSplitter::LinesPerBlock;
    const auto at = [g](int line, int column) { return QStringLiteral("@%1:%2").arg(g + line).arg(column); };
    QTest::newRow("typing") << at(3, 4) + " type:abc";
    QTest::newRow("typing on a group's first and last lines")
        << at(0, 2) + " type:ab " + at(-1, 1) + " type:cd " + at(15, 0) + " type:ef";
    QTest::newRow("typing on an empty line") << at(12, 0) + " type:ab";
    QTest::newRow("typing in two places") << at(3, 4) + " type:ab " + at(9, 1) + " type:cd";
    QTest::newRow("typing, then again where it ended")
        << at(3, 4) + " type:ab " + at(9, 1) + " type:c " + at(3, 6) + " type:d";
    QTest::newRow("typing on after a move and back") << at(3, 4) + " type:ab Left Right type:cd";
    QTest::newRow("typing on the next line") << at(3, 4) + " type:ab Down type:cd End type:ef";
    // A paste leaves its line in a shared block; typing where it ended becomes part of
    // its step, even across an undo that left nothing behind.
    QTest::newRow("typing after a paste") << at(3, 4) + " paste:xyz type:ab";
    QTest::newRow("typing after an undo")
        << at(3, 4) + " paste:ab " + at(9, 1) + " type:c undo " + at(3, 6) + " type:d";
    QTest::newRow("typing where an undone deletion was")
        << at(3, 4) + " paste:ab " + at(9, 1) + " Delete undo " + at(3, 6) + " type:d";
    QTest::newRow("typing after undo and redo") << at(3, 4) + " paste:ab undo redo type:c";
    QTest::newRow("typing over a selection") << at(3, 2) + "-" + QString::number(g + 3) + ":6 type:ab";
    QTest::newRow("typing over a selection made backwards")
        << at(3, 6) + "-" + QString::number(g + 3) + ":2 type:ab undo type:c";
    QTest::newRow("typing over a selection of lines") << at(3, 2) + "-" + QString::number(g + 5) + ":6 type:ab";
    QTest::newRow("typing over a selection across groups") << at(14, 2) + "-" + QString::number(g + 17) + ":3 type:ab";
    QTest::newRow("deleting and typing") << at(3, 4) + " Backspace Backspace type:ab Delete Delete type:c";
    QTest::newRow("typing into a wrapped line") << at(Long, 150) + " type:abc";
}

void tst_RichTextTyping::undoLikePlainEdit()
{
    QFETCH(QString, steps);

    RichTextBox box;
    QPlainTextEdit plain;
    open(box, plain);
    for (const QString &step : steps.split(u' ')) {
        act(box, m_text, step);
        act(plain, m_text, step);
        QCOMPARE(box.toPlainText(), plain.toPlainText());
        QCOMPARE(where(box), where(plain));
    }
    for (int undone = 0; plain.document()->isUndoAvailable(); ++undone) {
        QVERIFY2(box.document()->isUndoAvailable(), qPrintable(QString::number(undone)));
        box.undo();
        plain.undo();
        QCOMPARE(box.toPlainText(), plain.toPlainText());
        QCOMPARE(where(box), where(plain));
    }
    QVERIFY(!box.document()->isUndoAvailable());
    QCOMPARE(box.toPlainText(), m_text);
    QVERIFY(!box.document()->isModified());
}

// The view holds the same text before and after each key, and shows the same
// as the plain control.
void tst_RichTextTyping::viewLikePlainEdit_data()
{
    QTest::addColumn<int>("topLine");
    QTest::addColumn<int>("topColumn");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");

    // Lines within the group; a group's line Long wraps over several.
    QTest::newRow("group wholly in view") << -3 << 0 << 8 << 2;
    QTest::newRow("group starting above the view") << 3 << 0 << 8 << 4;
    QTest::newRow("typing on the view's first line") << 3 << 0 << 3 << 2;
    QTest::newRow("group's first line at the view's top") << 0 << 0 << 0 << 3;
    QTest::newRow("group's last line") << 10 << 0 << 15 << 1;
    QTest::newRow("view starting inside the line typed into") << Long << 150 << Long << 200;
    QTest::newRow("view starting inside a wrapped line") << Long << 150 << 9 << 1;
    QTest::newRow("typing below the view") << -60 << 0 << 8 << 2;
    QTest::newRow("typing above the view") << 40 << 0 << 8 << 2;
}

void tst_RichTextTyping::viewLikePlainEdit()
{
    QFETCH(int, topLine);
    QFETCH(int, topColumn);
    QFETCH(int, line);
    QFETCH(int, column);

    RichTextBox box;
    QPlainTextEdit plain;
    open(box, plain);
    const int g = 64 * BlockSplitter::LinesPerBlock;
    for (QPlainTextEdit *edit : {static_cast<QPlainTextEdit *>(&box), &plain}) {
        scrollTo(*edit, positionOf(m_text, g + topLine, topColumn));
        select(*edit, m_text, QStringLiteral("%1:%2").arg(g + line).arg(column));
    }
    compareViews(box, plain);
    for (const QChar c : QStringLiteral("xyz")) {
        QTest::keyClicks(&box, QString(c));
        QTest::keyClicks(&plain, QString(c));
        compareViews(box, plain);
    }
    QCOMPARE(box.toPlainText(), plain.toPlainText());
}

QTEST_MAIN(tst_RichTextTyping)
#include "tst_richtexttyping.moc"
