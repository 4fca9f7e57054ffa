#include "platform/editor/LineNumberMargin.h"

#include "platform/editor/TextView.h"
#include "platform/text/TextModel.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

namespace {

constexpr int Padding = 4;

int digitsOf(int number)
{
    int digits = 1;
    for (; number >= 10; number /= 10)
        ++digits;
    return digits;
}

} // namespace

LineNumberMargin::LineNumberMargin(TextView *view)
    : QWidget(view->textEdit())
    , m_view(view)
    , m_box(view->textEdit())
{
    QPlainTextEdit *box = m_box;
    setObjectName(QStringLiteral("picLineNumbers"));
    // What the margin shows is looked at again once the control has done
    // what it is at, and painted only when it differs: most keystrokes change
    // no number and no place of one. The caret moves in the midst of edits
    // too, before the text model has heard of them.
    m_check.setSingleShot(true);
    m_check.setInterval(0);
    connect(&m_check, &QTimer::timeout, this, &LineNumberMargin::check);
    connect(box, &QPlainTextEdit::updateRequest, this, [this](const QRect &, int dy) {
        if (dy != 0)
            scroll(0, dy);
        m_check.start();
    });
    // Anything more than a character typed or deleted may move lines that
    // the look at the caret does not see.
    connect(view->model(), &TextModel::changed, this, [this](const TextChange &change) {
        if (change.charsRemoved > 1 || change.charsAdded > 1 || change.removed != change.added)
            m_looks = Looks();
        m_check.start();
    });
    connect(box, &QPlainTextEdit::cursorPositionChanged, &m_check, qOverload<>(&QTimer::start));
}

int LineNumberMargin::neededWidth() const
{
    return 2 * Padding + m_box->fontMetrics().horizontalAdvance(QLatin1Char('9')) * qMax(2, m_digits);
}

void LineNumberMargin::expectLines(int count)
{
    const int digits = digitsOf(count);
    if (digits != m_digits) {
        m_digits = digits;
        emit widthChanged();
    }
}

void LineNumberMargin::textLoaded()
{
    m_looks = Looks();
    m_check.start();
}

void LineNumberMargin::check()
{
    if (m_view->model()->isLoading())
        return;
    const int digits = digitsOf(m_view->model()->lineCount());
    if (digits != m_digits) {
        m_digits = digits;
        emit widthChanged();
    }
    // A keystroke within a line that wraps as before moves no number: the
    // numbers are looked for again only when something they hang on moved.
    const QTextCursor caret = m_box->textCursor();
    const QTextBlock caretBlock = caret.block();
    const int caretLine = m_view->model()->lineOf(caret.position()) + 1;
    const Looks looks{m_view->model()->lineCount(),      m_view->firstShownBlock().blockNumber(),
                      qRound(m_view->shownOffset().y()), caretLine,
                      caretBlock.blockNumber(),          caretBlock.layout() ? caretBlock.layout()->lineCount() : 0,
                      m_box->viewport()->height()};
    if (looks == m_looks && !m_blank)
        return;
    m_looks = looks;
    if (m_blank || visibleNumbers() != m_painted || caretLine != m_paintedCaret)
        update();
}

QList<LineNumberMargin::Number> LineNumberMargin::visibleNumbers() const
{
    QList<Number> numbers;
    // Between the steps of a load the blocks are still being made.
    if (m_view->model()->isLoading())
        return numbers;
    const TextModel *model = m_view->model();
    const QPointF offset = m_view->shownOffset();
    const int bottom = m_box->viewport()->height();
    for (QTextBlock block = m_view->firstShownBlock(); block.isValid(); block = block.next()) {
        const QRectF bounds = m_view->blockGeometry(block).translated(offset);
        if (bounds.top() > bottom)
            break;
        if (!block.isVisible() || bounds.bottom() < 0)
            continue;
        const QTextLayout *layout = block.layout();
        int line = model->lineOf(block.position());
        const QList<int> starts = TextModel::lineStartsIn(block);
        for (const int start : starts) {
            if (start == 0) {
                numbers.append({line + 1, qRound(bounds.top())});
                continue;
            }
            ++line;
            const QTextLine screenLine = layout->lineForTextPosition(start);
            if (screenLine.isValid())
                numbers.append({line + 1, qRound(bounds.top() + screenLine.y())});
        }
    }
    return numbers;
}

void LineNumberMargin::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    if (m_view->model()->isLoading()) {
        m_blank = true;
        return;
    }
    if (m_blank) {
        // A part uncovered once the text is in, as where the load's bar
        // was, would leave the rest without numbers.
        if (event->rect().contains(rect()))
            m_blank = false;
        else
            update();
    }
    const int caretLine = m_view->model()->lineOf(m_box->textCursor().position()) + 1;
    m_painted = visibleNumbers();
    m_paintedCaret = caretLine;
    const int height = m_box->fontMetrics().height();
    const QColor plain = palette().color(QPalette::PlaceholderText);
    const QColor caret = palette().color(QPalette::WindowText);
    for (const Number &number : std::as_const(m_painted)) {
        const bool atCaret = number.line == caretLine;
        QFont font = m_box->font();
        font.setBold(atCaret);
        painter.setFont(font);
        painter.setPen(atCaret ? caret : plain);
        painter.drawText(QRect(0, number.top, width() - Padding, height), Qt::AlignRight | Qt::AlignTop,
                         QString::number(number.line));
    }
}
