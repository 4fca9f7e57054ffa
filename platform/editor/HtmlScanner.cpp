/*
 * Scans HTML source a character at a time, with JavaScript inside script elements and CSS inside
 * style elements and style attributes, giving each character a kind and ending in a state from
 * which the next piece of text can begin. Machine unpacks that int into fields, sends each
 * character to markup(), script() or css() by mode, and packs the fields back, so a document can
 * be scanned piece by piece, each piece resuming where the last one ended. Machine<true> writes
 * one kind per character, while Machine<false> finds only the end state and passes over runs that
 * cannot change it. scan, endState and lineBreak wrap the two machines, and spans turns an array
 * of kinds into runs.
 */
#include "platform/editor/HtmlScanner.h"

#include "platform/encoding/Utf16Scan.h"

#include <QString>

#include <algorithm>
#include <iterator>

namespace {

using Kind = HtmlScanner::Kind;
using State = HtmlScanner::State;

// The machine's mode, held in six bits of the state. The order matters: run() sends every mode
// from JsCode on to script() and every mode from CssSelector on to css(), and pastInert shifts a
// 64-bit mask by the mode, so there must stay fewer than 64 modes; there are 38.
enum Mode : int {
    Data,
    TagOpen,
    EndTagOpen,
    TagName,
    InTag,
    AttrName,
    AfterAttrName,
    BeforeValue,
    ValueDq,
    ValueSq,
    ValueUnquoted,
    MarkupOpen,
    MarkupDash,
    CDataOpen,
    Comment,
    Doctype,
    CData,
    Instruction,
    RawText,
    JsCode,
    JsSlash,
    JsIdent,
    JsNumber,
    JsString,
    JsTemplate,
    JsLineComment,
    JsBlockComment,
    JsRegex,
    JsRegexFlags,
    CssSelector,
    CssAtRule,
    CssAtPrelude,
    CssProperty,
    CssValue,
    CssNumber,
    CssString,
    CssComment,
    CssSlash,
};

// What the markup around the current mode is: the element or attribute
// whose content it is, and so what ends it.
enum Embed : int { NoEmbed, ScriptElement, StyleElement, StyleAttrDq, StyleAttrSq };
// What the tag being read will open at its '>', kept in two bits of the state from the end of its
// name until closeTag; ScriptNotJs replaces ScriptTag when a type attribute names no JavaScript
// type.
enum TagKind : int { OtherTag, ScriptTag, ScriptNotJs, StyleTag };
// The attribute whose name was just read, held in bits 5 and 6 of aux from the end of its name
// until its value ends; only type on a script tag, and style on any tag, change what follows.
enum AttrKind : int { OtherAttr, TypeAttr, StyleAttr };
// Where CSS goes on after a string or a comment.
enum CssPlace : int { InSelector, InProperty, InValue, InPrelude };

// Places are stored shifted inside sub, by two in a CSS string and by one after a slash or in a
// comment; masking with 3 keeps the index within the four modes, so InValue, 2, gives CssValue.
constexpr Mode cssModeOf(int place)
{
    constexpr Mode modes[] = {CssSelector, CssProperty, CssValue, CssAtPrelude};
    return modes[place & 3];
}

// U+2028 always counts as space here, so it ends names and is passed over in tags whether or not
// it breaks lines; isBreak decides that.
bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == 0x2028;
}

bool isAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Lowers ASCII letters only, by adding 32: 'S', 0x53, gives 's', 0x73. Any other character comes
// back unchanged.
char16_t lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

// Beyond ASCII, any character may be part of a word but U+2028, which is
// space here, and a line break where lines share a block.
bool isWordBeyondAscii(char16_t c)
{
    return c >= 0x80 && c != 0x2028;
}

bool isIdentStart(char16_t c)
{
    return isAsciiLetter(c) || c == u'_' || c == u'$' || isWordBeyondAscii(c);
}

bool isIdentPart(char16_t c)
{
    return isIdentStart(c) || isDigit(c);
}

// The characters of a CSS word, used in values to tell a number from the middle of a word;
// CssAtRule reads the same set without '#'.
bool isCssWordChar(char16_t c)
{
    return isAsciiLetter(c) || isDigit(c) || c == u'-' || c == u'_' || c == u'#' || isWordBeyondAscii(c);
}

// True only when the text, lowered letter by letter, is exactly the ASCII string, which must
// itself be lower case: "Style" matches "style", while "styles" and "styl" do not.
bool equalsLower(QStringView text, const char *ascii)
{
    qsizetype i = 0;
    for (; ascii[i]; ++i) {
        if (i >= text.size() || lower(text[i].unicode()) != char16_t(ascii[i]))
            return false;
    }
    return i == text.size();
}

bool isOneOf(QStringView word, std::initializer_list<const char *> list)
{
    return std::any_of(list.begin(), list.end(), [word](const char *each) { return equalsLower(word, each); });
}

bool isKeyword(QStringView word)
{
    static const char *const words[] = {"async",    "await",      "break",   "case",   "catch",    "class", "const",
                                        "continue", "debugger",   "default", "delete", "do",       "else",  "export",
                                        "extends",  "false",      "finally", "for",    "function", "if",    "import",
                                        "in",       "instanceof", "let",     "new",    "null",     "of",    "return",
                                        "static",   "super",      "switch",  "this",   "throw",    "true",  "try",
                                        "typeof",   "undefined",  "var",     "void",   "while",    "with",  "yield"};
    // Keywords are lower case; equalsLower alone would take "If" for one.
    for (const QChar c : word) {
        if (c.unicode() < u'a' || c.unicode() > u'z')
            return false;
    }
    return std::any_of(std::begin(words), std::end(words),
                       [word](const char *each) { return equalsLower(word, each); });
}

// After these a '/' starts a regular expression, as after an operator.
bool keywordAllowsRegex(QStringView word)
{
    // Sets m_regex after a keyword: in "return /a/g" the slash begins a regular expression, while
    // after any other word, as in "total / 2", it divides.
    return isOneOf(word,
                   {"return", "typeof", "instanceof", "in", "of", "new", "delete", "void", "throw", "case", "do",
                    "else", "yield", "await"});
}

