#include "platform/syntax/HtmlScanner.h"

#include "platform/syntax/CharacterReferences.h"
#include "platform/syntax/ElementText.h"
#include "platform/syntax/ScanCharacters.h"
#include "platform/syntax/ScanInput.h"

#include <cstring>
#include <iterator>

namespace {

using Kind = HtmlScanner::Kind;
using State = HtmlScanner::State;
using Element = ElementText::Element;
using namespace ScanCharacters;

// The tokenizer's states, as far as they tell kinds apart.
enum Mode : quint8 {
    Data,
    TagOpen,
    EndTagOpen,
    TagName,
    BeforeAttributeName,
    AttributeName,
    AfterAttributeName,
    BeforeValue,
    ValueDq,
    ValueSq,
    ValueUnquoted,
    MarkupOpen,
    CommentOpen,
    DoctypeOpen,
    CDataOpen,
    Comment,
    BogusComment,
    Doctype,
    CData,
    // The text of an element that holds no markup.
    ElementTextMode,
};

// The steps of a comment: the standard's comment start, start dash, end
// dash, end and end bang states, which tell whether a '>' ends it.
enum CommentStep : quint8 { InComment, EndDash, End, EndBang, Start, StartDash };
// The step of a tag name: whether it is an end tag's.
enum TagStep : quint8 { StartTag, EndTag };
enum Attribute : quint8 { OtherAttribute, TypeAttribute, StyleAttribute };

// Names told apart while they come a character at a time, in the order
// strcmp sorts them: those that begin as the name so far are neighbours.
constexpr quint8 NoName = 0xFF;

template <std::size_t Count>
void matchName(quint8 &first, quint8 &length, char16_t c, const char *const (&names)[Count])
{
    if (first == NoName)
        return;
    const char l = c < 0x80 ? char(lower(c)) : char(0);
    for (std::size_t i = first; i < Count && std::strncmp(names[i], names[first], length) == 0; ++i) {
        if (l != 0 && names[i][length] == l) {
            first = quint8(i);
            ++length;
            return;
        }
    }
    first = NoName;
}

// The index of the name matched whole, or -1.
template <std::size_t Count>
int matchedName(quint8 first, quint8 length, const char *const (&names)[Count])
{
    return first != NoName && names[first][length] == 0 ? first : -1;
}

const char *const ElementNames[] = {"iframe", "noembed",  "noframes", "plaintext", "script",
                                    "style",  "textarea", "title",    "xmp"};
constexpr Element ElementsNamed[] = {Element::Iframe,    Element::Noembed, Element::Noframes,
                                     Element::Plaintext, Element::Script,  Element::Style,
                                     Element::Textarea,  Element::Title,   Element::Xmp};
static_assert(std::size(ElementNames) == std::size(ElementsNamed));
const char *const AttributeNames[] = {"style", "type"};

// The type values under which a script element holds JavaScript; any other
// (a template, JSON, an import map) is text the browser does not run.
bool isScriptType(QStringView value)
{
    value = value.trimmed();
    return value.isEmpty()
        || isOneOf(value,
                   {"text/javascript", "application/javascript", "module", "text/ecmascript", "application/ecmascript",
                    "application/x-javascript", "application/x-ecmascript", "text/x-javascript", "text/x-ecmascript",
                    "text/jscript", "text/livescript", "text/javascript1.0", "text/javascript1.1", "text/javascript1.2",
                    "text/javascript1.3", "text/javascript1.4", "text/javascript1.5"});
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
            if (m_s.mode == ElementTextMode) {
                elementText();
                continue;
            }
            if ((m_s.mode == ValueDq || m_s.mode == ValueSq) && m_s.attribute == StyleAttribute) {
                styleValue();
                continue;
            }
            if constexpr (!WithKinds) {
                m_in.at = pastInert();
                passNames();
                if (m_in.atEnd())
                    break;
            }
            markup(m_in.current());
        }
        settleEnd();
        return m_s;
    }

