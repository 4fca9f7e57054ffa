/*
 * Reads a script one character at a time as a machine whose mode and step live in the State, so a
 * piece may stop anywhere and the next goes on from there. A '/' is told apart by regexAllowed,
 * which each token sets for the next: after an operator or such keywords as "return" it opens a
 * regular expression, after a name, number or ')' it divides. Template substitutions nest by
 * depth, with the open braces of the innermost levels counted so that only the '}' matching "${"
 * goes back to the template. scan() writes kinds; endState() runs the same machine without them,
 * skipping runs that cannot change the state.
 */
#include "platform/syntax/ScriptScanner.h"

#include "platform/syntax/ScanCharacters.h"
#include "platform/syntax/ScanInput.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

using Kind = SyntaxKind;
using State = ScriptScanner::State;
using namespace ScanCharacters;

// Each mode but Code is inside a token; a mode that a character ends goes back to Code without
// taking it, so Code reads that character in the same loop.
enum Mode : quint8 {
    Code,
    Slash,
    Word,
    Number,
    String,
    Template,
    LineComment,
    BlockComment,
    Regex,
    RegexFlags,
};

// Steps of a string, a template literal or a regular expression.
enum Step : quint8 {
    // Bits read only within one mode, so values may coincide: Dollar is for templates and InClass
    // for regular expressions, and Star is for block comments.
    SingleQuoted = 1,
    Escaped = 2,
    Dollar = 4,
    InClass = 4,
    Star = 1,
};

bool isIdentStart(char16_t c)
{
    return isAsciiLetter(c) || c == u'_' || c == u'$' || isWordBeyondAscii(c);
}

bool isIdentPart(char16_t c)
{
    return isIdentStart(c) || isDigit(c);
}

// In the order strcmp sorts them, for a binary search.
const char *const Keywords[] = {"async",    "await",      "break",   "case",   "catch",    "class", "const",
                                "continue", "debugger",   "default", "delete", "do",       "else",  "export",
                                "extends",  "false",      "finally", "for",    "function", "if",    "import",
                                "in",       "instanceof", "let",     "new",    "null",     "of",    "return",
                                "static",   "super",      "switch",  "this",   "throw",    "true",  "try",
                                "typeof",   "undefined",  "var",     "void",   "while",    "with",  "yield"};

// Keywords are lower case; "If" is a name.
bool isKeyword(QStringView word)
{
    // The length of "instanceof", the longest entry, so a longer word is a name without searching.
    constexpr qsizetype Longest = 10;
    if (word.size() < 2 || word.size() > Longest)
        return false;
    char ascii[Longest + 1];
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char16_t c = word[i].unicode();
        // Anything but a lower-case ASCII letter rules the word out before the search, so the
        // buffer only ever holds a candidate.
        if (c < u'a' || c > u'z')
            return false;
        ascii[i] = char(c);
    }
    ascii[word.size()] = 0;
    const auto found = std::lower_bound(std::begin(Keywords), std::end(Keywords), ascii,
                                        [](const char *a, const char *b) { return std::strcmp(a, b) < 0; });
    return found != std::end(Keywords) && std::strcmp(*found, ascii) == 0;
}

// After these a '/' starts a regular expression, as after an operator.
bool keywordAllowsRegex(QStringView word)
{
    // Reached only for words isKeyword has accepted, so the case-blind comparison in isOneOf meets
    // lower-case words only.
    return isOneOf(word,
                   {"return", "typeof", "instanceof", "in", "of", "new", "delete", "void", "throw", "case", "do",
                    "else", "yield", "await"});
}

template <bool WithKinds>
class Machine
{
public:
    Machine(State state, QStringView text, Kind *kinds, bool separators)
        : m_in(text, kinds, separators)
        , m_s(state)
    {
    }

    State run()
    {
        while (!m_in.atEnd()) {
            if constexpr (!WithKinds) {
                // Without kinds, runs inside comments, strings and templates that cannot change
                // the state are jumped in one search.
                m_in.at = pastInert();
                if (m_in.atEnd())
                    break;
            }
            step(m_in.current());
        }
        // A word at the end of a text is told now: it ends with its line,
        // and where a long line is cut, a word the cut parts is two.
        if (m_s.mode == Word)
            endWord();
        return m_s;
    }

private:
    // The first character from the current one on that may change the
    // state.
    qsizetype pastInert() const
    {
        switch (m_s.mode) {
        case LineComment:
            // U+2028 ends a line comment only where it breaks lines, as isBreak says.
            return m_in.separatorsBreakLines() ? m_in.find({u'\n', char16_t(0x2028)}) : m_in.find({u'\n'});
        case BlockComment:
            // Once a '*' has been read the next character decides, so no skipping is done.
            return m_s.step == 0 ? m_in.find({u'*'}) : m_in.at;
        case String:
            if (m_s.step & Escaped)
                return m_in.at;
            // U+2028 is a stop even where it does not break lines: stopping early costs one step,
            // and step() decides.
            return m_in.find({u'\\', (m_s.step & SingleQuoted) ? u'\'' : u'"', u'\n', char16_t(0x2028)});
        case Template:
            // After '\\' or '$' the next character matters, so it is not skipped.
            return m_s.step != 0 ? m_in.at : m_in.find({u'\\', u'`', u'$'});
        default:
            return m_in.at;
        }
    }