// The type values under which a script element holds JavaScript; any other
// (a template, JSON, an import map) is text the browser does not run.
bool isScriptType(QStringView value)
{
    // Leading and trailing space is dropped first, so type=" module " counts; a value that is
    // empty or only space counts as JavaScript, and the comparison ignores case.
    value = value.trimmed();
    return value.isEmpty()
        || isOneOf(value,
                   {"text/javascript", "application/javascript", "module", "text/ecmascript", "application/ecmascript",
                    "application/x-javascript", "application/x-ecmascript", "text/x-javascript", "text/x-ecmascript",
                    "text/jscript", "text/livescript", "text/javascript1.0", "text/javascript1.1", "text/javascript1.2",
                    "text/javascript1.3", "text/javascript1.4", "text/javascript1.5"});
}

// A character reference wholly inside text from at, or 0: "&name;", "&#65;",
// "&#x41;".
int entityLength(QStringView text, qsizetype at)
{
    // Counts the characters from the '&' through the ';'. For "&amp;" at 0, the letters take i
    // from 1 to 4, text[4] is ';', and the result is 4 + 1 - 0 = 5; "&#65;" gives 5 as well. A
    // reference whose ';' lies beyond this text, or a '&' followed by neither a letter nor '#',
    // gives 0.
    qsizetype i = at + 1;
    const qsizetype end = text.size();
    if (i < end && text[i] == u'#') {
        ++i;
        const bool hex = i < end && (text[i] == u'x' || text[i] == u'X');
        if (hex)
            ++i;
        const qsizetype digits = i;
        // At most eight digits; with x, the letters a to f in either case count as digits too. The
        // loop stops at the limit, so a longer run finds no ';' after it and gives 0.
        while (i < end && i - digits < 8
               && (isDigit(text[i].unicode())
                   || (hex && isAsciiLetter(text[i].unicode()) && lower(text[i].unicode()) <= u'f')))
            ++i;
        if (i == digits)
            return 0;
    } else {
        if (i >= end || !isAsciiLetter(text[i].unicode()))
            return 0;
        const qsizetype name = i;
        // A name is up to 32 letters and digits, the first a letter; a longer name reaches the
        // cap, finds no ';' there and gives 0.
        while (i < end && i - name < 32 && (isAsciiLetter(text[i].unicode()) || isDigit(text[i].unicode())))
            ++i;
    }
    return i < end && text[i] == u';' ? int(i + 1 - at) : 0;
}

// Whether an at-rule's block holds rules (@media, @supports, @keyframes...)
// or declarations (@font-face, @page...), told from its name a character at
// a time: the first letter mostly tells, and the third tells @container
// from @counter-style. The count of letters read is in two bits, the answer
// in two more.
enum AtRuleAnswer : int { AtUndecided, AtGroup, AtDeclarations };

// sub keeps the number of letters read in bits 0 and 1, capped at 3, and the answer in bits 2 and
// 3; once decided, the answer stays. Tracing "container": 'c' leaves it undecided with sub 1, 'o'
// makes sub 2, and 'n' at count 2 gives AtGroup, so sub is (1 << 2) | 3 = 7. In "counter-style"
// the third letter is 'u', which gives AtDeclarations, 11. A name of one or two letters beginning
// with 'c' ends undecided and opens no group.
int atRuleStep(int sub, char16_t c)
{
    const int count = sub & 3;
    int answer = sub >> 2;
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
    return (answer << 2) | std::min(count + 1, 3);
}

// Tells two names apart while they come a character at a time: the length
// so far and whether each could still be the one.
struct NameMatch
{
    // match keeps the length read in bits 0 to 2, capped at 7, and in bits 3 and 4 whether the
    // first and second names are still possible; start is both names possible at length 0.
    static int start() { return 0x18; }
    // A name drops out at the first character that differs or that goes past its end. Reading
    // "style" against "script" and "style": 't' differs from "script"[1], leaving only bit 4, and
    // after 'e' the length is 5. One more letter, as in "styles", passes the end of "style" and
    // leaves neither name.
    static int step(int match, char16_t c, const char *first, const char *second)
    {
        const int length = match & 7;
        int alive = match & 0x18;
        const char16_t l = lower(c);
        if ((alive & 0x08) && (length >= int(qstrlen(first)) || char16_t(first[length]) != l))
            alive &= ~0x08;
        if ((alive & 0x10) && (length >= int(qstrlen(second)) || char16_t(second[length]) != l))
            alive &= ~0x10;
        return alive | std::min(length + 1, 7);
    }
    // 1 for the first name, 2 for the second, 0 for neither.
    static int result(int match, const char *first, const char *second)
    {
        // A name counts only if it is still possible and exactly as long as the characters read:
        // "style" gives 2, "sty" gives 0. The names here have at most six letters, so the cap at 7
        // loses nothing.
        const int length = match & 7;
        if ((match & 0x08) && length == int(qstrlen(first)))
            return 1;
        if ((match & 0x10) && length == int(qstrlen(second)))
            return 2;
        return 0;
    }
};

// With kinds, every character gets its kind; without, only the state
// matters, and runs of characters that cannot change it are passed over.
template <bool WithKinds>
class Machine
{
public:
    // Unpacks the state: mode in bits 0 to 5, sub in 6 to 9, embed in 10 to 12, the end tag's
    // match in 13 to 16, the regex flag in 17, the tag kind in 18 and 19, and aux in 20 to 27. The
    // position and the token's start are not part of the state, so every text begins at 0 with no
    // token start known.
    Machine(State state, QStringView text, Kind *kinds, bool separators)
        : m_text(text)
        , m_kinds(kinds)
        , m_separators(separators)
    {
        m_mode = state & 0x3F;
        m_sub = (state >> 6) & 0xF;
        m_embed = (state >> 10) & 0x7;
        m_endMatch = (state >> 13) & 0xF;
        m_regex = (state >> 17) & 1;
        m_tagKind = (state >> 18) & 0x3;
        m_aux = (state >> 20) & 0xFF;
    }

