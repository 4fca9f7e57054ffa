#pragma once

#include "platform/BlockSplitter.h"

#include <QList>
#include <QString>
#include <QTextCursor>

class QTextDocument;

// Puts a whole text into an empty document a step at a time, so that the
// window can go on painting while a large file comes in. A large text's short
// lines are grouped into blocks that join lines, unless it holds a line
// separator of its own, which must stay a character.
class BlockFiller
{
public:
    // Lines are '\n' alone in text; see BlockText::withNewlines.
    // lineSeparators tells whether it holds any U+2028. With origins, each
    // block remembers where in text it began (see BlockOrigins).
    BlockFiller(QTextDocument *document, QString text, bool lineSeparators, bool origins = false);

    bool atEnd() const { return m_splitter.atEnd(); }
    // Adds the blocks that hold about the next this many characters.
    void fill(qsizetype characters);

    qsizetype done() const { return m_done; }
    qsizetype total() const { return m_text.size(); }

private:
    void flush();

    // Declared before the splitter, which reads it.
    const QString m_text;
    bool m_joins;
    bool m_origins;
    BlockSplitter m_splitter;
    QTextCursor m_cursor;
    qsizetype m_done = 0;
    qsizetype m_runStart = 0;
    qsizetype m_runEnd = 0;
    QList<qsizetype> m_breaks; // where blocks of the run begin, less one
    QString m_run;
    bool m_first = true;
    bool m_lastContinues = false;
};
