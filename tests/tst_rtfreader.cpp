#include "platform/rtf/RtfReader.h"

#include <QtTest>

class tst_RtfReader : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void codePages_data();
    void codePages();
    void unicode_data();
    void unicode();
    void skippedDestinations_data();
    void skippedDestinations();
    void tables_data();
    void tables();
    void damaged_data();
    void damaged();
    void deepNesting_data();
    void deepNesting();
    void notRtf_data();
    void notRtf();

private:
    // Declares the markup and text columns; it must run inside a _data slot, since
    // QTest::addColumn applies to the current test's data.
    static void addColumns();
    static void check();
};

void tst_RtfReader::addColumns()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QString>("text");
}

// QFETCH reads the current row, so check only works from a test slot whose _data slot used
// addColumns.
void tst_RtfReader::check()
{
    QFETCH(QString, markup);
    QFETCH(QString, text);
    QCOMPARE(RtfReader::read(markup), text);
}

void tst_RtfReader::text_data()
{
    addColumns();
    QTest::newRow("plain") << QStringLiteral("{\\rtf1\\ansi Hello, world}") << QStringLiteral("Hello, world");
    // The single space after \b ends the control word and is eaten; of the two spaces after \b0,
    // only the second is text, giving "bold two".
    QTest::newRow("one delimiting space") << QStringLiteral("{\\rtf1 \\b bold\\b0  two}") << QStringLiteral("bold two");
    // A parameter's digits stop at the first non-digit: \fs20 is followed by x, and \fi-360 by y,
    // and neither word emits text.
    QTest::newRow("parameter ends at a letter") << QStringLiteral("{\\rtf1 \\fs20x\\fi-360y}") << QStringLiteral("xy");
    QTest::newRow("escaped specials") << QStringLiteral("{\\rtf1 a\\\\b\\{c\\}d}") << QStringLiteral("a\\b{c}d");
    QTest::newRow("breaks and tabs") << QStringLiteral("{\\rtf1 a\\par b\\line c\\tab d\\sect e\\page f}")
                                     << QStringLiteral("a\nb\nc\td\ne\nf");
    // Bare CR and LF are layout in RTF and add nothing, whereas a backslash directly before a line
    // break, in the next row, counts as a paragraph.
    QTest::newRow("raw line breaks are layout") << QStringLiteral("{\\rtf1 a\r\nb\nc\rd}") << QStringLiteral("abcd");
    QTest::newRow("backslash before a line break is a paragraph")
        << QStringLiteral("{\\rtf1 a\\\nb\\\r\nc}") << QStringLiteral("a\nb\nc");
    QTest::newRow("raw tab") << QStringLiteral("{\\rtf1 a\tb}") << QStringLiteral("a\tb");
    // \~ gives a no-break space U+00A0, \- vanishes, \_ gives U+2011, and \: and \| add nothing,
    // as the expected text shows.
    QTest::newRow("symbols") << QStringLiteral("{\\rtf1 a\\~b\\-c\\_d\\:e\\|f}")
                             << QStringLiteral("a\u00A0bc\u2011def");
    QTest::newRow("typographic words") << QStringLiteral(
        "{\\rtf1 \\lquote a\\rquote \\ldblquote b\\rdblquote \\emdash\\endash\\bullet}")
                                       << QStringLiteral("\u2018a\u2019\u201Cb\u201D\u2014\u2013\u2022");
    // Formatting words such as \b, \plain and \cf produce no text and braces vanish; only the
    // spaces between the groups survive.
    QTest::newRow("formatting and groups dropped")
        << QStringLiteral("{\\rtf1\\ansi\\deff0 {\\b bold} {\\i\\ul it} \\plain\\fs24\\cf1 end}")
        << QStringLiteral("bold it end");
    // An empty body reads as an empty string, not as the input markup.
    QTest::newRow("empty document") << QStringLiteral("{\\rtf1\\ansi }") << QString();
}

