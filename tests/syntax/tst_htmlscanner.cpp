#include "platform/syntax/HtmlScanner.h"
#include "platform/syntax/PackedState.h"

#include <QRandomGenerator>
#include <QtTest>

#include <vector>

namespace {

using Kind = HtmlScanner::Kind;

// One letter for each kind, in the order of the enumeration: a row's mask
// gives each character of its snippet the letter of the kind it must get.
constexpr char Letters[] = ".tnvcdexlpua9skr";
static_assert(sizeof(Letters) - 1 == HtmlScanner::KindCount);

QString maskOf(const std::vector<Kind> &kinds, qsizetype from = 0, qsizetype to = -1)
{
    if (to < 0)
        to = qsizetype(kinds.size());
    QString mask;
    for (qsizetype i = from; i < to; ++i)
        mask += QLatin1Char(Letters[int(kinds[size_t(i)])]);
    return mask;
}

struct Scanned
{
    std::vector<Kind> kinds;
    HtmlScanner::State state;
};

// The text scanned in pieces cut at the given places, each piece going on
// from the state the one before it ended in.
Scanned scanInPieces(const QString &text, const QList<qsizetype> &cuts, bool separators = true)
{
    Scanned result{std::vector<Kind>(size_t(text.size())), HtmlScanner::Start};
    qsizetype from = 0;
    QList<qsizetype> ends = cuts;
    ends << text.size();
    for (const qsizetype to : ends) {
        result.state = HtmlScanner::scan(QStringView(text).mid(from, to - from), result.state,
                                         result.kinds.data() + from, separators);
        from = to;
    }
    return result;
}

// The state at each position of text, scanned whole: [i] is the state
// before character i, [size] the state after all of them.
QList<HtmlScanner::State> statesAlong(const QString &text, bool separators)
{
    QList<HtmlScanner::State> states{HtmlScanner::Start};
    std::vector<Kind> kinds(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i)
        states << HtmlScanner::scan(QStringView(text).mid(i, 1), states.last(), kinds.data() + i, separators);
    return states;
}

HtmlScanner::State scanned(QStringView text, HtmlScanner::State state, bool separators)
{
    std::vector<Kind> kinds(size_t(text.size()));
    return HtmlScanner::scan(text, state, kinds.data(), separators);
}

} // namespace

// A state that differs prints where it is.
char *toString(const HtmlScanner::State &state)
{
    QString text = QStringLiteral("mode %1 step %2 element %3 attribute %4 name %5/%6 end %7/%8")
                       .arg(state.mode)
                       .arg(state.step)
                       .arg(state.element)
                       .arg(state.attribute)
                       .arg(state.nameFirst)
                       .arg(state.nameLength)
                       .arg(state.textEnd)
                       .arg(state.textEndMatched);
    text += QStringLiteral(" script %1/%2/%3 depth %4")
                .arg(state.script.mode)
                .arg(state.script.step)
                .arg(state.script.regexAllowed)
                .arg(state.script.depth);
    text += QStringLiteral(" css %1/%2 groups %3").arg(state.css.mode).arg(state.css.step).arg(state.css.groups);
    return qstrdup(qPrintable(text));
}

class tst_HtmlScanner : public QObject
{
    Q_OBJECT

private slots:
    void kinds_data();
    void kinds();
    void cutAnywhere_data() { kinds_data(); }
    void cutAnywhere();
    void groupedLines_data() { kinds_data(); }
    void groupedLines();
    void separatorAsCharacter();
    void lineBreakBetweenPieces();
    void statesStayPositive();
    void linesAsPieces_data() { kinds_data(); }
    void linesAsPieces();
    void endStateOfEveryPiece_data() { kinds_data(); }
    void endStateOfEveryPiece();
    void endStateOfRandomCuts_data();
    void endStateOfRandomCuts();
};

