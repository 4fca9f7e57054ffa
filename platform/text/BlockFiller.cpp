#include "platform/text/BlockFiller.h"

#include "platform/encoding/PageAdvice.h"
#include "platform/encoding/Utf16Scan.h"
#include "platform/text/BlockMarks.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <atomic>

bool BlockFiller::groupsLines(QStringView text, bool lineSeparators, const BlockLimits &limits)
{
    return text.size() >= limits.groupingFrom && !lineSeparators;
}

BlockSplitter BlockFiller::splitter(QStringView text, bool groups, const BlockLimits &limits)
{
    return BlockSplitter(text, groups ? limits.linesPerBlock : 1, limits.longestBlock);
}

BlockFiller::BlockFiller(QTextDocument *document, QString text, bool lineSeparators, const BlockLimits &limits,
                         bool origins, std::vector<LineIndex::Block> *made)
    : m_text(std::move(text))
    , m_grouped(groupsLines(m_text, lineSeparators, limits))
    , m_groupsText(m_grouped)
    , m_origins(origins)
    , m_made(made)
    , m_splitter(splitter(m_text, m_groupsText, limits))
    , m_cursor(document)
    , m_releasesSpent(true)
{
    m_cursor.setBlockFormat(BlockMarks::format(m_grouped, false));
}

BlockFiller::BlockFiller(const QTextCursor &cursor, QString text, bool grouped, bool groups, const BlockLimits &limits)
    : m_text(std::move(text))
    , m_grouped(grouped)
    , m_groupsText(groups)
    , m_origins(false)
    , m_made(nullptr)
    , m_splitter(splitter(m_text, m_groupsText, limits))
    , m_cursor(cursor)
{
    m_cursor.clearSelection();
    m_breakFormatted = m_cursor.blockFormat() == BlockMarks::format(m_grouped, false);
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
        if (m_made) {
            // Only grouped lines have their breaks inside a block.
            const int breaks = (m_first || block.continuesLine ? 0 : 1) + block.breaks;
            const int cuts = !m_first && block.continuesLine ? 1 : 0;
            m_made->push_back({int(block.text.size()) + 1, breaks, m_origins ? int(start) : -1, cuts});
        }
        if (m_first) {
            m_runStart = start;
        } else if (block.continuesLine || m_lastContinues) {
            flush();
            m_cursor.insertBlock(BlockMarks::format(m_grouped, block.continuesLine));
            m_breakFormatted = !block.continuesLine;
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
    releaseSpent();
}

void BlockFiller::fillAll()
{
    constexpr qsizetype Piece = qsizetype(1) << 16;
    do
        fill(Piece);
    while (!atEnd());
}

// Nothing before the run that comes next is read again: the splitter and the
// runs only go forward.
void BlockFiller::releaseSpent()
{
    if (!m_releasesSpent)
        return;
    const qsizetype spent = m_runStart;
    if ((spent - m_released) * qsizetype(sizeof(QChar)) < PageAdvice::ReleaseWorthwhile)
        return;
    // Another holder may still read all of it; one that let go on another
    // thread read what it read before it did.
    if (!m_text.isDetached())
        return;
    std::atomic_thread_fence(std::memory_order_acquire);
    PageAdvice::release(m_text.constData(), spent * qsizetype(sizeof(QChar)));
    m_released = spent;
}

// In blocks that group lines, every line break of the run but those between
// its blocks becomes a line separator.
void BlockFiller::flush()
{
    if (m_runEnd > m_runStart) {
        // One buffer serves every run: fresh memory for each would cost the
        // system as much as the copy itself.
        const qsizetype length = m_runEnd - m_runStart;
        m_run.resize(length);
        QChar *data = m_run.data();
        if (m_groupsText) {
            Utf16Scan::copyReplacing(reinterpret_cast<const char16_t *>(m_text.constData()) + m_runStart, length,
                                     reinterpret_cast<char16_t *>(data), u'\n', char16_t(QChar::LineSeparator));
            for (const qsizetype at : std::as_const(m_breaks))
                data[at - m_runStart] = u'\n';
        } else {
            std::copy_n(m_text.constData() + m_runStart, length, data);
        }
        if (!m_breakFormatted && !m_breaks.isEmpty()) {
            // The first break is made by hand, so that the blocks after it
            // have the marks of their own kind, not those of the block the
            // cursor stood in.
            const qsizetype first = m_breaks.first() - m_runStart;
            m_cursor.insertText(m_run.first(first));
            m_cursor.insertBlock(BlockMarks::format(m_grouped, false));
            m_breakFormatted = true;
            m_run.remove(0, first + 1);
        }
        m_cursor.insertText(m_run);
    }
    m_breaks.clear();
    m_runStart = m_runEnd;
}
