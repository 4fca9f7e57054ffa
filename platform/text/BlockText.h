#pragma once

#include "platform/text/BlockMarks.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <functional>

struct BlockLimits;
class QTextBlock;
class QTextCursor;
class QTextDocument;

// How the edit control's blocks hold a document's text. A block break is a
// line break, except at a cut: a long line is cut into pieces, blocks that
// each continue the line of the block before. In a block that groups lines, a
// line separator (U+2028) is a line break too, so that short lines can share
// a block; elsewhere it is a character like any other. Both marks live in the
// block format (see BlockMarks).
namespace BlockText {

using BlockMarks::continuesLine;
using BlockMarks::format;
using BlockMarks::groupsLines;
using BlockMarks::Marks;
using BlockMarks::marks;

// Calls take with consecutive pieces of the text between two positions of
// the document, lines separated by '\n'. Each piece lives only for the call.
void read(const QTextDocument *document, int from, int to, const std::function<void(QStringView)> &take);
QString text(const QTextDocument *document, int from, int to);
// The number of characters of the text between two positions.
int length(const QTextDocument *document, int from, int to);
int endPosition(const QTextDocument *document);

// Turns every kind of line break the document would take as a block break
// ("\r\n", '\r', U+2029 and the frame marks) into '\n'.
QString withNewlines(QString text);

// Replaces the cursor's selection with text, whose line breaks are '\n';
// long lines are cut into blocks that continue each other, and in a block
// that groups lines a large text's lines are grouped the same way.
void insert(QTextCursor &cursor, const QString &text, const BlockLimits &limits);

// Takes the cursor's selection out, as more steps of the cursor's edit. The
// document gives the block left after a selection that begins at a block's
// start the format of the block the selection ended in, and with it that
// block's cut: the line break before the selection would go too. Otherwise
// the block left has the format of the one the selection began in, which
// must then group lines if and only if the other did.
void removeSelection(QTextCursor &cursor);
// Whether one of the blocks at two positions groups lines and the other not.
bool groupingDiffers(const QTextDocument *document, int from, int to);

// Whether an edit of the text between two positions could meet a cut
// between blocks of one line, and then needs tidyCuts.
bool nearCut(const QTextDocument *document, int from, int to);

// The line that position lies in, as far as its block holds it: from the
// block's start or a line separator to the next separator or the block's end.
struct LineSpan
{
    int start;
    int end;
};
LineSpan lineInBlock(const QTextDocument *document, int position);

// The line separators that part the line that position lies in from the
// lines before and after it in its block, in the order they come.
QList<int> separatorsAround(const QTextDocument *document, int position);

// Puts a block break in place of the line separator at position, as more
// steps of the cursor's edit; the block it begins groups lines, or not. The
// text stays the same, and so does every position in it: one character
// takes another's place.
void separatorToBreak(QTextCursor &cursor, int position, bool grouped = true);

// Removes the empty blocks beside a cut near position without changing the
// text, as one more step of the cursor's edit. The control would merge such a
// block with its neighbour the wrong way round: deleting a break after an
// empty block keeps the format of the block after it, and with it the wrong
// cut.
void tidyCuts(QTextCursor &cursor, int position);

// The position that is the same place in the text as position, past any
// cuts between pieces that continue a line: forward to the start of the
// block, or backward to the end of the one before.
int pastCutsForward(const QTextDocument *document, int position);
int pastCutsBackward(const QTextDocument *document, int position);

} // namespace BlockText