void tst_HtmlScanner::kinds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mask");
    // A script's type must be read whole: cut inside it, it counts as script.
    QTest::addColumn<bool>("typeAttribute");
    // . plain  t tag  n attribute name  v attribute value  c comment  d doctype
    // e character reference  x CDATA  l selector
    // p property  u value  a at-rule  9 number  s string  k keyword  r regex
    const auto row = [](const char *name, const char *text, const char *mask, bool type = false) {
        QTest::newRow(name) << QString::fromUtf8(text) << QString::fromLatin1(mask) << type;
    };
    row("tag with a double-quoted attribute", "<p class=\"a\">x</p>", "tt.nnnnn.vvvt.tttt");
    row("uppercase tags, unquoted value", "<DIV ID=main>Hi</DIV>", "tttt.nn.vvvvt..tttttt");
    row("unquoted value and a bare attribute", "<input value=abc disabled>", "tttttt.nnnnn.vvv.nnnnnnnnt");
    row("single-quoted value", "<a href='x.html' title=\"t\">", "tt.nnnn.vvvvvvvv.nnnnn.vvvt");
    row("comment", "a<!-- b -->c", ".cccccccccc.");
    row("comment over lines", "<!-- a\nb -->c", "cccccccccccc.");
    row("doctype", "<!DOCTYPE html>\n<html>", "ddddddddddddddd.tttttt");
    row("character references", "a &amp; &#65; &#x41; & b", "..eeeee.eeeee.eeeeee....");
    row("CDATA", "<![CDATA[ <b> ]]>x", "xxxxxxxxxxxxxxxxx.");
    // The standard reads these as comments: a processing instruction, a
    // declaration other than the doctype, an end tag with no name.
    row("processing instruction", "<?xml version=\"1.0\"?>x", "ccccccccccccccccccccc.");
    row("PHP", "<?php echo 1; ?><b>", "ccccccccccccccccttt");
    row("declaration", "<!ELEMENT br EMPTY>x", "ccccccccccccccccccc.");
    row("end tag with no name", "</ >x</3>", "cccc.cccc");
    row("nothing at all", "</>x", "ttt.");
    // A comment ends at "<!-->", "<!--->" and "--!>" too.
    row("comment closed at once", "<!-->x", "ccccc.");
    row("comment closed at once after a dash", "<!--->x", "cccccc.");
    row("comment closed with --!>", "<!-- a --!>x<!-- b --!x -->y", "ccccccccccc.ccccccccccccccc.");
    row("comment with dashes inside", "<!-- a - b -- c --->x", "cccccccccccccccccccc.");
    // RCDATA: only character references are more than text; RAWTEXT and
    // PLAINTEXT: nothing is.
    row("title", "<title>a <b> &amp; <!-- c --></title>x", "ttttttt......eeeee...........tttttttt.");
    row("textarea", "<TEXTAREA><p>x</textarea >x", "tttttttttt....tttttttttt.t.");
    row("xmp", "<xmp><b>&amp;</b></xmp>", "ttttt............tttttt");
    row("iframe", "<iframe src=x><b>x</b></iframe>", "ttttttt.nnn.vt........ttttttttt");
    row("noembed", "<noembed><!-- x --></noembed>", "ttttttttt..........tttttttttt");
    row("noframes", "<noframes><i>x</i></noframes>", "tttttttttt........ttttttttttt");
    row("plaintext", "<plaintext><b>x</b></plaintext>", "ttttttttttt....................");
    row("an end tag that is not the element's", "<title></b></titles></title>", "ttttttt.............tttttttt");
    // Character references as the standard takes them: legacy names without
    // a semicolon, the longest name the text begins with, nothing that names
    // nothing; in an attribute's value too, but for a legacy name before a
    // letter, a digit or '='.
    row("references without a semicolon", "&amp &#65 &#x41x &copy2", "eeee.eeee.eeeee..eeeee.");
    row("references that name nothing", "&foo; &#; &#x; &", "................");
    row("the longest name", "&notit; &notin;", "eeee....eeeeeee");
    row("references in attribute values", "<a href=\"?a=1&amp;b&copy=2&copy;&not x\" title=&lt>",
        "tt.nnnn.vvvvveeeeevvvvvvvveeeeeeeeeevvv.nnnnn.eeet");
    // A script in "<!--" goes on past a "</script>" that a "<script>" in it
    // opened, up to the one after its "-->".
    row("script in <!-- -->", "<script><!--\nif (a) x = \"<script></script>\";\n--></script>y",
        "tttttttt.....kk.........sssssssssssssssssss.....ttttttttt.");
    row("script in <!-- --> ended in it", "<script><!-- x</script>y", "tttttttt......ttttttttt.");
    row("script end tag must end its name", "<script>\"</scripts>\"</script >x", "ttttttttsssssssssssstttttttt.t.");
    // Template literals nested deep, and many braces in a ${ }.
    row("template literals four deep", "<script>`a${`b${`c${`d${1}`}`}`}` + 2;</script>",
        "ttttttttssssssssssssssss9ssssssss...9.ttttttttt");
    row("sixteen braces in ${ }", "<script>`${ {{{{{{{{{{{{{{{{ }}}}}}}}}}}}}}}} }` + 2;</script>",
        "ttttttttsss...................................ss...9.ttttttttt");
    // Signed numbers in CSS.
    row("style: signed numbers", "<style>a { margin: -20px -1.5em +2px }</style><p style=\"top:-.5em\">",
        "tttttttl...pppppp..99999.999999.9999..tttttttttt.nnnnn.vppp.99999vt");
    row("less-than in text", "a < b", ".....");
    row("script: keywords, string, comment, regex, division",
        "<script>var x = \"a\"; // c\nif (x) { y = /ab+c/gi.test(x) / 2; }</script>",
        "ttttttttkkk.....sss..cccc.kk...........rrrrrrrr...........9...ttttttttt");
    row("script end inside a JS string", "<script>var s = \"</script>\";</script>x",
        "ttttttttkkk.....sttttttttt..ttttttttt.");
    row("script end inside a JS comment", "<script>/* </script> */ x</script>", "ttttttttcccttttttttt.....ttttttttt");
    row("template literal with ${}", "<script>`a ${b + `c`} d`;</script>", "ttttttttsssss....sssssss.ttttttttt");
    row("regex after return", "<script>return /x/;</script>", "ttttttttkkkkkk.rrr.ttttttttt");
    row("division, not a regex", "<script>a / b / c</script>", "tttttttt.........ttttttttt");
    row("script type that is not script", "<script type=\"text/template\"><b>x</b></script><i>",
        "ttttttt.nnnn.vvvvvvvvvvvvvvvt........tttttttttttt", true);
    row("JSON script", "<script type=\"application/json\">{\"a\": 1}</script>",
        "ttttttt.nnnn.vvvvvvvvvvvvvvvvvvt........ttttttttt", true);
    row("module script", "<script type=\"module\">let a = 1;</script>", "ttttttt.nnnn.vvvvvvvvtkkk.....9.ttttttttt",
        true);
    row("style: at-rule, selectors, properties, numbers, comment, string",
        "<style>@media screen { a.b:hover { color: #fff; margin: 0 1.5em; } }\n/* c */ p { font: \"x\" }</style>",
        "tttttttaaaaaa.uuuuuu...lllllllll...ppppp..9999..pppppp..9.99999......ccccccc.l...pppp..sss..tttttttt");
    row("style end inside a CSS string", "<style>a { content: \"</style>\"; }</style>x",
        "tttttttl...ppppppp..stttttttt....tttttttt.");
    row("style attribute", "<p style=\"color: red; width: 10px\">t</p>", "tt.nnnnn.vppppp..uuu..ppppp..9999vt.tttt");
    // Where lines share a block, the break between them ends a word too.
    row("script: words at the ends of lines", "<script>x = y\nif\nreturn\n/a/</script>",
        "tttttttt......kk.kkkkkk.rrrttttttttt");
    row("style: an at-rule at the end of a line", "<style>@media\nscreen { a { b: c } }</style>",
        "tttttttaaaaaa.uuuuuu...l...p..u....tttttttt");
    row("unclosed comment to the end", "<!-- open", "ccccccccc");
    row("unclosed string to the end", "<script>\"abc", "ttttttttssss");
    // What a line ends inside of is coloured as its line break settles it.
    row("an end tag's name at the end of a line", "<title>x</title\n>y", "ttttttt.ttttttt.t.");
    row("a '<' at the end of a line", "a <\nb", ".....");
    row("\"</\" at the end of a line", "</\nx>y", "ccccc.");
    row("\"<!\" at the end of a line", "<!\nx>y", "ccccc.");
    row("script: a keyword at the very end of a line", "<script>m = true\nreturn\n/a/.test(x)</script>",
        "tttttttt....kkkk.kkkkkk.rrr........ttttttttt");
}

