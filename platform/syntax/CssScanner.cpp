/*
 * Colours CSS one character at a time with a state machine whose State is returned and passed back
 * in, so a text can be scanned in parts, such as line by line. scan gives each character a
 * SyntaxKind. endState runs the same machine without kinds, passing over runs of characters that
 * the current mode only colours, to get the state after the text. The State keeps the mode, a step
 * byte whose bits mean different things in each mode, the depth of nested group at-rules, and
 * flags for declaration blocks, a pending group and a style attribute. Strings and comments keep
 * the place to return to once they end.
 */
#include "platform/syntax/CssScanner.h"

#include "platform/syntax/ScanCharacters.h"
#include "platform/syntax/ScanInput.h"

#include <algorithm>

namespace {

using Kind = SyntaxKind;
using State = CssScanner::State;
using namespace ScanCharacters;

// Number, String, Comment and Slash are entered from another mode and return to one; the other
// modes follow the structure of rules.
enum Mode : quint8 {
    Selector,
    AtRule,
    AtPrelude,
    Property,
    Value,
    Number,
    String,
    Comment,
    Slash,
};

// Where CSS goes on after a string or a comment.
enum Place : quint8 { InSelector, InProperty, InValue, InPrelude };

// Turns a place kept in a step back into its mode. The mask keeps any value inside the four
// entries.
constexpr quint8 modeOf(int place)
{
    constexpr Mode modes[] = {Selector, Property, Value, AtPrelude};
    return modes[place & 3];
}

// The step of a string: its quote, an escape just read, and where it goes
// back to; of a comment or the '/' that may open one: a '*' just read, and
// where it goes back to.
enum StepBits : quint8 { SingleQuoted = 1, Escaped = 2, StringPlaceShift = 2, Star = 1, CommentPlaceShift = 1 };

// '-' and '_' count as word characters, so a digit right after one, as in "a-2", starts no number.
bool isWordChar(char16_t c)
{
    return isAsciiLetter(c) || isDigit(c) || c == u'-' || c == u'_' || c == u'#' || isWordBeyondAscii(c);
}

// Whether an at-rule's block holds rules (@media, @supports, @keyframes...)
// or declarations (@font-face, @page...), told from its name a character at
// a time: the first letter mostly tells, and the third tells @container
// from @counter-style. The count of letters read is in two bits, the answer
// in two more.
enum AtRuleAnswer : int { AtUndecided, AtGroup, AtDeclarations };

// For "@container", 'c' and 'o' leave the answer undecided and 'n' makes it a group; for
// "@counter-style", 'u' gives declarations. The count stops at 3, so later letters change nothing.
// A name that ends before its third letter after 'c' stays undecided and opens no group.
quint8 atRuleStep(int step, char16_t c)
{
    const int count = step & 3;
    int answer = step >> 2;
    const char16_t l = lower(c);
    if (answer == AtUndecided) {
        if (count == 0) {
            if (l == u'c')
                answer = AtUndecided;
            else if (l == u'm' || l == u's' || l == u'd' || l == u'l' || l == u'k' || l == u'-')
                answer = AtGroup;
            else
                answer = AtDeclarations;
        } else if (count == 2) {
            answer = l == u'n' ? AtGroup : AtDeclarations;
        }
    }
    return quint8((answer << 2) | std::min(count + 1, 3));
}

// With kinds, every character is stepped and given a kind; without them, run skips ahead with
// pastInert.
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
                m_in.at = pastInert();
                if (m_in.atEnd())
                    break;
            }
            step(m_in.current());
        }
        return m_s;
    }

