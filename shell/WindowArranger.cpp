#include "shell/WindowArranger.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <algorithm>

namespace {

using Windows = QList<QMdiSubWindow *>;

Windows windows(const QMdiArea *area, QMdiArea::WindowOrder order, bool minimized)
{
    Windows found;
    for (QMdiSubWindow *window : area->subWindowList(order)) {
        if (!window->isHidden() && window->isMinimized() == minimized)
            found.append(window);
    }
    return found;
}

// Icons go left to right along the bottom edge, a new row above the last one
// when a row is full. Returns the room left above the icons.
QRect lineUpIcons(const QMdiArea *area)
{
    QRect room = area->viewport()->rect();
    int x = room.left();
    int rowHeight = 0;
    int bottom = room.bottom();
    for (QMdiSubWindow *icon : windows(area, QMdiArea::CreationOrder, true)) {
        const QSize size = icon->size();
        if (x > room.left() && x + size.width() > room.right() + 1) {
            bottom -= rowHeight;
            x = room.left();
            rowHeight = 0;
        }
        icon->move(x, bottom - size.height() + 1);
        x += size.width();
        rowHeight = std::max(rowHeight, size.height());
    }
    room.setBottom(bottom - rowHeight);
    return room;
}

void restoreMaximized(const Windows &list)
{
    for (QMdiSubWindow *window : list) {
        if (window->isMaximized())
            window->showNormal();
    }
}

int titleBarHeight(QMdiSubWindow *window)
{
    QStyleOptionTitleBar option;
    option.initFrom(window);
    return std::max(1, window->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, window));
}

// Back to front, so that the frontmost window ends at the front of the pile
// and every title bar above it stays in sight. The offsets start again from
// the corner before they would take more than half of the room.
void cascade(const Windows &backToFront, const QRect &room)
{
    const int n = int(backToFront.size());
    const int step = titleBarHeight(backToFront.first());
    const int perRun = 1 + std::max(0, std::min(room.width(), room.height()) / 2 / step);
    const int offsets = std::min(n, perRun) - 1;
    const QSize size(room.width() - offsets * step, room.height() - offsets * step);
    for (int i = 0; i < n; ++i) {
        const int offset = (i % perRun) * step;
        backToFront.at(i)->setGeometry(QRect(room.topLeft() + QPoint(offset, offset), size));
        backToFront.at(i)->raise();
    }
}

// Front to back: the frontmost window gets the first band. Band edges are
// rounded from the exact share, so the bands fill the room without a gap.
void tile(const Windows &frontToBack, const QRect &room, Qt::Orientation stacking)
{
    const int n = int(frontToBack.size());
    const int length = stacking == Qt::Vertical ? room.height() : room.width();
    for (int i = 0; i < n; ++i) {
        const int start = i * length / n;
        const int end = (i + 1) * length / n;
        const QRect band = stacking == Qt::Vertical
            ? QRect(room.left(), room.top() + start, room.width(), end - start)
            : QRect(room.left() + start, room.top(), end - start, room.height());
        frontToBack.at(i)->setGeometry(band);
    }
}

} // namespace

namespace WindowArranger {

void arrange(QMdiArea *area, Mode mode)
{
    const QRect room = lineUpIcons(area);
    if (mode == Mode::ArrangeIcons)
        return;

    Windows list = windows(area, QMdiArea::StackingOrder, false);
    if (list.isEmpty())
        return;
    restoreMaximized(list);
    QMdiSubWindow *active = area->currentSubWindow();
    if (mode == Mode::Cascade) {
        cascade(list, room);
    } else {
        std::reverse(list.begin(), list.end());
        tile(list, room, mode == Mode::TileHorizontal ? Qt::Vertical : Qt::Horizontal);
    }
    if (active)
        area->setActiveSubWindow(active);
}

} // namespace WindowArranger
