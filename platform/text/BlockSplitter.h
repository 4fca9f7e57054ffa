#pragma once

#include "platform/text/BlockLimits.h"

#include <QStringView>

// Cuts a text into the blocks BlockLimits describes: its lines one or more
// to a block, and a line too long for one block into pieces.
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
