#pragma once

#include <QTimer>
#include <QWidget>

class QPlainTextEdit;
class TextView;

// The file's line numbers at the left of the text, each beside the first
// screen line of its line: a piece of a cut long line and a wrapped
// continuation show none. The caret's line stands out. It is as wide as the
// last line's number needs.
class LineNumberMargin : public QWidget
{
    Q_OBJECT

public:
    explicit LineNumberMargin(TextView *view);

    int neededWidth() const;
    // A whole text of this many lines is about to go in: the margin takes
    // its width now, while the document is empty, because a new width once
    // the text is in lays out every block of it again.
    void expectLines(int count);
    // A whole text is in: the numbers it shows are looked for anew, though
    // nothing may move to ask for them.
    void textLoaded();

    // The number shown at each line's first screen line, from the top: its
    // line from 1 and the height it is drawn at.
    struct Number
    {
        int line;
        int top;
        bool operator==(const Number &other) const { return line == other.line && top == other.top; }
    };
    QList<Number> visibleNumbers() const;

signals:
    void widthChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void check();

    TextView *m_view;
    QPlainTextEdit *m_box;
    int m_digits = 1;
    QTimer m_check;
    // What the numbers on screen depend on, as the last look found it.
    struct Looks
    {
        int lines = -1;
        int firstBlock = -1;
        int offset = 0;
        int caretLine = 0;
        int caretBlock = -1;
        int caretBlockLines = 0;
        int height = 0;
        bool operator==(const Looks &other) const
        {
            return lines == other.lines && firstBlock == other.firstBlock && offset == other.offset
                && caretLine == other.caretLine && caretBlock == other.caretBlock
                && caretBlockLines == other.caretBlockLines && height == other.height;
        }
    };
    Looks m_looks;
    QList<Number> m_painted;
    // Painted while a load was under way, with no numbers: until a paint
    // covers all of it, some of it may still show none.
    bool m_blank = false;
    int m_paintedCaret = 0;
};
