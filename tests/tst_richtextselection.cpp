/*
 * Tests how a RichTextBox reads and replaces its selection as plain text (SelText, setSelText) and
 * as RTF markup (SelRTF, setSelRTF). They also check that markup copied from one box reproduces
 * the same text in another. Each test builds its own box, sets a selection with the select()
 * helper, acts on it and reads the result back through allText(). After every test, cleanup()
 * deletes all windows so no widget carries over.
 */
#include "RandomText.h"
#include "TestSupport.h"
#include "platform/editor/RichTextBox.h"
#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfWriter.h"
#include "platform/text/TextModel.h"

#include <QtTest>

namespace {

// The anchor goes at start and the caret at start + length, so a negative length gives a backwards
// selection: start 4 and length -3 select positions 1 to 4.
void select(RichTextBox &box, int start, int length)
{
    QTextCursor cursor = box.textCursor();
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    box.setTextCursor(cursor);
}

QString allText(RichTextBox &box)
{
    // This replaces the box's selection, so tests read the caret or selection before calling it.
    box.selectAll();
    return box.SelText();
}

// The document keeps its lines as blocks: a carriage return, a paragraph
// separator or a frame mark can only ever be a line break there.
QString documentText(QString text)
{
    // Pairs go first so "a\r\nb" becomes "a\nb"; replacing each '\r' first would give "a\n\nb".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (const QChar c : {QChar(u'\r'), QChar(QChar::ParagraphSeparator), QChar(0xFDD0), QChar(0xFDD1)})
        text.replace(c, QLatin1Char('\n'));
    return text;
}

} // namespace

class tst_RichTextSelection : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void selection_data();
    void selection();
    void setSelTextReplacesOrInserts_data();
    void setSelTextReplacesOrInserts();
    void selRtfIsTheSelectionInTheEditorsFont();
    void setSelRtfReadsMarkupOrTakesText_data();
    void setSelRtfReadsMarkupOrTakesText();
    void replacementIsOneUndoStep();
    void roundTripBetweenControls_data();
    void roundTripBetweenControls();
    void randomRoundTripBetweenControls();
};

// Runs after every test function, so a window left shown, such as the one in
// replacementIsOneUndoStep, fails here rather than disturbing the next test.
void tst_RichTextSelection::cleanup()
{
    TestSupport::deleteAllWindows();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_RichTextSelection::selection_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("selected");
    QTest::newRow("nothing selected") << QStringLiteral("abc") << 1 << 0 << QString();
    QTest::newRow("within a line") << QStringLiteral("abcdef") << 1 << 3 << QStringLiteral("bcd");
    // Each line break takes one position: positions 1 to 7 of "ab\ncd\n\nef" are "b\ncd\n\n".
    QTest::newRow("across lines") << QStringLiteral("ab\ncd\n\nef") << 1 << 6 << QStringLiteral("b\ncd\n\n");
    QTest::newRow("backwards") << QStringLiteral("abcdef") << 4 << -3 << QStringLiteral("bcd");
    // The emoji takes two UTF-16 units, so a length of 3 covers "a" and the whole surrogate pair.
    QTest::newRow("astral counts twice") << QStringLiteral("a\U0001F600b") << 0 << 3 << QStringLiteral("a\U0001F600");
    QTest::newRow("everything") << QStringLiteral("é\t{x}\n") << 0 << 6 << QStringLiteral("é\t{x}\n");
}

void tst_RichTextSelection::selection()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, selected);
    RichTextBox box;
    box.setPlainText(text);
    select(box, start, length);
    QCOMPARE(box.SelText(), selected);
    // The length is reported without sign, whichever way the selection was made.
    QCOMPARE(box.SelLength(), qAbs(length));
}

