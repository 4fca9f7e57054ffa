/*
 * Checks that RTF passes both ways between this code and another program. Fixture documents from
 * another writer must read to their expected plain text. Markup written by RtfWriter, or copied
 * with colours from a RichTextBox selection, must come back as the same text after the external
 * unrtf command turns it into HTML and Qt parses that HTML. The unrtf tests skip when the program
 * is not on the path. Each external run writes the markup as Latin-1 into a temporary directory,
 * then compares only the HTML body with the source text.
 */
#include "platform/editor/HtmlHighlighter.h"
#include "platform/editor/RichTextBox.h"
#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfWriter.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QtTest>

namespace {

// Loads a file from the data/rtf folder under the source tree, whose path comes from
// TESTS_SOURCE_DIR at build time; a missing or unreadable file yields an empty array, which the
// caller's QVERIFY then reports.
QByteArray readFixture(const QString &name)
{
    QFile file(QStringLiteral(TESTS_SOURCE_DIR "/data/rtf/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

class tst_RtfInterop : public QObject
{
    Q_OBJECT

private slots:
    void otherWriter_data();
    void otherWriter();
    void unrtfReadsOurs_data();
    void unrtfReadsOurs();
    void unrtfReadsOurColours();
};

// Each row names a pair of fixtures: name.rtf holds the other writer's markup, and name.txt holds
// the UTF-8 text it must read to.
void tst_RtfInterop::otherWriter_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("list, bold and many scripts") << QStringLiteral("list-and-scripts");
    QTest::newRow("table") << QStringLiteral("table");
    QTest::newRow("link, footnote and code") << QStringLiteral("link-footnote-code");
}

void tst_RtfInterop::otherWriter()
{
    QFETCH(QString, name);
    const QByteArray markup = readFixture(name + QStringLiteral(".rtf"));
    const QByteArray expected = readFixture(name + QStringLiteral(".txt"));
    QVERIFY(!markup.isEmpty());
    QVERIFY(!expected.isEmpty());
    // RTF is seven-bit; anything else in it would be a byte of its code page.
    QCOMPARE(RtfReader::read(QString::fromLatin1(markup)), QString::fromUtf8(expected));
}

// unrtf reads a run of spaces as one and a tab as spaces and a line break, and
// HTML drops a carriage return, so these texts keep to single spaces.
void tst_RtfInterop::unrtfReadsOurs_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QStringLiteral("Hello, world.");
    QTest::newRow("escapes") << QStringLiteral("a\\b {c} }{ \\par \\u233?");
    QTest::newRow("lines") << QStringLiteral("one\ntwo\n\nfour");
    QTest::newRow("Latin") << QStringLiteral("café crème brûlée smørrebrød ÆØÅ ß");
    QTest::newRow("scripts") << QStringLiteral("Ελληνικά русский עברית 日本語 한국어");
    QTest::newRow("beyond the BMP") << QStringLiteral("smile \U0001F600 and \U0001D11E");
    QTest::newRow("long line") << QString(20000, QLatin1Char('x')) + QStringLiteral(" é");
}

void tst_RtfInterop::unrtfReadsOurs()
{
    // findExecutable searches PATH; an empty result means unrtf is absent, and the test skips
    // instead of failing.
    const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    if (unrtf.isEmpty())
        QSKIP("unrtf is not installed");
    QFETCH(QString, text);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("ours.rtf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // toLatin1 loses nothing here, because the writer escapes every character above ASCII, as the
    // writer's random round trip checks.
    file.write(RtfWriter::write(text, RtfFont{QStringLiteral("DejaVu Sans Mono"), 10}).toLatin1());
    file.close();

    QProcess process;
    process.start(unrtf, {QStringLiteral("--html"), file.fileName()});
    // waitForFinished returns false on a timeout or if the process never started, so a missing or
    // hung converter fails here rather than later.
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    // Only the body: the whitespace around it would read as a space.
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    const qsizetype start = html.indexOf(QLatin1String("<body>"));
    const qsizetype end = html.lastIndexOf(QLatin1String("</body>"));
    QVERIFY2(start >= 0 && end > start, qPrintable(html));
    // Six is the length of "<body>", so mid takes exactly the text between the tags;
    // QTextDocumentFragment then turns that HTML back into plain text.
    QString read = QTextDocumentFragment::fromHtml(html.mid(start + 6, end - start - 6)).toPlainText();
    // toPlainText can keep a line break as U+2028, so it is mapped back to the newline the source
    // text used.
    read.replace(QChar::LineSeparator, QLatin1Char('\n'));
    QCOMPARE(read, text);
}

// The selection's markup carries the colours shown; another reader finds
// the same text in it, and the colours, and ours reads the text back alone.
void tst_RtfInterop::unrtfReadsOurColours()
{
    const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    if (unrtf.isEmpty())
        QSKIP("unrtf is not installed");
    // The text mixes a doctype, tags, an entity, braces, a backslash string and a comment, so the
    // markup needs both escaping and colour words.
    const QString text = QStringLiteral(
        "<!DOCTYPE html>\n<p class=\"a\">caf\u00e9 &amp; {x}</p>\n<script>var s = \"\\\\\"; // c</script>\n"
        "<style>p { color: #fff }</style>");
    RichTextBox box;
    box.setPlainText(text);
    box.selectAll();
    // With highlighting on, SelRTF must write a colour table and at least colour index 1, yet
    // RtfReader must still return the bare text.
    const QString markup = box.SelRTF();
    QVERIFY(markup.contains(QLatin1String("\\colortbl;")));
    QVERIFY(markup.contains(QLatin1String("\\cf1 ")));
    QCOMPARE(RtfReader::read(markup), text);
    // With highlighting off, a fresh SelRTF has no colour table; the coloured markup taken above
    // is what unrtf reads next.
    box.setHighlighting(false);
    QVERIFY(!box.SelRTF().contains(QLatin1String("colortbl")));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("coloured.rtf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(markup.toLatin1());
    file.close();
    QProcess process;
    process.start(unrtf, {QStringLiteral("--html"), file.fileName()});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    const qsizetype start = html.indexOf(QLatin1String("<body>"));
    const qsizetype end = html.lastIndexOf(QLatin1String("</body>"));
    QVERIFY2(start >= 0 && end > start, qPrintable(html));
    const QString body = html.mid(start + 6, end - start - 6);
    // The theme's tag colour must appear by its #rrggbb name in unrtf's HTML, which shows the
    // colour table reached the other reader; case is ignored because only the digits matter.
    const QColor tag = box.highlighter()->theme().colour(HtmlScanner::Kind::Tag);
    QVERIFY2(body.contains(tag.name(), Qt::CaseInsensitive), qPrintable(body));
    QString read = QTextDocumentFragment::fromHtml(body).toPlainText();
    read.replace(QChar::LineSeparator, QLatin1Char('\n'));
    QCOMPARE(read, text);
}

QTEST_MAIN(tst_RtfInterop)
#include "tst_rtfinterop.moc"
