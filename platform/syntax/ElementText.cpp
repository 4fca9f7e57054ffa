/*
 * Finds where the text of a script, a style sheet, a title and similar elements ends, reading it a
 * character at a time through the tokenizer's text states, with the escape states for scripts
 * only. find() keeps its place in step and matched, so pieces read one after another end where the
 * whole text would. matched counts the letters of the end tag's name read so far, or is Astray.
 * pendingEndTag() reads the same pair after a piece to tell whether an unconfirmed "</name" closes
 * it.
 */
#include "platform/syntax/ElementText.h"

#include "platform/encoding/Utf16Scan.h"
#include "platform/syntax/ScanCharacters.h"

#include <cstring>

namespace {

using namespace ScanCharacters;
using Element = ElementText::Element;

// The tokenizer's states for the text of such elements, the script data
// states among them.
enum Step : quint8 {
    Text,
    LessThan,
    EndTagName,
    EscapeStart,
    EscapeStartDash,
    Escaped,
    EscapedDash,
    EscapedDashDash,
    EscapedLessThan,
    EscapedEndTagName,
    DoubleEscapeStart,
    DoubleEscaped,
    DoubleEscapedDash,
    DoubleEscapedDashDash,
    DoubleEscapedLessThan,
    DoubleEscapeEnd,
};

// The letters read so far no longer spell a prefix of the name.
constexpr quint8 Astray = 0xFF;

// None and Plaintext get null, since no end tag ends their text, and find() then reports no end;
// ScriptData ends at "script" like Script.
const char *nameOf(Element element)
{
    switch (element) {
    case Element::Script:
    case Element::ScriptData:
        return "script";
    case Element::Style:
        return "style";
    case Element::Xmp:
        return "xmp";
    case Element::Iframe:
        return "iframe";
    case Element::Noembed:
        return "noembed";
    case Element::Noframes:
        return "noframes";
    case Element::Title:
        return "title";
    case Element::Textarea:
        return "textarea";
    default:
        return nullptr;
    }
}

// What ends the name of a tag.
bool endsName(char16_t c)
{
    return isSpace(c) || c == u'/' || c == u'>';
}

// matched grows only while each lowercased letter is the name's next one; a wrong letter, or a
// letter past the name's end, gives Astray, which stays until the caller sets matched back to 0.
// For "style", "St" gives 2 and a following 'x' gives Astray.
void matchLetter(quint8 &matched, char16_t c, const char *name)
{
    if (matched != Astray && name[matched] != 0 && char16_t(name[matched]) == lower(c))
        ++matched;
    else
        matched = Astray;
}

// "styl" fails because name[4] is not 0, and "styles" fails because it is Astray.
bool spells(quint8 matched, const char *name)
{
    return matched != Astray && name[matched] == 0;
}

} // namespace