void tst_RtfReader::text()
{
    check();
}

void tst_RtfReader::codePages_data()
{
    addColumns();
    // Unlike a control word, a \'hh escape takes no delimiting space, so the space after é stays
    // as text.
    QTest::newRow("1252") << QStringLiteral("{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 \\'80\\'93\\'96}")
                          << QStringLiteral("café €“–");
    // \ansi without \ansicpg reads hex bytes as code page 1252.
    QTest::newRow("ansi without a code page is 1252")
        << QStringLiteral("{\\rtf1\\ansi \\'e9\\'9c}") << QStringLiteral("éœ");
    QTest::newRow("upper-case hex") << QStringLiteral("{\\rtf1\\ansi \\'E9}") << QStringLiteral("é");
    QTest::newRow("1250") << QStringLiteral("{\\rtf1\\ansi\\ansicpg1250 \\'9a\\'e8\\'b3}") << QStringLiteral("ščł");
    QTest::newRow("ISO-8859-1") << QStringLiteral("{\\rtf1\\ansi\\ansicpg28591 \\'a4\\'e9}") << QStringLiteral("¤é");
    QTest::newRow("ISO-8859-15") << QStringLiteral("{\\rtf1\\ansi\\ansicpg28605 \\'a4\\'bd}") << QStringLiteral("€œ");
    // \mac and \pc switch the byte table: the expected text has \'8e as é under \mac and \'82 as é
    // under \pc.
    QTest::newRow("mac") << QStringLiteral("{\\rtf1\\mac \\'8e\\'a5}") << QStringLiteral("é•");
    QTest::newRow("pc") << QStringLiteral("{\\rtf1\\pc \\'82\\'e1}") << QStringLiteral("éß");
    // Code page 932 is double-byte: \'82\'a0 together make one character, so the first byte must
    // wait for the second.
    QTest::newRow("double-byte 932") << QStringLiteral("{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0\\'82\\'a2}")
                                     << QStringLiteral("あい");
    QTest::newRow("unknown code page falls back to 1252")
        << QStringLiteral("{\\rtf1\\ansi\\ansicpg4242 \\'e9}") << QStringLiteral("é");
    // \f1 carries \fcharset204 in the font table, so its bytes decode as Cyrillic; switching back
    // to \f0 returns to 1252, where \'e9 is é.
    QTest::newRow("font character set") << QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Arial Cyr;}}"
        "\\f1\\'cf\\'f0\\'e8\\f0\\'e9}") << QStringLiteral("Приé");
    // A font's \cpg acts like \fcharset, and the font switch lasts only inside its group, so the
    // last \'e1, outside the group, reads under 1252 as á.
    QTest::newRow("font code page") << QStringLiteral(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f3\\cpg1253 Greek;}}{\\f3\\'e1\\'e2}\\'e1}")
                                    << QStringLiteral("αβá");
    // These font entries have no groups of their own. \deff2 makes font 2's charset 238 apply
    // before any \f word, and \plain restores that default font, so \'e8 reads as č, then è, then
    // č.
    QTest::newRow("default font's character set")
        << QStringLiteral("{\\rtf1\\ansi\\deff2{\\fonttbl\\f2\\fcharset238 CE;\\f3 West;}\\'e8\\f3\\'e8\\plain\\'e8}")
        << QStringLiteral("čèč");
    // \fcharset0 means ANSI, which follows the document's \ansicpg1251, so \'c0 reads as Cyrillic
    // А.
    QTest::newRow("ansi character set follows the document")
        << QStringLiteral("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset0 Arial;}}\\f0\\'c0}")
        << QStringLiteral("А");
}

void tst_RtfReader::codePages()
{
    check();
}

