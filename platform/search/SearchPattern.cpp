/*
 * Finds a user's search in a text, either as a plain substring or through a compiled
 * QRegularExpression, and builds the text that replaces a match. The constructor decides which is
 * used: a pattern that is neither a regular expression nor whole words is searched as it stands,
 * and any other is escaped or wrapped into an expression. next finds one match. forEach chains
 * next and after to walk the matches without overlap, and previous and replacement build on those.
 */
#include "platform/search/SearchPattern.h"

#include <QCoreApplication>

SearchPattern::SearchPattern(const SearchOptions &options)
    : m_options(options)
{
    // Plain and empty patterns build no expression, so m_valid keeps its true default.
    if (plain() || isEmpty())
        return;
    QString pattern = options.regularExpression ? options.pattern : QRegularExpression::escape(options.pattern);
    // A word is whole when no word character touches it, whatever it begins
    // or ends with.
    if (options.wholeWords)
        pattern = QStringLiteral("(?<!\\w)(?:%1)(?!\\w)").arg(pattern);
    // UseUnicodePropertiesOption lets \w in the whole-word wrapper count letters beyond ASCII as
    // word characters.
    QRegularExpression::PatternOptions patternOptions = QRegularExpression::MultilineOption
        | QRegularExpression::UseUnicodePropertiesOption;
    if (!options.matchCase)
        patternOptions |= QRegularExpression::CaseInsensitiveOption;
    m_expression = QRegularExpression(pattern, patternOptions);
    // With an invalid expression, next finds nothing, and errorString gives the message.
    m_valid = m_expression.isValid();
    if (!m_valid)
        m_error = QCoreApplication::translate("SearchPattern", "Bad expression: %1").arg(m_expression.errorString());
    else
        m_expression.optimize();
}

SearchMatch SearchPattern::next(QStringView text, int from, int startsBefore) const
{
    // from may equal text.size(), so an empty match at the very end can still be found.
    if (isEmpty() || !m_valid || from > text.size())
        return {};
    SearchMatch found;
    if (plain()) {
        // A plain match that starts before a place ends within its length.
        const QStringView searched = startsBefore < 0
            ? text
            : text.first(qMin(text.size(), qsizetype(startsBefore) + m_options.pattern.size() - 1));
        // With the pattern "abc" and startsBefore 10, only the first 12 units are searched: a
        // match at 9, ending at 12, is kept, and one at 10 cannot fit.
        const qsizetype at = searched.indexOf(QStringView(m_options.pattern), from,
                                              m_options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
        if (at >= 0)
            found = {int(at), int(m_options.pattern.size())};
    } else {
        const QRegularExpressionMatch match = m_expression.match(text, from);
        if (match.hasMatch())
            found = {int(match.capturedStart()), int(match.capturedLength())};
    }
    // A regular expression searches the whole text, so a match starting at or after startsBefore
    // is dropped here.
    if (startsBefore >= 0 && found.start >= startsBefore)
        return {};
    return found;
}

// An empty match lets the next search begin one character on, and never
// inside a surrogate pair.
int SearchPattern::after(QStringView text, const SearchMatch &match) const
{
    if (match.length > 0)
        return match.end();
    int at = match.start + 1;
    // For an empty match at 4 with a low surrogate at 5, the search goes on at 6.
    if (at < text.size() && text[at].isLowSurrogate())
        ++at;
    return at;
}

SearchMatch SearchPattern::previous(QStringView text, int before) const
{
    if (plain()) {
        // A before of 0 or less leaves no place for a match to start.
        if (isEmpty() || before <= 0)
            return {};
        // Plain matches that overlap are found one after another only when
        // none is in the way; the nearest one before is the one a person means.
        const qsizetype at = text.lastIndexOf(QStringView(m_options.pattern), before - 1,
                                              m_options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
        return at < 0 ? SearchMatch() : SearchMatch{int(at), int(m_options.pattern.size())};
    }
    SearchMatch last;
    // Matches come in order of their start, so the walk stops at the first one at or past before,
    // and last holds the one just ahead of it.
    forEach(text, [&last, before](const SearchMatch &match) {
        if (match.start >= before)
            return false;
        last = match;
        return true;
    });
    return last;
}

void SearchPattern::forEach(QStringView text, const std::function<bool(const SearchMatch &)> &each) const
{
    // The bound includes text.size() so that an empty match at the end is found; after always
    // moves past an empty match, so the loop ends.
    for (int from = 0; from <= text.size();) {
        const SearchMatch match = next(text, from);
        if (!match.found() || !each(match))
            return;
        // Going on from the end of each match means the matches found never overlap.
        from = after(text, match);
    }
}

QString SearchPattern::replacement(QStringView text, const SearchMatch &match, const QString &replaceWith) const
{
    // Plain and whole-word searches take the replacement literally, markers included.
    if (!m_options.regularExpression)
        return replaceWith;
    // The match is run again, anchored at its start, to get its groups back.
    const QRegularExpressionMatch groups = m_expression.match(text, match.start, QRegularExpression::NormalMatch,
                                                              QRegularExpression::AnchorAtOffsetMatchOption);
    QString result;
    result.reserve(replaceWith.size());
    for (qsizetype i = 0; i < replaceWith.size(); ++i) {
        const QChar c = replaceWith[i];
        const bool marker = c == QLatin1Char('\\') || c == QLatin1Char('$');
        // A marker that is the last character is kept as it stands.
        if (!marker || i + 1 == replaceWith.size()) {
            result.append(c);
            continue;
        }
        const QChar next = replaceWith[i + 1];
        if (next.isDigit()) {
            int group = next.digitValue();
            ++i;
            // Two digits are read as one group only when that group exists. With three groups,
            // "$12" is group 1 followed by "2"; with twelve groups, it is group 12.
            if (i + 1 < replaceWith.size() && replaceWith[i + 1].isDigit()
                && group * 10 + replaceWith[i + 1].digitValue() <= groups.lastCapturedIndex()) {
                group = group * 10 + replaceWith[i + 1].digitValue();
                ++i;
            }
            result.append(groups.captured(group));
        } else if (next == c) {
            result.append(c);
            ++i;
        } else if (c == QLatin1Char('\\') && next == QLatin1Char('n')) {
            result.append(QLatin1Char('\n'));
            ++i;
        } else if (c == QLatin1Char('\\') && next == QLatin1Char('t')) {
            result.append(QLatin1Char('\t'));
            ++i;
        } else {
            result.append(c);
        }
    }
    return result;
}
