// RichTextBox's paint loop. It follows QPlainTextEdit::paintEvent of Qt 6.4
// (src/widgets/widgets/qplaintextedit.cpp) step for step, the placeholder,
// the selections, the caret and the background past the last block, so that
// the control paints as Qt's own does; it differs only where each block is
// drawn, in the colours of the highlighter (see ColouredLayout). A change of
// Qt's paintEvent is to be carried over here.

#include "platform/editor/ColouredLayout.h"
#include "platform/editor/HtmlHighlighter.h"
#include "platform/editor/RichTextBox.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

// Colours come from the highlighter as each block is drawn, so that no
// block is laid out again for them. Otherwise this paints as
// QPlainTextEdit does: the placeholder, the selections, the caret.
void RichTextBox::paintEvent(QPaintEvent *event)
{
    // An edit that the control has not yet asked to repaint for.
    if (m_editedSinceColoured)
        recolourShown();

    QPainter painter(viewport());
    QPointF offset = contentOffset();
    QRect exposed = event->rect();
    const QRect viewportRect = viewport()->rect();
    const bool editable = !isReadOnly();
    const qreal maximumWidth = document()->documentLayout()->documentSize().width();
    painter.setBrushOrigin(offset);
    // A selection as wide as the control stops short of the right margin.
    const int maxX = int(offset.x() + qMax(qreal(viewportRect.width()), maximumWidth) - document()->documentMargin())
        + cursorWidth();
    exposed.setRight(qMin(exposed.right(), maxX));
    painter.setClipRect(exposed);

    if (!placeholderText().isEmpty() && document()->isEmpty()) {
        painter.setPen(palette().placeholderText().color());
        painter.setClipRect(event->rect());
        const int margin = int(document()->documentMargin());
        painter.drawText(QRectF(viewportRect).adjusted(margin, margin, 0, 0), Qt::AlignTop | Qt::TextWordWrap,
                         placeholderText());
    }

    const QAbstractTextDocumentLayout::PaintContext context = getPaintContext();
    painter.setPen(context.palette.text().color());
    const bool colouring = m_highlighter->isEnabled() && !isLoading();
    QTextBlock block = firstVisibleBlock();
    for (; block.isValid(); block = block.next()) {
        const QRectF r = blockBoundingRect(block).translated(offset);
        if (!block.isVisible()) {
            offset.ry() += r.height();
            continue;
        }
        if (r.bottom() >= exposed.top() && r.top() <= exposed.bottom()) {
            // What scrolls into view is coloured as it is painted.
            if (colouring)
                m_highlighter->colour(block, block);
            paintBlock(&painter, block, offset, r, exposed, context, editable, maximumWidth);
        }
        offset.ry() += r.height();
        if (offset.y() > viewportRect.height())
            break;
    }
    if (backgroundVisible() && !block.isValid() && offset.y() <= exposed.bottom()
        && (centerOnScroll() || verticalScrollBar()->maximum() == verticalScrollBar()->minimum()))
        painter.fillRect(QRect(QPoint(exposed.left(), int(offset.y())), exposed.bottomRight()), palette().window());
}

void RichTextBox::paintBlock(QPainter *painter, const QTextBlock &block, const QPointF &offset, const QRectF &r,
                             const QRect &exposed, const QAbstractTextDocumentLayout::PaintContext &context,
                             bool editable, qreal maximumWidth)
{
    QTextLayout *layout = block.layout();
    const QBrush background = block.blockFormat().background();
    if (background != Qt::NoBrush) {
        QRectF contents = r;
        contents.setWidth(qMax(r.width(), maximumWidth));
        painter->fillRect(contents, background);
    }
    QList<QTextLayout::FormatRange> selections;
    const int position = block.position();
    const int length = block.length();
    for (const QAbstractTextDocumentLayout::Selection &range : context.selections) {
        const int start = range.cursor.selectionStart() - position;
        const int end = range.cursor.selectionEnd() - position;
        if (start < length && end > 0 && end > start) {
            selections.append({start, end - start, range.format});
        } else if (!range.cursor.hasSelection() && range.format.hasProperty(QTextFormat::FullWidthSelection)
                   && block.contains(range.cursor.position())) {
            // A selection as wide as the control marks the caret's line.
            const QTextLine line = layout->lineForTextPosition(range.cursor.position() - position);
            QTextLayout::FormatRange whole{line.textStart(), line.textLength(), range.format};
            if (whole.start + whole.length == length - 1)
                ++whole.length;
            selections.append(whole);
        }
    }
    const bool drawCursor = (editable || (textInteractionFlags() & Qt::TextSelectableByKeyboard))
        && context.cursorPosition >= position && context.cursorPosition < position + length;
    bool cursorAsBlock = drawCursor && overwriteMode();
    if (cursorAsBlock) {
        if (context.cursorPosition == position + length - 1) {
            cursorAsBlock = false;
        } else {
            QTextCharFormat format;
            format.setForeground(palette().base());
            format.setBackground(palette().text());
            selections.append({context.cursorPosition - position, 1, format});
        }
    }
    const std::vector<HtmlScanner::Span> &spans = m_highlighter->spans(block);
    ColouredLayout::draw(*layout, spans.empty() ? QString() : block.text(), painter, offset, selections, exposed, spans,
                         m_highlighter->theme());
    if ((drawCursor && !cursorAsBlock)
        || (editable && context.cursorPosition < -1 && !layout->preeditAreaText().isEmpty())) {
        int at = context.cursorPosition;
        at = at < -1 ? layout->preeditAreaPosition() - (at + 2) : at - position;
        layout->drawCursor(painter, offset, at, cursorWidth());
    }
}
