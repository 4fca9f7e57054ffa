#include "TestSupport.h"
#include "platform/editor/RichTextBox.h"
#include "platform/encoding/TextCodec.h"
#include "platform/encoding/Utf8Positions.h"
#include "platform/files/TextFile.h"
#include "platform/text/TextModel.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

// An edited UTF-8 document saves the blocks that still hold what the file
// had from the file's own bytes; whatever the edits, the file must come out
// exactly as if the whole text had been encoded again.
namespace {

// What a save must write: the text with the file's line breaks, in UTF-8.
QByteArray expectedBytes(const RichTextBox &edit)
{
    const TextFormat &format = edit.fileFormat();
    QString text = edit.toPlainText();
    text.replace(QLatin1Char('\n'), format.lineEnding);
    return (format.byteOrderMark ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + text.toUtf8();
}

QString line(int number)
{
    // Two-, three- and four-byte characters, so that bytes and characters
    // part ways early.
    return QStringLiteral("line %1 caf\u00E9 \u6771\u4EAC \U0001F4C4 <p>text</p>").arg(number);
}

// Enough lines that the control groups them into blocks that group lines.
QString manyLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(line(i));
    return lines.join(QLatin1Char('\n'));
}

void select(RichTextBox &edit, int from, int to)
{
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
}

void typeAt(RichTextBox &edit, int position, const QString &text)
{
    select(edit, position, position);
    edit.setSelText(text);
}

int documentEnd(const RichTextBox &edit)
{
    return edit.document()->characterCount() - 1;
}

int middleOf(const RichTextBox &edit)
{
    return documentEnd(edit) / 2;
}

// One edit or more, as a user could make them.
enum class Edit {
    TypeAtStart,
    TypeInMiddle,
    TypeAtEnd,
    BreakInMiddle,
    MergeTwoLines,
    DeleteAcrossBlocks,
    TypeThenUndo,
    TypeUndoRedo,
    ReplaceAll,
    PasteLines,
};

void apply(RichTextBox &edit, Edit what)
{
    switch (what) {
    case Edit::TypeAtStart:
        typeAt(edit, 0, QStringLiteral("x"));
        break;
    case Edit::TypeInMiddle:
        typeAt(edit, middleOf(edit), QStringLiteral("\u00FCber \U0001F600"));
        break;
    case Edit::TypeAtEnd:
        typeAt(edit, documentEnd(edit), QStringLiteral("end"));
        break;
    case Edit::BreakInMiddle:
        typeAt(edit, middleOf(edit), QStringLiteral("\n"));
        break;
    case Edit::MergeTwoLines: {
        const QString text = edit.toPlainText();
        const int at = int(text.indexOf(QLatin1Char('\n'), text.size() / 2));
        if (at < 0)
            break;
        // Positions in the control and in the text agree only up to the
        // first block that continues a line; find the break in the block.
        QTextCursor cursor(edit.document());
        cursor.setPosition(middleOf(edit));
        cursor.movePosition(QTextCursor::EndOfBlock);
        select(edit, cursor.position(), cursor.position() + 1);
        edit.setSelText(QString());
        break;
    }
    case Edit::DeleteAcrossBlocks:
        select(edit, middleOf(edit) - 3000, middleOf(edit) + 3000);
        edit.setSelText(QString());
        break;
    case Edit::TypeThenUndo:
        typeAt(edit, middleOf(edit), QStringLiteral("gone"));
        edit.undo();
        break;
    case Edit::TypeUndoRedo:
        typeAt(edit, middleOf(edit), QStringLiteral("back\nagain"));
        edit.undo();
        edit.redo();
        break;
    case Edit::ReplaceAll:
        edit.selectAll();
        edit.setSelText(QStringLiteral("all new\nlines"));
        break;
    case Edit::PasteLines:
        typeAt(edit, middleOf(edit), manyLines(20));
        break;
    }
}

} // namespace

class tst_KeptBytes : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void positions_data();
    void positions();

    void editedSaveMatchesFullEncoding_data();
    void editedSaveMatchesFullEncoding();
    void randomEditsSaveAsTheirText();
    void highlighterStatesLeaveSavesAlone();
    void replacedTextKeepsNothing();
    void hugeBuffersHoldTheWholeFile();

private:
    QTemporaryDir m_dir;
};

void tst_KeptBytes::cleanup()
{
    TestSupport::deleteAllWindows();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_KeptBytes::positions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lineEnding");

    QTest::newRow("empty") << QString() << QStringLiteral("\n");
    QTest::newRow("ASCII") << QStringLiteral("abc\ndef") << QStringLiteral("\n");
    QTest::newRow("every length of sequence") << QStringLiteral("a\u00E9\u6771\U0001F4C4z\n") << QStringLiteral("\n");
    QTest::newRow("CRLF") << QStringLiteral("a\n\nb\u00E9\n") << QStringLiteral("\r\n");
    QTest::newRow("CR") << QStringLiteral("a\nb\n") << QStringLiteral("\r");
    // Long enough for many marks, with sequences and breaks across every
    // place where a count of whole stretches can stop.
    QTest::newRow("many marks") << manyLines(8000) << QStringLiteral("\n");
    QTest::newRow("many marks, CRLF") << manyLines(8000) << QStringLiteral("\r\n");
}

