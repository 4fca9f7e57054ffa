#pragma once

class QTextBlock;
class QTextBlockFormat;

// The two marks a block's format carries (see BlockText): that it continues
// the line of the block before, a piece of a long line, and that it groups
// lines, parted by U+2028. They live in the format so that undo and redo
// bring them back with the blocks.
namespace BlockMarks {

struct Marks
{
    bool groupsLines;
    bool continuesLine;
};
// Both, from one look at the block's format.
Marks marks(const QTextBlock &block);
bool continuesLine(const QTextBlock &block);
bool groupsLines(const QTextBlock &block);
QTextBlockFormat format(bool groupsLines, bool continuesLine);

} // namespace BlockMarks
