#pragma once

#include <QColor>
#include <QWidget>

// A line drawn on a form between two points given in twips, with a colour and
// a width in pixels. A wide line grows down and to the right of its points,
// so that two lines a pixel apart make an engraved edge.
class LineControl : public QWidget
{
    Q_OBJECT

public:
    LineControl(QWidget *parent, int x1, int y1, int x2, int y2, const QColor &colour, int borderWidth);

    QColor borderColor() const { return m_colour; }
    int borderWidth() const { return m_width; }
    // The two ends, in the parent's pixels.
    QPoint start() const { return m_start; }
    QPoint end() const { return m_end; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPoint m_start;
    QPoint m_end;
    QColor m_colour;
    int m_width;
};