    // The inverse of the constructor's unpacking. A value wider than its field would spill into
    // the next field, and setTemplate, setCss and the name and at-rule counters keep their values
    // within their bits.
    State pack() const
    {
        return m_mode | (m_sub << 6) | (m_embed << 10) | (m_endMatch << 13) | (int(m_regex) << 17) | (m_tagKind << 18)
            | (m_aux << 20);
    }

    // Each pass reads the character at m_at in the current mode. A step that puts no kind only
    // changes the mode, and the same character is read again in the new mode: TagOpen leaves a
    // letter to TagName, and the end of a word is left to JsCode. Before that, the state-only
    // machine passes over whatever cannot change the state, along with any tag or attribute name.
    void run()
    {
        const qsizetype end = m_text.size();
        while (m_at < end) {
            if constexpr (!WithKinds) {
                m_at = pastInert();
                passNames();
                if (m_at >= end)
                    break;
            }
            const char16_t c = m_text[m_at].unicode();
            // This is checked before any mode, so in style="color: 'red" the closing " ends the
            // CSS even though a CSS string is open; the quote is coloured as the attribute's value
            // and the tag goes on.
            if ((m_embed == StyleAttrDq || m_embed == StyleAttrSq) && m_mode >= CssSelector
                && c == (m_embed == StyleAttrDq ? u'"' : u'\'')) {
                // The attribute's quote ends it, inside a CSS string too.
                put(Kind::AttributeValue);
                m_embed = NoEmbed;
                m_mode = InTag;
                m_sub = 0;
                m_aux = 0;
                continue;
            }
            const qsizetype before = m_at;
            // Modes from JsCode on are script or CSS, and CSS starts at CssSelector; a script
            // whose type is not JavaScript is RawText, where each character is plain.
            if (m_mode >= JsCode)
                m_mode >= CssSelector ? css(c) : script(c);
            else if (m_mode == RawText)
                put(Kind::Plain);
            else
                markup(c);
            // Only characters that a step consumed go to the end-tag matcher, each once, so a
            // character read again in a new mode is not counted twice.
            if (m_at > before && (m_embed == ScriptElement || m_embed == StyleElement))
                matchEndTag(before);
        }
    }

private:
    bool isBreak(char16_t c) const { return c == u'\n' || (m_separators && c == 0x2028); }
    // The state-only machine just moves on.
    void put(Kind kind)
    {
        if constexpr (WithKinds)
            m_kinds[m_at] = kind;
        ++m_at;
    }
    // Gives the characters of the current token that lie in this text, up
    // to the current one, a kind decided only now.
    void recolour(qsizetype from, Kind kind)
    {
        // from is negative when the token began in an earlier piece; only this text's characters
        // can be changed, so the recolouring starts at 0.
        if constexpr (WithKinds) {
            for (qsizetype i = std::max<qsizetype>(from, 0); i < m_at; ++i)
                m_kinds[i] = kind;
        }
    }

    // The first character from the current one on that may change the
    // state: the rest leave every part of it as it is, the end tag's match
    // included, since they are not '<' and none has begun.
    qsizetype pastInert() const
    {
        // Most characters of markup change the state, one at a time; a test
        // of one bit spares them the search.
        constexpr quint64 passable = 1ull << Data | 1ull << Comment | 1ull << Doctype | 1ull << Instruction
            | 1ull << CData | 1ull << ValueDq | 1ull << ValueSq | 1ull << RawText | 1ull << JsLineComment
            | 1ull << JsBlockComment | 1ull << JsString | 1ull << JsTemplate | 1ull << CssSelector
            | 1ull << CssAtPrelude | 1ull << CssProperty | 1ull << CssString | 1ull << CssComment;
        if (!((passable >> m_mode) & 1))
            return m_at;
        const bool element = m_embed == ScriptElement || m_embed == StyleElement;
        // While part of "</script" or "</style" has matched, every character must reach
        // matchEndTag, so nothing is passed over.
        if (element && m_endMatch != 0)
            return m_at;
        // In a style attribute its quote ends the CSS, in a style element
        // the '<' of its end tag.
        char16_t closer = u'<';
        if (m_embed == StyleAttrDq)
            closer = u'"';
        else if (m_embed == StyleAttrSq)
            closer = u'\'';
        // Each search stops at the characters that the mode's case treats specially, and in script
        // and style elements also at '<', which may begin the end tag.
        switch (m_mode) {
        case Data:
            return find({u'<'});
        case Comment:
            // In a comment, sub counts the dashes just read. Only a '-' can start "-->", and after
            // one dash nothing is passed over until the count falls back to 0; ']' toward "]]>"
            // works the same way in CDATA.
            return m_sub == 0 ? find({u'-'}) : m_at;
        case Doctype:
        case Instruction:
            return find({u'>'});
        case CData:
            return m_sub == 0 ? find({u']'}) : m_at;
        case ValueDq:
            return find({u'"'});
        case ValueSq:
            return find({u'\''});
        case RawText:
            return find({u'<'});
        case JsLineComment:
            // A U+2028 that breaks no line here is only read, as any other.
            return find({u'\n', char16_t(0x2028), u'<'});
        case JsBlockComment:
            return m_sub == 0 ? find({u'*', u'<'}) : m_at;
        case JsString:
            // Bit 1 of sub is set just after a backslash, when the next character is taken
            // whatever it is; bit 0 picks which quote to search for.
            return m_sub & 2 ? m_at : find({u'\\', (m_sub & 1) ? u'\'' : u'"', u'\n', char16_t(0x2028), u'<'});
        case JsTemplate:
            // After a backslash or a '$' the next character matters, since a '{' after '$' opens
            // an expression.
            return m_sub != 0 ? m_at : find({u'\\', u'`', u'$', u'<'});
        case CssSelector:
            return find({u'{', u'}', u'/', u'@', u'"', u'\'', closer});
        case CssAtPrelude:
            return find({u';', u'{', u'/', u'"', u'\'', closer});
        case CssProperty:
            return find({u':', u'}', u'/', closer});
        case CssString:
            return m_sub & 2 ? m_at : find({u'\\', (m_sub & 1) ? u'\'' : u'"', u'\n', char16_t(0x2028), closer});
        case CssComment:
            // Bit 0 of sub is set just after a '*'; the higher bits hold the place and do not stop
            // the search.
            return m_sub & 1 ? m_at : find({u'*', closer});
        default:
            return m_at;
        }
    }
    // The names of tags and attributes, and the spaces between them, in one
    // go up to the character that ends them, which is left to the machine.
    void passNames()
    {
        // Inside script or CSS, names are not markup, so nothing is passed over here.
        if (m_embed != NoEmbed)
            return;
        const qsizetype end = m_text.size();
        switch (m_mode) {
        case TagName:
            for (; m_at < end; ++m_at) {
                const char16_t c = m_text[m_at].unicode();
                if (isSpace(c) || c == u'/' || c == u'>')
                    return;
                // Only the name of a start tag (sub 0) needs matching; the name of an end tag
                // opens nothing.
                if (m_sub == 0)
                    m_aux = NameMatch::step(m_aux, c, "script", "style");
            }
            return;
        case AttrName:
            for (; m_at < end; ++m_at) {
                const char16_t c = m_text[m_at].unicode();
                if (isSpace(c) || c == u'/' || c == u'>' || c == u'=')
                    return;
                // Matched with the same steps markup() takes one character at a time, so the state
                // ends as the kind-writing machine would leave it.
                m_aux = NameMatch::step(m_aux, c, "type", "style");
            }
            return;
        case InTag:
            while (m_at < end && isSpace(m_text[m_at].unicode()))
                ++m_at;
            return;
        default:
            return;
        }
    }

