/*
 * Paints the logo on a transparent pixmap in a 32 by 32 unit grid, scaled to the smaller side and
 * centred; icon gathers several square renderings into one QIcon, so each size is drawn at its own
 * resolution.
 */
#include "platform/forms/Logo.h"

#include <QPainter>
#include <QPainterPath>

namespace Logo {

// A sheet of vellum with a folded corner and a quill stroke across it.
QPixmap pixmap(const QSize &size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);

    const qreal side = qMin(size.width(), size.height());
    // A 64 by 48 pixmap gets side 48, an offset of 8 across and a scale of 1.5.
    painter.translate((size.width() - side) / 2, (size.height() - side) / 2);
    painter.scale(side / 32.0, side / 32.0);

    QPainterPath sheet;
    sheet.moveTo(6, 2);
    sheet.lineTo(21, 2);
    sheet.lineTo(27, 8);
    sheet.lineTo(27, 30);
    sheet.lineTo(6, 30);
    sheet.closeSubpath();
    painter.setPen(QPen(QColor(0x5a, 0x47, 0x2e), 1.2));
    painter.setBrush(QColor(0xf4, 0xe9, 0xd0));
    painter.drawPath(sheet);

    painter.setBrush(QColor(0xd9, 0xc6, 0x9e));
    // The fold is a triangle inside the sheet under its cut corner, drawn with the sheet's outline
    // pen.
    painter.drawPolygon(QPolygonF({QPointF(21, 2), QPointF(21, 8), QPointF(27, 8)}));

    painter.setPen(QPen(QColor(0x8b, 0x1e, 0x2b), 2.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(9, 25), QPointF(24, 11));
    painter.setPen(QPen(QColor(0x5a, 0x47, 0x2e), 1.0, Qt::SolidLine, Qt::RoundCap));
    for (int y : {12, 16, 20})
        painter.drawLine(QPointF(9, y), QPointF(17, y));
    return pixmap;
}

QIcon icon()
{
    QIcon icon;
    for (int side : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(pixmap(QSize(side, side)));
    return icon;
}

} // namespace Logo
