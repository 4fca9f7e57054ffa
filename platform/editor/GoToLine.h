#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class RichTextBox;
class TextModel;

// Where a line of the file, and a column in it, both from 1, lie in the
// document: past the pieces a long line is cut into. A line past the last is
// the last, a column past the line's end its end.
int positionOfLineColumn(const TextModel &model, int line, int column);
// "12" or "12:5" (spaces allowed around); false for anything else.
bool parseLineColumn(const QString &text, int *line, int *column);

// The bar at the foot of the edit control that asks for a line to go to.
class GoToLineBar : public QWidget
{
    Q_OBJECT

public:
    explicit GoToLineBar(RichTextBox *box);

    void open();
    void close();

signals:
    void shownChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void go();

    RichTextBox *m_box;
    QLineEdit *txtGoToLine;
    QLabel *lblGoToLine;
};
