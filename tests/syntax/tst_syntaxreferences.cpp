#include "SyntaxReference.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

const QString DataDir = QStringLiteral(TESTS_SOURCE_DIR "/data/syntax");

QString readUtf8(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The lines that differ, each with its number and the page's line above
// it, as a person reads a diff.
QString difference(const QString &expected, const QString &found)
{
    const QStringList want = expected.split(QLatin1Char('\n'));
    const QStringList got = found.split(QLatin1Char('\n'));
    QString out;
    int shown = 0;
    for (qsizetype i = 0; i < std::max(want.size(), got.size()) && shown < 20; ++i) {
        const QString a = want.value(i);
        const QString b = got.value(i);
        if (a == b)
            continue;
        ++shown;
        out += QStringLiteral("line %1:\n").arg(i + 1);
        if (i > 0 && got.value(i - 1).startsWith(QLatin1String("> ")))
            out += QStringLiteral("  ") + got.value(i - 1) + QLatin1Char('\n');
        out += QStringLiteral("- ") + a + QLatin1Char('\n') + QStringLiteral("+ ") + b + QLatin1Char('\n');
    }
    return out;
}

// The text with its lines grouped into blocks of a few, parted by U+2028
// as the edit control groups them, scanned block by block.
std::vector<HtmlScanner::Kind> kindsOfGroups(const QString &text, int linesPerBlock)
{
    std::vector<HtmlScanner::Kind> kinds(size_t(text.size()), HtmlScanner::Kind::Plain);
    QString grouped = text;
    HtmlScanner::State state = HtmlScanner::Start;
    qsizetype from = 0;
    int lines = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool lineEnd = i == text.size() || text.at(i) == QLatin1Char('\n');
        if (!lineEnd)
            continue;
        if (++lines < linesPerBlock && i < text.size()) {
            grouped[i] = QChar(QChar::LineSeparator);
            continue;
        }
        state = HtmlScanner::scan(QStringView(grouped).mid(from, i - from), state, kinds.data() + from);
        if (i < text.size())
            state = HtmlScanner::lineBreak(state);
        from = i + 1;
        lines = 0;
    }
    return kinds;
}

} // namespace

class tst_SyntaxReferences : public QObject
{
    Q_OBJECT

private slots:
    void pages_data();
    void pages();
};

void tst_SyntaxReferences::pages_data()
{
    QTest::addColumn<QString>("page");
    const QStringList pages = QDir(DataDir).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    QVERIFY(!pages.isEmpty());
    for (const QString &page : pages)
        QTest::newRow(qPrintable(page)) << page;
}

// Each page's kinds are those its reference file holds, character for
// character; after a deliberate change, scripts/update-syntax-references
// writes them anew, and the diff shows what changed. The lines grouped in
// blocks, as the edit control keeps a large file, come out alike.
void tst_SyntaxReferences::pages()
{
    QFETCH(QString, page);
    const QString text = readUtf8(DataDir + QLatin1Char('/') + page);
    QVERIFY(!text.isEmpty());
    const QString referencePath = DataDir + QLatin1Char('/') + QFileInfo(page).completeBaseName()
        + QStringLiteral(".kinds");
    QVERIFY2(QFile::exists(referencePath), qPrintable(referencePath + QStringLiteral(" is missing")));
    const QString expected = readUtf8(referencePath);
    const QString found = SyntaxReference::reference(text);
    if (found != expected)
        QFAIL(qPrintable(QStringLiteral("%1 differs from its reference (- expected, + found); after a deliberate "
                                        "change, run scripts/update-syntax-references\n%2")
                             .arg(page, difference(expected, found))));

    // The line breaks themselves aside, which a block of its own leaves
    // out and a group colours as what they lie in.
    const auto letters = [&text](std::vector<HtmlScanner::Kind> kinds) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i) == QLatin1Char('\n'))
                kinds[size_t(i)] = HtmlScanner::Kind::Plain;
        }
        return SyntaxReference::lettersOf(text, kinds, 0, text.size());
    };
    const QString lines = letters(SyntaxReference::kindsOfLines(text));
    for (const int linesPerBlock : {2, 16})
        QCOMPARE(letters(kindsOfGroups(text, linesPerBlock)), lines);
}

QTEST_APPLESS_MAIN(tst_SyntaxReferences)
#include "tst_syntaxreferences.moc"