    template <std::size_t Count>
    qsizetype find(const char16_t (&units)[Count]) const
    {
        const char16_t *const begin = m_text.utf16();
        // Turns the pointer from Utf16Scan::findAny, searching from the current character on, back
        // into an index into m_text.
        return Utf16Scan::findAny(begin + m_at, begin + m_text.size(), units) - begin;
    }
    // Gives a null character past the end, so a lookahead never reaches into the next piece: ".5"
    // split after the '.' is not read as a number.
    QChar peek(qsizetype offset) const { return m_at + offset < m_text.size() ? m_text[m_at + offset] : QChar(); }

    // The end tag of a script or style element ends it wherever it comes,
    // in a string or a comment too.
    void matchEndTag(qsizetype at)
    {
        // m_endMatch counts the characters of the end tag matched so far, compared in lower case,
        // and a '<' always restarts it at 1. Tracing "</style": '<' gives 1, '/' gives 2, then s,
        // t, y, l and e bring it to 7, the full length, and the element ends.
        const char *const name = m_embed == ScriptElement ? "</script" : "</style";
        const int length = int(qstrlen(name));
        const char16_t c = lower(m_text[at].unicode());
        if (c == u'<')
            m_endMatch = 1;
        else if (m_endMatch > 0 && c == char16_t(name[m_endMatch]))
            ++m_endMatch;
        else
            m_endMatch = 0;
        if (m_endMatch < length)
            return;
        // The match may have begun in an earlier piece, which makes the start negative, and
        // recolour then starts at this text's beginning. The rest of the name and the '>' are read
        // as an end tag's name (sub 1), and any string or comment that was open is dropped along
        // with the mode.
        m_tokenStart = at + 1 - length;
        recolour(m_tokenStart, Kind::Tag);
        m_embed = NoEmbed;
        m_endMatch = 0;
        m_regex = false;
        m_tagKind = OtherTag;
        m_aux = NameMatch::start();
        m_mode = TagName;
        m_sub = 1;
    }

    // At a tag's '>', the kind found from its name and attributes picks what follows. A script
    // opens JavaScript with regex allowed, so a '/' first in the code begins a regular expression.
    // A script of another type stays RawText, still under ScriptElement so that its end tag is
    // found. End tags and all other tags go back to Data.
    void closeTag()
    {
        m_sub = 0;
        m_aux = 0;
        switch (m_tagKind) {
        case ScriptTag:
            m_embed = ScriptElement;
            m_mode = JsCode;
            m_regex = true;
            break;
        case ScriptNotJs:
            m_embed = ScriptElement;
            m_mode = RawText;
            break;
        case StyleTag:
            m_embed = StyleElement;
            m_mode = CssSelector;
            break;
        default:
            m_mode = Data;
            break;
        }
        m_tagKind = OtherTag;
    }

    void endValue()
    {
        // The type attribute of a script tag decides whether it is JavaScript when its value ends:
        // type="text/template" makes ScriptNotJs, while type="module" leaves ScriptTag. The value
        // runs from m_tokenStart, set at its first character, to the current one, with the closing
        // quote not yet read; a value that began in an earlier piece is not checked.
        if (((m_aux >> 5) & 3) == TypeAttr && m_tagKind == ScriptTag && m_tokenStart >= 0
            && !isScriptType(m_text.mid(m_tokenStart, m_at - m_tokenStart)))
            m_tagKind = ScriptNotJs;
        m_aux = 0;
        m_mode = InTag;
    }

