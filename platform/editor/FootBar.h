#pragma once

#include <QWidget>

class QPlainTextEdit;

// A bar at the foot of the edit control, as the find and go-to-line bars
// are: it opens over the text's foot, and closing it gives the focus back to
// the text. Whoever lays the control out hears when it shows or hides.
class FootBar : public QWidget
{
    Q_OBJECT

public:
    // Hides it, tells, and gives the focus back to the text.
    void close();

signals:
    void shownChanged();

protected:
    explicit FootBar(QPlainTextEdit *text);

    // Shows it; true when it was hidden, and then whoever opened it tells.
    bool reveal();
    // It has just hidden: whatever it drove stops.
    virtual void closed() { }

    QPlainTextEdit *text() const { return m_text; }

private:
    QPlainTextEdit *m_text;
};