    int level() const { return m_s.depth - 1; }
    // Levels deeper than TemplateLevelsCounted keep no brace count: openBraces() gives 0 there, so
    // the first '}' at such a level closes the substitution.
    bool counted() const { return m_s.depth > 0 && m_s.depth <= ScriptScanner::TemplateLevelsCounted; }
    quint8 openBraces() const { return counted() ? m_s.braces[size_t(level())] : 0; }

    void openTemplateCode()
    {
        // Depth stops at 255 rather than wrapping to 0.
        if (m_s.depth < 255)
            ++m_s.depth;
        if (counted())
            m_s.braces[size_t(level())] = 0;
        m_s.step = 0;
        m_s.regexAllowed = true;
        m_s.mode = Code;
    }
    void closeTemplateCode()
    {
        if (counted())
            m_s.braces[size_t(level())] = 0;
        --m_s.depth;
        m_s.step = 0;
        m_s.mode = Template;
    }
    void brace(bool opens)
    {
        if (!counted())
            return;
        quint8 &open = m_s.braces[size_t(level())];
        if (opens && open < 255)
            ++open;
        else if (!opens && open > 0)
            --open;
    }

    // Colours a finished word as a keyword if it is one and sets whether a '/' after it opens a
    // regular expression.
    void endWord()
    {
        // A word begun in an earlier piece cannot be read whole here, so it is taken for a name:
        // "ret" and "urn" cut apart make no keyword.
        if (m_in.tokenStart >= 0) {
            const QStringView word = m_in.text().mid(m_in.tokenStart, m_in.at - m_in.tokenStart);
            if (isKeyword(word)) {
                m_in.recolour(m_in.tokenStart, Kind::Keyword);
                m_s.regexAllowed = keywordAllowsRegex(word);
            } else {
                m_s.regexAllowed = false;
            }
        } else {
            m_s.regexAllowed = false;
        }
        m_s.mode = Code;
    }

