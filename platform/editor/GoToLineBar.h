#pragma once

#include "platform/editor/FootBar.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TextView;

// "12" or "12:5" (spaces allowed around); false for anything else.
bool parseLineColumn(const QString &text, int *line, int *column);

// The bar at the foot of the edit control that asks for a line to go to.
class GoToLineBar : public FootBar
{
    Q_OBJECT

public:
    explicit GoToLineBar(TextView *view);

    void open();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void go();

    TextView *m_view;
    QPlainTextEdit *m_box;
    QLineEdit *txtGoToLine;
    QLabel *lblGoToLine;
};