void tst_HtmlScanner::kinds()
{
    QFETCH(QString, text);
    QFETCH(QString, mask);
    QCOMPARE(mask.size(), text.size());
    QCOMPARE(maskOf(scanInPieces(text, {}).kinds), mask);
}

// Cut at every place, the state after the last piece is the state of the
// whole, and every character away from the cut keeps its kind: only the
// token that the cut parts may differ.
void tst_HtmlScanner::cutAnywhere()
{
    QFETCH(QString, text);
    QFETCH(QString, mask);
    QFETCH(bool, typeAttribute);
    constexpr qsizetype Near = 10;
    const Scanned whole = scanInPieces(text, {});
    const qsizetype typeValue = text.indexOf(QLatin1String("type=\""));
    const qsizetype typeEnd = typeValue < 0 ? -1 : text.indexOf(QLatin1Char('"'), typeValue + 6);
    for (qsizetype cut = 0; cut <= text.size(); ++cut) {
        if (typeAttribute && cut >= typeValue + 6 && cut <= typeEnd)
            continue;
        const Scanned cutOnce = scanInPieces(text, {cut});
        QCOMPARE(cutOnce.state, whole.state);
        const qsizetype before = qMax<qsizetype>(0, cut - Near);
        const qsizetype after = qMin(text.size(), cut + Near);
        QCOMPARE(maskOf(cutOnce.kinds, 0, before), mask.left(before));
        QCOMPARE(maskOf(cutOnce.kinds, after), mask.mid(after));
    }
    // A piece for each character is the hardest cut of all.
    QList<qsizetype> everywhere;
    for (qsizetype cut = 1; cut < text.size(); ++cut)
        everywhere << cut;
    if (!typeAttribute)
        QCOMPARE(scanInPieces(text, everywhere).state, whole.state);
}

