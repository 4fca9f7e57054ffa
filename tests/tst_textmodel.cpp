#include "RandomText.h"
#include "platform/text/LineIndex.h"
#include "platform/text/TextModel.h"

#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <vector>

// The text model on a document of its own, with no widget, and block limits
// so small that a few lines take the paths a large file takes: lines grouped
// into blocks, and lines cut into pieces. Every answer is checked against the
// plain text it should hold.
namespace {

constexpr qsizetype Never = std::numeric_limits<qsizetype>::max();

BlockLimits tiny(bool grouped)
{
    BlockLimits limits;
    limits.linesPerBlock = 3;
    limits.longestBlock = 6;
    limits.groupingFrom = grouped ? 0 : Never;
    return limits;
}

bool load(TextModel &model, const QString &text, bool origins = false)
{
    return model.load(text, text.contains(QChar::LineSeparator), origins, Never,
                      [](qsizetype, qsizetype) { return true; });
}

// The document position of each offset into the model's text: a cut between
// pieces of a line is a position of the document but no character.
QList<int> positionsOf(const TextModel &model)
{
    QList<int> positions;
    for (int position = 0; position <= model.endPosition(); ++position) {
        if (positions.size() == model.length(0, position))
            positions.append(position);
    }
    return positions;
}

// Everything the model answers, against the text it should hold.
void compare(const TextModel &model, const QString &expected)
{
    const QString fault = model.checkInvariants();
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(model.text(), expected);
    const QStringList lines = expected.split(QLatin1Char('\n'));
    QCOMPARE(model.lineCount(), lines.size());
    const QList<int> positions = positionsOf(model);
    QCOMPARE(positions.size(), expected.size() + 1);
    // Every position of the document, cuts too, as an offset into the text.
    QCOMPARE(model.textLength(), expected.size());
    for (int position = 0; position <= model.endPosition(); ++position)
        QCOMPARE(model.offset(position), model.length(0, position));
    qsizetype offset = 0;
    for (int line = 0; line < lines.size(); ++line) {
        QCOMPARE(model.lineText(line), lines.at(line));
        QCOMPARE(model.length(0, model.lineStart(line)), offset);
        QCOMPARE(model.length(0, model.lineEnd(line)), offset + lines.at(line).size());
        offset += lines.at(line).size() + 1;
    }
    int line = 0;
    for (qsizetype i = 0; i <= expected.size(); ++i) {
        QCOMPARE(model.lineOf(positions.at(i)), line);
        if (i < expected.size() && expected.at(i) == u'\n')
            ++line;
    }
    QCOMPARE(model.lineStart(lines.size()), -1);
    QCOMPARE(model.lineText(-1), QString());

    // Offsets and positions, lines and columns, both ways. A seam is one
    // offset at two positions: the end of a piece and the start of the next.
    QCOMPARE(model.textLength(), expected.size());
    for (int position = 0; position <= model.endPosition(); ++position) {
        const int offset = int(model.length(0, position));
        QCOMPARE(model.offset(position), offset);
        const TextModel::LineColumn at = model.lineColumn(position);
        QCOMPARE(at.line, model.lineOf(position));
        QCOMPARE(at.column, offset - model.length(0, model.lineStart(at.line)));
    }
    for (qsizetype i = 0; i <= expected.size(); ++i) {
        const int after = model.position(int(i));
        const int before = model.position(int(i), TextModel::Seam::Before);
        QCOMPARE(before, positions.at(i));
        QCOMPARE(model.offset(after), int(i));
        QVERIFY(before <= after && after - before <= 1);
    }
    offset = 0;
    for (int line = 0; line < lines.size(); ++line) {
        const int length = int(lines.at(line).size());
        for (int column = 0; column <= length; ++column)
            QCOMPARE(model.offset(model.position(line, column)), int(offset) + column);
        QCOMPARE(model.position(line, length + 5), model.lineEnd(line));
        offset += length + 1;
    }
    QCOMPARE(model.position(lines.size() + 3, 0), model.lineStart(int(lines.size()) - 1));
    QCOMPARE(model.snapshot().text, expected);
    QCOMPARE(model.snapshot().revision, model.revision());
}

// What a listener keeps of the text from the changes alone, as the recovery
// journal does: the characters at the offsets told, and the lines.
class Journal
{
public:
    explicit Journal(TextModel &model)
        : m_model(model)
        , m_text(model.text())
        , m_lines(m_text.split(QLatin1Char('\n')))
        , m_revision(model.revision())
    {
        QObject::connect(&model, &TextModel::changed, &m_receiver, [this](const TextChange &change) { told(change); });
    }

