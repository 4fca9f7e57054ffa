#pragma once

#include "platform/syntax/CssScanner.h"
#include "platform/syntax/ScriptScanner.h"
#include "platform/syntax/SyntaxKind.h"

#include <QStringView>
#include <QtGlobal>

#include <cstring>
#include <vector>

// Tells the kinds of an HTML source's characters, as the HTML standard's
// tokenizer reads the markup, with the style sheets and scripts embedded in
// it handed to the CSS and script scanners. It reads a text a piece at a
// time: the state it ends a piece in, given with the next piece, goes on as
// if the two were one text, so a comment, a script or a string opened in
// one piece goes on in the next. Only a token that a cut parts may come out
// coloured otherwise than whole (a keyword, a character reference, the
// "type" of a script), never what follows it.
class HtmlScanner
{
public:
    using Kind = SyntaxKind;
    static constexpr int KindCount = SyntaxKindCount;

    // Where the scanner is: in which part of the markup, inside which
    // element's text, and where the style sheet or the script there is.
    struct State
    {
        quint8 mode = 0;
        // Within the mode: a comment's dashes, how much of "DOCTYPE" or
        // "[CDATA[" has come, whether a tag is an end tag.
        quint8 step = 0;
        // The element whose start tag is being read, or whose text (a
        // script, a style sheet, a title...) this is.
        quint8 element = 0;
        // The attribute being read, where it matters: a script's type, a
        // style.
        quint8 attribute = 0;
        // How much of the name of a tag or attribute being read matches one
        // of those that matter.
        quint8 nameFirst = 0;
        quint8 nameLength = 0;
        // How far the end tag of the element's text has come, and in a
        // script, the standard's "escaped" states that "<!--" opens.
        quint8 textEnd = 0;
        quint8 textEndMatched = 0;
        ScriptScanner::State script;
        CssScanner::State css;

        bool operator==(const State &other) const
        {
            return mode == other.mode && step == other.step && element == other.element && attribute == other.attribute
                && nameFirst == other.nameFirst && nameLength == other.nameLength && textEnd == other.textEnd
                && textEndMatched == other.textEndMatched && script == other.script && css == other.css;
        }
        bool operator!=(const State &other) const { return !(*this == other); }
    };
    static_assert(sizeof(State) == 8 + sizeof(ScriptScanner::State) + sizeof(CssScanner::State));

    // Where a page begins.
    static const State Start;

    struct Span
    {
        int start;
        int length;
        Kind kind;
    };

    // Gives each character of text its kind in kinds (as many as text has)
    // and returns the state after it. '\n' breaks lines, and so does U+2028
    // where separatorsBreakLines says so, as in a block that groups lines.
    static State scan(QStringView text, State state, Kind *kinds, bool separatorsBreakLines = true);
    // The state scan() would return, the kinds left untold: far quicker, for
    // keeping the states of text that is not shown up to date.
    static State endState(QStringView text, State state, bool separatorsBreakLines = true);
    // The state after a line break that lies between two pieces.
    static State lineBreak(State state);
    // The runs of one kind other than Plain.
    static std::vector<Span> spans(const Kind *kinds, int length);
};

inline const HtmlScanner::State HtmlScanner::Start{};
