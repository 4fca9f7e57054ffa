#include "platform/RichTextBox.h"

#include "platform/TextPrinter.h"
#include "platform/Twips.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QScrollBar>

RichTextBox::RichTextBox(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

bool RichTextBox::Move(int left, int top, int width, int height)
{
    if (width < 0 || height < 0)
        return false;
    setGeometry(Twips::toPixels(left, top, width, height));
    return true;
}

int RichTextBox::Width() const
{
    return qRound(Twips::fromPixelsX(width()));
}

bool RichTextBox::setRightMargin(int twips)
{
    if (twips < 0)
        return false;
    m_rightMargin = twips;
    applyRightMargin();
    return true;
}

// Ctrl+X, Ctrl+C and Ctrl+V belong to the main window's Edit commands, which
// carry the selection as markup; left to QPlainTextEdit they would never reach
// the menu. Undo and redo keys stay with the control.
bool RichTextBox::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const QKeyCombination keys = static_cast<QKeyEvent *>(event)->keyCombination();
        if (keys == (Qt::CTRL | Qt::Key_X) || keys == (Qt::CTRL | Qt::Key_C)
            || keys == (Qt::CTRL | Qt::Key_V)) {
            event->ignore();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

void RichTextBox::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    applyRightMargin();
}

// QPlainTextEdit wraps at its viewport's width, so the wrap distance is made by
// narrowing the viewport from the right; the text then never needs a layout
// pass of its own. A margin wider than the room there is wraps at the edge.
void RichTextBox::applyRightMargin()
{
    const int room = viewport()->width() + viewportMargins().right();
    const int wrapAt = m_rightMargin > 0 ? Twips::toPixelsX(m_rightMargin) : room;
    const int gap = qMax(0, room - wrapAt);
    if (gap != viewportMargins().right())
        setViewportMargins(0, 0, gap, 0);
}

FileResult RichTextBox::LoadFile(const QString &path)
{
    TextLoadResult loaded = TextFile::load(path);
    if (!loaded.ok)
        return {false, loaded.error};
    setPlainText(loaded.text);
    m_format = loaded.format;
    return {true, {}};
}

FileResult RichTextBox::SaveFile(const QString &path)
{
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    const FileResult saved = TextFile::save(path, text, m_format);
    if (saved.ok)
        document()->setModified(false);
    return saved;
}

namespace {

constexpr qreal PointsPerInch = 72.0;

} // namespace

int RichTextBox::SelLength() const
{
    return textCursor().selectionEnd() - textCursor().selectionStart();
}

bool RichTextBox::SelPrint(QPrinter *printer)
{
    const QTextCursor cursor = textCursor();
    QString text = cursor.hasSelection() ? cursor.selectedText() : document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    // Sizes in points carry over to the printer's resolution; pixels would not.
    QFont printed = font();
    if (printed.pointSizeF() <= 0)
        printed.setPointSizeF(printed.pixelSize() * PointsPerInch / logicalDpiY());
    return TextPrinter::print(printer, text, printed, tabStopDistance());
}