    void told(const TextChange &change)
    {
        const QString now = m_model.text();
        QVERIFY(change.offset >= 0 && change.offset + change.charsRemoved <= m_text.size());
        QCOMPARE(change.revision, ++m_revision);
        QCOMPARE(change.revision, m_model.revision());
        QCOMPARE(m_model.offset(change.from), change.offset);
        QCOMPARE(m_model.offset(change.to), change.offset + change.charsAdded);
        m_text.replace(change.offset, change.charsRemoved, now.mid(change.offset, change.charsAdded));
        QCOMPARE(m_text, now);
        const QStringList lines = now.split(QLatin1Char('\n'));
        QVERIFY(change.removed >= 1 && change.added >= 1);
        QVERIFY(change.first + change.removed <= m_lines.size());
        m_lines.remove(change.first, change.removed);
        for (int i = 0; i < change.added; ++i)
            m_lines.insert(change.first + i, lines.at(change.first + i));
        QCOMPARE(m_lines, lines);
        ++m_changes;
        m_largest = qMax(m_largest, qMax(change.charsAdded, change.charsRemoved));
    }

    const QString &text() const { return m_text; }
    int changes() const { return m_changes; }
    qsizetype largest() const { return m_largest; }

private:
    TextModel &m_model;
    QObject m_receiver;
    QString m_text;
    QStringList m_lines;
    quint64 m_revision;
    int m_changes = 0;
    qsizetype m_largest = 0;
};

struct Replace
{
    int from; // offsets into the text, not positions
    int to;
    QString text;
};

void replace(TextModel &model, const Replace &edit)
{
    const QList<int> positions = positionsOf(model);
    QTextCursor cursor(model.document());
    cursor.setPosition(positions.at(edit.from));
    cursor.setPosition(positions.at(edit.to), QTextCursor::KeepAnchor);
    cursor.beginEditBlock();
    model.insert(cursor, edit.text);
    cursor.endEditBlock();
}

} // namespace

Q_DECLARE_METATYPE(QList<Replace>)

class tst_TextModel : public QObject
{
    Q_OBJECT

private slots:
    void index();
    void loads_data();
    void loads();
    void largeTextHandedOver_data();
    void largeTextHandedOver();
    void edits_data();
    void edits();
    void randomEdits_data();
    void randomEdits();
    void keysNearCuts();
    void removeToLineEnd();
    void origins();
    void loadIsOneChange();
    void keystrokeChangesAreSmall_data();
    void keystrokeChangesAreSmall();
    void snapshots();
    void snapshotTakenInStretches();
};

