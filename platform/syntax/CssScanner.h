#pragma once

#include "platform/syntax/SyntaxKind.h"

#include <QStringView>

#include <cstring>

// Tells the kinds of the characters of a style sheet, or of the
// declarations of a style attribute: selectors, at-rules, properties,
// values, numbers, strings, comments. It knows nothing of the markup around
// them, which tells it where they end. A piece scanned from the state the
// piece before it ended in is scanned as the two would be whole.
class CssScanner
{
public:
    struct State
    {
        quint8 mode = 0;
        // Within the mode: the quote of a string and an escape just read,
        // the '*' of a comment, where a string or a comment goes back to,
        // how much of an at-rule's name tells what its block holds.
        quint8 step = 0;
        // The @media, @supports... blocks open around the rules.
        quint8 groups = 0;
        // Inside a rule's { }.
        bool declarations = false;
        // The next { opens an at-rule's block of rules.
        bool groupNext = false;
        // The declarations of a style attribute, with no selectors around.
        bool attribute = false;

        bool operator==(const State &other) const
        {
            return mode == other.mode && step == other.step && groups == other.groups
                && declarations == other.declarations && groupNext == other.groupNext && attribute == other.attribute;
        }
        bool operator!=(const State &other) const { return !(*this == other); }
    };

    static_assert(sizeof(State) == 6);

    // Where a style element's sheet begins, and a style attribute's value.
    static State styleSheet() { return State(); }
    static State styleAttribute();

    // Gives each character of text its kind in kinds (as many as text has)
    // and returns the state after it. '\n' breaks lines, and so does U+2028
    // where separatorsBreakLines says so.
    static State scan(QStringView text, State state, SyntaxKind *kinds, bool separatorsBreakLines);
    // The state scan() would return, the kinds left untold: far quicker.
    static State endState(QStringView text, State state, bool separatorsBreakLines);
};
