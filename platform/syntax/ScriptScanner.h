#pragma once

#include "platform/syntax/SyntaxKind.h"

#include <QStringView>

#include <array>
#include <cstring>

// Tells the kinds of the characters of a script: keywords, strings and
// template literals, numbers, comments, regular expressions. It knows
// nothing of the markup around the script, which tells it where the script
// ends. A piece of a script scanned from the state the piece before it
// ended in is scanned as the two would be whole, but for a word that the
// cut parts.
class ScriptScanner
{
public:
    // Template literals nest inside the ${ } of one another; the braces
    // open in each ${ } are counted, so that its own } is told from theirs.
    // Deeper than this, a ${ } counts no braces, and its first } closes it.
    static constexpr int TemplateLevelsCounted = 16;

    struct State
    {
        quint8 mode = 0;
        // Within the mode: the quote of a string, an escape just read, the
        // '$' of a template literal, the '*' of a comment, a regular
        // expression's character class.
        quint8 step = 0;
        // A '/' here starts a regular expression, as after an operator,
        // rather than a division, as after a value.
        bool regexAllowed = true;
        // The ${ } of template literals the code is in.
        quint8 depth = 0;
        std::array<quint8, TemplateLevelsCounted> braces{};

        // Every field is a byte, with no padding between them: equal
        // states are equal bytes.
        bool operator==(const State &other) const { return std::memcmp(this, &other, sizeof(State)) == 0; }
        bool operator!=(const State &other) const { return !(*this == other); }
    };

    // Gives each character of text its kind in kinds (as many as text has)
    // and returns the state after it. '\n' breaks lines, and so does U+2028
    // where separatorsBreakLines says so.
    static_assert(sizeof(State) == 4 + TemplateLevelsCounted);

    static State scan(QStringView text, State state, SyntaxKind *kinds, bool separatorsBreakLines);
    // The state scan() would return, the kinds left untold: far quicker.
    static State endState(QStringView text, State state, bool separatorsBreakLines);
};