    void markup(char16_t c)
    {
        switch (m_mode) {
        case Data:
            if (c == u'<') {
                // The '<' is coloured as a tag for now and m_tokenStart is kept, so TagOpen can
                // recolour it once the next character shows what it begins.
                m_tokenStart = m_at;
                put(Kind::Tag);
                m_mode = TagOpen;
            } else if (c == u'&') {
                // A complete reference within this text is coloured as one entity; a lone '&' is
                // plain text.
                const int length = entityLength(m_text, m_at);
                if (length == 0) {
                    put(Kind::Plain);
                } else {
                    for (int i = 0; i < length; ++i)
                        put(Kind::Entity);
                }
            } else {
                put(Kind::Plain);
            }
            break;
        case TagOpen:
            // The letter is not consumed here, so TagName reads it as the first letter of the
            // name.
            if (isAsciiLetter(c)) {
                m_mode = TagName;
                m_sub = 0;
                m_aux = NameMatch::start();
            } else if (c == u'/') {
                put(Kind::Tag);
                m_mode = EndTagOpen;
            } else if (c == u'!') {
                put(Kind::Doctype);
                recolour(m_tokenStart, Kind::Doctype);
                m_mode = MarkupOpen;
            } else if (c == u'?') {
                put(Kind::Instruction);
                recolour(m_tokenStart, Kind::Instruction);
                m_mode = Instruction;
            } else {
                recolour(m_tokenStart, Kind::Plain);
                m_mode = Data;
            }
            break;
        case EndTagOpen:
            if (isAsciiLetter(c)) {
                m_mode = TagName;
                m_sub = 1;
                m_aux = NameMatch::start();
            } else if (c == u'>') {
                put(Kind::Tag);
                m_mode = Data;
            } else {
                recolour(m_tokenStart, Kind::Plain);
                m_mode = Data;
            }
            break;
        case TagName:
            // The character that ends the name is not consumed; InTag reads it, and a '>' closes
            // the tag there. The name of an end tag (sub 1) is not matched and gives OtherTag.
            if (!isSpace(c) && !isBreak(c) && c != u'/' && c != u'>') {
                if (m_sub == 0)
                    m_aux = NameMatch::step(m_aux, c, "script", "style");
                put(Kind::Tag);
            } else {
                const int name = m_sub == 0 ? NameMatch::result(m_aux, "script", "style") : 0;
                m_tagKind = name == 1 ? ScriptTag : name == 2 ? StyleTag : OtherTag;
                m_aux = 0;
                m_sub = 0;
                m_mode = InTag;
            }
            break;
        case InTag:
            if (isSpace(c) || isBreak(c)) {
                put(Kind::Plain);
            } else if (c == u'>') {
                put(Kind::Tag);
                closeTag();
            } else if (c == u'/') {
                put(Kind::Tag);
            } else {
                m_aux = NameMatch::start();
                m_mode = AttrName;
            }
            break;
        case AttrName:
            if (!isSpace(c) && !isBreak(c) && c != u'/' && c != u'>' && c != u'=') {
                m_aux = NameMatch::step(m_aux, c, "type", "style");
                put(Kind::AttributeName);
            } else {
                const int name = NameMatch::result(m_aux, "type", "style");
                // The attribute's kind goes into bits 5 and 6 of aux: "style" gives StyleAttr <<
                // 5, which is 0x40.
                m_aux = (name == 1 ? TypeAttr : name == 2 ? StyleAttr : OtherAttr) << 5;
                m_mode = AfterAttrName;
            }
            break;
        case AfterAttrName:
            if (isSpace(c) || isBreak(c)) {
                put(Kind::Plain);
            } else if (c == u'=') {
                put(Kind::Plain);
                m_mode = BeforeValue;
            } else if (c == u'>' || c == u'/') {
                m_aux = 0;
                m_mode = InTag;
            } else {
                m_aux = NameMatch::start();
                m_mode = AttrName;
            }
            break;
        case BeforeValue:
            if (isSpace(c) || isBreak(c)) {
                put(Kind::Plain);
            } else if (c == u'"' || c == u'\'') {
                put(Kind::AttributeValue);
                m_tokenStart = m_at;
                if (((m_aux >> 5) & 3) == StyleAttr) {
                    m_embed = c == u'"' ? StyleAttrDq : StyleAttrSq;
                    m_mode = CssProperty;
                    m_aux = 0;
                    m_sub = 0;
                } else {
                    m_mode = c == u'"' ? ValueDq : ValueSq;
                }
            } else if (c == u'>') {
                m_aux = 0;
                m_mode = InTag;
            } else {
                m_tokenStart = m_at;
                m_mode = ValueUnquoted;
            }
            break;
        case ValueDq:
        case ValueSq:
            if (c == (m_mode == ValueDq ? u'"' : u'\'')) {
                // endValue runs before the quote is put, so the value it checks leaves out the
                // quote.
                endValue();
                put(Kind::AttributeValue);
            } else {
                put(Kind::AttributeValue);
            }
            break;
        case ValueUnquoted:
            // The ending character is not consumed; InTag reads it, so a '>' closes the tag.
            if (isSpace(c) || isBreak(c) || c == u'>')
                endValue();
            else
                put(Kind::AttributeValue);
            break;
        // After "<!", a '-' may begin a comment and a '[' a CDATA section; sub starts at 1 because
        // '[' is the first character of "[CDATA[". Anything else is a doctype or other
        // declaration, and the character is read again there.
        case MarkupOpen:
            if (c == u'-') {
                put(Kind::Doctype);
                m_mode = MarkupDash;
            } else if (c == u'[') {
                put(Kind::Doctype);
                m_mode = CDataOpen;
                m_sub = 1;
            } else {
                m_mode = Doctype;
            }
            break;
        case MarkupDash:
            // Only "<!--" opens a comment, and the whole of it is recoloured; "<!-x" is read as a
            // declaration.
            if (c == u'-') {
                put(Kind::Comment);
                recolour(m_tokenStart, Kind::Comment);
                m_mode = Comment;
                m_sub = 0;
            } else {
                m_mode = Doctype;
            }
            break;
        case CDataOpen: {
            static const char opening[] = "[CDATA[";
            // sub indexes the opening, matched case-sensitively; once all seven characters are
            // read, the whole "<![CDATA[" becomes CDATA. A mismatch falls back to a declaration
            // and the character is read again.
            if (c == char16_t(opening[m_sub])) {
                put(Kind::Doctype);
                if (++m_sub == 7) {
                    recolour(m_tokenStart, Kind::CData);
                    m_mode = CData;
                    m_sub = 0;
                }
            } else {
                m_sub = 0;
                m_mode = Doctype;
            }
            break;
        }
        case Comment:
            put(Kind::Comment);
            // sub counts the dashes just before, up to 2, so both "-->" and "--->" end the comment
            // while "->" does not.
            if (c == u'>' && m_sub == 2) {
                m_sub = 0;
                m_mode = Data;
            } else {
                m_sub = c == u'-' ? std::min(m_sub + 1, 2) : 0;
            }
            break;
        case Doctype:
            put(Kind::Doctype);
            if (c == u'>')
                m_mode = Data;
            break;
        case CData:
            put(Kind::CData);
            if (c == u'>' && m_sub == 2) {
                m_sub = 0;
                m_mode = Data;
            } else {
                m_sub = c == u']' ? std::min(m_sub + 1, 2) : 0;
            }
            break;
        case Instruction:
            put(Kind::Instruction);
            if (c == u'>')
                m_mode = Data;
            break;
        default:
            put(Kind::Plain);
            m_mode = Data;
            break;
        }
    }

