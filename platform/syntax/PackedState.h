#pragma once

#include "platform/syntax/HtmlScanner.h"

// A scanner state as the int that a text block keeps it in: never negative,
// and below 1 << 30, so that a keeper may use the bits above. The states
// that come at the ends of lines fit in the int's bits; the rare rest (deep
// nesting, a name cut in two) are kept in a table shared by the whole
// program and stand for their place in it. Equal states pack to equal ints,
// so the ints compare as the states do.
class PackedState
{
public:
    static int pack(const HtmlScanner::State &state);
    static HtmlScanner::State unpack(int packed);

private:
    static int packCompact(const HtmlScanner::State &state);
};
