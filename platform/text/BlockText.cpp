#include "platform/text/BlockText.h"

#include "platform/encoding/Utf16Scan.h"
#include "platform/text/BlockFiller.h"
#include "platform/text/BlockSplitter.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

// Saving passes every character of a large document through here. Stretches
// of a fixed length, replaced without a branch, let the compiler treat many
// characters at once.
void separatorsToNewlines(QChar *from, QChar *to)
{
    const auto replace = [](char16_t *c) { *c = *c == QChar::LineSeparator ? u'\n' : *c; };
    char16_t *at = reinterpret_cast<char16_t *>(from);
    char16_t *const end = reinterpret_cast<char16_t *>(to);
    constexpr int Stretch = 64;
    for (; end - at >= Stretch; at += Stretch) {
        for (int i = 0; i < Stretch; ++i)
            replace(at + i);
    }
    for (; at != end; ++at)
        replace(at);
}

} // namespace

namespace BlockText {

namespace {

// Calls piece(block, begin, end) for the part of each block that lies between
// two positions, and lineBreak() for each line break between them.
template <typename Piece, typename LineBreak>
void walk(const QTextDocument *document, int from, int to, Piece piece, LineBreak lineBreak)
{
    if (to <= from)
        return;
    bool first = true;
    for (QTextBlock block = document->findBlock(from); block.isValid(); block = block.next()) {
        const int position = block.position();
        if (!first) {
            // The break before a block lies at the position before it.
            if (position > to)
                break;
            if (!continuesLine(block))
                lineBreak();
        }
        first = false;
        const int begin = qMax(from, position) - position;
        const int end = qMin(to, position + block.length() - 1) - position;
        if (end > begin)
            piece(block, begin, end);
    }
}

} // namespace

void read(const QTextDocument *document, int from, int to, const std::function<void(QStringView)> &take)
{
    static const QString newline(QLatin1Char('\n'));
    QString piece;
    const auto blockPiece = [&](const QTextBlock &block, int begin, int end) {
        piece = block.text();
        if (groupsLines(block))
            separatorsToNewlines(piece.data() + begin, piece.data() + end);
        take(QStringView(piece).sliced(begin, end - begin));
    };
    walk(document, from, to, blockPiece, [&take] { take(newline); });
}

// Straight into a string of the greatest length the text can have: every
// position between the two is a character or a break, which becomes one
// character or none. The room is reserved exactly, since a string resized
// beyond its room rounds it up, and a large block of memory of a size seen
// before is more often ready for use again.
QString text(const QTextDocument *document, int from, int to)
{
    QString text;
    text.reserve(qMax(0, to - from));
    text.resize(qMax(0, to - from));
    QChar *const begin = text.data();
    QChar *at = begin;
    const auto blockPiece = [&at](const QTextBlock &block, int pieceBegin, int pieceEnd) {
        const QString blockText = block.text();
        const char16_t *const piece = reinterpret_cast<const char16_t *>(blockText.constData()) + pieceBegin;
        const qsizetype length = pieceEnd - pieceBegin;
        if (groupsLines(block))
            Utf16Scan::copyReplacing(piece, length, reinterpret_cast<char16_t *>(at), QChar::LineSeparator, u'\n');
        else
            std::copy_n(piece, length, reinterpret_cast<char16_t *>(at));
        at += length;
    };
    walk(document, from, to, blockPiece, [&at] { *at++ = u'\n'; });
    text.resize(at - begin);
    return text;
}

int length(const QTextDocument *document, int from, int to)
{
    if (to <= from)
        return 0;
    int cuts = 0;
    QTextBlock block = document->findBlock(from);
    for (block = block.next(); block.isValid() && block.position() <= to; block = block.next()) {
        if (continuesLine(block))
            ++cuts;
    }
    return to - from - cuts;
}

int endPosition(const QTextDocument *document)
{
    return document->characterCount() - 1;
}

QString withNewlines(QString text)
{
    static constexpr char16_t breaks[] = {u'\r', char16_t(QChar::ParagraphSeparator), u'\xFDD0', u'\xFDD1'};
    const char16_t *const begin = QStringView(text).utf16();
    const char16_t *const end = begin + text.size();
    const char16_t *at = Utf16Scan::findAny(begin, end, breaks);
    if (at == end)
        return text;
    QString result;
    result.reserve(text.size());
    const char16_t *from = begin;
    for (; at != end; at = Utf16Scan::findAny(from, end, breaks)) {
        result.append(reinterpret_cast<const QChar *>(from), at - from);
        result.append(u'\n');
        if (*at == u'\r' && at + 1 != end && at[1] == u'\n')
            ++at;
        from = at + 1;
    }
    result.append(reinterpret_cast<const QChar *>(from), end - from);
    return result;
}

namespace {

// Gives each line of the cursor's block a block of its own, as one more step
// of the cursor's edit. Every position stays the same place in the text: a
// line separator gives way to a block break.
void ungroup(QTextCursor &cursor)
{
    const QTextBlock block = cursor.block();
    const int position = block.position();
    const QString text = block.text();
    QTextCursor editing = cursor;
    editing.clearSelection();
    editing.setPosition(position);
    editing.setBlockFormat(format(false, continuesLine(block)));
    for (qsizetype at = text.indexOf(QChar::LineSeparator); at >= 0; at = text.indexOf(QChar::LineSeparator, at + 1))
        separatorToBreak(editing, position + int(at), false);
}

} // namespace

bool groupingDiffers(const QTextDocument *document, int from, int to)
{
    return groupsLines(document->findBlock(from)) != groupsLines(document->findBlock(to));
}

void removeSelection(QTextCursor &cursor)
{
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    // What is left of the two blocks becomes one, with one block's format:
    // if only one of them groups lines, it gives its lines blocks of their
    // own first, so that no separator changes its meaning.
    if (groupingDiffers(cursor.document(), start, end)) {
        QTextCursor ungrouping = cursor;
        ungrouping.setPosition(groupsLines(cursor.document()->findBlock(start)) ? start : end);
        ungroup(ungrouping);
    }
    const QTextBlock first = cursor.document()->findBlock(start);
    const bool fromBlockStart = start == first.position() && cursor.selectionEnd() >= first.position() + first.length();
    const bool continues = continuesLine(first);
    cursor.removeSelectedText();
    if (fromBlockStart && continuesLine(cursor.block()) != continues) {
        QTextCursor formatting = cursor;
        formatting.setBlockFormat(format(groupsLines(cursor.block()), continues));
    }
}

void insert(QTextCursor &cursor, const QString &text, const BlockLimits &limits)
{
    removeSelection(cursor);
    const int start = cursor.position();
    bool grouped = groupsLines(cursor.block());
    // In a block that groups lines, a line separator of the text's own would
    // come out as a line break: it goes into blocks that keep it a character.
    if (grouped && text.contains(QChar::LineSeparator)) {
        ungroup(cursor);
        cursor.setPosition(start);
        grouped = false;
    }
    BlockFiller filler(cursor, text, grouped, grouped && text.size() >= limits.groupingFrom, limits);
    filler.fillAll();
    cursor.setPosition(filler.position());
    // Either end can have left an empty block beside a cut.
    QTextCursor tidying = cursor;
    tidyCuts(tidying, cursor.position());
    tidyCuts(tidying, qMin(start, cursor.position()));
}

bool nearCut(const QTextDocument *document, int from, int to)
{
    QTextBlock block = document->findBlock(from);
    if (block.previous().isValid())
        block = block.previous();
    const QTextBlock last = document->findBlock(to).next();
    for (; block.isValid(); block = block.next()) {
        if (continuesLine(block))
            return true;
        if (block == last)
            break;
    }
    return false;
}

LineSpan lineInBlock(const QTextDocument *document, int position)
{
    const QTextBlock block = document->findBlock(position);
    const int start = block.position();
    LineSpan line{start, start + block.length() - 1};
    if (!groupsLines(block))
        return line;
    const QString text = block.text();
    const int offset = position - start;
    if (offset > 0) {
        const qsizetype before = text.lastIndexOf(QChar(QChar::LineSeparator), offset - 1);
        if (before >= 0)
            line.start = start + int(before) + 1;
    }
    const qsizetype after = text.indexOf(QChar(QChar::LineSeparator), offset);
    if (after >= 0)
        line.end = start + int(after);
    return line;
}

QList<int> separatorsAround(const QTextDocument *document, int position)
{
    const QTextBlock block = document->findBlock(position);
    const LineSpan line = lineInBlock(document, position);
    QList<int> separators;
    if (line.start > block.position())
        separators.append(line.start - 1);
    if (line.end < block.position() + block.length() - 1)
        separators.append(line.end);
    return separators;
}

// The break goes in after the separator, so that a position at the end of the
// line stays there, and one at the start of the next line stays at its start.
void separatorToBreak(QTextCursor &cursor, int position, bool grouped)
{
    cursor.setPosition(position + 1);
    cursor.insertBlock(format(grouped, false));
    cursor.setPosition(position);
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

namespace {

// One change that takes an empty block beside a cut away, or false when
// block needs none.
bool tidyBlock(QTextCursor &cursor, const QTextBlock &block)
{
    if (!block.isValid() || block.length() != 1)
        return false;
    const QTextBlock next = block.next();
    const QTextBlock previous = block.previous();
    if (next.isValid() && (continuesLine(block) || continuesLine(next))) {
        // The block goes, and the one after it takes its cut: nothing if
        // the block continued a line, or else its line break, in place of
        // the cut that it had.
        if (!continuesLine(block)) {
            cursor.setPosition(next.position());
            cursor.setBlockFormat(block.blockFormat());
        }
        cursor.setPosition(block.position());
        cursor.deleteChar();
        return true;
    }
    if (!next.isValid() && continuesLine(block) && previous.isValid()) {
        if (previous.length() == 1)
            return tidyBlock(cursor, previous);
        cursor.setPosition(block.position());
        cursor.deletePreviousChar();
        return true;
    }
    return false;
}

} // namespace

void tidyCuts(QTextCursor &cursor, int position)
{
    const QTextDocument *document = cursor.document();
    // Each change can leave another empty block beside it, but only a few.
    for (int round = 0; round < 8; ++round) {
        const QTextBlock block = document->findBlock(position);
        if (!tidyBlock(cursor, block.previous()) && !tidyBlock(cursor, block) && !tidyBlock(cursor, block.next()))
            return;
        position = qMin(position, BlockText::endPosition(document));
    }
}

int pastCutsForward(const QTextDocument *document, int position)
{
    QTextBlock block = document->findBlock(position);
    while (position == block.position() + block.length() - 1 && block.next().isValid() && continuesLine(block.next())) {
        block = block.next();
        position = block.position();
    }
    return position;
}

int pastCutsBackward(const QTextDocument *document, int position)
{
    QTextBlock block = document->findBlock(position);
    while (position == block.position() && continuesLine(block) && block.previous().isValid()) {
        block = block.previous();
        position = block.position() + block.length() - 1;
    }
    return position;
}

} // namespace BlockText