void tst_RtfReader::unicode_data()
{
    addColumns();
    QTest::newRow("fallback skipped") << QStringLiteral("{\\rtf1 caf\\u233?s}") << QStringLiteral("cafés");
    // The space only ends the control word and does not count toward the fallback; the ? after it
    // does.
    QTest::newRow("space delimits, then the fallback") << QStringLiteral("{\\rtf1 \\u233 ?x}") << QStringLiteral("éx");
    QTest::newRow("negative value") << QStringLiteral("{\\rtf1 \\u-3?}") << QStringLiteral("\uFFFD");
    QTest::newRow("unsigned value") << QStringLiteral("{\\rtf1 \\u65533?}") << QStringLiteral("\uFFFD");
    // -10179 + 65536 = 55357 (0xD83D) and -8704 + 65536 = 56832 (0xDE00), a high and a low
    // surrogate that join into U+1F600.
    QTest::newRow("surrogate pair") << QStringLiteral("{\\rtf1 \\u-10179?\\u-8704?}") << QStringLiteral("\U0001F600");
    QTest::newRow("hex fallback") << QStringLiteral("{\\rtf1\\ansi \\u8364\\'80x}") << QStringLiteral("€x");
    QTest::newRow("uc2") << QStringLiteral("{\\rtf1 \\uc2\\u26085\\'93\\'fa!}") << QStringLiteral("日!");
    QTest::newRow("uc0") << QStringLiteral("{\\rtf1 \\uc0\\u233 x}") << QStringLiteral("éx");
    QTest::newRow("uc belongs to its group")
        << QStringLiteral("{\\rtf1 {\\uc2\\u233ab}\\u233cd}") << QStringLiteral("ééd");
    QTest::newRow("fallback stops at a group") << QStringLiteral("{\\rtf1 \\uc3\\u233 a{b}c}") << QStringLiteral("ébc");
    // A whole control word such as \ldblquote counts as one fallback character and is dropped with
    // its output.
    QTest::newRow("a control word is one fallback character")
        << QStringLiteral("{\\rtf1 \\u8220\\ldblquote x}") << QStringLiteral("\u201Cx");
    // 70000 cannot be held in one 16-bit unit, so nothing is emitted, yet the ? fallback is still
    // consumed.
    QTest::newRow("out of range ignored") << QStringLiteral("{\\rtf1 a\\u70000?b}") << QStringLiteral("ab");
    QTest::newRow("without a number") << QStringLiteral("{\\rtf1 a\\u b}") << QStringLiteral("ab");
    QTest::newRow("raw characters beyond ASCII") << QStringLiteral("{\\rtf1 é日}") << QStringLiteral("é日");
}

void tst_RtfReader::unicode()
{
    check();
}