// Lines that share a block are parted by U+2028; they scan as lines do.
void tst_HtmlScanner::groupedLines()
{
    QFETCH(QString, text);
    QFETCH(QString, mask);
    const QString grouped = QString(text).replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
    const Scanned scanned = scanInPieces(grouped, {});
    QCOMPARE(maskOf(scanned.kinds), mask);
    QCOMPARE(scanned.state, scanInPieces(text, {}).state);
}

// In a block that does not group lines, U+2028 is a character of its line.
void tst_HtmlScanner::separatorAsCharacter()
{
    const QString text = QStringLiteral("<script>// a\u2028if</script>");
    QCOMPARE(maskOf(scanInPieces(text, {}, false).kinds), QStringLiteral("ttttttttcccccccttttttttt"));
    QCOMPARE(maskOf(scanInPieces(text, {}, true).kinds), QStringLiteral("ttttttttcccc.kkttttttttt"));
}

// A line break between two blocks ends a line comment and an unclosed
// string, as one inside a block does.
void tst_HtmlScanner::lineBreakBetweenPieces()
{
    for (const char *opened : {"<script>x // c", "<script>x = \"c"}) {
        const QString first = QString::fromLatin1(opened);
        std::vector<Kind> kinds(size_t(first.size()));
        HtmlScanner::State state = HtmlScanner::scan(first, HtmlScanner::Start, kinds.data());
        state = HtmlScanner::lineBreak(state);
        Kind next[3];
        HtmlScanner::scan(u"if ", state, next);
        QCOMPARE(next[0], Kind::Keyword);
        QCOMPARE(next[2], Kind::Plain);
    }
}