    void step(char16_t c)
    {
        switch (m_s.mode) {
        case Code:
            if (isSpace(c) || m_in.isBreak(c)) {
                m_in.put(Kind::Plain);
            } else if (isIdentStart(c)) {
                // Names stay Plain until endWord recolours a keyword from tokenStart.
                m_in.tokenStart = m_in.at;
                m_in.put(Kind::Plain);
                m_s.mode = Word;
            } else if (isDigit(c) || (c == u'.' && isDigit(m_in.peek(1)))) {
                m_in.put(Kind::Number);
                m_s.regexAllowed = false;
                m_s.mode = Number;
            } else if (c == u'"' || c == u'\'') {
                m_in.put(Kind::String);
                m_s.step = c == u'\'' ? SingleQuoted : 0;
                m_s.mode = String;
            } else if (c == u'`') {
                m_in.put(Kind::String);
                m_s.step = 0;
                m_s.mode = Template;
            } else if (c == u'/') {
                // The slash stays Plain until the next character shows whether it opens a comment
                // or a regular expression or is an operator.
                m_in.tokenStart = m_in.at;
                m_in.put(Kind::Plain);
                m_s.mode = Slash;
            } else if (c == u'}' && m_s.depth > 0 && openBraces() == 0) {
                m_in.put(Kind::String);
                closeTemplateCode();
            } else {
                if (c == u'{' || c == u'}')
                    brace(c == u'{');
                // After ')', ']' or '}' an operand has just ended, so '/' divides; after any other
                // punctuation it starts a regular expression.
                m_s.regexAllowed = !(c == u')' || c == u']' || c == u'}');
                m_in.put(Kind::Plain);
            }
            break;
        case Slash:
            if (c == u'/') {
                m_in.put(Kind::Comment);
                // recolour clamps tokenStart at 0, so a slash left in the previous piece keeps its
                // Plain kind.
                m_in.recolour(m_in.tokenStart, Kind::Comment);
                m_s.mode = LineComment;
            } else if (c == u'*') {
                m_in.put(Kind::Comment);
                m_in.recolour(m_in.tokenStart, Kind::Comment);
                m_s.step = 0;
                m_s.mode = BlockComment;
            } else if (m_s.regexAllowed && !m_in.isBreak(c)) {
                // The character after the slash is not taken here; Regex mode reads it next, so
                // "/[/]/" sees its class.
                m_in.recolour(m_in.tokenStart, Kind::Regex);
                m_s.step = 0;
                m_s.mode = Regex;
            } else {
                // A division slash may be followed by an expression, so a regular expression may
                // come next.
                m_s.regexAllowed = true;
                m_s.mode = Code;
            }
            break;
        case Word:
            if (isIdentPart(c))
                m_in.put(Kind::Plain);
            else
                endWord();
            break;
        case Number:
            // Identifier characters and dots go on a number, so "0x1F" and "1.5e3" stay whole.
            if (isIdentPart(c) || c == u'.')
                m_in.put(Kind::Number);
            else
                m_s.mode = Code;
            break;
        case String:
            if (m_s.step & Escaped) {
                m_in.put(Kind::String);
                m_s.step &= ~Escaped;
            } else if (c == u'\\') {
                m_in.put(Kind::String);
                m_s.step |= Escaped;
            } else if (c == ((m_s.step & SingleQuoted) ? u'\'' : u'"')) {
                m_in.put(Kind::String);
                m_s.step = 0;
                m_s.regexAllowed = false;
                m_s.mode = Code;
            } else if (m_in.isBreak(c)) {
                // An unclosed string ends with its line.
                m_in.put(Kind::Plain);
                m_s.step = 0;
                m_s.regexAllowed = false;
                m_s.mode = Code;
            } else {
                m_in.put(Kind::String);
            }
            break;
        case Template:
            // The backtick, "${" and '}' closing a substitution are all coloured String, as the
            // template around them is.
            m_in.put(Kind::String);
            if (m_s.step & Escaped) {
                m_s.step = 0;
            } else if (c == u'\\') {
                m_s.step = Escaped;
            } else if (c == u'`') {
                m_s.step = 0;
                m_s.regexAllowed = false;
                m_s.mode = Code;
            } else if (c == u'{' && (m_s.step & Dollar)) {
                openTemplateCode();
            } else {
                // Only a '$' just before '{' opens a substitution; any other character clears the
                // Dollar bit.
                m_s.step = c == u'$' ? Dollar : 0;
            }
            break;
        case LineComment:
            if (m_in.isBreak(c)) {
                m_in.put(Kind::Plain);
                m_s.mode = Code;
            } else {
                m_in.put(Kind::Comment);
            }
            break;
        case BlockComment:
            m_in.put(Kind::Comment);
            if ((m_s.step & Star) && c == u'/') {
                m_s.step = 0;
                m_s.mode = Code;
            } else {
                m_s.step = c == u'*' ? Star : 0;
            }
            break;
        case Regex:
            if (m_in.isBreak(c)) {
                m_in.put(Kind::Plain);
                m_s.step = 0;
                m_s.regexAllowed = false;
                m_s.mode = Code;
                break;
            }
            m_in.put(Kind::Regex);
            if (m_s.step & Escaped) {
                m_s.step &= ~Escaped;
            } else if (c == u'\\') {
                m_s.step |= Escaped;
            } else if (c == u'[') {
                // Inside a class such as "[/]" a slash does not end the expression.
                m_s.step |= InClass;
            } else if (c == u']') {
                m_s.step &= ~InClass;
            } else if (c == u'/' && !(m_s.step & InClass)) {
                m_s.step = 0;
                m_s.mode = RegexFlags;
            }
            break;
        case RegexFlags:
            // Flags are ASCII letters after the closing slash; the first other character goes back
            // to Code unread.
            if (isAsciiLetter(c)) {
                m_in.put(Kind::Regex);
            } else {
                m_s.regexAllowed = false;
                m_s.mode = Code;
            }
            break;
        default:
            // A mode outside the enum, as a State from elsewhere may hold, falls back to Code
            // without taking the character.
            m_s.mode = Code;
            break;
        }
    }

    ScanInput<WithKinds> m_in;
    State m_s;
};

} // namespace

ScriptScanner::State ScriptScanner::scan(QStringView text, State state, SyntaxKind *kinds, bool separatorsBreakLines)
{
    return Machine<true>(state, text, kinds, separatorsBreakLines).run();
}

ScriptScanner::State ScriptScanner::endState(QStringView text, State state, bool separatorsBreakLines)
{
    return Machine<false>(state, text, nullptr, separatorsBreakLines).run();
}
