#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <functional>

// What the user searches for.
struct SearchOptions
{
    QString pattern;
    bool matchCase = false;
    bool wholeWords = false;
    bool regularExpression = false;
};

struct SearchMatch
{
    int start = -1;
    int length = 0;
    bool found() const { return start >= 0; }
    int end() const { return start + length; }
};

// The matcher of what the user searches for, over a text whose lines are
// separated by '\n', with no widget and no document: the same answers for
// the edit control's text as for the text of the saved file. A regular
// expression sees line starts and ends at every '\n' and never matches one
// with '.'. Copies may search in other threads.
class SearchPattern
{
public:
    SearchPattern() = default;
    explicit SearchPattern(const SearchOptions &options);

    bool isEmpty() const { return m_options.pattern.isEmpty(); }
    bool isValid() const { return m_valid; }
    // Why the pattern is not valid, in a few words.
    QString errorString() const { return m_error; }
    const SearchOptions &options() const { return m_options; }

    // The first match at or after from, and with startsBefore, the first
    // that starts before it, if any.
    SearchMatch next(QStringView text, int from, int startsBefore = -1) const;
    // The last match, as found one after another from the start, that starts
    // before before.
    SearchMatch previous(QStringView text, int before) const;
    // Every match from the start, one after another, while each returns true.
    void forEach(QStringView text, const std::function<bool(const SearchMatch &)> &each) const;

    // What a match is replaced by: in a regular expression, \1 or $1 (up to
    // 99) stand for a group, \\ and $$ for the character itself, \n and \t
    // for a line break and a tab.
    QString replacement(QStringView text, const SearchMatch &match, const QString &replaceWith) const;

private:
    bool plain() const { return !m_options.regularExpression && !m_options.wholeWords; }
    int after(QStringView text, const SearchMatch &match) const;

    SearchOptions m_options;
    QRegularExpression m_expression;
    bool m_valid = true;
    QString m_error;
};
