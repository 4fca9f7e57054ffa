#pragma once

#include "platform/text/BlockSplitter.h"
#include "platform/text/LineIndex.h"

#include <QList>
#include <QString>
#include <QTextCursor>

#include <vector>

class QTextDocument;

// Puts a whole text into a document a run of blocks at a time: into an empty
// one a step at a time, so that the window can go on painting while a large
// file comes in, or at a cursor. Runs of blocks that each begin with a line
// break go in as one piece of text, which costs the document far less than a
// call for every block. The short lines of a large text are grouped into
// blocks, unless the text holds a line separator of its own: that one must
// stay a character, and so cannot part grouped lines.
class BlockFiller
{
public:
    // The lines of text are parted by '\n' alone (see
    // BlockText::withNewlines), and lineSeparators tells whether it holds any
    // U+2028. Each block made is appended to made, in order; with origins it
    // carries where in text it began.
    BlockFiller(QTextDocument *document, QString text, bool lineSeparators, const BlockLimits &limits, bool origins,
                std::vector<LineIndex::Block> *made);
    // At the cursor, as BlockText::insert puts it: the blocks the text begins
    // take the marks grouped gives them, the one the cursor is in keeps its
    // own, and groups tells whether lines share blocks.
    BlockFiller(const QTextCursor &cursor, QString text, bool grouped, bool groups, const BlockLimits &limits);

    // How a whole text loaded into an empty document is cut into blocks:
    // whether its lines share blocks, and the splitter that cuts them.
    static bool groupsLines(QStringView text, bool lineSeparators, const BlockLimits &limits);
    static BlockSplitter splitter(QStringView text, bool groups, const BlockLimits &limits);

    bool atEnd() const { return m_splitter.atEnd(); }
    // Adds the blocks that hold about the next this many characters.
    void fill(qsizetype characters);
    // Adds the rest, in pieces whose copies stay in the processor's cache.
    void fillAll();

    qsizetype done() const { return m_done; }
    qsizetype total() const { return m_text.size(); }
    // Where the text put in so far ends.
    int position() const { return m_cursor.position(); }

private:
    void flush();
    void releaseSpent();

    // Declared before the splitter, which reads them.
    const QString m_text;
    const bool m_grouped;
    const bool m_groupsText;
    const bool m_origins;
    std::vector<LineIndex::Block> *const m_made;
    BlockSplitter m_splitter;
    QTextCursor m_cursor;
    // Whether the cursor's block has the marks of a block that begins with a
    // line break, which a break in the text passes on to the block it begins.
    bool m_breakFormatted = true;
    qsizetype m_done = 0;
    qsizetype m_runStart = 0;
    qsizetype m_runEnd = 0;
    QList<qsizetype> m_breaks; // where blocks of the run begin, less one
    QString m_run;
    bool m_first = true;
    bool m_lastContinues = false;
    // Into an empty document, the text gives back the memory of what the
    // document already has (see PageAdvice::release), from the time no one
    // else holds it.
    const bool m_releasesSpent = false;
    qsizetype m_released = 0;
};
