/*
 * A widget covering the box between its two converted ends, widened by the line width, that paints
 * the line inside it.
 */
#include "platform/forms/LineControl.h"

#include "platform/forms/Twips.h"

#include <QPainter>

LineControl::LineControl(QWidget *parent, int x1, int y1, int x2, int y2, const QColor &colour, int borderWidth)
    : QWidget(parent)
    , m_start(Twips::toPixelsX(x1), Twips::toPixelsY(y1))
    , m_end(Twips::toPixelsX(x2), Twips::toPixelsY(y2))
    , m_colour(colour)
    , m_width(qMax(1, borderWidth))
{
    // A line is drawn on the form; it takes no clicks and no focus.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Points (10,10) and (10,40) with width 3 give a box from x 10 to 12.
    setGeometry(QRect(m_start, m_end).normalized().adjusted(0, 0, m_width - 1, m_width - 1));
}

void LineControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_start.x() == m_end.x() || m_start.y() == m_end.y()) {
        painter.fillRect(rect(), m_colour);
        return;
    }
    const QPoint offset = geometry().topLeft();
    // The pen is centred on its path, so this shift keeps a slanting line inside the box.
    const QPointF half(m_width / 2.0, m_width / 2.0);
    painter.setPen(QPen(m_colour, m_width, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(m_start - offset) + half, QPointF(m_end - offset) + half);
}
