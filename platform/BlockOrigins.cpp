/*
 * Keeps, in each loaded block's user state, where its text began in the loaded text, and clears
 * that mark with forget. On save, read merges neighbouring blocks whose marks still follow each
 * other into single ranges for keep. read trusts every mark it finds, so any change to a block's
 * text must be followed by forget over that block.
 */
#include "platform/BlockOrigins.h"

#include "platform/BlockText.h"

#include <QTextBlock>
#include <QTextDocument>

namespace {

// A block's own state holds the index, which a text that a file of the
// largest size gives always fits; a new block has -1.
constexpr int Forgotten = -1;

} // namespace

namespace BlockOrigins {

void remember(QTextBlock block, qsizetype index)
{
    // The narrowing to int relies on the fact, stated at Forgotten, that every index fits.
    block.setUserState(int(index));
}

void forget(QTextDocument *document, int from, int to)
{
    const QTextBlock last = document->findBlock(to);
    // The block holding to is cleared too, even when to is its first position.
    for (QTextBlock block = document->findBlock(from); block.isValid(); block = block.next()) {
        block.setUserState(Forgotten);
        if (block == last)
            break;
    }
}

void read(const QTextDocument *document, const std::function<void(QStringView)> &take,
          const std::function<void(qsizetype from, qsizetype to)> &keep)
{
    static const QString newline(QLatin1Char('\n'));
    qsizetype keptFrom = 0;
    qsizetype keptTo = -1; // nothing kept yet
    const auto flush = [&] {
        if (keptTo >= 0)
            keep(keptFrom, keptTo);
        keptTo = -1;
    };
    int position = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const int length = block.length() - 1;
        // The first block and any block that continues a line have no '\n' before them.
        const bool breaks = block != document->begin() && !BlockText::continuesLine(block);
        const qsizetype origin = block.userState();
        // Block A, origin 0 and length 5, keeps 0 to 5; B, after a break, has origin 6 = 5 + 1 and
        // extends the range to 6 plus its length.
        if (origin >= 0 && keptTo >= 0 && origin == keptTo + (breaks ? 1 : 0)) {
            keptTo = origin + length;
        } else {
            flush();
            if (breaks)
                take(newline);
            if (origin >= 0) {
                keptFrom = origin;
                keptTo = origin + length;
            } else {
                BlockText::read(document, position, position + length, take);
            }
        }
        position += length + 1;
    }
    flush();
}

} // namespace BlockOrigins