    // Template literals nest: the depth in two bits of aux, the braces open
    // in the innermost ${} in four more.
    int templateDepth() const { return m_aux & 3; }
    int braces() const { return (m_aux >> 2) & 0xF; }
    // Both values are clamped, so depth stays within 0 to 3 and braces within 0 to 15: a fourth
    // nested ${ still leaves depth 3.
    void setTemplate(int depth, int braces) { m_aux = std::clamp(depth, 0, 3) | (std::clamp(braces, 0, 15) << 2); }

    // The word runs from m_tokenStart to the current character. A keyword is recoloured and
    // decides whether a following '/' begins a regular expression; any other word, or one that
    // began in an earlier piece, makes the '/' divide. The ending character is read again in
    // JsCode.
    void endWord()
    {
        if (m_tokenStart >= 0) {
            const QStringView word = m_text.mid(m_tokenStart, m_at - m_tokenStart);
            if (isKeyword(word)) {
                recolour(m_tokenStart, Kind::Keyword);
                m_regex = keywordAllowsRegex(word);
            } else {
                m_regex = false;
            }
        } else {
            m_regex = false;
        }
        m_mode = JsCode;
    }

    // One character at a time, so that every one of them meets the end tag.
    void script(char16_t c)
    {
        switch (m_mode) {
        case JsCode:
            // Identifiers stay plain until endWord knows whether they are keywords. A number
            // begins with a digit, or with '.' before a digit as in ".5", and a '/' is left to
            // JsSlash.
            if (isSpace(c) || isBreak(c)) {
                put(Kind::Plain);
            } else if (isIdentStart(c)) {
                m_tokenStart = m_at;
                put(Kind::Plain);
                m_mode = JsIdent;
            } else if (isDigit(c) || (c == u'.' && isDigit(peek(1).unicode()))) {
                put(Kind::Number);
                m_regex = false;
                m_mode = JsNumber;
            } else if (c == u'"' || c == u'\'') {
                put(Kind::String);
                m_sub = c == u'\'' ? 1 : 0;
                m_mode = JsString;
            } else if (c == u'`') {
                put(Kind::String);
                m_sub = 0;
                m_mode = JsTemplate;
            } else if (c == u'/') {
                m_tokenStart = m_at;
                put(Kind::Plain);
                m_mode = JsSlash;
            } else if (c == u'}' && templateDepth() > 0 && braces() == 0) {
                put(Kind::String);
                setTemplate(templateDepth() - 1, 0);
                m_sub = 0;
                m_mode = JsTemplate;
            } else {
                // Other punctuation. Inside ${} braces are counted, so the '}' of an object does
                // not close it. After ')', ']' or '}' a '/' divides, as in "(a) / 2"; after any
                // other punctuation, such as the '=' in "x = /a/", it begins a regular expression.
                if (templateDepth() > 0 && (c == u'{' || c == u'}'))
                    setTemplate(templateDepth(), braces() + (c == u'{' ? 1 : -1));
                m_regex = !(c == u')' || c == u']' || c == u'}');
                put(Kind::Plain);
            }
            break;
        case JsSlash:
            if (c == u'/') {
                put(Kind::Comment);
                recolour(m_tokenStart, Kind::Comment);
                m_mode = JsLineComment;
            } else if (c == u'*') {
                put(Kind::Comment);
                recolour(m_tokenStart, Kind::Comment);
                m_sub = 0;
                m_mode = JsBlockComment;
            } else if (m_regex && !isBreak(c)) {
                recolour(m_tokenStart, Kind::Regex);
                m_sub = 0;
                m_mode = JsRegex;
            } else {
                m_regex = true;
                m_mode = JsCode;
            }
            break;
        case JsIdent:
            if (isIdentPart(c))
                put(Kind::Plain);
            else
                endWord();
            break;
        case JsNumber:
            // Letters and dots stay in the number, so "0x1F", "1e5" and "10n" are each one number;
            // the ending character is read again in JsCode.
            if (isIdentPart(c) || c == u'.')
                put(Kind::Number);
            else
                m_mode = JsCode;
            break;
        case JsString:
            // Bit 0 of sub marks a single quote and bit 1 follows a backslash. The escaped
            // character stays in the string even if it is a line break, so a backslash at the end
            // of a line carries the string on.
            if (m_sub & 2) {
                put(Kind::String);
                m_sub &= ~2;
            } else if (c == u'\\') {
                put(Kind::String);
                m_sub |= 2;
            } else if (c == ((m_sub & 1) ? u'\'' : u'"')) {
                put(Kind::String);
                m_sub = 0;
                m_regex = false;
                m_mode = JsCode;
            } else if (isBreak(c)) {
                // An unclosed string ends with its line.
                put(Kind::Plain);
                m_sub = 0;
                m_regex = false;
                m_mode = JsCode;
            } else {
                put(Kind::String);
            }
            break;
        case JsTemplate:
            // Bit 1 of sub follows a backslash and bit 2 follows a '$'. A '{' after '$' enters an
            // expression one level deeper, with no braces open. Line breaks stay in the template,
            // so a template may span lines.
            if (m_sub & 2) {
                put(Kind::String);
                m_sub &= ~2;
            } else if (c == u'\\') {
                put(Kind::String);
                m_sub = 2;
            } else if (c == u'`') {
                put(Kind::String);
                m_sub = 0;
                m_regex = false;
                m_mode = JsCode;
            } else if (c == u'{' && (m_sub & 4)) {
                put(Kind::String);
                setTemplate(templateDepth() + 1, 0);
                m_sub = 0;
                m_regex = true;
                m_mode = JsCode;
            } else {
                put(Kind::String);
                m_sub = c == u'$' ? 4 : 0;
            }
            break;
        case JsLineComment:
            if (isBreak(c)) {
                put(Kind::Plain);
                m_mode = JsCode;
            } else {
                put(Kind::Comment);
            }
            break;
        case JsBlockComment:
            put(Kind::Comment);
            if ((m_sub & 1) && c == u'/') {
                m_sub = 0;
                m_mode = JsCode;
            } else {
                m_sub = c == u'*' ? 1 : 0;
            }
            break;
        case JsRegex:
            if (isBreak(c)) {
                put(Kind::Plain);
                m_sub = 0;
                m_regex = false;
                m_mode = JsCode;
            } else if (m_sub & 2) {
                put(Kind::Regex);
                m_sub &= ~2;
            } else if (c == u'\\') {
                put(Kind::Regex);
                m_sub |= 2;
            } else if (c == u'[') {
                put(Kind::Regex);
                m_sub |= 4;
            } else if (c == u']') {
                put(Kind::Regex);
                m_sub &= ~4;
            } else if (c == u'/' && !(m_sub & 4)) {
                put(Kind::Regex);
                m_sub = 0;
                m_mode = JsRegexFlags;
            } else {
                put(Kind::Regex);
            }
            break;
        case JsRegexFlags:
            // Letters after the closing '/' are flags, as in /a/gi; the next character is read
            // again in JsCode, where a '/' divides.
            if (isAsciiLetter(c)) {
                put(Kind::Regex);
            } else {
                m_regex = false;
                m_mode = JsCode;
            }
            break;
        default:
            m_mode = JsCode;
            break;
        }
    }