void tst_RichTextSelection::setSelTextReplacesOrInserts_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("caret");
    // Positions 2 to 5 of "one\ntwo\nthree" are "e\nt"; the caret stays where they began.
    QTest::newRow("remove") << 2 << 3 << QString() << QStringLiteral("onwo\nthree") << 2;
    // The caret ends after the three inserted characters: 2 + 3 = 5.
    QTest::newRow("replace") << 2 << 3 << QStringLiteral("<b>") << QStringLiteral("on<b>wo\nthree") << 5;
    QTest::newRow("insert at the caret") << 4 << 0 << QStringLiteral("2\n") << QStringLiteral("one\n2\ntwo\nthree")
                                         << 6;
    QTest::newRow("insert nothing") << 4 << 0 << QString() << QStringLiteral("one\ntwo\nthree") << 4;
    QTest::newRow("carriage returns become line breaks")
        << 0 << 0 << QStringLiteral("a\r\nb\rc") << QStringLiteral("a\nb\ncone\ntwo\nthree") << 5;
    // Each of the nine input marks and letters maps to one character, so the caret lands at 9,
    // before "one".
    QTest::newRow("every kind of block break becomes a line break")
        << 0 << 0 << QStringLiteral("\u2029a\uFDD0b\uFDD1\r\r\nc\r") << QStringLiteral("\na\nb\n\n\nc\none\ntwo\nthree")
        << 9;
}

void tst_RichTextSelection::setSelTextReplacesOrInserts()
{
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, inserted);
    QFETCH(QString, result);
    QFETCH(int, caret);
    RichTextBox box;
    box.setPlainText(QStringLiteral("one\ntwo\nthree"));
    select(box, start, length);
    box.setSelText(inserted);
    QCOMPARE(box.SelLength(), 0);
    QCOMPARE(box.textCursor().position(), caret);
    // Checked last, because allText() moves the selection.
    QCOMPARE(allText(box), result);
}

void tst_RichTextSelection::selRtfIsTheSelectionInTheEditorsFont()
{
    RichTextBox box;
    box.setPlainText(QStringLiteral("ab{é}\ncd"));
    // Positions 1 to 7 hold "b{é}\nc", crossing the line break.
    select(box, 1, 6);
    // Coloured, the markup also has a colour table and colour words; the
    // text and its font are the same either way.
    const QString coloured = box.SelRTF();
    box.setHighlighting(false);
    const QString markup = box.SelRTF();
    QCOMPARE(RtfReader::read(coloured), RtfReader::read(markup));
    // The plain markup up to its first ";}}", which closes the font table, must start the coloured
    // markup; the colour extras come after it.
    QVERIFY(coloured.startsWith(markup.left(markup.indexOf(QLatin1String(";}}")) + 3)));
    // QFontInfo gives the font actually matched, so the expected markup names the resolved family
    // and size rather than the requested ones.
    const QFontInfo matched(box.font());
    const RtfFont written{matched.family(), matched.pointSizeF(), matched.fixedPitch()};
    QCOMPARE(markup, RtfWriter::write(QStringLiteral("b{é}\nc"), written));
    QVERIFY2(markup.contains(QLatin1Char(' ') + matched.family() + QLatin1Char(';')), qPrintable(markup));
    QCOMPARE(box.SelText(), QStringLiteral("b{é}\nc"));

    // An empty selection still yields a complete RTF document, one with no text.
    select(box, 3, 0);
    QCOMPARE(RtfReader::read(box.SelRTF()), QString());
    QVERIFY(RtfReader::isRtf(box.SelRTF()));
}

void tst_RichTextSelection::setSelRtfReadsMarkupOrTakesText_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QString>("result");
    // The reader turns \'e9 into é and \par into a line break. The brackets show that only the
    // selected "old" was replaced.
    QTest::newRow("markup") << QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 A;}}\\f0 caf\\'e9\\par {\\b x}}")
                            << QStringLiteral("[café\nx]");
    // Text that is not RTF is inserted as it stands, backslashes and braces included.
    QTest::newRow("plain text") << QStringLiteral("<p>\\par{x}</p>") << QStringLiteral("[<p>\\par{x}</p>]");
    QTest::newRow("empty string removes the selection") << QString() << QStringLiteral("[]");
    QTest::newRow("empty document removes the selection")
        << RtfWriter::write(QString(), RtfFont()) << QStringLiteral("[]");
}

