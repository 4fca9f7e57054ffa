#pragma once

#include "platform/syntax/HtmlScanner.h"

#include <QString>
#include <QStringList>

#include <vector>

// The kinds of a page's characters as a person reads them in a diff: each
// line of the page, then a line with a letter for the kind of each of its
// characters. The reference files of tests/data/syntax hold this, and the
// test and the tool that rewrites them make it alike.
namespace SyntaxReference {

// One letter for each kind, in the order of the enumeration.
constexpr char Letters[] = ".tnvcdexlpua9skr";
static_assert(sizeof(Letters) - 1 == HtmlScanner::KindCount);

inline const char *legend()
{
    return "# . plain  t tag  n attribute name  v attribute value  c comment  d doctype\n"
           "# e character reference  x CDATA  l selector  p property  u value  a at-rule\n"
           "# 9 number  s string  k keyword  r regular expression\n";
}

// The kinds of text's characters when each of its lines is a block of its
// own, as the editor colours them, the line break between two lines going
// to neither.
inline std::vector<HtmlScanner::Kind> kindsOfLines(const QString &text)
{
    std::vector<HtmlScanner::Kind> kinds(size_t(text.size()), HtmlScanner::Kind::Plain);
    HtmlScanner::State state = HtmlScanner::Start;
    for (qsizetype from = 0;;) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), from);
        const qsizetype to = end < 0 ? text.size() : end;
        state = HtmlScanner::scan(QStringView(text).mid(from, to - from), state, kinds.data() + from);
        if (end < 0)
            break;
        state = HtmlScanner::lineBreak(state);
        from = end + 1;
    }
    return kinds;
}

// A letter for each character of text from from to to, a character of two
// units counting once.
inline QString lettersOf(const QString &text, const std::vector<HtmlScanner::Kind> &kinds, qsizetype from, qsizetype to)
{
    QString letters;
    for (qsizetype i = from; i < to; ++i) {
        letters += QLatin1Char(Letters[int(kinds[size_t(i)])]);
        if (text.at(i).isHighSurrogate() && i + 1 < to)
            ++i;
    }
    return letters;
}

// The reference text of a page: the legend, then each line shown after
// "> " (a tab as "→", so that the letters stay under their characters) and
// its letters after "  ".
inline QString reference(const QString &text)
{
    const std::vector<HtmlScanner::Kind> kinds = kindsOfLines(text);
    QString out = QString::fromLatin1(legend());
    for (qsizetype from = 0; from <= text.size();) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), from);
        const qsizetype to = end < 0 ? text.size() : end;
        if (end < 0 && from == to && from > 0)
            break;
        out += QStringLiteral("> ") + text.mid(from, to - from).replace(QLatin1Char('\t'), QChar(0x2192))
            + QLatin1Char('\n');
        out += QStringLiteral("  ") + lettersOf(text, kinds, from, to) + QLatin1Char('\n');
        if (end < 0)
            break;
        from = end + 1;
    }
    return out;
}

} // namespace SyntaxReference