void tst_KeptBytes::positions()
{
    QFETCH(QString, text);
    QFETCH(QString, lineEnding);

    QString withBreaks = text;
    withBreaks.replace(QLatin1Char('\n'), lineEnding);
    const QByteArray bytes = withBreaks.toUtf8();
    // What each index must give: the length in bytes of the text before it,
    // or -1 inside a surrogate pair.
    QList<qsizetype> expected;
    qsizetype offset = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        expected.append(c.isLowSurrogate() ? -1 : offset);
        if (c.isHighSurrogate())
            offset += 4;
        else if (!c.isLowSurrogate())
            offset += c == u'\n' ? lineEnding.toUtf8().size() : QString(c).toUtf8().size();
    }
    expected.append(offset);
    QCOMPARE(offset, bytes.size());

    Utf8Positions inOrder(lineEnding == QLatin1String("\r\n"));
    for (qsizetype i = 0; i <= text.size(); ++i)
        QCOMPARE(inOrder.offset(bytes, i), expected.at(i));
    QCOMPARE(inOrder.offset(bytes, text.size() + 1), qsizetype(-1));

    // Asked out of order, as the blocks of an edited text can ask.
    Utf8Positions scattered(lineEnding == QLatin1String("\r\n"));
    QRandomGenerator random(7);
    for (int round = 0; round < 2000; ++round) {
        const qsizetype i = random.bounded(int(text.size()) + 1);
        QCOMPARE(scattered.offset(bytes, i), expected.at(i));
    }
}

void tst_KeptBytes::editedSaveMatchesFullEncoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<QString>("lineEnding");
    QTest::addColumn<QList<Edit>>("edits");

    const struct
    {
        const char *name;
        QString text;
        QByteArray prefix;
        QString lineEnding;
    } files[] = {
        {"grouped lines", manyLines(9000), {}, QStringLiteral("\n")},
        {"grouped lines, CRLF, mark", manyLines(9000), "\xEF\xBB\xBF", QStringLiteral("\r\n")},
        {"grouped lines, CR", manyLines(9000), {}, QStringLiteral("\r")},
        {"short file", manyLines(200), {}, QStringLiteral("\n")},
        {"one long line", manyLines(5000).replace(QLatin1Char('\n'), QLatin1Char(' ')), {}, QStringLiteral("\n")},
    };
    const struct
    {
        const char *name;
        QList<Edit> edits;
    } scripts[] = {
        {"type at start", {Edit::TypeAtStart}},
        {"type in middle", {Edit::TypeInMiddle}},
        {"type at end", {Edit::TypeAtEnd}},
        {"break in middle", {Edit::BreakInMiddle}},
        {"merge two lines", {Edit::MergeTwoLines}},
        {"delete across blocks", {Edit::DeleteAcrossBlocks}},
        {"type then undo", {Edit::TypeThenUndo}},
        {"type, undo, redo", {Edit::TypeUndoRedo}},
        {"replace all", {Edit::ReplaceAll}},
        {"paste lines, type at both ends", {Edit::PasteLines, Edit::TypeAtStart, Edit::TypeAtEnd, Edit::BreakInMiddle}},
    };
    for (const auto &file : files) {
        for (const auto &script : scripts) {
            QTest::addRow("%s: %s", file.name, script.name)
                << file.text << file.prefix << file.lineEnding << script.edits;
        }
    }
}

void tst_KeptBytes::editedSaveMatchesFullEncoding()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, prefix);
    QFETCH(QString, lineEnding);
    QFETCH(QList<Edit>, edits);

    const QString path = m_dir.filePath(QStringLiteral("kept.html"));
    QString withBreaks = text;
    withBreaks.replace(QLatin1Char('\n'), lineEnding);
    QVERIFY(TestSupport::writeBytes(path, prefix + withBreaks.toUtf8()));
    RichTextBox edit;
    QVERIFY(edit.LoadFile(path).ok);

    for (const Edit what : edits)
        apply(edit, what);
    const QByteArray expected = expectedBytes(edit);
    // Saved twice, over the very file it was loaded from: the second save
    // must still find the bytes it writes the kept blocks from.
    for (int round = 0; round < 2; ++round) {
        const FileResult saved = edit.SaveFile(path);
        QVERIFY2(saved.ok, qPrintable(saved.error));
        QCOMPARE(TestSupport::readBytes(path), expected);
    }
    // And one more edit after the saves is written as well.
    typeAt(edit, 1, QStringLiteral("\u00E9"));
    QVERIFY(edit.SaveFile(path).ok);
    QCOMPARE(TestSupport::readBytes(path), expectedBytes(edit));
}

