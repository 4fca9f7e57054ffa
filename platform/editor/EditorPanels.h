#pragma once

#include <QMargins>
#include <QObject>

class FindBar;
class GoToLineBar;
class LineNumberMargin;
class QKeyEvent;
class QPlainTextEdit;
class TextView;

// What the edit control shows around its text: the line numbers at its left
// and the find and go-to-line bars at its foot. It takes their keys before
// the text does, and tells the control what room they need.
class EditorPanels : public QObject
{
    Q_OBJECT

public:
    explicit EditorPanels(TextView *view);

    // Whether the control should keep a key combination from the window's
    // shortcuts, and acting on it; true when it was the panels'.
    bool wantsKeys(const QKeyCombination &keys) const;
    bool keyPressed(QKeyEvent *event);

    // The room the viewport leaves them, and placing them in it.
    QMargins margins() const;
    void place();

    void setLineNumbersShown(bool shown);
    bool lineNumbersShown() const { return m_numbersShown; }

    FindBar *findBar() const { return m_find; }
    GoToLineBar *goToLineBar() const { return m_goTo; }
    LineNumberMargin *lineNumbers() const { return m_numbers; }

private:
    QWidget *bottomBar() const;
    int numbersWidth() const;
    // The width of the text and the bar at its foot, the scroll bar left out.
    int footWidth() const;

    TextView *m_view;
    QPlainTextEdit *m_box;
    FindBar *m_find;
    GoToLineBar *m_goTo;
    LineNumberMargin *m_numbers;
    bool m_numbersShown = true;
};
