/*
 * Builds a copy of a QTextDocument's text with '\n' between lines, block by block within a time
 * budget, and maps between its offsets and the document's positions. reset must come first;
 * takeMore then appends blocks and records, for each, its document position and its offset in the
 * copy, in two parallel vectors that both only grow. offsetOf and positionOf binary-search those
 * vectors.
 */
#include "platform/editor/SearchText.h"

#include "platform/editor/BlockText.h"

#include <QElapsedTimer>
#include <QTextDocument>

#include <algorithm>

void SearchText::reset(const QTextDocument *document)
{
    m_document = document;
    m_next = document ? document->begin() : QTextBlock();
    m_text.clear();
    m_blockPositions.clear();
    m_blockOffsets.clear();
    m_complete = document == nullptr;
    // Room for it all at once: a string grown step by step would copy a
    // large text over and over, each copy holding the window up.
    if (document)
        m_text.reserve(document->characterCount());
}

bool SearchText::takeMore(int budgetMs)
{
    if (m_complete)
        return true;
    QElapsedTimer clock;
    clock.start();
    int taken = 0;
    for (; m_next.isValid(); m_next = m_next.next()) {
        // The clock is read now and then: a block of a short line costs less
        // than reading it.
        if (++taken % 64 == 0 && clock.elapsed() >= budgetMs)
            return false;
        const BlockText::Marks marks = BlockText::marks(m_next);
        // No '\n' goes before the first block, or before a block that continues the one before, so
        // a cut between pieces adds no character.
        if (!m_blockPositions.empty() && !marks.continuesLine)
            m_text.append(QLatin1Char('\n'));
        m_blockPositions.push_back(m_next.position());
        m_blockOffsets.push_back(int(m_text.size()));
        const qsizetype start = m_text.size();
        m_text.append(m_next.text());
        if (marks.groupsLines)
            std::replace(m_text.begin() + start, m_text.end(), QChar(QChar::LineSeparator), QChar(u'\n'));
    }
    m_complete = true;
    return true;
}

int SearchText::offsetOf(int position) const
{
    if (m_blockPositions.empty())
        return 0;
    const auto after = std::upper_bound(m_blockPositions.begin(), m_blockPositions.end(), position);
    // The last block starting at or before position; a position before every block counts as in
    // block 0.
    const std::size_t block = after == m_blockPositions.begin() ? 0 : std::size_t(after - m_blockPositions.begin()) - 1;
    const int offset = m_blockOffsets[block] + position - m_blockPositions[block];
    return qBound(0, offset, int(m_text.size()));
}

int SearchText::positionOf(int offset, bool endOfMatch) const
{
    if (m_blockOffsets.empty())
        return 0;
    // lower_bound makes an end land on the earlier piece. With pieces at offsets 0 and 10, an end
    // at offset 10 falls in the first piece, and a start at offset 10 falls in the second.
    const auto found = endOfMatch ? std::lower_bound(m_blockOffsets.begin(), m_blockOffsets.end(), offset)
                                  : std::upper_bound(m_blockOffsets.begin(), m_blockOffsets.end(), offset);
    const std::size_t block = found == m_blockOffsets.begin() ? 0 : std::size_t(found - m_blockOffsets.begin()) - 1;
    return m_blockPositions[block] + offset - m_blockOffsets[block];
}