// Every state packs into an int that a block can keep: not negative, below
// the bits the highlighter keeps for itself, and unpacked the state again;
// equal states pack alike. Deep nesting is in the table, and comes back.
void tst_HtmlScanner::statesStayPositive()
{
    const QStringList texts{QStringLiteral("<style>@media x { a { b: \"c\\"),
                            QStringLiteral("<script>`${`${`${ {{{{ x"),
                            QStringLiteral("<script>`a${`b${`c${`d${`e${ {{{{{{{{{{{{{{{{{{ x"),
                            QStringLiteral("<p style='a: b; /* c"),
                            QStringLiteral("<scr"),
                            QStringLiteral("<script><!--<script>x</scr"),
                            QStringLiteral("<title>a</titl")};
    for (const QString &text : texts) {
        HtmlScanner::State state = HtmlScanner::Start;
        std::vector<Kind> kinds(size_t(text.size()));
        for (qsizetype i = 0; i < text.size(); ++i) {
            state = HtmlScanner::scan(QStringView(text).mid(i, 1), state, kinds.data() + i);
            const int packed = PackedState::pack(state);
            QVERIFY(packed >= 0);
            QVERIFY(packed < 1 << 30);
            QCOMPARE(PackedState::unpack(packed), state);
            QCOMPARE(PackedState::pack(HtmlScanner::State(state)), packed);
        }
    }
    QCOMPARE(PackedState::pack(HtmlScanner::Start), PackedState::pack(HtmlScanner::State()));
}

// Each line a piece of its own, as where each line is a block, with the
// line break between them: the kinds are the same, a word at the end of a
// line included.
void tst_HtmlScanner::linesAsPieces()
{
    QFETCH(QString, text);
    QFETCH(QString, mask);
    std::vector<Kind> kinds(size_t(text.size()), Kind::Plain);
    HtmlScanner::State state = HtmlScanner::Start;
    qsizetype from = 0;
    while (true) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), from);
        const qsizetype to = end < 0 ? text.size() : end;
        state = HtmlScanner::scan(QStringView(text).mid(from, to - from), state, kinds.data() + from);
        if (end < 0)
            break;
        state = HtmlScanner::lineBreak(state);
        from = end + 1;
    }
    QString expected = mask;
    for (qsizetype i = text.indexOf(QLatin1Char('\n')); i >= 0; i = text.indexOf(QLatin1Char('\n'), i + 1))
        expected[i] = QLatin1Char('.');
    QString found = maskOf(kinds);
    for (qsizetype i = text.indexOf(QLatin1Char('\n')); i >= 0; i = text.indexOf(QLatin1Char('\n'), i + 1))
        found[i] = QLatin1Char('.');
    QCOMPARE(found, expected);
    QCOMPARE(state, scanInPieces(text, {}).state);
}

// The end state alone, whatever piece of a snippet it is asked for and
// whatever state the piece begins in there, is the one a scan returns: each
// piece begins in the state the whole snippet is in at that place, and
// pieces longer than eight characters are passed over eight at a time.
void tst_HtmlScanner::endStateOfEveryPiece()
{
    QFETCH(QString, text);
    const QString grouped = QString(text).replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
    for (const QString &variant : {text, grouped}) {
        for (const bool separators : {true, false}) {
            const QList<HtmlScanner::State> states = statesAlong(variant, separators);
            for (qsizetype from = 0; from <= variant.size(); ++from) {
                for (qsizetype to = from; to <= variant.size(); ++to) {
                    const QStringView piece = QStringView(variant).mid(from, to - from);
                    const HtmlScanner::State state = states.at(from);
                    QCOMPARE(HtmlScanner::endState(piece, state, separators), scanned(piece, state, separators));
                }
            }
        }
    }
}