private:
    // The first character from the current one on that may change the
    // state; character references change none.
    qsizetype pastInert() const
    {
        switch (m_s.mode) {
        case Data:
            return m_in.find({u'<'});
        case Comment:
            return m_s.step == InComment ? m_in.find({u'-'}) : m_in.at;
        case BogusComment:
        case Doctype:
            return m_in.find({u'>'});
        case CData:
            return m_s.step == 0 ? m_in.find({u']'}) : m_in.at;
        case ValueDq:
            return m_in.find({u'"'});
        case ValueSq:
            return m_in.find({u'\''});
        default:
            return m_in.at;
        }
    }
    // The names of tags and attributes, and the spaces between them, in one
    // go up to the character that ends them, which is left to the machine.
    void passNames()
    {
        const qsizetype end = m_in.size();
        const QStringView text = m_in.text();
        switch (m_s.mode) {
        case TagName:
            for (; m_in.at < end; ++m_in.at) {
                const char16_t c = text[m_in.at].unicode();
                if (isSpace(c) || c == u'/' || c == u'>')
                    return;
                if (m_s.step == StartTag)
                    matchName(m_s.nameFirst, m_s.nameLength, c, ElementNames);
            }
            return;
        case AttributeName:
            for (; m_in.at < end; ++m_in.at) {
                const char16_t c = text[m_in.at].unicode();
                if (isSpace(c) || c == u'/' || c == u'>' || c == u'=')
                    return;
                matchName(m_s.nameFirst, m_s.nameLength, c, AttributeNames);
            }
            return;
        case BeforeAttributeName:
            while (m_in.at < end && isSpace(text[m_in.at].unicode()))
                ++m_in.at;
            return;
        default:
            return;
        }
    }

    // What the text ends inside of is coloured as a line break after it
    // would settle it, since a piece mostly ends with its line: a '<' is
    // text, "</" and "<!" begin a bogus comment, the name of an element's
    // end tag is the tag. Where a long line is cut, the token that the cut
    // parts may come out otherwise than whole.
    void settleEnd()
    {
        if constexpr (WithKinds) {
            switch (m_s.mode) {
            case TagOpen:
                m_in.recolour(m_in.tokenStart, Kind::Plain);
                break;
            case EndTagOpen:
            case MarkupOpen:
            case CommentOpen:
            case DoctypeOpen:
            case CDataOpen:
                m_in.recolour(m_in.tokenStart, Kind::Comment);
                break;
            case ElementTextMode:
                if (const int tag = ElementText::pendingEndTag(Element(m_s.element), m_s.textEnd, m_s.textEndMatched))
                    m_in.recolour(m_in.size() - tag, Kind::Tag);
                break;
            default:
                break;
            }
        }
    }

    void startName()
    {
        m_s.nameFirst = 0;
        m_s.nameLength = 0;
    }

    // A character reference at the current '&', or the '&' alone as kind.
    void ampersand(Kind kind, bool inAttributeValue)
    {
        const int length = CharacterReferences::length(m_in.text(), m_in.at, inAttributeValue);
        if (length > 0)
            m_in.put(Kind::Entity, length);
        else
            m_in.put(kind);
    }
    // The character references in text already given kinds, from from to
    // the current character.
    void markReferences(qsizetype from, bool inAttributeValue)
    {
        if constexpr (WithKinds) {
            const QStringView text = m_in.text();
            Kind *const kinds = m_in.kinds();
            for (qsizetype i = from; i < m_in.at; ++i) {
                if (text[i] != u'&')
                    continue;
                const int length = CharacterReferences::length(text.left(m_in.at), i, inAttributeValue);
                std::fill(kinds + i, kinds + i + length, Kind::Entity);
                i += std::max(length, 1) - 1;
            }
        } else {
            Q_UNUSED(from);
            Q_UNUSED(inAttributeValue);
        }
    }

    // The text of a script, a style sheet, a title...: up to the end tag
    // that ends it, handed to the scanner of what it holds.
    void elementText()
    {
        const auto element = Element(m_s.element);
        const qsizetype from = m_in.at;
        qsizetype tagStart = 0;
        const qsizetype nameEnd = ElementText::find(m_in.text(), from, element, m_s.textEnd, m_s.textEndMatched,
                                                    &tagStart);
        const qsizetype to = nameEnd < 0 ? m_in.size() : std::max(tagStart, from);
        const QStringView text = m_in.text().mid(from, to - from);
        const bool ends = nameEnd >= 0;
        switch (element) {
        case Element::Script:
            // Where the script ends here, the state it ends in does not
            // matter.
            if constexpr (WithKinds)
                m_s.script = ScriptScanner::scan(text, m_s.script, m_in.kinds() + from, m_in.separatorsBreakLines());
            else if (!ends)
                m_s.script = ScriptScanner::endState(text, m_s.script, m_in.separatorsBreakLines());
            m_in.at = to;
            break;
        case Element::Style:
            if constexpr (WithKinds)
                m_s.css = CssScanner::scan(text, m_s.css, m_in.kinds() + from, m_in.separatorsBreakLines());
            else if (!ends)
                m_s.css = CssScanner::endState(text, m_s.css, m_in.separatorsBreakLines());
            m_in.at = to;
            break;
        default:
            m_in.put(Kind::Plain, to - from);
            if (ElementText::isRcdata(element))
                markReferences(from, false);
            break;
        }
        if (!ends)
            return;
        // Its end tag, and the rest of it as any end tag.
        m_in.at = nameEnd;
        m_in.recolour(tagStart, Kind::Tag);
        m_s.element = Element::None;
        m_s.textEnd = 0;
        m_s.textEndMatched = 0;
        m_s.script = {};
        m_s.css = {};
        m_s.step = EndTag;
        m_s.mode = TagName;
    }

    // The value of a style attribute in quotes: declarations, up to the
    // quote, in a string of them too.
    void styleValue()
    {
        const char16_t quote = m_s.mode == ValueDq ? u'"' : u'\'';
        const qsizetype from = m_in.at;
        const qsizetype to = quote == u'"' ? m_in.find({u'"'}) : m_in.find({u'\''});
        const QStringView text = m_in.text().mid(from, to - from);
        const bool ends = to < m_in.size();
        if constexpr (WithKinds)
            m_s.css = CssScanner::scan(text, m_s.css, m_in.kinds() + from, m_in.separatorsBreakLines());
        else if (!ends)
            m_s.css = CssScanner::endState(text, m_s.css, m_in.separatorsBreakLines());
        m_in.at = to;
        markReferences(from, true);
        if (!ends)
            return;
        m_in.put(Kind::AttributeValue);
        m_s.css = {};
        m_s.attribute = OtherAttribute;
        m_s.mode = BeforeAttributeName;
    }

    // The tag name is read: a start tag's tells what its element's text is.
    void endTagName()
    {
        if (m_s.step == StartTag) {
            const int name = matchedName(m_s.nameFirst, m_s.nameLength, ElementNames);
            m_s.element = name < 0 ? Element::None : ElementsNamed[name];
        } else {
            m_s.element = Element::None;
        }
        m_s.step = 0;
        startName();
        m_s.mode = BeforeAttributeName;
    }

    void closeTag()
    {
        m_in.put(Kind::Tag);
        m_s.attribute = OtherAttribute;
        startName();
        switch (m_s.element) {
        case Element::None:
            m_s.mode = Data;
            break;
        case Element::Script:
            m_s.script = {};
            m_s.mode = ElementTextMode;
            break;
        case Element::Style:
            m_s.css = CssScanner::styleSheet();
            m_s.mode = ElementTextMode;
            break;
        default:
            m_s.mode = ElementTextMode;
            break;
        }
        m_s.textEnd = 0;
        m_s.textEndMatched = 0;
    }

    void endAttributeName()
    {
        const int name = matchedName(m_s.nameFirst, m_s.nameLength, AttributeNames);
        m_s.attribute = name == 0 ? StyleAttribute : name == 1 ? TypeAttribute : OtherAttribute;
        startName();
        m_s.mode = AfterAttributeName;
    }

    void endValue()
    {
        if (m_s.attribute == TypeAttribute && m_s.element == Element::Script && m_in.tokenStart >= 0
            && !isScriptType(m_in.text().mid(m_in.tokenStart, m_in.at - m_in.tokenStart)))
            m_s.element = Element::ScriptData;
        m_s.attribute = OtherAttribute;
        m_s.mode = BeforeAttributeName;
    }

    // The '<' and what came of it so far are of another kind than thought.
    void bogusComment()
    {
        m_in.recolour(m_in.tokenStart, Kind::Comment);
        m_s.step = 0;
        m_s.mode = BogusComment;
    }

    void markup(char16_t c)
    {
        switch (m_s.mode) {
        case Data:
            if (c == u'<') {
                m_in.tokenStart = m_in.at;
                m_in.put(Kind::Tag);
                m_s.mode = TagOpen;
            } else if (c == u'&') {
                ampersand(Kind::Plain, false);
            } else {
                m_in.put(Kind::Plain);
            }
            break;
        case TagOpen:
            if (isAsciiLetter(c)) {
                m_s.step = StartTag;
                startName();
                m_s.mode = TagName;
            } else if (c == u'/') {
                m_in.put(Kind::Tag);
                m_s.mode = EndTagOpen;
            } else if (c == u'!') {
                m_in.put(Kind::Doctype);
                m_in.recolour(m_in.tokenStart, Kind::Doctype);
                m_s.mode = MarkupOpen;
            } else if (c == u'?') {
                bogusComment();
            } else {
                m_in.recolour(m_in.tokenStart, Kind::Plain);
                m_s.mode = Data;
            }
            break;
        case EndTagOpen:
            if (isAsciiLetter(c)) {
                m_s.step = EndTag;
                startName();
                m_s.mode = TagName;
            } else if (c == u'>') {
                // "</>" is nothing at all; it shows as the tag it looks.
                m_in.put(Kind::Tag);
                m_s.mode = Data;
            } else {
                bogusComment();
            }
            break;
        case TagName:
            if (!isSpace(c) && c != u'/' && c != u'>') {
                if (m_s.step == StartTag)
                    matchName(m_s.nameFirst, m_s.nameLength, c, ElementNames);
                m_in.put(Kind::Tag);
            } else {
                endTagName();
            }
            break;
        case BeforeAttributeName:
            if (isSpace(c)) {
                m_in.put(Kind::Plain);
            } else if (c == u'>') {
                closeTag();
            } else if (c == u'/') {
                m_in.put(Kind::Tag);
            } else {
                // A name may begin with '=', which only ends one.
                startName();
                matchName(m_s.nameFirst, m_s.nameLength, c, AttributeNames);
                m_in.put(Kind::AttributeName);
                m_s.mode = AttributeName;
            }
            break;
        case AttributeName:
            if (!isSpace(c) && c != u'/' && c != u'>' && c != u'=') {
                matchName(m_s.nameFirst, m_s.nameLength, c, AttributeNames);
                m_in.put(Kind::AttributeName);
            } else {
                endAttributeName();
            }
            break;
        case AfterAttributeName:
            if (isSpace(c)) {
                m_in.put(Kind::Plain);
            } else if (c == u'=') {
                m_in.put(Kind::Plain);
                m_s.mode = BeforeValue;
            } else {
                m_s.attribute = OtherAttribute;
                m_s.mode = BeforeAttributeName;
            }
            break;
        case BeforeValue:
            if (isSpace(c)) {
                m_in.put(Kind::Plain);
            } else if (c == u'"' || c == u'\'') {
                m_in.put(Kind::AttributeValue);
                m_in.tokenStart = m_in.at;
                if (m_s.attribute == StyleAttribute)
                    m_s.css = CssScanner::styleAttribute();
                m_s.mode = c == u'"' ? ValueDq : ValueSq;
            } else if (c == u'>') {
                m_s.attribute = OtherAttribute;
                m_s.mode = BeforeAttributeName;
            } else {
                m_in.tokenStart = m_in.at;
                m_s.mode = ValueUnquoted;
            }
            break;
        case ValueDq:
        case ValueSq:
            if (c == (m_s.mode == ValueDq ? u'"' : u'\'')) {
                endValue();
                m_in.put(Kind::AttributeValue);
            } else if (c == u'&') {
                ampersand(Kind::AttributeValue, true);
            } else {
                m_in.put(Kind::AttributeValue);
            }
            break;
        case ValueUnquoted:
            if (isSpace(c) || c == u'>')
                endValue();
            else if (c == u'&')
                ampersand(Kind::AttributeValue, true);
            else
                m_in.put(Kind::AttributeValue);
            break;
        case MarkupOpen:
            if (c == u'-') {
                m_in.put(Kind::Doctype);
                m_s.mode = CommentOpen;
            } else if (lower(c) == u'd') {
                m_in.put(Kind::Doctype);
                m_s.step = 1;
                m_s.mode = DoctypeOpen;
            } else if (c == u'[') {
                m_in.put(Kind::Doctype);
                m_s.step = 1;
                m_s.mode = CDataOpen;
            } else {
                bogusComment();
            }
            break;
        case CommentOpen:
            if (c == u'-') {
                m_in.put(Kind::Comment);
                m_in.recolour(m_in.tokenStart, Kind::Comment);
                m_s.step = Start;
                m_s.mode = Comment;
            } else {
                bogusComment();
            }
            break;
        case DoctypeOpen: {
            static const char doctype[] = "doctype";
            if (lower(c) == char16_t(doctype[m_s.step])) {
                m_in.put(Kind::Doctype);
                if (++m_s.step == 7) {
                    m_s.step = 0;
                    m_s.mode = Doctype;
                }
            } else {
                bogusComment();
            }
            break;
        }
        case CDataOpen: {
            static const char opening[] = "[CDATA[";
            if (c == char16_t(opening[m_s.step])) {
                m_in.put(Kind::Doctype);
                if (++m_s.step == 7) {
                    m_in.recolour(m_in.tokenStart, Kind::CData);
                    m_s.mode = CData;
                    m_s.step = 0;
                }
            } else {
                bogusComment();
            }
            break;
        }
        case Comment:
            m_in.put(Kind::Comment);
            comment(c);
            break;
        case BogusComment:
            m_in.put(Kind::Comment);
            if (c == u'>')
                m_s.mode = Data;
            break;
        case Doctype:
            m_in.put(Kind::Doctype);
            if (c == u'>')
                m_s.mode = Data;
            break;
        case CData:
            m_in.put(Kind::CData);
            if (c == u'>' && m_s.step == 2) {
                m_s.step = 0;
                m_s.mode = Data;
            } else {
                m_s.step = c == u']' ? quint8(std::min(m_s.step + 1, 2)) : 0;
            }
            break;
        default:
            m_in.put(Kind::Plain);
            m_s.mode = Data;
            break;
        }
    }

    // A '>' ends a comment at once after "<!--" and "<!---", and after
    // "--" and "--!".
    void comment(char16_t c)
    {
        const bool dash = c == u'-';
        const bool ends = c == u'>';
        switch (m_s.step) {
        case Start:
            m_s.step = dash ? StartDash : InComment;
            break;
        case StartDash:
            m_s.step = dash ? End : InComment;
            break;
        case InComment:
            m_s.step = dash ? EndDash : InComment;
            return;
        case EndDash:
            m_s.step = dash ? End : InComment;
            return;
        case End:
            m_s.step = dash ? End : c == u'!' ? EndBang : InComment;
            break;
        case EndBang:
            m_s.step = dash ? EndDash : InComment;
            break;
        default:
            m_s.step = InComment;
            return;
        }
        if (ends) {
            m_s.step = 0;
            m_s.mode = Data;
        }
    }

    ScanInput<WithKinds> m_in;
    State m_s;
};

} // namespace

HtmlScanner::State HtmlScanner::scan(QStringView text, State state, Kind *kinds, bool separatorsBreakLines)
{
    return Machine<true>(state, text, kinds, separatorsBreakLines).run();
}

HtmlScanner::State HtmlScanner::endState(QStringView text, State state, bool separatorsBreakLines)
{
    return Machine<false>(state, text, nullptr, separatorsBreakLines).run();
}

HtmlScanner::State HtmlScanner::lineBreak(State state)
{
    // Most lines end in text, in a comment or a doctype, which a line break
    // leaves as they are.
    if ((state.mode == Data || state.mode == BogusComment || state.mode == Doctype
         || (state.mode == Comment && state.step == InComment)))
        return state;
    Kind kind;
    return scan(u"\n", state, &kind);
}

std::vector<HtmlScanner::Span> HtmlScanner::spans(const Kind *kinds, int length)
{
    std::vector<Span> spans;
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
