#include "platform/BlockFiller.h"

#include "platform/BlockOrigins.h"
#include "platform/BlockText.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace {

bool groupsLines(const QString &text, bool lineSeparators)
{
    return text.size() >= BlockSplitter::GroupingThreshold && !lineSeparators;
}

// Copies characters with every '\n' made a line separator, in stretches of a
// fixed length without a branch, which the compiler does many at a time.
void copyJoined(const QChar *from, qsizetype length, QChar *to)
{
    const auto *source = reinterpret_cast<const char16_t *>(from);
    auto *target = reinterpret_cast<char16_t *>(to);
    const auto join = [](char16_t c) { return c == u'\n' ? char16_t(QChar::LineSeparator) : c; };
    constexpr qsizetype Stretch = 64;
    qsizetype i = 0;
    for (; i + Stretch <= length; i += Stretch) {
        for (qsizetype j = 0; j < Stretch; ++j)
            target[i + j] = join(source[i + j]);
    }
    for (; i < length; ++i)
        target[i] = join(source[i]);
}

} // namespace

BlockFiller::BlockFiller(QTextDocument *document, QString text, bool lineSeparators, bool origins)
    : m_text(std::move(text))
    , m_joins(groupsLines(m_text, lineSeparators))
    , m_origins(origins)
    , m_splitter(m_text, m_joins ? BlockSplitter::LinesPerBlock : 1)
    , m_cursor(document)
{
    m_cursor.setBlockFormat(BlockText::format(m_joins, false));
}

// Runs of blocks that each start with a line break go in as one piece of text,
// whose breaks give blocks the format of the one the run starts in. A block
// that continues a line, and the block after it, are begun by hand with their
// own formats.
void BlockFiller::fill(qsizetype characters)
{
    const qsizetype goal = m_done + characters;
    // One edit for the whole step: the layout hears of it once, not for
    // every block.
    m_cursor.beginEditBlock();
    // At least one block, so that even an empty text comes to its end.
    for (bool any = false; !m_splitter.atEnd() && (!any || m_done < goal); any = true) {
        const BlockSplitter::Block block = m_splitter.next();
        const qsizetype start = block.text.data() - m_text.constData();
        if (m_first) {
            if (m_origins)
                BlockOrigins::remember(m_cursor.block(), start);
            m_runStart = start;
        } else if (block.continuesLine || m_lastContinues) {
            flush();
            m_cursor.insertBlock(BlockText::format(m_joins, block.continuesLine));
            if (m_origins)
                BlockOrigins::remember(m_cursor.block(), start);
            m_runStart = start;
        } else {
            if (m_runEnd == m_runStart)
                m_runStart = start - 1; // from the break before the block
            m_breaks.append(start - 1);
        }
        m_runEnd = start + block.text.size();
        m_first = false;
        m_lastContinues = block.continuesLine;
        m_done = m_runEnd;
    }
    flush();
    m_cursor.endEditBlock();
    if (m_splitter.atEnd())
        m_done = m_text.size();
}

// In blocks that join lines, every line break of the run but those between
// its blocks becomes a line separator.
void BlockFiller::flush()
{
    if (m_runEnd > m_runStart) {
        // One buffer serves every run: fresh memory for each would cost the
        // system as much as the copy itself.
        const qsizetype length = m_runEnd - m_runStart;
        m_run.resize(length);
        QChar *data = m_run.data();
        if (m_joins) {
            copyJoined(m_text.constData() + m_runStart, length, data);
            for (const qsizetype at : std::as_const(m_breaks))
                data[at - m_runStart] = u'\n';
        } else {
            std::copy_n(m_text.constData() + m_runStart, length, data);
        }
        // The run's breaks each begin a block, whose text starts after it.
        const bool breaks = m_origins && !m_breaks.isEmpty();
        QTextBlock block = breaks ? m_cursor.block() : QTextBlock();
        m_cursor.insertText(m_run);
        if (breaks) {
            for (const qsizetype at : std::as_const(m_breaks)) {
                block = block.next();
                BlockOrigins::remember(block, at + 1);
            }
        }
    }
    m_breaks.clear();
    m_runStart = m_runEnd;
}
