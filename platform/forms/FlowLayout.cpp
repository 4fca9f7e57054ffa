/*
 * Implements a wrapping layout over a list of owned QLayoutItems, where arrange does all measuring
 * and placing. heightForWidth runs arrange without placing, and setGeometry runs it again with
 * placing, so the height asked for and the rows drawn break in the same places. gap supplies the
 * spacing between items, and the row spacing falls back to it.
 */
#include "platform/forms/FlowLayout.h"

#include <QStyle>
#include <QWidget>

FlowLayout::FlowLayout(QWidget *parent)
    : QLayout(parent)
{
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items; one handed back by takeAt belongs to the caller instead.
    qDeleteAll(m_items);
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    // QList::value gives nullptr past the end, which tells QLayout that the items have run out.
    return m_items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    // The widest and tallest single item, since wrapping can always give each item a row of its
    // own.
    QSize size;
    for (const QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    }
    const QMargins margins = contentsMargins();
    return size.grownBy(margins);
}

// Everything in one row.
QSize FlowLayout::sizeHint() const
{
    QSize size;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // Hints 40 and 60 wide with a gap of 6 give 40 + 6 + 60 = 106.
        size.setWidth(size.width() + (size.width() > 0 ? gap() : 0) + hint.width());
        size.setHeight(qMax(size.height(), hint.height()));
    }
    return size.grownBy(contentsMargins());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::gap() const
{
    // A spacing set on the layout wins; otherwise the style's horizontal spacing, or 6 pixels with
    // no parent widget to ask.
    if (spacing() >= 0)
        return spacing();
    const QWidget *owner = parentWidget();
    return owner ? owner->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, owner) : 6;
}

// Items of one row share its middle, so that a check box beside a field
// lines up with the field's text.
int FlowLayout::arrange(const QRect &rect, bool place) const
{
    const QRect inside = rect.marginsRemoved(contentsMargins());
    const int itemGap = gap();
    const int rowGap = m_rowSpacing >= 0 ? m_rowSpacing : itemGap;
    struct Placed
    {
        QLayoutItem *item;
        QRect box;
    };
    QList<Placed> row;
    int y = inside.top();
    int rowHeight = 0;
    const auto endRow = [&] {
        if (place) {
            for (const Placed &placed : row)
                placed.item->setGeometry(placed.box.translated(0, (rowHeight - placed.box.height()) / 2));
        }
        if (!row.isEmpty())
            y += rowHeight + rowGap;
        row.clear();
        rowHeight = 0;
    };
    int x = inside.left();
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        // A hint of 300 in a row of 200 with a minimum of 50 gives 200, so only the minimum can
        // overflow a row.
        const int width = qMax(item->minimumSize().width(), qMin(item->sizeHint().width(), inside.width()));
        // Only a row that already holds an item is ended, so an item too wide for the row takes
        // one alone rather than leaving an empty row.
        if (!row.isEmpty() && x + width > inside.right() + 1) {
            endRow();
            x = inside.left();
        }
        const int height = item->sizeHint().height();
        row.append({item, QRect(x, y, width, height)});
        x += width + itemGap;
        rowHeight = qMax(rowHeight, height);
    }
    // Decided before the last endRow, because with no visible items y never moves and subtracting
    // a row gap would give a negative height.
    const bool any = !row.isEmpty() || y > inside.top();
    endRow();
    // The gap after the last row is no part of the height.
    const int used = any ? y - rowGap - inside.top() : 0;
    const QMargins margins = contentsMargins();
    return used + margins.top() + margins.bottom();
}