void tst_RtfReader::skippedDestinations_data()
{
    addColumns();
    // The font table, with its nested \*\panose and \*\falt groups, is a destination whose text
    // never reaches the output.
    QTest::newRow("font table") << QStringLiteral(
        "{\\rtf1{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1{\\*\\panose 02}Times{\\*\\falt T};}}a}")
                                << QStringLiteral("a");
    QTest::newRow("colour table") << QStringLiteral("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}a}")
                                  << QStringLiteral("a");
    QTest::newRow("style sheet") << QStringLiteral("{\\rtf1{\\stylesheet{\\s0 Normal;}{\\*\\cs1 Emphasis;}}a}")
                                 << QStringLiteral("a");
    QTest::newRow("info") << QStringLiteral("{\\rtf1{\\info{\\title T}{\\author A}{\\creatim\\yr2024}}a}")
                          << QStringLiteral("a");
    QTest::newRow("picture") << QStringLiteral("{\\rtf1 a{\\pict\\pngblip\\picw10 89504e470d0a}b}")
                             << QStringLiteral("ab");
    QTest::newRow("shape picture") << QStringLiteral(
        "{\\rtf1 a{\\*\\shppict{\\pict\\pngblip 89}}{\\nonshppict{\\pict\\wmetafile8 01}}b}")
                                   << QStringLiteral("ab");
    // \bin4 and its delimiting space take the next four characters }{\x as data, so the brace
    // after them closes the picture; \bin2 at top level likewise swallows {{, leaving only c.
    QTest::newRow("binary data") << QStringLiteral("{\\rtf1 a{\\pict\\bin4 }{\\x}b\\bin2 {{c}")
                                 << QStringLiteral("abc");
    // A \* group with a word the reader does not know is skipped whole, nested groups included.
    QTest::newRow("ignorable destinations")
        << QStringLiteral("{\\rtf1{\\*\\generator Writer;}a{\\*\\unknown text{\\b more}}b}") << QStringLiteral("ab");
    QTest::newRow("headers and footers") << QStringLiteral(
        "{\\rtf1{\\header H}{\\headerl L}{\\footer F}{\\footerf G}a}")
                                         << QStringLiteral("a");
    // The footnote's text is dropped, and the \chftn mark in the body emits nothing either.
    QTest::newRow("footnote") << QStringLiteral(
        "{\\rtf1 a{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} Note}b}")
                              << QStringLiteral("ab");
    // In a field, the \fldinst instruction is skipped and the \fldrslt result is kept as text.
    QTest::newRow("field result kept") << QStringLiteral(
        "{\\rtf1 {\\field{\\*\\fldinst{HYPERLINK \"http://x/\"}}{\\fldrslt{\\ul link}}}.}")
                                       << QStringLiteral("link.");
    // \fldinst without the \* marker is still skipped.
    QTest::newRow("old field instruction")
        << QStringLiteral("{\\rtf1 {\\field{\\fldinst PAGE}{\\fldrslt 3}}}") << QStringLiteral("3");
    QTest::newRow("bookmarks") << QStringLiteral("{\\rtf1 {\\*\\bkmkstart m}a{\\bkmkend m}}") << QStringLiteral("a");
    // The list tables are skipped, but \listtext holds the visible bullet and tab, which are kept;
    // \'95 reads as •.
    QTest::newRow("list tables, list text kept")
        << QStringLiteral("{\\rtf1\\ansi{\\*\\listtable{\\list{\\listlevel{\\leveltext\\'01\\'95;}}}}"
                          "{\\*\\listoverridetable{\\listoverride\\ls1}}{\\listtext\\'95\\tab}Item}")
        << QStringLiteral("•\tItem");
    QTest::newRow("old numbering, its text kept")
        << QStringLiteral("{\\rtf1\\ansi{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}{\\pntext\\'b7\\tab}Item}")
        << QStringLiteral("·\tItem");
    QTest::newRow("ANSI alternative of a Unicode destination")
        << QStringLiteral("{\\rtf1 {\\upr{ansi}{\\*\\ud{uni}}}}") << QStringLiteral("ansi");
    QTest::newRow("no escapes leak from a skipped group")
        << QStringLiteral("{\\rtf1 {\\info\\'e9\\u233?\\par\\tab}a}") << QStringLiteral("a");
}

void tst_RtfReader::skippedDestinations()
{
    check();
}

void tst_RtfReader::tables_data()
{
    addColumns();
    // Cells are joined by tabs and \row ends the line, so the cell just before \row adds no tab:
    // a\cell b\cell\row gives "a\tb\n", and c with an empty second cell gives "c\t\n".
    QTest::newRow("cells and rows") << QStringLiteral(
        "{\\rtf1 \\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\cell b\\cell\\row"
        "\\trowd\\cellx1000\\cellx2000\\pard\\intbl c\\cell\\cell\\row\\pard after}")
                                    << QStringLiteral("a\tb\nc\t\nafter");
    // A \par that closes a cell's last paragraph adds no break, while one between paragraphs in a
    // cell does: the second cell gives "b1\nb2", and \row then adds the final newline.
    QTest::newRow("paragraph closing a cell") << QStringLiteral(
        "{\\rtf1 before\\par\\trowd\\intbl{\\pard\\intbl a\\par}\\cell{\\pard\\intbl b1\\par b2\\par}\\cell"
        "\\intbl\\row}") << QStringLiteral("before\na\tb1\nb2\n");
    // Nested cells follow the same rule and \*\nesttableprops is skipped: x\nestcell
    // y\nestcell\nestrow gives "x\ty\n", and the outer \cell\row adds one more newline.
    QTest::newRow("nested") << QStringLiteral(
        "{\\rtf1 \\intbl x\\nestcell y\\nestcell{\\*\\nesttableprops\\trowd}\\nestrow\\cell\\row}")
                            << QStringLiteral("x\ty\n\n");
}

