#pragma once

#include <QtGlobal>

// One change of the model's text, as every feature hears of it: the lines it
// touched, the characters it replaced, in offsets of the text as saved (lines
// parted by '\n'), and the positions the new text lies at. A change may be
// told larger than it was, never smaller: the old text outside it is the new
// text outside it, so that replaying it on a copy of the old text gives the
// new one. An edit block of the document comes as one change when it closes.
struct TextChange
{
    // Lines first to first + removed - 1 of the text before gave way to lines
    // first to first + added - 1 of the text after, both at least one.
    int first = 0;
    int removed = 1;
    int added = 1;

    // From offset on, charsRemoved characters gave way to charsAdded others.
    qsizetype offset = 0;
    qsizetype charsRemoved = 0;
    qsizetype charsAdded = 0;

    // The positions (see TextModel) the new characters lie between.
    int from = 0;
    int to = 0;

    // The model's revision once the change was made.
    quint64 revision = 0;
    // The whole text was put in anew, as a load or setText does, with no
    // undo history.
    bool replacedAll = false;
};
