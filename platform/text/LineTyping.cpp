#include "platform/text/LineTyping.h"

#include "platform/text/SeamKeys.h"
#include "platform/text/TextModel.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

LineTyping::LineTyping(TextModel *model)
    : QObject(model)
    , m_model(model)
{
    connect(model, &TextModel::changed, this, &LineTyping::changed);
}

// A new text has no undo history to join.
void LineTyping::changed(const TextChange &change)
{
    if (change.replacedAll) {
        m_changeFrom = m_changeEnd = -1;
        return;
    }
    m_changeFrom = change.to > change.from ? change.from : -1;
    m_changeEnd = change.to;
}

bool LineTyping::type(const QTextCursor &caret, const QKeyEvent *event, const std::function<int()> &firstShown,
                      const std::function<void()> &typeKey)
{
    if (!SeamKeys::typesText(event))
        return false;
    QTextDocument *document = m_model->document();
    QTextCursor cursor = caret;
    if (!m_model->groupsLines(cursor.selectionStart()))
        return false;
    const QTextBlock block = document->findBlock(cursor.selectionStart());
    int top = 0;
    if (cursor.hasSelection()) {
        // Typing over a selection always begins a step. One that takes
        // blocks away would move the view, and is left to the control.
        top = firstShown();
        if (document->findBlock(cursor.selectionEnd()) != block || cursor.selectionStart() < top)
            return false;
    } else {
        // A key typed where the last change put text may become part of that change's
        // step, and after an undo the step before it.
        const int at = cursor.position();
        if (document->isRedoAvailable() || (m_changeFrom >= 0 && m_changeFrom <= at && at <= m_changeEnd))
            return false;
        top = firstShown();
        if (separatorsToCut(at, top).isEmpty())
            return false;
    }

    cursor.beginEditBlock();
    cursor.removeSelectedText();
    const QList<int> cuts = separatorsToCut(cursor.position(), top);
    QTextCursor cutting(document);
    for (const int at : cuts)
        m_model->separatorToBreak(cutting, at);
    // Before the step ends, the control brings the caret into view by the
    // blocks' layouts, which for the blocks cut are out of date until then.
    if (!cuts.isEmpty()) {
        QAbstractTextDocumentLayout *layout = document->documentLayout();
        const QTextBlock last = document->findBlock(cuts.last() + 1);
        for (QTextBlock cut = document->findBlock(cuts.first());; cut = cut.next()) {
            cut.layout()->clearLayout();
            layout->blockBoundingRect(cut);
            if (cut == last)
                break;
        }
    }
    typeKey();
    cursor.endEditBlock();
    return true;
}

// The separators that part the line that position lies in, and the lines
// beside it, from the lines around them: a change to a line repaints a pixel
// of each line beside it. None before top.
QList<int> LineTyping::separatorsToCut(int position, int top) const
{
    const TextModel::Span line = m_model->lineInBlock(position);
    QList<int> lines{position};
    if (line.start > 0)
        lines.prepend(line.start - 1);
    if (line.end < m_model->endPosition())
        lines.append(line.end + 1);
    QList<int> cuts;
    for (const int in : lines) {
        for (const int at : m_model->separatorsAround(in)) {
            if (at >= top && (cuts.isEmpty() || at > cuts.last()))
                cuts.append(at);
        }
    }
    return cuts;
}