void tst_RichTextSelection::setSelRtfReadsMarkupOrTakesText()
{
    QFETCH(QString, markup);
    QFETCH(QString, result);
    RichTextBox box;
    box.setPlainText(QStringLiteral("[old]"));
    select(box, 1, 3);
    box.setSelRTF(markup);
    QCOMPARE(allText(box), result);
}

// The control's own undo and redo keys take a replacement back and forth
// whole, however many lines it spans.
void tst_RichTextSelection::replacementIsOneUndoStep()
{
    RichTextBox box;
    box.setPlainText(QStringLiteral("keep [old\ntext] keep"));
    // The window must be shown and exposed for the key clicks below to reach the control.
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // Positions 5 to 15 cover "[old\ntext]", its line break included.
    select(box, 5, 10);
    box.setSelRTF(RtfWriter::write(QStringLiteral("new\nlines\nhere"), RtfFont{box.font().family()}));
    const QString replaced = QStringLiteral("keep new\nlines\nhere keep");
    QCOMPARE(allText(box), replaced);

    // A single Ctrl+Z must restore both old lines. Ctrl+Shift+Z below must bring back all three
    // new ones.
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(allText(box), QStringLiteral("keep [old\ntext] keep"));
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(allText(box), replaced);

    // This deletion is its own step: one undo restores exactly the text from before it.
    select(box, 4, 10);
    box.setSelText(QString());
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(allText(box), replaced);
}

void tst_RichTextSelection::roundTripBetweenControls_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("markup") << QStringLiteral("<html>\n\t<body>{x} \\n</body>\n</html>\n");
    QTest::newRow("scripts") << QStringLiteral("Ελληνικά\nрусский\n日本語\U0001F600");
    QTest::newRow("empty lines") << QStringLiteral("\n\n a \n\n");
    QTest::newRow("separators and spaces") << QStringLiteral("a\u2028b\u00A0c\uFEFFd");
    // %1 becomes a NUL character, so the text holds NUL, other control codes and an escape.
    QTest::newRow("controls") << QStringLiteral("a%1b\u0001\u001b").arg(QChar(0));
    // A single 100000-character line ahead of a short one.
    QTest::newRow("long line") << QString(100000, QLatin1Char('w')) + QStringLiteral("\nend");
}

void tst_RichTextSelection::roundTripBetweenControls()
{
    QFETCH(QString, text);
    RichTextBox from;
    RichTextBox to;
    from.setPlainText(text);
    from.selectAll();
    to.setSelRTF(from.SelRTF());
    QCOMPARE(allText(to), text);
}

void tst_RichTextSelection::randomRoundTripBetweenControls()
{
    // A fixed seed gives the same 300 texts on every run, so a failure repeats.
    QRandomGenerator random(7341);
    RichTextBox from;
    RichTextBox to;
    for (int i = 0; i < 300; ++i) {
        // Normalised to the line breaks the document keeps, so the text can be compared with what
        // the boxes hold.
        const QString text = documentText(RandomText::generate(random, 200, RandomText::Repertoire::SimpleScripts));
        from.setPlainText(text);
        from.selectAll();
        // Emptied each round, so setSelRTF inserts into an empty box and the result is the copy
        // alone.
        to.clear();
        to.setSelRTF(from.SelRTF());
        for (const RichTextBox *box : {&from, &to}) {
            // An empty string means the model found nothing wrong; otherwise the string describes
            // the fault and is shown on failure.
            const QString fault = box->model()->checkInvariants();
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
        QCOMPARE(allText(to), allText(from));
        QCOMPARE(allText(to), text);
    }
}

QTEST_MAIN(tst_RichTextSelection)
#include "tst_richtextselection.moc"
