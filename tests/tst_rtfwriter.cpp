#include "RandomText.h"
#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfWriter.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

const QString Header = QStringLiteral(
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Serif Face;}}\n\\uc1\\pard\\plain\\f0\\fs22 ");

RtfFont testFont()
{
    // The false third member gives \fnil in the entry; the mono row below sets it to true and gets
    // \fmodern\fprq1.
    return {QStringLiteral("Serif Face"), 11, false};
}

} // namespace

// Lets RtfFont serve as a QTest data column in fontTable_data.
Q_DECLARE_METATYPE(RtfFont)

class tst_RtfWriter : public QObject
{
    Q_OBJECT

private slots:
    void body_data();
    void body();
    void emptyTextIsAnEmptyDocument();
    void fontTable_data();
    void fontTable();
    void roundTrip_data();
    void roundTrip();
    void randomRoundTrip();
    void piecesMakeTheSameMarkup();
    void colouredRuns();
};

void tst_RtfWriter::body_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("body");
    QTest::newRow("plain") << QStringLiteral("Hello, <b>world</b>!") << QStringLiteral("Hello, <b>world</b>!");
    QTest::newRow("escapes") << QStringLiteral("a\\b{c}") << QStringLiteral("a\\\\b\\{c\\}");
    QTest::newRow("backslash before letters") << QStringLiteral("\\par\\u1") << QStringLiteral("\\\\par\\\\u1");
    // The raw newline after \par is layout only for a reader and also ends the word, so a
    // following space stays text.
    QTest::newRow("line break") << QStringLiteral("a\nb") << QStringLiteral("a\\par\nb");
    QTest::newRow("break before a space") << QStringLiteral("a\n b") << QStringLiteral("a\\par\n b");
    // \tab takes a delimiting space, so a tab followed by a space is written with two spaces.
    QTest::newRow("tab") << QStringLiteral("a\t b") << QStringLiteral("a\\tab  b");
    // A carriage return is written as \'0d so that it survives reading; only the LF becomes \par.
    QTest::newRow("CRLF") << QStringLiteral("a\r\nb") << QStringLiteral("a\\'0d\\par\nb");
    QTest::newRow("controls") << QStringLiteral("\u0001%1\u007f").arg(QChar(0)) << QStringLiteral("\\'01\\'00\\'7f");
    QTest::newRow("Latin-1") << QStringLiteral("café") << QStringLiteral("caf\\u233\\'3f");
    // Values above 32767 wrap to negatives: U+8000 is 32768 - 65536 = -32768, and U+FFFD is 65533
    // - 65536 = -3.
    QTest::newRow("largest positive") << QStringLiteral("\u7FFF") << QStringLiteral("\\u32767\\'3f");
    QTest::newRow("smallest negative") << QStringLiteral("\u8000") << QStringLiteral("\\u-32768\\'3f");
    QTest::newRow("replacement character") << QStringLiteral("\uFFFD") << QStringLiteral("\\u-3\\'3f");
    // A character beyond the BMP is written as its two surrogates, 0xD83D as -10179 and 0xDE00 as
    // -8704, each with its own fallback.
    QTest::newRow("beyond the BMP") << QStringLiteral("\U0001F600") << QStringLiteral("\\u-10179\\'3f\\u-8704\\'3f");
    QTest::newRow("digit after an escape") << QStringLiteral("é1") << QStringLiteral("\\u233\\'3f1");
}

void tst_RtfWriter::body()
{
    QFETCH(QString, text);
    QFETCH(QString, body);
    QCOMPARE(RtfWriter::write(text, testFont()), Header + body + QLatin1Char('}'));
}

void tst_RtfWriter::emptyTextIsAnEmptyDocument()
{
    const QString markup = RtfWriter::write(QString(), testFont());
    QCOMPARE(markup, Header + QLatin1Char('}'));
    QVERIFY(RtfReader::isRtf(markup));
    QCOMPARE(RtfReader::read(markup), QString());
}