private:
    // The first character from the current one on that may change the
    // state.
    qsizetype pastInert() const
    {
        // Lists the characters each mode does more with than colour. AtRule, Value, Number and
        // Slash look at every character.
        switch (m_s.mode) {
        case Selector:
            return m_in.find({u'{', u'}', u'/', u'@', u'"', u'\''});
        case AtPrelude:
            return m_in.find({u';', u'{', u'/', u'"', u'\''});
        case Property:
            return m_in.find({u':', u'}', u'/'});
        case String:
            if (m_s.step & Escaped)
                return m_in.at;
            // An escaped character is taken whatever it is. '\n' and U+2028 are stopped at because
            // step asks isBreak whether either ends the string.
            return m_in.find({u'\\', (m_s.step & SingleQuoted) ? u'\'' : u'"', u'\n', char16_t(0x2028)});
        case Comment:
            // After a '*', the next character must be looked at: a '/' ends the comment, and
            // anything else clears the star.
            return m_s.step & Star ? m_in.at : m_in.find({u'*'});
        default:
            return m_in.at;
        }
    }

    // The depth stops at 0 and 255, so a stray '}' at the top level leaves it at 0.
    void setGroups(int groups) { m_s.groups = quint8(std::clamp(groups, 0, 255)); }

    // The '/' takes the kind of the place it stands in until a '*' after it turns it into a
    // comment's opening.
    void slash(Place place, Kind kind)
    {
        m_in.tokenStart = m_in.at;
        m_in.put(kind);
        m_s.step = quint8(place << CommentPlaceShift);
        m_s.mode = Slash;
    }
    void string(char16_t quote, Place place)
    {
        m_in.put(Kind::String);
        m_s.step = quint8((quote == u'\'' ? SingleQuoted : 0) | (place << StringPlaceShift));
        m_s.mode = String;
    }
    // In a style attribute there is no rule to close, so a '}' keeps to declarations. A '}' that
    // ends a block of declarations leaves the depth alone; one that reaches here outside such a
    // block closes a group.
    void closeRule()
    {
        m_in.put(Kind::Plain);
        if (m_s.attribute) {
            m_s.mode = Property;
            return;
        }
        if (!m_s.declarations)
            setGroups(m_s.groups - 1);
        m_s.declarations = false;
        m_s.groupNext = false;
        m_s.mode = Selector;
    }
    // A number starts at a digit, at ".5", and at a sign before either,
    // though not inside a word ("h1", "a-2").
    bool startsNumber(char16_t c) const
    {
        // "-.5" is a number: after the sign, '.' is read, then the digit two places on. A '#'
        // starts one, so a colour such as "#fff" is coloured as a number.
        if (m_in.at > 0 && isWordChar(m_in.text()[m_in.at - 1].unicode()))
            return false;
        if (isDigit(c) || c == u'#')
            return true;
        qsizetype next = 1;
        if (c == u'-' || c == u'+') {
            c = m_in.peek(1);
            next = 2;
            if (isDigit(c))
                return true;
        }
        return c == u'.' && isDigit(m_in.peek(next));
    }

    // Each branch that calls put takes the character. A branch that only changes the mode leaves
    // the character to be read again in the new mode.
    void step(char16_t c)
    {
        switch (m_s.mode) {
        case Selector:
            if (c == u'{') {
                m_in.put(Kind::Plain);
                // A '{' after the prelude of a group at-rule raises the depth and stays in
                // Selector; any other '{' opens declarations. In "@media x { a { color: red } }",
                // the first '{' raises the depth, the inner '}' keeps it, and the last '}' lowers
                // it.
                if (m_s.groupNext) {
                    setGroups(m_s.groups + 1);
                    m_s.groupNext = false;
                } else {
                    m_s.declarations = true;
                    m_s.mode = Property;
                }
            } else if (c == u'}') {
                m_in.put(Kind::Plain);
                setGroups(m_s.groups - 1);
                m_s.declarations = false;
                m_s.groupNext = false;
            } else if (c == u'/') {
                slash(InSelector, Kind::Selector);
            } else if (c == u'@') {
                m_in.tokenStart = m_in.at;
                m_in.put(Kind::AtRule);
                m_s.step = 0;
                m_s.mode = AtRule;
            } else if (c == u'"' || c == u'\'') {
                string(c, InSelector);
            } else {
                m_in.put(isSpace(c) ? Kind::Plain : Kind::Selector);
            }
            break;
        case AtRule:
            // '#' is a word character, but it ends an at-rule's name.
            if (isWordChar(c) && c != u'#') {
                m_in.put(Kind::AtRule);
                m_s.step = atRuleStep(m_s.step, c);
            } else {
                m_s.declarations = false;
                // Only a group answer opens a group; an undecided name opens none.
                m_s.groupNext = (m_s.step >> 2) == AtGroup;
                m_s.step = 0;
                m_s.mode = AtPrelude;
            }
            break;
        case AtPrelude:
            if (c == u';') {
                m_in.put(Kind::Plain);
                m_s.groupNext = false;
                m_s.mode = Selector;
            } else if (c == u'{') {
                m_s.mode = Selector;
            } else if (c == u'"' || c == u'\'') {
                string(c, InPrelude);
            } else if (c == u'/') {
                slash(InPrelude, Kind::Value);
            } else {
                m_in.put(isSpace(c) ? Kind::Plain : Kind::Value);
            }
            break;
        case Property:
            if (c == u':') {
                m_in.put(Kind::Plain);
                m_s.mode = Value;
            } else if (c == u'}') {
                closeRule();
            } else if (c == u'/') {
                slash(InProperty, Kind::Property);
            } else if (isSpace(c) || c == u';' || c == u'{') {
                m_in.put(Kind::Plain);
            } else {
                m_in.put(Kind::Property);
            }
            break;
        case Value:
            if (c == u';') {
                m_in.put(Kind::Plain);
                m_s.mode = Property;
            } else if (c == u'}') {
                closeRule();
            } else if (c == u'"' || c == u'\'') {
                string(c, InValue);
            } else if (c == u'/') {
                slash(InValue, Kind::Value);
            } else if (startsNumber(c)) {
                m_in.put(Kind::Number);
                m_s.mode = Number;
            } else {
                m_in.put(isSpace(c) ? Kind::Plain : Kind::Value);
            }
            break;
        // Units and percentages, as in "12px" or "50%", stay in the number; the first other
        // character is read again in Value.
        case Number:
            if (isDigit(c) || isAsciiLetter(c) || c == u'.' || c == u'%')
                m_in.put(Kind::Number);
            else
                m_s.mode = Value;
            break;
        case String:
            // An escaped character, even a quote or a line break, stays in the string.
            if (m_s.step & Escaped) {
                m_in.put(Kind::String);
                m_s.step &= ~Escaped;
            } else if (c == u'\\') {
                m_in.put(Kind::String);
                m_s.step |= Escaped;
            } else if (c == ((m_s.step & SingleQuoted) ? u'\'' : u'"') || m_in.isBreak(c)) {
                m_in.put(m_in.isBreak(c) ? Kind::Plain : Kind::String);
                m_s.mode = modeOf(m_s.step >> StringPlaceShift);
                m_s.step = 0;
            } else {
                m_in.put(Kind::String);
            }
            break;
        case Slash:
            if (c == u'*') {
                m_in.put(Kind::Comment);
                m_in.recolour(m_in.tokenStart, Kind::Comment);
                m_s.step &= ~Star;
                m_s.mode = Comment;
            } else {
                m_s.mode = modeOf(m_s.step >> CommentPlaceShift);
                m_s.step = 0;
            }
            break;
        case Comment:
            m_in.put(Kind::Comment);
            if ((m_s.step & Star) && c == u'/') {
                m_s.mode = modeOf(m_s.step >> CommentPlaceShift);
                m_s.step = 0;
            } else {
                m_s.step = quint8((m_s.step & ~Star) | (c == u'*' ? Star : 0));
            }
            break;
        // A mode outside the enum starts over in Selector without taking the character.
        default:
            m_s.mode = Selector;
            break;
        }
    }

    ScanInput<WithKinds> m_in;
    State m_s;
};

} // namespace

// A style attribute's value holds only declarations, so the scan starts in Property, and the
// attribute flag keeps a '}' from leaving them.
CssScanner::State CssScanner::styleAttribute()
{
    State state;
    state.mode = Property;
    state.attribute = true;
    return state;
}

CssScanner::State CssScanner::scan(QStringView text, State state, SyntaxKind *kinds, bool separatorsBreakLines)
{
    return Machine<true>(state, text, kinds, separatorsBreakLines).run();
}

// Needs no kinds array; the machine without kinds passes over the runs that pastInert finds.
CssScanner::State CssScanner::endState(QStringView text, State state, bool separatorsBreakLines)
{
    return Machine<false>(state, text, nullptr, separatorsBreakLines).run();
}
