/*
 * Supplies toolbar icons: icon() returns the desktop theme's icon when the theme has one with at
 * least one size, and otherwise paints a pixmap of the size asked for. The painted pixmap comes
 * from a painter that fallback() scales so that draw() can work in 16 x 16 units. draw() picks a
 * picture by its freedesktop name and gives a plain page to names it does not know. drawPage and
 * drawArrow are shapes shared by several pictures; each leaves its brush set on the painter, so a
 * later shape in the same picture must set its own brush or it inherits that one.
 */
#include "platform/forms/ThemeIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Ink is the pen every picture starts with. Paper fills pages and Accent fills highlights.
const QColor Ink(0x30, 0x30, 0x38);
const QColor Paper(0xfa, 0xfa, 0xf5);
const QColor Accent(0x2a, 0x6f, 0xb5);

// Draws a 10 x 12 page with its top right corner folded, its top left corner at (x, y); at (3, 2)
// it spans x 3 to 13 and y 2 to 14, so it fits inside the grid. The outline uses whatever pen the
// caller set.
void drawPage(QPainter &p, qreal x, qreal y)
{
    QPainterPath page;
    page.moveTo(x, y);
    page.lineTo(x + 7, y);
    page.lineTo(x + 10, y + 3);
    page.lineTo(x + 10, y + 12);
    page.lineTo(x, y + 12);
    page.closeSubpath();
    p.setBrush(Paper);
    p.drawPath(page);
}

// The arrow points left, with its tip at (2, 8); for a right arrow each x is mirrored about the
// grid's middle, so the tip moves to (14, 8).
void drawArrow(QPainter &p, bool left)
{
    QPolygonF arrow({QPointF(2, 8), QPointF(8, 2), QPointF(8, 5.5), QPointF(14, 5.5), QPointF(14, 10.5),
                     QPointF(8, 10.5), QPointF(8, 14)});
    if (!left)
        for (QPointF &point : arrow)
            point.setX(16 - point.x());
    p.setBrush(Accent);
    p.drawPolygon(arrow);
}

// Each drawing is made on a 16 x 16 grid and scaled to the size asked for.
void draw(QPainter &p, const QString &name)
{
    // Set before any branch, so every outline starts as a 1-unit Ink line; at size 32 the scale in
    // fallback() makes it 2 pixels wide.
    p.setPen(QPen(Ink, 1.0));
    if (name == QLatin1String("document-new")) {
        drawPage(p, 3, 2);
        p.setPen(QPen(Accent, 1.6));
        // A plus in a thicker accent pen, centred at (13, 12), over the page's lower right corner.
        p.drawLine(QPointF(11, 12), QPointF(15, 12));
        p.drawLine(QPointF(13, 10), QPointF(13, 14));
    } else if (name == QLatin1String("document-open")) {
        p.setBrush(QColor(0xe8, 0xc0, 0x5a));
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
        p.drawRect(QRectF(1.5, 3, 5, 1.5));
    } else if (name == QLatin1String("document-save")) {
        p.setBrush(Accent);
        p.drawRect(QRectF(2, 2, 12, 12));
        p.setBrush(Paper);
        p.drawRect(QRectF(4.5, 2, 7, 4.5));
        p.drawRect(QRectF(4, 9, 8, 5));
    } else if (name == QLatin1String("document-print")) {
        p.setBrush(Paper);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(0x90, 0x90, 0x98));
        p.drawRect(QRectF(1.5, 6.5, 13, 6));
        p.setBrush(Paper);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));
    } else if (name == QLatin1String("edit-cut")) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Ink, 1.4));
        p.drawEllipse(QPointF(4.5, 12), 2.3, 2.3);
        p.drawEllipse(QPointF(11.5, 12), 2.3, 2.3);
        p.drawLine(QPointF(5.8, 10), QPointF(11, 1.5));
        p.drawLine(QPointF(10.2, 10), QPointF(5, 1.5));
    } else if (name == QLatin1String("edit-copy")) {
        drawPage(p, 1.5, 1.5);
        drawPage(p, 5, 3.5);
    } else if (name == QLatin1String("edit-paste")) {
        p.setBrush(QColor(0xb0, 0x84, 0x4c));
        p.drawRect(QRectF(2.5, 2.5, 10, 12));
        p.setBrush(QColor(0x90, 0x90, 0x98));
        p.drawRect(QRectF(5, 1.5, 5, 2.5));
        drawPage(p, 6, 5);
    } else if (name == QLatin1String("go-previous")) {
        drawArrow(p, true);
    } else if (name == QLatin1String("go-next")) {
        drawArrow(p, false);
    } else if (name == QLatin1String("process-stop")) {
        p.setBrush(QColor(0xc8, 0x2a, 0x2a));
        p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        p.setPen(QPen(Paper, 1.8));
        p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
    } else if (name == QLatin1String("view-refresh")) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Accent, 2.0));
        // Qt measures arcs in sixteenths of a degree, so this arc starts at 60 degrees and runs
        // 290 degrees, leaving a 70-degree gap where the arrowhead sits.
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 290 * 16);
        p.setBrush(Accent);
        p.setPen(Qt::NoPen);
        // The pen is off, so the arrowhead is a filled triangle with no outline.
        p.drawPolygon(QPolygonF({QPointF(9, 0.5), QPointF(13.5, 3), QPointF(9, 6)}));
    } else if (name == QLatin1String("go-home")) {
        p.setBrush(Paper);
        p.drawRect(QRectF(3.5, 7.5, 9, 7));
        p.setBrush(QColor(0xc8, 0x2a, 0x2a));
        p.drawPolygon(QPolygonF({QPointF(1.5, 8), QPointF(8, 1.5), QPointF(14.5, 8)}));
    } else if (name == QLatin1String("edit-find") || name == QLatin1String("system-search")) {
        p.setBrush(Paper);
        p.setPen(QPen(Ink, 1.6));
        p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
        p.setPen(QPen(Ink, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
    } else {
        // Any other name, even an empty one, gets a blank page, so no button is left without a
        // picture.
        drawPage(p, 3, 2);
    }
}

QPixmap fallback(const QString &name, int size)
{
    QPixmap pixmap(size, size);
    // Filled first because a new QPixmap's contents are undefined, and the parts outside the
    // drawing must show what lies behind.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // At size 24 the factor is 1.5, so the page drawn at (3, 2) lands at (4.5, 3) in pixels.
    painter.scale(size / 16.0, size / 16.0);
    draw(painter, name);
    return pixmap;
}

} // namespace

namespace ThemeIcons {

QIcon icon(const QString &name, int size)
{
    const QIcon themed = QIcon::fromTheme(name);
    // A theme icon that is non-null but reports no available size is treated as missing and goes
    // to the fallback.
    if (!themed.isNull() && !themed.availableSizes().isEmpty())
        return themed;
    // size matters only on this path; a theme icon is returned as it is.
    return QIcon(fallback(name, size));
}

} // namespace ThemeIcons
