#pragma once

#include <QtGlobal>

// How the model cuts a text into the blocks its document lays out. The
// control lays out, and after each keystroke lays out again, a block at a
// time, so no block may grow costly: short lines of a large text share a
// block, and a line too long for one is cut into pieces, blocks that follow
// on without a line break. Tests and benchmarks make them small to meet
// those cases in small texts.
struct BlockLimits
{
    // Lines in one block at most, when lines are grouped.
    int linesPerBlock = 16;
    // Characters in one block at most, besides the separators between its
    // lines; a longer line is cut into pieces.
    qsizetype longestBlock = 2048;
    // Texts shorter than this keep a block for each line, as the control
    // would make them itself: they are quick to lay out in any case.
    qsizetype groupingFrom = qsizetype(1) << 18;
};
