#include "platform/BlockText.h"

#include "platform/BlockSplitter.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

constexpr int ContinuesLineProperty = QTextFormat::UserProperty + 1;
constexpr int JoinsLinesProperty = QTextFormat::UserProperty + 2;

bool breaksBlock(QChar c)
{
    return c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1);
}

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

bool continuesLine(const QTextBlock &block)
{
    return block.blockFormat().boolProperty(ContinuesLineProperty);
}

bool joinsLines(const QTextBlock &block)
{
    return block.blockFormat().boolProperty(JoinsLinesProperty);
}

// A mark that is off is left out, so that a plain block keeps the default
// format that the control gives blocks of its own.
QTextBlockFormat format(bool joinsLines, bool continuesLine)
{
    QTextBlockFormat format;
    if (joinsLines)
        format.setProperty(JoinsLinesProperty, true);
    if (continuesLine)
        format.setProperty(ContinuesLineProperty, true);
    return format;
}

void read(const QTextDocument *document, int from, int to, const std::function<void(QStringView)> &take)
{
    if (to <= from)
        return;
    static const QString newline(QLatin1Char('\n'));
    QString piece;
    bool first = true;
    for (QTextBlock block = document->findBlock(from); block.isValid(); block = block.next()) {
        const int position = block.position();
        if (!first) {
            // The break before a block lies at the position before it.
            if (position > to)
                break;
            if (!continuesLine(block))
                take(newline);
        }
        first = false;
        const int begin = qMax(from, position) - position;
        const int end = qMin(to, position + block.length() - 1) - position;
        if (end <= begin)
            continue;
        piece = block.text();
        if (joinsLines(block))
            separatorsToNewlines(piece.data() + begin, piece.data() + end);
        take(QStringView(piece).sliced(begin, end - begin));
    }
}

QString text(const QTextDocument *document, int from, int to)
{
    QString text;
    text.reserve(qMax(0, to - from));
    read(document, from, to, [&text](QStringView piece) { text.append(piece); });
    return text;
}

int length(const QTextDocument *document, int from, int to)
{
    if (to <= from)
        return 0;
    int joins = 0;
    QTextBlock block = document->findBlock(from);
    for (block = block.next(); block.isValid() && block.position() <= to; block = block.next()) {
        if (continuesLine(block))
            ++joins;
    }
    return to - from - joins;
}

int endPosition(const QTextDocument *document)
{
    return document->characterCount() - 1;
}

QString withNewlines(QString text)
{
    // One quick search for each kind of break costs a large text less than
    // one pass that tests every character for all of them.
    const QStringView view(text);
    qsizetype found = view.size();
    for (const char16_t c : {u'\r', char16_t(QChar::ParagraphSeparator), u'\xFDD0', u'\xFDD1'}) {
        const qsizetype at = view.first(found).indexOf(c);
        if (at >= 0)
            found = at;
    }
    if (found == view.size())
        return text;
    QString result;
    result.reserve(text.size());
    const QChar *data = text.constData();
    const qsizetype size = text.size();
    qsizetype from = 0;
    for (qsizetype i = found; i < size; ++i) {
        if (!breaksBlock(data[i]))
            continue;
        result.append(data + from, i - from);
        result.append(u'\n');
        if (data[i] == u'\r' && i + 1 < size && data[i + 1] == u'\n')
            ++i;
        from = i + 1;
    }
    result.append(data + from, size - from);
    return result;
}

void insert(QTextCursor &cursor, const QString &text)
{
    cursor.removeSelectedText();
    const int start = cursor.position();
    const bool joins = joinsLines(cursor.block());
    const int lines = joins && text.size() >= BlockSplitter::GroupingThreshold ? BlockSplitter::LinesPerBlock : 1;
    BlockSplitter splitter(text, lines);
    QString piece;
    for (bool first = true; !splitter.atEnd(); first = false) {
        const BlockSplitter::Block block = splitter.next();
        // The new block takes the given marks, and the one the cursor was
        // in keeps its own, wherever in it the cursor stands.
        if (!first)
            cursor.insertBlock(format(joins, block.continuesLine));
        if (block.text.isEmpty())
            continue;
        piece = block.text.toString();
        if (lines > 1)
            piece.replace(u'\n', QChar(QChar::LineSeparator));
        cursor.insertText(piece);
    }
    // Either end can have left an empty block beside a join.
    QTextCursor tidying = cursor;
    tidyJoins(tidying, cursor.position());
    tidyJoins(tidying, qMin(start, cursor.position()));
}

bool nearJoin(const QTextDocument *document, int from, int to)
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
    if (!joinsLines(block))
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
void separatorToBreak(QTextCursor &cursor, int position)
{
    cursor.setPosition(position + 1);
    cursor.insertBlock(format(true, false));
    cursor.setPosition(position);
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

namespace {

// One change that takes an empty block beside a join away, or false when
// block needs none.
bool tidyBlock(QTextCursor &cursor, const QTextBlock &block)
{
    if (!block.isValid() || block.length() != 1)
        return false;
    const QTextBlock next = block.next();
    const QTextBlock previous = block.previous();
    if (next.isValid() && (continuesLine(block) || continuesLine(next))) {
        // The block goes, and the one after it takes its join: nothing if
        // the block continued a line, or else its line break, in place of
        // the join that it had.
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

void tidyJoins(QTextCursor &cursor, int position)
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

int pastJoinsForward(const QTextDocument *document, int position)
{
    QTextBlock block = document->findBlock(position);
    while (position == block.position() + block.length() - 1 && block.next().isValid()
           && continuesLine(block.next())) {
        block = block.next();
        position = block.position();
    }
    return position;
}

int pastJoinsBackward(const QTextDocument *document, int position)
{
    QTextBlock block = document->findBlock(position);
    while (position == block.position() && continuesLine(block) && block.previous().isValid()) {
        block = block.previous();
        position = block.position() + block.length() - 1;
    }
    return position;
}

} // namespace BlockText