void tst_RtfReader::tables()
{
    check();
}

void tst_RtfReader::damaged_data()
{
    addColumns();
    // Input that ends with groups still open ends the document there, keeping the text read so
    // far.
    QTest::newRow("truncated text") << QStringLiteral("{\\rtf1\\ansi Hello wor") << QStringLiteral("Hello wor");
    QTest::newRow("truncated in a group") << QStringLiteral("{\\rtf1 a{\\b b") << QStringLiteral("ab");
    // Text cut off inside the font table belongs to that destination, so nothing is emitted.
    QTest::newRow("truncated in the font table") << QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Ari") << QString();
    QTest::newRow("truncated control word") << QStringLiteral("{\\rtf1 a\\pa") << QStringLiteral("a");
    QTest::newRow("truncated backslash") << QStringLiteral("{\\rtf1 a\\") << QStringLiteral("a");
    QTest::newRow("truncated hex") << QStringLiteral("{\\rtf1 a\\'e") << QStringLiteral("a");
    QTest::newRow("truncated quote") << QStringLiteral("{\\rtf1 a\\'") << QStringLiteral("a");
    // A \' followed by non-hex characters emits nothing itself and leaves them as text.
    QTest::newRow("bad hex") << QStringLiteral("{\\rtf1 a\\'zzb}") << QStringLiteral("azzb");
    // A valid first digit is consumed even when the second is not: \'ez drops the e and keeps the
    // z.
    QTest::newRow("half hex") << QStringLiteral("{\\rtf1 a\\'ezb}") << QStringLiteral("azb");
    QTest::newRow("truncated unicode") << QStringLiteral("{\\rtf1 a\\u") << QStringLiteral("a");
    QTest::newRow("truncated fallback") << QStringLiteral("{\\rtf1 a\\u233") << QStringLiteral("aé");
    QTest::newRow("truncated double-byte character")
        << QStringLiteral("{\\rtf1\\ansi\\ansicpg932 a\\'82") << QStringLiteral("a");
    // A lead byte cut off from its trail by text yields one U+001A, which lands after the x and
    // before the complete pair's あ.
    QTest::newRow("double-byte character split by text")
        << QStringLiteral("{\\rtf1\\ansi\\ansicpg932 \\'82x\\'a0\\'82\\'a0}") << QStringLiteral("x\u001Aあ");
    // Once the outer group closes, reading stops, so extra braces and any text after the document
    // are ignored.
    QTest::newRow("extra closing braces") << QStringLiteral("{\\rtf1 a}}b}") << QStringLiteral("a");
    QTest::newRow("text after the document") << QStringLiteral("{\\rtf1 a}tail") << QStringLiteral("a");
    // A control word of a hundred thousand letters is dropped with its delimiting space.
    QTest::newRow("long control word") << QStringLiteral("{\\rtf1 a\\%1 b}").arg(QString(100000, QLatin1Char('x')))
                                       << QStringLiteral("ab");
    // Letters run straight on after \par make one unknown word, so no paragraph break appears.
    QTest::newRow("real word made too long")
        << QStringLiteral("{\\rtf1 a\\par%1 b}").arg(QString(40, QLatin1Char('x'))) << QStringLiteral("ab");
    // Parameters of twenty or more digits, either sign, are consumed with their words, and x and y
    // survive.
    QTest::newRow("huge parameter") << QStringLiteral(
        "{\\rtf1 \\fs99999999999999999999999 x\\fi-99999999999999999999 y}")
                                    << QStringLiteral("xy");
    QTest::newRow("huge unicode") << QStringLiteral("{\\rtf1 a\\u99999999999999999999?b}") << QStringLiteral("ab");
    QTest::newRow("huge uc ends at the group")
        << QStringLiteral("{\\rtf1 {\\uc99999999999999999\\u233 abc}d}") << QStringLiteral("éd");
    // A \bin this large consumes the rest of the input, leaving only a.
    QTest::newRow("huge bin") << QStringLiteral("{\\rtf1 a\\bin99999999999999 bcd}") << QStringLiteral("a");
    // A negative \bin length takes no data, so b is still text.
    QTest::newRow("negative bin") << QStringLiteral("{\\rtf1 a\\bin-5 b}") << QStringLiteral("ab");
    QTest::newRow("many digits") << QStringLiteral("{\\rtf1 \\fs%1 x}").arg(QString(100000, QLatin1Char('9')))
                                 << QStringLiteral("x");
    // NUL and other control characters in the text pass through unchanged.
    QTest::newRow("NUL and controls kept")
        << QStringLiteral("{\\rtf1 a%1b\u0001c}").arg(QChar(0)) << QStringLiteral("a%1b\u0001c").arg(QChar(0));
    // A dash not followed by a digit is not part of \b's parameter; the dash and the space after
    // it are both text.
    QTest::newRow("lone dash after a word") << QStringLiteral("{\\rtf1 \\b- x}") << QStringLiteral("- x");
}

