#pragma once

#include "platform/editor/BlockSplitter.h"
#include "platform/editor/LineIndex.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

class QTextBlock;
class QTextCursor;
class QTextDocument;

// The edit control's text over its QTextDocument. Positions are the
// document's; lines are the text's own, separated by '\n' in what comes out,
// however the blocks hold them (see BlockText: lines grouped into one block,
// a long line cut into pieces). It answers by lines from an index that every
// change of the document keeps up to date, in logarithmic time, and it makes
// every change that must keep the blocks' rules. The document tells of
// changes when an edit block closes: until then the answers are those from
// before it.
class TextModel : public QObject
{
public:
    explicit TextModel(QTextDocument *document, const BlockLimits &limits = {}, QObject *parent = nullptr);

    QTextDocument *document() const { return m_document; }

    // They apply to text put in from now on.
    const BlockLimits &limits() const { return m_limits; }
    void setLimits(const BlockLimits &limits) { m_limits = limits; }

    int lineCount() const { return m_index.totalBreaks() + 1; }
    // The line that position lies in, from 0.
    int lineOf(int position) const;
    // Where a line starts, and where it ends: at the break after it, or the
    // end of the text.
    int lineStart(int line) const;
    int lineEnd(int line) const;
    QString lineText(int line) const;

    // The last position, past every character.
    int endPosition() const;
    // Where position lies in the text that comes out: the number of its
    // characters before it, the cuts between pieces of a line counting for
    // none. Both answer in logarithmic time.
    int textOffset(int position) const;
    // The number of characters of the whole text.
    int textLength() const;
    // The text between two positions, lines separated by '\n', and the
    // number of its characters.
    QString text(int from, int to) const;
    QString text() const { return text(0, endPosition()); }
    int length(int from, int to) const;
    // Calls take with consecutive pieces of that text. Each lives only for
    // the call.
    void read(int from, int to, const std::function<void(QStringView)> &take) const;
    // The whole text, each run of blocks that still follow each other as a
    // load put them, breaks between them included, going to keep as the range
    // of the loaded text it holds instead.
    void readKeeping(const std::function<void(QStringView)> &take,
                     const std::function<void(qsizetype from, qsizetype to)> &keep) const;

    // Puts text, whose lines are '\n' alone (see BlockText::withNewlines), in
    // place of the whole document's, with no undo history; lineSeparators
    // tells whether it holds any U+2028. A text longer than stepwiseFrom goes
    // in a step at a time,
    // calling between after each step, which may go on painting; when it
    // returns false the document is gone and load returns false at once.
    // With origins, the blocks remember where in text they began, and
    // readKeeping can tell.
    bool load(QString text, bool lineSeparators, bool origins, qsizetype stepwiseFrom,
              const std::function<bool(qsizetype done, qsizetype total)> &between);
    // Replaces the cursor's selection by text, with any line breaks, as one
    // more step of the cursor's edit; the cursor ends after it.
    void insert(QTextCursor &cursor, const QString &text);
    // Deletes from the cursor to the end of its line.
    void removeToLineEnd(QTextCursor &cursor);

    // The edits of a key near a cut between pieces of a line, which
    // QTextCursor would carry out as if the cut were a character, or over a
    // selection from a block that groups lines into one that does not.
    enum class KeyEdit { DeleteBack, DeleteForward, DeleteWordBack, DeleteWordForward, Type };
    // False, having done nothing, when the control's own handling is sound;
    // otherwise one step of the undo history that leaves no empty block
    // beside a cut.
    bool editNearCut(QTextCursor &cursor, KeyEdit edit, const QString &typed);
    // The same place in the text as position, past any cuts: forward to the
    // start of the next piece, or backward to the end of the one before.
    int pastCutsForward(int position) const;
    int pastCutsBackward(int position) const;

    // Whether the block that position lies in groups lines.
    bool groupsLines(int position) const;
    // The line that position lies in, as far as its block holds it.
    struct Span
    {
        int start;
        int end;
    };
    Span lineInBlock(int position) const;
    // The line separators that part the line that position lies in from the
    // lines beside it in its block.
    QList<int> separatorsAround(int position) const;
    // Puts a block break that groups lines in place of the line separator at
    // position, as more steps of the cursor's edit; every position stays.
    void separatorToBreak(QTextCursor &cursor, int position);

    // What an index built afresh from the blocks would differ in, and any
    // block that breaks a rule of the blocks; empty when there is none.
    QString checkInvariants() const;

private:
    void changed(int position, int removed, int added);
    void rebuild();
    LineIndex::Block describe(const QTextBlock &block, bool first) const;

    QTextDocument *m_document;
    BlockLimits m_limits;
    LineIndex m_index;
    bool m_loading = false;
    std::vector<LineIndex::Block> m_changed; // reused by every change
};
