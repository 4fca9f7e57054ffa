#include "platform/RichTextBox.h"

#include "platform/RtfReader.h"
#include "platform/RtfWriter.h"
#include "platform/TextPrinter.h"
#include "platform/Twips.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScrollBar>

RichTextBox::RichTextBox(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A scroll bar that came and went with the length of the text would move
    // the wrap point and lay the whole document out again each time.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

bool RichTextBox::Move(int left, int top, int width, int height)
{
    if (width < 0 || height < 0)
        return false;
    m_placed = QRect(left, top, width, height);
    setGeometry(Twips::toPixels(left, top, width, height));
    return true;
}

// Pixels are coarser than twips: as long as the control still has the size it
// was given, it reports that size rather than its rounded pixels.
int RichTextBox::Width() const
{
    if (Twips::toPixelsX(m_placed.width()) == width())
        return m_placed.width();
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

// QPlainTextEdit wraps at its viewport's width less the document margin on
// either side, so the wrap distance is made by narrowing the viewport from the
// right. A margin wider than the room there is wraps at the edge.
void RichTextBox::applyRightMargin()
{
    const int room = viewport()->width() + viewportMargins().right();
    const int textMargins = 2 * qRound(document()->documentMargin());
    const int wanted = m_rightMargin > 0 ? Twips::toPixelsX(m_rightMargin) + textMargins : room;
    const int gap = qMax(0, room - wanted);
    if (gap == viewportMargins().right())
        return;
    const QSize before = viewport()->size();
    setViewportMargins(0, 0, gap, 0);
    // The viewport's own resize does not reach the text's layout while the
    // control is being shown, so it is passed on here.
    if (viewport()->size() != before) {
        QResizeEvent resized(viewport()->size(), before);
        QPlainTextEdit::resizeEvent(&resized);
    }
}

QString RichTextBox::currentText() const
{
    // toPlainText() would also turn no-break spaces into spaces.
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

// The font as it was matched, not as it was asked for: a family alias such as
// "monospace" means nothing to another program reading the markup.
QString RichTextBox::SelRTF() const
{
    const QFontInfo matched(font());
    QFont written(matched.family());
    written.setPointSizeF(matched.pointSizeF());
    written.setFixedPitch(matched.fixedPitch());
    return RtfWriter::write(SelText(), written);
}

void RichTextBox::setSelRTF(const QString &markup)
{
    setSelText(RtfReader::read(markup));
}

QString RichTextBox::SelText() const
{
    QString text = textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

void RichTextBox::setSelText(const QString &text)
{
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    setTextCursor(cursor);
}

int RichTextBox::SelLength() const
{
    const QTextCursor cursor = textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

FileResult RichTextBox::LoadFile(const QString &path)
{
    QString text;
    const FileResult result = m_file.load(path, &text);
    if (!result.ok)
        return result;
    setPlainText(text);
    document()->setModified(false);
    return result;
}

FileResult RichTextBox::SaveFile(const QString &path)
{
    const FileResult result = m_file.save(path, currentText());
    if (result.ok)
        document()->setModified(false);
    return result;
}

namespace {

constexpr qreal PointsPerInch = 72.0;

} // namespace

bool RichTextBox::SelPrint(QPrinter *printer)
{
    const QTextCursor cursor = textCursor();
    const QString text = cursor.hasSelection() ? SelText() : currentText();
    // Sizes in points carry over to the printer's resolution; pixels would not.
    QFont printed = font();
    if (printed.pointSizeF() <= 0)
        printed.setPointSizeF(printed.pixelSize() * PointsPerInch / logicalDpiY());
    return TextPrinter::print(printer, text, printed, tabStopDistance());
}
