#include "platform/editor/LineTyping.h"

#include "platform/editor/CutKeys.h"
#include "platform/editor/TextModel.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

LineTyping::LineTyping(QPlainTextEdit *edit, TextModel *model)
    : QObject(edit)
    , m_edit(edit)
    , m_model(model)
{
    connect(edit->document(), &QTextDocument::contentsChange, this, [this](int from, int, int added) {
        m_changeFrom = added > 0 ? from : -1;
        m_changeEnd = from + added;
    });
}

void LineTyping::reset()
{
    m_changeFrom = m_changeEnd = -1;
}

bool LineTyping::type(QKeyEvent *event, const std::function<void()> &typeKey)
{
    if (!CutKeys::typesText(event))
        return false;
    QTextDocument *document = m_edit->document();
    QTextCursor cursor = m_edit->textCursor();
    if (!m_model->groupsLines(cursor.selectionStart()))
        return false;
    const QTextBlock block = document->findBlock(cursor.selectionStart());
    int top = 0;
    if (cursor.hasSelection()) {
        // Typing over a selection always begins a step. One that takes
        // blocks away would move the view, and is left to the control.
        top = firstShownPosition();
        if (document->findBlock(cursor.selectionEnd()) != block || cursor.selectionStart() < top)
            return false;
    } else {
        // A key typed where the last change put text may become part of that change's
        // step, and after an undo the step before it.
        const int at = cursor.position();
        if (document->isRedoAvailable() || (m_changeFrom >= 0 && m_changeFrom <= at && at <= m_changeEnd))
            return false;
        top = firstShownPosition();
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
    m_edit->ensureCursorVisible();
    return true;
}

// The view keeps its place as a block's number and a line in that block, so
// no block may be cut before the first line it shows.
int LineTyping::firstShownPosition() const
{
    const QTextCursor shown = m_edit->cursorForPosition(QPoint(0, 0));
    const QTextLine line = shown.block().layout()->lineForTextPosition(shown.positionInBlock());
    return shown.block().position() + (line.isValid() ? line.textStart() : 0);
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