void tst_RtfReader::damaged()
{
    check();
}

void tst_RtfReader::deepNesting_data()
{
    addColumns();
    // Rows nest groups a hundred thousand deep, and the reader must still find the text and its
    // group rules at every level.
    const int deep = 100000;
    const QString open(deep, QLatin1Char('{'));
    const QString close(deep, QLatin1Char('}'));
    QTest::newRow("balanced") << QStringLiteral("{\\rtf1 %1x%2y}").arg(open, close) << QStringLiteral("xy");
    QTest::newRow("never closed") << QStringLiteral("{\\rtf1 %1x").arg(open) << QStringLiteral("x");
    // A \pict opened past that depth is still skipped with its nested group, so 0102 and 03 never
    // appear.
    QTest::newRow("destination beyond the depth")
        << QStringLiteral("{\\rtf1 %1{\\pict 0102{\\b 03}}x%2y}").arg(open, close) << QStringLiteral("xy");
    QTest::newRow("formatting beyond the depth stays there")
        << QStringLiteral("{\\rtf1 %1{\\uc3 x}\\u233?y%2}").arg(open, close) << QStringLiteral("xéy");
}

void tst_RtfReader::deepNesting()
{
    check();
}

void tst_RtfReader::notRtf_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("plain") << QStringLiteral("Just some text");
    QTest::newRow("markup with line endings") << QStringLiteral("<p>\r\n  é\\par{\\b}\r\n</p>\n");
    // Detection is strict: a cut-off prefix, a leading space or an upper-case RTF1 all fail, as do
    // backslash words and braces without the prefix.
    QTest::newRow("almost RTF") << QStringLiteral("{\\rt");
    QTest::newRow("leading space") << QStringLiteral(" {\\rtf1 x}");
    QTest::newRow("upper case") << QStringLiteral("{\\RTF1 x}");
}

void tst_RtfReader::notRtf()
{
    QFETCH(QString, text);
    // read returns anything isRtf rejects unchanged, line endings included.
    QVERIFY(!RtfReader::isRtf(text));
    QCOMPARE(RtfReader::read(text), text);
}

QTEST_GUILESS_MAIN(tst_RtfReader)
#include "tst_rtfreader.moc"
