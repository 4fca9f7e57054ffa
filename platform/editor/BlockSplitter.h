#pragma once

#include <QStringView>

// How the edit control cuts a text into blocks.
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

// Cuts a text into the edit control's blocks. The control lays out, and after
// each keystroke lays out again, a block at a time, so no block may grow
// costly: short lines can share a block, and a line too long for one is cut
// into several blocks that follow on without a line break.
class BlockSplitter
{
public:
    static constexpr int LinesPerBlock = BlockLimits().linesPerBlock;
    static constexpr qsizetype MaxBlockLength = BlockLimits().longestBlock;
    static constexpr qsizetype GroupingThreshold = BlockLimits().groupingFrom;

    struct Block
    {
        // Its lines are still separated by '\n' here.
        QStringView text;
        // No line break comes before it: it goes on with the line that the
        // block before it ended in.
        bool continuesLine = false;
        // The '\n' in its text.
        int breaks = 0;
    };

    // linesPerBlock 1 gives each line a block of its own (or several).
    explicit BlockSplitter(QStringView text, int linesPerBlock = 1, qsizetype maxBlockLength = MaxBlockLength);

    // Even an empty text has one block.
    bool atEnd() const { return m_atEnd; }
    Block next();

private:
    qsizetype cutPoint(qsizetype from) const;

    QStringView m_text;
    int m_linesPerBlock;
    qsizetype m_maxLength;
    qsizetype m_position = 0;
    bool m_nextContinues = false;
    bool m_atEnd = false;
};