    // In CSS, aux holds the @-blocks open (two bits), whether a rule's
    // declarations are open, and whether the next brace opens an @-block.
    int groups() const { return m_aux & 3; }
    bool inDeclarations() const { return m_aux & 4; }
    bool groupNext() const { return m_aux & 8; }
    void setCss(int groups, bool declarations, bool groupNext)
    {
        // More than three nested blocks are counted as three, and a '}' with none open leaves the
        // count at 0.
        m_aux = std::clamp(groups, 0, 3) | (declarations ? 4 : 0) | (groupNext ? 8 : 0);
    }

    // A '/' that may begin a comment takes the kind of its place until a '*' shows otherwise; the
    // place goes into bits 1 and 2 of sub, leaving bit 0 for CssComment's '*'.
    void cssSlash(int place, Kind kind)
    {
        m_tokenStart = m_at;
        put(kind);
        m_sub = place << 1;
        m_mode = CssSlash;
    }
    // Bit 0 of sub marks a single quote, bit 1 follows a backslash, and bits 2 and 3 hold the
    // place to return to.
    void cssString(char16_t quote, int place)
    {
        put(Kind::String);
        m_sub = (quote == u'\'' ? 1 : 0) | (place << 2);
        m_mode = CssString;
    }
    // In a style element a '}' ends the open rule's declarations, or else an @-block, and
    // selectors follow. A style attribute holds only declarations, so there a '}' is plain and
    // properties go on.
    void closeRule()
    {
        put(Kind::Plain);
        if (m_embed == StyleElement) {
            if (inDeclarations())
                setCss(groups(), false, false);
            else
                setCss(groups() - 1, false, false);
            m_mode = CssSelector;
        } else {
            m_mode = CssProperty;
        }
    }

