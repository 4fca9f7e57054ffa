#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class RichTextBox;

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
