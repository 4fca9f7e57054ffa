#pragma once

#include <QString>
#include <QTextBlock>

#include <vector>

class QTextDocument;

// The text of the edit control's document as a file would hold it, lines
// separated by '\n', taken at one moment and searched as it stands, with the
// way between its offsets and the document's positions: a line separator in
// a block that groups lines is one '\n', as is a block break, and the break
// between two pieces of a cut line is no character at all. A large document
// is taken a stretch at a time, so that the window can go on between them.
class SearchText
{
public:
    // Forgets what was taken and starts again from the document's start.
    void reset(const QTextDocument *document);
    // Takes blocks until about budgetMs milliseconds have gone; true once the
    // whole document is in. The document may not change between calls.
    bool takeMore(int budgetMs);
    // The whole document at once.
    void takeAll()
    {
        while (!takeMore(1000)) { }
    }
    bool isComplete() const { return m_complete; }
    bool isEmpty() const { return m_document == nullptr; }

    const QString &text() const { return m_text; }

    // The offset in the text of a position of the document.
    int offsetOf(int position) const;
    // The position of an offset. Where a cut joins two pieces, an offset is
    // both the end of one and the start of the next: a match's end is put at
    // the first, its start at the second.
    int positionOf(int offset, bool endOfMatch = false) const;

private:
    const QTextDocument *m_document = nullptr;
    QTextBlock m_next;
    QString m_text;
    std::vector<int> m_blockPositions;
    std::vector<int> m_blockOffsets;
    bool m_complete = false;
};