    void css(char16_t c)
    {
        switch (m_mode) {
        case CssSelector:
            // After the prelude of a group at-rule, such as "@media screen", the '{' opens an
            // @-block in which selectors go on; after any other at-rule, such as "@font-face", or
            // after a selector, it opens declarations. A '}' here closes an @-block.
            if (c == u'{') {
                put(Kind::Plain);
                if (groupNext()) {
                    setCss(groups() + 1, false, false);
                } else {
                    setCss(groups(), true, false);
                    m_mode = CssProperty;
                }
            } else if (c == u'}') {
                put(Kind::Plain);
                setCss(groups() - 1, false, false);
            } else if (c == u'/') {
                cssSlash(InSelector, Kind::Selector);
            } else if (c == u'@') {
                m_tokenStart = m_at;
                put(Kind::AtRule);
                m_sub = 0;
                m_mode = CssAtRule;
            } else if (c == u'"' || c == u'\'') {
                cssString(c, InSelector);
            } else {
                put(isSpace(c) ? Kind::Plain : Kind::Selector);
            }
            break;
        case CssAtRule:
            // A '#' ends the name even though it is a word character elsewhere. At the end of the
            // name, groupNext records whether atRuleStep called it a group, and the prelude reads
            // the ending character.
            if (isCssWordChar(c) && c != u'#') {
                put(Kind::AtRule);
                m_sub = atRuleStep(m_sub, c);
            } else {
                setCss(groups(), false, (m_sub >> 2) == AtGroup);
                m_sub = 0;
                m_mode = CssAtPrelude;
            }
            break;
        case CssAtPrelude:
            // A ';' ends an at-rule that has no block, as in "@import url(a.css);", and clears
            // groupNext. A '{' is left to CssSelector, which opens whatever block groupNext calls
            // for.
            if (c == u';') {
                put(Kind::Plain);
                setCss(groups(), false, false);
                m_mode = CssSelector;
            } else if (c == u'{') {
                m_mode = CssSelector;
            } else if (c == u'"' || c == u'\'') {
                cssString(c, InPrelude);
            } else if (c == u'/') {
                cssSlash(InPrelude, Kind::Value);
            } else {
                put(isSpace(c) ? Kind::Plain : Kind::Value);
            }
            break;
        case CssProperty:
            if (c == u':') {
                put(Kind::Plain);
                m_mode = CssValue;
            } else if (c == u'}') {
                closeRule();
            } else if (c == u'/') {
                cssSlash(InProperty, Kind::Property);
            } else if (isSpace(c) || c == u';' || c == u'{') {
                put(Kind::Plain);
            } else {
                put(Kind::Property);
            }
            break;
        case CssValue:
            if (c == u';') {
                put(Kind::Plain);
                m_mode = CssProperty;
            } else if (c == u'}') {
                closeRule();
            } else if (c == u'"' || c == u'\'') {
                cssString(c, InValue);
            } else if (c == u'/') {
                cssSlash(InValue, Kind::Value);
            } else if ((isDigit(c) || c == u'#' || (c == u'.' && isDigit(peek(1).unicode())))
                       && !(m_at > 0 && isCssWordChar(m_text[m_at - 1].unicode()))) {
                put(Kind::Number);
                m_mode = CssNumber;
            } else {
                put(isSpace(c) ? Kind::Plain : Kind::Value);
            }
            break;
        case CssNumber:
            // Digits, letters, '.' and '%' stay in the number, as in "1.5em" or "50%"; the ending
            // character is read again in CssValue.
            if (isDigit(c) || isAsciiLetter(c) || c == u'.' || c == u'%')
                put(Kind::Number);
            else
                m_mode = CssValue;
            break;
        case CssString:
            if (m_sub & 2) {
                put(Kind::String);
                m_sub &= ~2;
            } else if (c == u'\\') {
                put(Kind::String);
                m_sub |= 2;
            } else if (c == ((m_sub & 1) ? u'\'' : u'"') || isBreak(c)) {
                put(isBreak(c) ? Kind::Plain : Kind::String);
                m_mode = cssModeOf(m_sub >> 2);
                m_sub = 0;
            } else {
                put(Kind::String);
            }
            break;
        case CssSlash:
            if (c == u'*') {
                put(Kind::Comment);
                recolour(m_tokenStart, Kind::Comment);
                m_sub &= ~1;
                m_mode = CssComment;
            } else {
                m_mode = cssModeOf(m_sub >> 1);
                m_sub = 0;
            }
            break;
        case CssComment:
            put(Kind::Comment);
            if ((m_sub & 1) && c == u'/') {
                m_mode = cssModeOf(m_sub >> 1);
                m_sub = 0;
            } else {
                m_sub = (m_sub & ~1) | (c == u'*' ? 1 : 0);
            }
            break;
        default:
            m_mode = CssSelector;
            break;
        }
    }

    // The text of this piece; m_at and m_tokenStart are indexes into it.
    QStringView m_text;
    // One kind for each character of m_text when WithKinds, null otherwise.
    Kind *m_kinds;
    // Whether U+2028 breaks lines as '\n' does; isBreak reads it.
    bool m_separators;
    qsizetype m_at = 0;
    // Where the token being read began in this text; negative when it began
    // in an earlier piece.
    qsizetype m_tokenStart = -1;

    // From here on the fields are the state, packed into one int by pack(); m_mode holds a Mode.
    int m_mode;
    // The mode's own counter or flags: dashes in a comment, quote and escape in a string, the
    // index into "[CDATA[", the letters of an at-rule's name, a CSS place, or start versus end
    // tag.
    int m_sub;
    // An Embed: the element or attribute that holds the current script or CSS, and so what ends
    // it.
    int m_embed;
    // The characters of "</script" or "</style" matched so far, 0 when none.
    int m_endMatch;
    // Whether a '/' met in JavaScript begins a regular expression rather than dividing.
    bool m_regex;
    int m_tagKind;
    // Eight bits whose meaning follows the mode: a NameMatch in names, the AttrKind in bits 5 and
    // 6 after a name, template nesting in JavaScript, and open blocks in CSS.
    int m_aux;
};

} // namespace

HtmlScanner::State HtmlScanner::scan(QStringView text, State state, Kind *kinds, bool separatorsBreakLines)
{
    // kinds needs room for text.size() entries, and every character gets one; the state returned
    // is where the next piece begins.
    Machine<true> machine(state, text, kinds, separatorsBreakLines);
    machine.run();
    return machine.pack();
}

HtmlScanner::State HtmlScanner::endState(QStringView text, State state, bool separatorsBreakLines)
{
    // Finds only the end state, writing no kinds; this machine passes over runs that leave the
    // state unchanged.
    Machine<false> machine(state, text, nullptr, separatorsBreakLines);
    machine.run();
    return machine.pack();
}

HtmlScanner::State HtmlScanner::lineBreak(State state)
{
    // The state after a single '\n', with its kind written to a local and dropped. An unclosed
    // JavaScript string, a line comment, a regular expression or a CSS string ends there, unless
    // the break comes just after a backslash.
    Kind kind;
    return scan(u"\n", state, &kind);
}

std::vector<HtmlScanner::Span> HtmlScanner::spans(const Kind *kinds, int length)
{
    std::vector<Span> spans;
    // Runs of one kind in order, with plain runs left out; each span is the run's first index, its
    // length and its kind. Kinds Tag, Tag, Plain, String give (0, 2, Tag) and (3, 1, String), and
    // a length of 0 gives none.
    for (int i = 0; i < length;) {
        const Kind kind = kinds[i];
        int j = i + 1;
        while (j < length && kinds[j] == kind)
            ++j;
        if (kind != Kind::Plain)
            spans.push_back({i, j - i, kind});
        i = j;
    }
    return spans;
}
