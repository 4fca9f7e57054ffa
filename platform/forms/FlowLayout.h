#pragma once

#include <QLayout>
#include <QList>

// Lays its items out left to right and goes on to a new row where the next
// one would not fit, so that a narrow bar keeps every label whole instead of
// squeezing them all. An item wider than a row gets the row's width.
class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(QWidget *parent = nullptr);
    ~FlowLayout() override;

    // Between rows; the spacing between items otherwise.
    void setRowSpacing(int spacing)
    {
        m_rowSpacing = spacing;
        invalidate();
    }

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // The height the items take in rows of the given width; placed there
    // too when asked.
    int arrange(const QRect &rect, bool place) const;
    int gap() const;

    QList<QLayoutItem *> m_items;
    int m_rowSpacing = -1;
};
