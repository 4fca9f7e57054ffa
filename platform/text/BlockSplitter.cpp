#include "platform/text/BlockSplitter.h"

#include "platform/encoding/Utf16Scan.h"

BlockSplitter::BlockSplitter(QStringView text, int linesPerBlock, qsizetype maxBlockLength)
    : m_text(text)
    , m_linesPerBlock(qMax(1, linesPerBlock))
    , m_maxLength(qMax<qsizetype>(2, maxBlockLength))
{
}

BlockSplitter::Block BlockSplitter::next()
{
    const qsizetype start = m_position;
    const qsizetype size = m_text.size();
    Block block;
    block.continuesLine = m_nextContinues;
    int lines = 0;
    // No break is looked for further than the block could reach: on one
    // long line, a search to the end for every block would make the whole
    // split take time by the square of the line's length.
    const qsizetype reach = qMin(size, start + m_maxLength + 1);
    const char16_t *const units = m_text.utf16();
    for (;;) {
        // Lines are short, so each search is made inline: a library call for
        // every line added a fifth to the time a large file takes to split.
        const qsizetype lineEnd = Utf16Scan::findAny(units + m_position, units + reach, {u'\n'}) - units;
        if (lineEnd - start <= m_maxLength) {
            ++lines;
            if (lineEnd == size) {
                m_position = size;
                m_atEnd = true;
                block.text = m_text.sliced(start, size - start);
                block.breaks = lines - 1;
                return block;
            }
            m_position = lineEnd + 1;
            // A break right before the end stays a block break, so that the
            // empty last line is a block of its own, as a user would make it.
            if (lines == m_linesPerBlock || m_position == size) {
                m_nextContinues = false;
                block.text = m_text.sliced(start, lineEnd - start);
                block.breaks = lines - 1;
                return block;
            }
            continue;
        }
        if (lines > 0) {
            // The line that starts at m_position does not fit: the break
            // before it ends this block.
            m_nextContinues = false;
            block.text = m_text.sliced(start, m_position - 1 - start);
            block.breaks = lines - 1;
            return block;
        }
        const qsizetype cut = cutPoint(start);
        m_position = cut;
        m_nextContinues = true;
        block.text = m_text.sliced(start, cut - start);
        return block;
    }
}

// Where a line too long for a block is cut: after the last '>' or space in
// the block's last quarter, where markup reads naturally on, or else at the
// limit, but never inside a surrogate pair or before a combining mark.
qsizetype BlockSplitter::cutPoint(qsizetype from) const
{
    const qsizetype limit = from + m_maxLength;
    const qsizetype earliest = limit - m_maxLength / 4;
    for (const char16_t preferred : {u'>', u' '}) {
        const qsizetype at = m_text.sliced(earliest, limit - earliest).lastIndexOf(preferred);
        if (at >= 0)
            return earliest + at + 1;
    }
    qsizetype cut = limit;
    while (cut > earliest && (m_text.at(cut).isLowSurrogate() || m_text.at(cut).isMark()))
        --cut;
    return cut;
}