void tst_RtfWriter::fontTable_data()
{
    QTest::addColumn<RtfFont>("font");
    QTest::addColumn<QString>("entry");
    const RtfFont mono{QStringLiteral("Mono Face"), 10, true};
    QTest::newRow("fixed pitch") << mono << QStringLiteral("{\\f0\\fmodern\\fprq1\\fcharset0 Mono Face;}");
    // A ; would end the font entry, so it is written \'3b, while braces and the backslash get
    // their usual escapes.
    QTest::newRow("name with specials") << RtfFont{QStringLiteral("A;B{C}\\D")}
                                        << QStringLiteral("{\\f0\\fnil\\fcharset0 A\\'3bB\\{C\\}\\\\D;}");
    QTest::newRow("name beyond ASCII")
        << RtfFont{QStringLiteral("Gothic ゴシック")}
        << QStringLiteral("{\\f0\\fnil\\fcharset0 Gothic \\u12468\\'3f\\u12471\\'3f\\u12483\\'3f\\u12463\\'3f;}");
    // With no size given, \fs is left out of the header.
    QTest::newRow("no point size") << RtfFont{QStringLiteral("Px")}
                                   << QStringLiteral("{\\f0\\fnil\\fcharset0 Px;}}\n\\uc1\\pard\\plain\\f0 }");
}

void tst_RtfWriter::fontTable()
{
    QFETCH(RtfFont, font);
    QFETCH(QString, entry);
    const QString markup = RtfWriter::write(QString(), font);
    QVERIFY2(markup.contains(QStringLiteral("{\\fonttbl") + entry), qPrintable(markup));
    QCOMPARE(RtfReader::read(markup), QString());
}

void tst_RtfWriter::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("markup") << QStringLiteral("<html>\n  <body class=\"x\">{{ \\n }}</body>\n</html>\n");
    QTest::newRow("lone braces and backslashes") << QStringLiteral("}{\\\\}{\\");
    QTest::newRow("what looks like control words") << QStringLiteral("\\rtf1 \\'e9 \\u233\\'3f \\bin3 abc \\*\\pict");
    QTest::newRow("line endings") << QStringLiteral("a\r\nb\rc\n\r\nd\n\n\r\r");
    QTest::newRow("only breaks") << QStringLiteral("\n\n\n");
    QTest::newRow("tabs and spaces") << QStringLiteral("\t \t  \t\n   ");
    QTest::newRow("controls") << QStringLiteral("%1\u0001\u0008\u000b\u000c\u001b\u007f").arg(QChar(0));
    QTest::newRow("fallback lookalikes") << QStringLiteral("é?ü??");
    QTest::newRow("scripts") << QStringLiteral("Ελληνικά, русский, עברית, العربية, 日本語, 한국어");
    QTest::newRow("astral") << QStringLiteral("\U0001F600\U00010000\U0010FFFD");
    QTest::newRow("lone surrogates") << QString(QChar(0xD800)) + QChar(0xDFFF) + QLatin1Char('x') + QChar(0xDC00);
    QTest::newRow("separators") << QStringLiteral("\u2028\u2029\u0085\u00A0\uFEFF");
    QTest::newRow("very long line") << QString(200000, QLatin1Char('x')) + QStringLiteral("é{")
            + QString(200000, QChar(0x263A));
}

void tst_RtfWriter::roundTrip()
{
    QFETCH(QString, text);
    const QString markup = RtfWriter::write(text, testFont());
    QCOMPARE(RtfReader::read(markup), text);
}