// The index alone, against a plain list of the same blocks.
void tst_TextModel::index()
{
    QRandomGenerator random(99);
    LineIndex index;
    std::vector<LineIndex::Block> blocks{LineIndex::Block()};
    for (int round = 0; round < 3000; ++round) {
        const int first = random.bounded(int(blocks.size()) + 1);
        const int count = random.bounded(qMin<int>(4, int(blocks.size()) - first + 1));
        std::vector<LineIndex::Block> made(random.bounded(round % 100 == 0 ? 300 : 4));
        for (LineIndex::Block &block : made)
            block = {random.bounded(1, 9), random.bounded(3), random.bounded(-1, 50), random.bounded(2)};
        if (int(blocks.size()) - count + int(made.size()) == 0)
            continue;
        index.replace(first, count, made.data(), int(made.size()));
        blocks.erase(blocks.begin() + first, blocks.begin() + first + count);
        blocks.insert(blocks.begin() + first, made.begin(), made.end());

        QCOMPARE(index.blockCount(), int(blocks.size()));
        int position = 0;
        int breaks = 0;
        int cuts = 0;
        int number = 0;
        for (const LineIndex::Block &block : blocks) {
            const LineIndex::Before before = index.before(number);
            QCOMPARE(before.position, position);
            QCOMPARE(before.breaks, breaks);
            QCOMPARE(before.cuts, cuts);
            QCOMPARE(index.at(number).cuts, block.cuts);
            // Its offsets are its positions less the cuts up to it.
            const int offsets = block.length - block.cuts;
            if (offsets > 0) {
                QCOMPARE(index.blockAtOffset(position - cuts), number);
                QCOMPARE(index.blockAtOffset(position - cuts + offsets - 1), number);
            }
            QCOMPARE(index.at(number).origin, block.origin);
            QCOMPARE(index.blockAt(position), number);
            QCOMPARE(index.blockAt(position + block.length - 1), number);
            for (int n = breaks + 1; n <= breaks + block.breaks; ++n) {
                int breaksBefore = -1;
                QCOMPARE(index.blockOfBreak(n, &breaksBefore), number);
                QCOMPARE(breaksBefore, breaks);
            }
            position += block.length;
            breaks += block.breaks;
            cuts += block.cuts;
            ++number;
        }
        QCOMPARE(index.totalLength(), position);
        QCOMPARE(index.totalBreaks(), breaks);
        QCOMPARE(index.totalCuts(), cuts);
        std::vector<int> origins;
        index.forEach([&origins](const LineIndex::Block &block) { origins.push_back(block.origin); });
        QCOMPARE(int(origins.size()), number);
        for (int i = 0; i < number; ++i)
            QCOMPARE(origins.at(i), blocks.at(i).origin);
    }
}

void tst_TextModel::loads_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("grouped");
    const struct
    {
        const char *name;
        QString text;
    } texts[] = {
        {"empty", QString()},
        {"one break", QStringLiteral("\n")},
        {"short lines", QStringLiteral("a\nbc\n\nd\ne\nf\ngh\ni")},
        {"ends with a break", QStringLiteral("one\ntwo\n")},
        {"long line", QStringLiteral("abcdefghijklmnopqrstuvwxyz")},
        {"long lines among short", QStringLiteral("x\nabcdefghijklmn\ny\n0123456789abcdef\n\nz")},
        {"markup cut after its marks", QStringLiteral("<p><b>a</b> c d</p>\n<i>x</i>")},
        {"line separator as a character", QStringLiteral("a\u2028b\nc\u2028\u2028d")},
        {"surrogates at the limit", QStringLiteral("abcde\U0001F600fgh\U0001F600\U0001F600ij")},
    };
    for (const auto &text : texts) {
        QTest::addRow("%s, grouped", text.name) << text.text << true;
        QTest::addRow("%s, a block each", text.name) << text.text << false;
    }
}

void tst_TextModel::loads()
{
    QFETCH(QString, text);
    QFETCH(bool, grouped);
    QTextDocument document;
    TextModel model(&document, tiny(grouped));
    QVERIFY(load(model, text));
    compare(model, text);
    QVERIFY(!document.isUndoAvailable());
    // Loaded again, over the text before.
    QVERIFY(load(model, text + text));
    compare(model, text + text);
}

void tst_TextModel::largeTextHandedOver_data()
{
    QTest::addColumn<bool>("grouped");
    QTest::newRow("grouped") << true;
    QTest::newRow("a block each") << false;
}