// Texts made at random of the tokens that change the scanner's state, with
// long runs of text between them, cut at random places: at each cut the
// end state alone is the scan's.
void tst_HtmlScanner::endStateOfRandomCuts_data()
{
    QTest::addColumn<QStringList>("tokens");
    const QStringList markup{"<p a=\"b\">", "<a href='x' style",
                             "</b>",        "<!--",
                             "--",          "-->",
                             "-",           ">",
                             "<",           "<!DOCTYPE x",
                             "<?php",       "<![CDATA[",
                             "]",           "]]>",
                             "&amp;",       "&",
                             "=",           "\"",
                             "'",           "<img src=x alt=\"<>\">",
                             " ",           "\n",
                             "\u2028",      "/"};
    const QStringList script{"<script>", "</script>", "</scr",  "<",      "/",  "*",  "*/",     "/*",
                             "//",       "\"",        "'",      "`",      "${", "$",  "{",      "}",
                             "\\",       "\n",        "\u2028", "return", "x",  " ",  "=",      "(",
                             ")",        "[",         "]",      "1.5",    ".",  "if", "Return", "/a[/]b/g"};
    const QStringList style{"<style>", "</style>", "<p style=\"", "<p style='", "@media", "@font-face", "{", "}",  ":",
                            ";",       "/*",       "*/",          "*",          "/",      "\"",         "'", "\\", "\n",
                            "\u2028",  "#fff",     "1.5em",       "a.b",        " ",      "<",          "x"};
    const QStringList script2{
        "<script type=\"text/template\">", "<script type='module'>", "</script>", "<", "</", "/script>", "\n", "x"};
    QTest::newRow("markup") << markup;
    QTest::newRow("script") << script;
    QTest::newRow("style") << style;
    const QStringList elementText{
        "<title>",  "</title>",  "<textarea>", "<xmp>", "</xmp>", "<plaintext>", "<script>", "</script>", "<!--", "-->",
        "<script ", "</script ", "<",          "/",     "-",      ">",           "&amp;",    "&not",      "x",    "\n"};
    QTest::newRow("script types") << script2;
    QTest::newRow("element text") << elementText;
    QTest::newRow("all of them") << markup + script + style + script2 + elementText;
}

void tst_HtmlScanner::endStateOfRandomCuts()
{
    QFETCH(QStringList, tokens);
    QRandomGenerator random(int(qHash(QString::fromLatin1(QTest::currentDataTag()))));
    for (int round = 0; round < 300; ++round) {
        QString text;
        for (int i = 0, n = random.bounded(1, 60); i < n; ++i) {
            text += tokens.at(random.bounded(int(tokens.size())));
            if (random.bounded(4) == 0)
                text += QString(random.bounded(1, 40), QChar(random.bounded(2) ? u'a' : u'\u00e9'));
        }
        const bool separators = random.bounded(2);
        HtmlScanner::State full = HtmlScanner::Start;
        HtmlScanner::State alone = HtmlScanner::Start;
        for (qsizetype from = 0; from < text.size();) {
            const qsizetype length = random.bounded(1, 50);
            const QStringView piece = QStringView(text).mid(from, length);
            if (separators) {
                // Read from the file, the lines of a block are parted by
                // '\n'; in the document, by U+2028.
                const QString grouped = piece.toString().replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
                QCOMPARE(HtmlScanner::endState(grouped, alone, true), scanned(piece, full, true));
            }
            full = scanned(piece, full, separators);
            alone = HtmlScanner::endState(piece, alone, separators);
            QCOMPARE(alone, full);
            from += length;
            if (random.bounded(8) == 0) {
                full = HtmlScanner::lineBreak(full);
                alone = HtmlScanner::lineBreak(alone);
            }
        }
    }
}

QTEST_APPLESS_MAIN(tst_HtmlScanner)
#include "tst_htmlscanner.moc"