// Any text at all comes back unchanged, and its markup is plain ASCII with
// balanced groups, as RTF requires.
void tst_RtfWriter::randomRoundTrip()
{
    // A fixed seed gives the same 2000 texts on every run, so a failure reproduces; the failing
    // text is reported as percent-encoded UTF-8.
    QRandomGenerator random(20240611);
    for (int i = 0; i < 2000; ++i) {
        const QString text = RandomText::generate(random);
        const QString markup = RtfWriter::write(text, testFont());
        const QString back = RtfReader::read(markup);
        if (back != text)
            QFAIL(qPrintable(
                QStringLiteral("case %1: %2").arg(i).arg(QString::fromLatin1(text.toUtf8().toPercentEncoding()))));
        int depth = 0;
        // Every character must be ASCII; a backslash skips the next character so escaped braces
        // don't count, and depth must never drop below zero and must end at zero.
        for (qsizetype at = 0; at < markup.size(); ++at) {
            const QChar c = markup.at(at);
            QVERIFY(c.unicode() < 0x80);
            if (c == u'\\')
                ++at;
            else if (c == u'{')
                ++depth;
            else if (c == u'}')
                QVERIFY(--depth >= 0);
        }
        QCOMPARE(depth, 0);
    }
}

// A text given in pieces, cut anywhere (between surrogates too), of a length
// told too short or too long, makes the markup the whole text makes.
void tst_RtfWriter::piecesMakeTheSameMarkup()
{
    QRandomGenerator random(5150);
    for (int i = 0; i < 300; ++i) {
        const QString text = RandomText::generate(random, 2000);
        QList<QStringView> pieces;
        // Cuts the text into pieces of 0 to 39 characters, empty pieces included, without regard
        // to surrogate pairs.
        for (qsizetype at = 0; at < text.size();) {
            const qsizetype length = qMin(text.size() - at, qsizetype(random.bounded(0, 40)));
            pieces.append(QStringView(text).sliced(at, length));
            at += length;
        }
        // give replays the same pieces, in order, to whatever callback the writer passes in.
        const auto give = [&pieces](const std::function<void(QStringView)> &take) {
            for (const QStringView piece : std::as_const(pieces))
                take(piece);
        };
        const QString whole = RtfWriter::write(text, testFont());
        // The announced length, zero, exact or ten times too large, must not change the markup.
        for (const qsizetype told : {qsizetype(0), text.size(), 10 * text.size()})
            QCOMPARE(RtfWriter::write(give, told, testFont()), whole);
    }
}

// A colour table after the font table, and a colour word where the colour
// changes; the reader keeps the text alone.
void tst_RtfWriter::colouredRuns()
{
    // Each run is text with a colour index, where 0 is the default and n picks the nth colour of
    // the list; a run with no text emits nothing, not even its colour word.
    const auto runs = [](const std::function<void(QStringView, int)> &take) {
        take(u"<a", 1);
        take(u" ", 0);
        take(u"", 2);
        take(u"x", 0);
        take(u"{\\}", 2);
        take(u"\n", 2);
        take(u"é", 7);
    };
    // 8 is the announced length; the colours 0x112233 and 0xA0B0C0 become \red17\green34\blue51
    // and \red160\green176\blue192, after the table's empty first entry.
    const QString markup = RtfWriter::write(runs, 8, testFont(), {0x112233, 0xA0B0C0});
    // \cf is written only when the colour changes: the empty run's 2 never appears, the newline
    // run keeps \cf2 without repeating it, and index 7, outside the table, is written as \cf0.
    const QString expected = QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Serif Face;}}"
        "{\\colortbl;\\red17\\green34\\blue51;\\red160\\green176\\blue192;}\n"
        "\\uc1\\pard\\plain\\f0\\fs22 \\cf1 <a\\cf0  x\\cf2 \\{\\\\\\}\\par\n\\cf0 \\u233\\'3f}");
    QCOMPARE(markup, expected);
    // The reader drops both tables and every \cf word, leaving the runs' text alone.
    QCOMPARE(RtfReader::read(markup), QStringLiteral("<a x{\\}\né"));
}

QTEST_MAIN(tst_RtfWriter)
#include "tst_rtfwriter.moc"