qsizetype ElementText::find(QStringView text, qsizetype from, Element element, quint8 &step, quint8 &matched,
                            qsizetype *tagStart)
{
    const char *const name = nameOf(element);
    if (!name)
        return -1;
    // A ScriptData element also takes the escape steps, so its text ends where a script's would.
    const bool script = element == Script || element == ScriptData;
    const qsizetype length = qsizetype(std::strlen(name));
    const char16_t *const units = text.utf16();
    const qsizetype end = text.size();
    for (qsizetype i = from; i < end;) {
        // Where only one or two characters can change the step, the
        // search passes over the rest.
        if (step == Text) {
            // i reaching end means no '<' is left, and the step stays Text for the next piece.
            i = Utf16Scan::findAny(units + i, units + end, {u'<'}) - units;
            if (i == end)
                break;
        } else if (step == Escaped || step == DoubleEscaped) {
            i = Utf16Scan::findAny(units + i, units + end, {u'<', u'-'}) - units;
            if (i == end)
                break;
        }
        const char16_t c = units[i];
        // The character read again in another step, as the standard's
        // "reconsume" does, without moving on.
        bool again = false;
        switch (step) {
        // The search above brings Text here only at a '<'.
        case Text:
            step = LessThan;
            break;
        case LessThan:
            if (c == u'/') {
                step = EndTagName;
                matched = 0;
            } else if (c == u'!' && script) {
                step = EscapeStart;
            } else {
                step = Text;
                again = true;
            }
            break;
        case EndTagName:
        case EscapedEndTagName:
            // When a name is spelled whole and a space, '/' or '>' follows, tagStart is set back
            // past "</" and the name. For "</style>" with '>' at 10, that is 10 - 2 - 5 = 3. It
            // goes negative when the '<' lay in an earlier piece. The confirming character is
            // returned but not read.
            if (isAsciiLetter(c)) {
                matchLetter(matched, c, name);
            } else if (endsName(c) && spells(matched, name)) {
                *tagStart = i - 2 - length;
                step = Text;
                matched = 0;
                return i;
            } else {
                // Any other character sends the reading back to the text the '<' stood in and
                // reads it again there, so the second '<' of "</x<" can still open a tag.
                step = step == EndTagName ? Text : Escaped;
                again = true;
            }
            break;
        // "<!--" reaches EscapedDashDash at once, so "<!-->" leaves the escape on its '>'.
        case EscapeStart:
            step = c == u'-' ? EscapeStartDash : Text;
            again = c != u'-';
            break;
        case EscapeStartDash:
            step = c == u'-' ? EscapedDashDash : Text;
            again = c != u'-';
            break;
        case Escaped:
        case EscapedDash:
        case EscapedDashDash:
            if (c == u'-')
                step = step == Escaped ? EscapedDash : EscapedDashDash;
            else if (c == u'<')
                step = EscapedLessThan;
            else if (c == u'>' && step == EscapedDashDash)
                step = Text;
            else
                step = Escaped;
            break;
        case EscapedLessThan:
            if (c == u'/') {
                step = EscapedEndTagName;
                matched = 0;
            } else if (isAsciiLetter(c)) {
                // This letter is read again as the first letter of a possible "<script".
                step = DoubleEscapeStart;
                matched = 0;
                again = true;
            } else {
                step = Escaped;
                again = true;
            }
            break;
        case DoubleEscapeStart:
        case DoubleEscapeEnd:
            // Letters are matched against "script" whatever the element. Where a name ends,
            // "<script" enters the double escape and "</script" leaves it. A name that is not
            // "script", or a character that does not end a name, keeps the step left, and that
            // character is read again.
            if (isAsciiLetter(c)) {
                matchLetter(matched, c, "script");
            } else {
                const bool opening = step == DoubleEscapeStart;
                if (endsName(c))
                    step = spells(matched, "script") == opening ? DoubleEscaped : Escaped;
                else
                    step = opening ? Escaped : DoubleEscaped;
                again = !endsName(c);
                matched = 0;
            }
            break;
        case DoubleEscaped:
        case DoubleEscapedDash:
        case DoubleEscapedDashDash:
            if (c == u'-')
                step = step == DoubleEscaped ? DoubleEscapedDash : DoubleEscapedDashDash;
            else if (c == u'<')
                step = DoubleEscapedLessThan;
            else if (c == u'>' && step == DoubleEscapedDashDash)
                step = Text;
            else
                step = DoubleEscaped;
            break;
        case DoubleEscapedLessThan:
            if (c == u'/') {
                step = DoubleEscapeEnd;
                matched = 0;
            } else {
                step = DoubleEscaped;
                again = true;
            }
            break;
        default:
            step = Text;
            break;
        }
        // When again is set, i stays put, so the same character is read under the new step.
        if (!again)
            ++i;
    }
    return -1;
}

// The length counts from the '<': "</style" closing a piece gives 2 + 5 = 7.
int ElementText::pendingEndTag(Element element, quint8 step, quint8 matched)
{
    const char *const name = nameOf(element);
    if (!name || (step != EndTagName && step != EscapedEndTagName) || !spells(matched, name))
        return 0;
    return 2 + int(std::strlen(name));
}