// A large text that the model alone holds gives its memory back as it goes
// in, a step at a time: what the document gets must still be all of it. Lines
// of many lengths, some cut into pieces, put the ends of steps and runs
// everywhere in the pages.
void tst_TextModel::largeTextHandedOver()
{
    QFETCH(bool, grouped);
    QString expected;
    for (int i = 0; expected.size() < 6 * 1024 * 1024; ++i)
        expected += QString(i * 37 % 5000, QChar(u'a' + i % 26)) + QLatin1Char('\n');
    QString handed = expected;
    handed.detach();
    QTextDocument document;
    BlockLimits limits;
    limits.groupingFrom = grouped ? 0 : Never;
    TextModel model(&document, limits);
    // A step of its own for each stretch, however fast the machine: the
    // steps are not left to the clock.
    TextModel::Stepping stepping;
    stepping.length = qsizetype(1) << 16;
    stepping.intervalMs = 0;
    model.setStepping(stepping);
    int steps = 0;
    QVERIFY(model.load(std::move(handed), false, false, 0, [&steps](qsizetype, qsizetype) {
        ++steps;
        return true;
    }));
    QVERIFY(steps > expected.size() / (stepping.length + BlockLimits().longestBlock));
    QVERIFY(model.text() == expected);
    const QString fault = model.checkInvariants();
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void tst_TextModel::edits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<QList<Replace>>("edits");

    const QString lines = QStringLiteral("a\nbc\ndef\ng\n\nhij\nk");
    const QString cut = QStringLiteral("0123456789abcdefghij\nxy");
    const struct
    {
        const char *name;
        QString text;
        QList<Replace> edits;
    } rows[] = {
        {"type into a grouped line", lines, {{4, 4, QStringLiteral("X")}}},
        {"break a grouped line", lines, {{6, 6, QStringLiteral("\n")}}},
        {"merge two lines", lines, {{4, 5, QString()}}},
        {"delete across groups", lines, {{1, 12, QString()}}},
        {"delete everything", lines, {{0, int(lines.size()), QString()}}},
        {"paste many lines", lines, {{3, 3, QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8")}}},
        {"paste a long line", lines, {{0, 0, QStringLiteral("pqrstuvwxyzABCDEFG")}}},
        {"every kind of break", lines, {{2, 2, QStringLiteral("r\rn\r\nu\u2029s")}}},
        {"line separator into grouped lines", lines, {{5, 5, QStringLiteral("\u2028")}}},
        {"type at a cut", cut, {{6, 6, QStringLiteral("X")}, {7, 7, QStringLiteral("\n")}}},
        {"delete a cut", cut, {{5, 7, QString()}}},
        {"delete pieces", cut, {{2, 19, QString()}}},
        {"merge a cut line with the next", cut, {{20, 21, QString()}}},
        {"emptied piece", cut, {{6, 12, QString()}, {0, 6, QString()}}},
        {"replace at the end", cut, {{21, 23, QStringLiteral("end\n")}}},
        {"replace from a line's start to a cut", QStringLiteral("xy\n") + cut, {{3, 10, QStringLiteral("Z")}}},
        {"delete from a line's start to a cut", QStringLiteral("xy\n") + cut, {{3, 10, QString()}}},
    };
    for (const auto &row : rows) {
        QTest::addRow("%s, grouped", row.name) << row.text << true << row.edits;
        QTest::addRow("%s, a block each", row.name) << row.text << false << row.edits;
    }
}

// Each edit, its undo and its redo leave the model holding what a plain
// string would.
void tst_TextModel::edits()
{
    QFETCH(QString, text);
    QFETCH(bool, grouped);
    QFETCH(QList<Replace>, edits);
    QTextDocument document;
    TextModel model(&document, tiny(grouped));
    QVERIFY(load(model, text));
    Journal journal(model);

    QStringList states{text};
    for (const Replace &edit : edits) {
        replace(model, edit);
        QString next = states.last();
        QString inserted = edit.text;
        inserted.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        inserted.replace(QLatin1Char('\r'), QLatin1Char('\n')).replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        next.replace(edit.from, edit.to - edit.from, inserted);
        states.append(next);
        compare(model, next);
    }
    for (qsizetype i = states.size() - 2; i >= 0; --i) {
        document.undo();
        compare(model, states.at(i));
    }
    for (qsizetype i = 1; i < states.size(); ++i) {
        document.redo();
        compare(model, states.at(i));
    }
}

void tst_TextModel::randomEdits_data()
{
    QTest::addColumn<bool>("grouped");
    QTest::newRow("grouped") << true;
    QTest::newRow("a block each") << false;
}

void tst_TextModel::randomEdits()
{
    QFETCH(bool, grouped);
    QRandomGenerator random(grouped ? 31 : 32);
    QTextDocument document;
    TextModel model(&document, tiny(grouped));
    QString expected = QStringLiteral("first\nsecond line, long\n\nthird\nfour\nfive\nsix\nseven");
    QVERIFY(load(model, expected));
    Journal journal(model);
    const QString pieces[] = {QStringLiteral("\n"),
                              QStringLiteral("ab"),
                              QStringLiteral("one\ntwo\nthree"),
                              QStringLiteral("a long line of text"),
                              QStringLiteral("\u2028"),
                              QString()};
    QStringList states{expected};
    for (int step = 0; step < 400; ++step) {
        const int size = int(expected.size());
        const int from = random.bounded(size + 1);
        const int to = qMin(size, from + (random.bounded(3) ? 0 : random.bounded(12)));
        switch (random.bounded(8)) {
        case 0:
            // The document merges some edits into one step of its history:
            // an undo goes back to one of the texts before, if not the last.
            if (document.isUndoAvailable()) {
                document.undo();
                const qsizetype back = states.lastIndexOf(model.text(), states.size() - 2);
                QVERIFY(back >= 0);
                states.resize(back + 1);
                expected = states.last();
                break;
            }
            Q_FALLTHROUGH();
        default: {
            QString text = random.bounded(4) ? pieces[random.bounded(int(std::size(pieces)))]
                                             : RandomText::generate(random, 12);
            replace(model, {from, to, text});
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            for (const QChar lineBreak :
                 {QChar(u'\r'), QChar(QChar::ParagraphSeparator), QChar(u'\xFDD0'), QChar(u'\xFDD1')})
                text.replace(lineBreak, QLatin1Char('\n'));
            expected.replace(from, to - from, text);
            states.append(expected);
            break;
        }
        }
        compare(model, expected);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("at step %1").arg(step)));
    }
}

// Deleting at a cut takes the character beyond it, as a key does.
void tst_TextModel::keysNearCuts()
{
    QTextDocument document;
    TextModel model(&document, tiny(true));
    const QString text = QStringLiteral("0123456789abcdef\na\nb\nc\nd\ne\nf\ng\nh\ni");
    QVERIFY(load(model, text));
    const QList<int> positions = positionsOf(model);
    QTextCursor cursor(&document);
    // Offset 6 lies at the first cut: the end of one piece and the start of
    // the next are both that place in the text.
    cursor.setPosition(positions.at(6));
    QVERIFY(model.editNearCut(cursor, TextModel::KeyEdit::DeleteForward, QString()));
    compare(model, QStringLiteral("012345789abcdef\na\nb\nc\nd\ne\nf\ng\nh\ni"));
    cursor.setPosition(positionsOf(model).at(6));
    QVERIFY(model.editNearCut(cursor, TextModel::KeyEdit::DeleteBack, QString()));
    compare(model, QStringLiteral("01234789abcdef\na\nb\nc\nd\ne\nf\ng\nh\ni"));
    cursor.setPosition(positionsOf(model).at(5));
    QVERIFY(model.editNearCut(cursor, TextModel::KeyEdit::Type, QStringLiteral("Z")));
    compare(model, QStringLiteral("01234Z789abcdef\na\nb\nc\nd\ne\nf\ng\nh\ni"));
    // Far from any cut the model leaves the key to the control.
    cursor.setPosition(model.lineStart(6));
    QVERIFY(!model.editNearCut(cursor, TextModel::KeyEdit::DeleteForward, QString()));
    compare(model, QStringLiteral("01234Z789abcdef\na\nb\nc\nd\ne\nf\ng\nh\ni"));
}

void tst_TextModel::removeToLineEnd()
{
    for (const bool grouped : {true, false}) {
        QTextDocument document;
        TextModel model(&document, tiny(grouped));
        QVERIFY(load(model, QStringLiteral("ab\ncdefghijklmnop\nqr\ns")));
        QTextCursor cursor(&document);
        // From the start of a line cut into pieces.
        cursor.setPosition(model.lineStart(1));
        model.removeToLineEnd(cursor);
        compare(model, QStringLiteral("ab\n\nqr\ns"));
        document.undo();
        compare(model, QStringLiteral("ab\ncdefghijklmnop\nqr\ns"));
        cursor.setPosition(model.lineStart(1) + 2);
        model.removeToLineEnd(cursor);
        compare(model, QStringLiteral("ab\ncd\nqr\ns"));
        cursor.setPosition(model.lineStart(2));
        model.removeToLineEnd(cursor);
        compare(model, QStringLiteral("ab\ncd\n\ns"));
    }
}

// Blocks remember where a load took them from until a change touches them;
// a save reads the rest from the loaded text's range.
void tst_TextModel::origins()
{
    QTextDocument document;
    TextModel model(&document, tiny(true));
    const QString text = QStringLiteral("aa\nbb\ncc\ndd\nee\nff\ngg\nhhhhhhhhhhhhhhh\nii");
    QVERIFY(load(model, text, true));
    const auto saved = [&model, &text] {
        QString out;
        int keptRuns = 0;
        model.readKeeping([&out](QStringView piece) { out += piece; },
                          [&](qsizetype from, qsizetype to) {
                              out += QStringView(text).sliced(from, to - from);
                              ++keptRuns;
                          });
        return std::make_pair(out, keptRuns);
    };
    QCOMPARE(saved(), std::make_pair(text, 1));
    // A highlighter's states are no part of the text.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        block.setUserState(7);
    QCOMPARE(saved(), std::make_pair(text, 1));

    const int offset = model.length(0, model.lineStart(4));
    QTextCursor cursor(&document);
    cursor.setPosition(model.lineStart(4));
    cursor.insertText(QStringLiteral("X"));
    const auto [out, keptRuns] = saved();
    QCOMPARE(out, model.text());
    QCOMPARE(keptRuns, 2);
    compare(model, QString(text).insert(offset, QLatin1Char('X')));
}

QTEST_MAIN(tst_TextModel)
#include "tst_textmodel.moc"

// A load is one change of the whole text, however many steps it takes.
void tst_TextModel::loadIsOneChange()
{
    QTextDocument document;
    TextModel model(&document, tiny(true));
    QVERIFY(load(model, QStringLiteral("a\nbc")));
    QList<TextChange> changes;
    connect(&model, &TextModel::changed, this, [&changes](const TextChange &change) { changes.append(change); });
    const quint64 before = model.revision();
    const QString text = QStringLiteral("0123456789abcdefghij\nxy\nz");
    QVERIFY(model.load(text, false, false, 0, [](qsizetype, qsizetype) { return true; }));
    // The old text is cleared first, as the document tells it, and the new
    // one comes in after as one change.
    QVERIFY(changes.size() >= 2);
    QCOMPARE(changes.first().charsRemoved, 4);
    QCOMPARE(changes.first().removed, 2);
    for (qsizetype i = 0; i + 1 < changes.size(); ++i)
        QVERIFY(!changes.at(i).replacedAll);
    const TextChange &in = changes.last();
    QVERIFY(in.replacedAll);
    QCOMPARE(in.offset, 0);
    QCOMPARE(in.charsRemoved, 0);
    QCOMPARE(in.charsAdded, text.size());
    QCOMPARE(in.first, 0);
    QCOMPARE(in.removed, 1);
    QCOMPARE(in.added, 3);
    QCOMPARE(in.revision, before + quint64(changes.size()));
    QCOMPARE(model.revision(), in.revision);
}

void tst_TextModel::keystrokeChangesAreSmall_data()
{
    QTest::addColumn<bool>("grouped");
    QTest::newRow("one long line in pieces") << false;
    QTest::newRow("grouped lines") << true;
}

// However large the text, a key is told as a change of a few blocks at most:
// the recovery journal writes each change it hears of.
void tst_TextModel::keystrokeChangesAreSmall()
{
    QFETCH(bool, grouped);
    QString text;
    if (grouped) {
        for (int i = 0; text.size() < 400'000; ++i)
            text += QStringLiteral("<p>line %1</p>\n").arg(i);
    } else {
        text = QString(400'000, QLatin1Char('x'));
    }
    QTextDocument document;
    BlockLimits limits;
    limits.groupingFrom = grouped ? 0 : Never;
    TextModel model(&document, limits);
    QVERIFY(load(model, text));
    Journal journal(model);
    const qsizetype bound = 2 * (limits.longestBlock + limits.linesPerBlock);

    QTextCursor cursor(&document);
    const int middle = model.position(int(text.size() / 2));
    cursor.setPosition(middle);
    cursor.insertText(QStringLiteral("A"));
    QCOMPARE(journal.largest(), 1);
    cursor.setPosition(model.position(int(text.size() / 3)));
    model.insert(cursor, QStringLiteral("B\nC"));
    // Every key near a seam, at every seam of a stretch.
    for (int offset = int(text.size()) / 4; offset < int(text.size()) / 4 + 5000; offset += 257) {
        cursor.setPosition(model.position(offset));
        model.editNearCut(cursor, TextModel::KeyEdit::DeleteBack, QString());
        cursor.setPosition(model.position(offset, TextModel::Seam::Before));
        model.editNearCut(cursor, TextModel::KeyEdit::DeleteForward, QString());
        cursor.setPosition(model.position(offset));
        model.editNearCut(cursor, TextModel::KeyEdit::Type, QStringLiteral("t"));
    }
    document.undo();
    document.redo();
    QVERIFY(journal.changes() > 3);
    QVERIFY2(journal.largest() <= bound, qPrintable(QString::number(journal.largest())));
    QCOMPARE(journal.text(), model.text());
}

// A snapshot stays the text it was taken from while editing goes on, and
// costs nothing more while the text stays the same.
void tst_TextModel::snapshots()
{
    QTextDocument document;
    TextModel model(&document, tiny(true));
    QVERIFY(load(model, QStringLiteral("0123456789abcdef\na\nb")));
    const TextModel::Snapshot first = model.snapshot();
    QCOMPARE(first.text, model.text());
    QCOMPARE(first.revision, model.revision());
    QCOMPARE(model.snapshot().text.constData(), first.text.constData());

    QTextCursor cursor(&document);
    cursor.setPosition(model.position(3));
    model.insert(cursor, QStringLiteral("X\nY"));
    QVERIFY(model.revision() > first.revision);
    QCOMPARE(first.text, QStringLiteral("0123456789abcdef\na\nb"));
    const TextModel::Snapshot second = model.snapshot();
    QCOMPARE(second.text, QStringLiteral("012X\nY3456789abcdef\na\nb"));
    QCOMPARE(second.revision, model.revision());
    document.undo();
    QCOMPARE(model.snapshot().text, first.text);
    QVERIFY(model.snapshot().revision > second.revision);
    QCOMPARE(second.text, QStringLiteral("012X\nY3456789abcdef\na\nb"));
}

// Taken a stretch at a time, a snapshot that an edit overtakes is begun
// again, and never mixes the texts before and after.
void tst_TextModel::snapshotTakenInStretches()
{
    QString text;
    for (int i = 0; text.size() < 600'000; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    QTextDocument document;
    TextModel model(&document);
    QVERIFY(load(model, text));
    QVERIFY(!model.takeSnapshot(0));
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("first "));
    QVERIFY(!model.takeSnapshot(0));
    int calls = 1;
    while (!model.takeSnapshot(0))
        ++calls;
    QVERIFY(calls > 2);
    const quint64 revision = model.revision();
    QVERIFY(model.takeSnapshot(0));
    QCOMPARE(model.snapshot().revision, revision);
    QCOMPARE(model.snapshot().text, QStringLiteral("first ") + text);
}
