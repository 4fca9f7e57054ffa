#pragma once

#include <QStringView>
#include <QtGlobal>

#include <vector>

// Tells the kinds of an HTML source's characters: markup, and the CSS and
// JavaScript embedded in it. It reads a text a piece at a time: the state it
// ends a piece in is a small number that, given with the next piece, goes on
// as if the two were one text, so a comment, a script or a string opened in
// one piece goes on in the next. Only a token that a cut parts may come out
// coloured otherwise than whole (a keyword, an entity, the "type" of a
// script), never what follows it.
class HtmlScanner
{
public:
    enum class Kind : quint8 {
        Plain,
        Tag,
        AttributeName,
        AttributeValue,
        Comment,
        Doctype,
        Entity,
        CData,
        Instruction,
        Selector,
        Property,
        Value,
        AtRule,
        Number,
        String,
        Keyword,
        Regex,
    };
    static constexpr int KindCount = int(Kind::Regex) + 1;

    // Never negative, so that it fits where -1 means "not known".
    using State = int;
    static constexpr State Start = 0;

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