// A syntax highlighter keeps a state in every block it reads; the saved
// bytes are the text whatever states the blocks hold.
void tst_KeptBytes::highlighterStatesLeaveSavesAlone()
{
    const QString path = m_dir.filePath(QStringLiteral("states.html"));
    QVERIFY(TestSupport::writeBytes(path, manyLines(9000).toUtf8()));
    RichTextBox edit;
    QVERIFY(edit.LoadFile(path).ok);
    select(edit, middleOf(edit), middleOf(edit) + 5);
    edit.setSelText(QString());
    // States that look like places in the text, the worst a save could meet:
    // the blocks after the edit would seem to follow each other as loaded.
    for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next())
        block.setUserState(block.position());
    const QByteArray expected = expectedBytes(edit);
    QVERIFY(edit.SaveFile(path).ok);
    QCOMPARE(TestSupport::readBytes(path), expected);
}

// Edits of every kind at random places, the cuts between pieces included,
// with a save now and then: each save is the text as the control shows it.
void tst_KeptBytes::randomEditsSaveAsTheirText()
{
    const QString path = m_dir.filePath(QStringLiteral("random.html"));
    QString text = manyLines(9000);
    // A long line too, cut into blocks that continue each other.
    text.insert(text.size() / 3, manyLines(2000).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    QString withBreaks = text;
    withBreaks.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QVERIFY(TestSupport::writeBytes(path, withBreaks.toUtf8()));
    RichTextBox edit;
    QVERIFY(edit.LoadFile(path).ok);

    QRandomGenerator random(2024);
    const QString pieces[] = {QStringLiteral("a"), QStringLiteral("\n"), QStringLiteral("\u00E9\U0001F600"),
                              QStringLiteral("two\nlines"), QString()};
    for (int step = 0; step < 200; ++step) {
        const int end = documentEnd(edit);
        int at = random.bounded(end + 1);
        // Often right at a block's edge, where cuts lie.
        if (random.bounded(2)) {
            const QTextBlock block = edit.document()->findBlockByNumber(random.bounded(edit.document()->blockCount()));
            at = block.position() + (random.bounded(2) ? 0 : block.length() - 1);
        }
        switch (random.bounded(6)) {
        case 0:
        case 1:
            typeAt(edit, at, pieces[random.bounded(int(std::size(pieces)))]);
            break;
        case 5:
            // Keys act on the cuts between pieces in their own way.
            select(edit, at, at);
            QTest::keyClick(&edit, random.bounded(2) ? Qt::Key_Backspace : Qt::Key_Delete);
            QTest::keyClick(&edit, Qt::Key_Return);
            break;
        case 2:
            select(edit, at, qMin(end, at + random.bounded(1, 5000)));
            edit.setSelText(QString());
            break;
        case 3:
            edit.undo();
            break;
        default:
            edit.redo();
            break;
        }
        const QString fault = edit.model()->checkInvariants();
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("step %1: %2").arg(step).arg(fault)));
        if (step % 10 == 9) {
            QVERIFY(edit.SaveFile(path).ok);
            QCOMPARE(TestSupport::readBytes(path), expectedBytes(edit));
        }
    }
}

// A text put in whole, not loaded, has nothing of the file's bytes.
void tst_KeptBytes::replacedTextKeepsNothing()
{
    const QString path = m_dir.filePath(QStringLiteral("replaced.html"));
    const QString text = manyLines(9000);
    QVERIFY(TestSupport::writeBytes(path, text.toUtf8()));
    RichTextBox edit;
    QVERIFY(edit.LoadFile(path).ok);
    QString other = text;
    other.replace(QStringLiteral("line"), QStringLiteral("LINE"));
    edit.setPlainText(other);
    QVERIFY(edit.SaveFile(path).ok);
    QCOMPARE(TestSupport::readBytes(path), other.toUtf8());
}

// Files large enough that their buffers are offered huge pages read and
// decode like any other, to the last byte.
void tst_KeptBytes::hugeBuffersHoldTheWholeFile()
{
    const QString path = m_dir.filePath(QStringLiteral("huge.html"));
    const QString text = manyLines(250000) + QStringLiteral("\u00E9nd");
    const QByteArray bytes = text.toUtf8();
    QVERIFY(bytes.size() > 8 << 20);
    QVERIFY(TestSupport::writeBytes(path, bytes));

    QByteArray read;
    QVERIFY(TextFile::read(path, &read).ok);
    QCOMPARE(read, bytes);
    QCOMPARE(TextCodec::decode(read).text, text);
}

QTEST_MAIN(tst_KeptBytes)
#include "tst_keptbytes.moc"
