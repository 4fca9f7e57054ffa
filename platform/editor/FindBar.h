#pragma once

#include "platform/editor/FootBar.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class FindController;
class QPlainTextEdit;
class TextView;

// The bar at the foot of the edit control where the user finds and replaces:
// a field to search for, its options, what was found, and a second row to
// replace, shown on demand. Its keys act wherever the focus is in it.
class FindBar : public FootBar
{
    Q_OBJECT

public:
    explicit FindBar(TextView *view);

    // Shows the bar, the replace row too or not, and gives the focus to the
    // field that asks. From the text, what the caret is on is searched for.
    void open(bool withReplace, bool fromText = true);
    // F3 from the text: the next match, or the bar when there is nothing to find.
    void findNext(bool backward);

    FindController *finder() const { return m_finder; }

protected:
    void closed() override;
    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void optionsChanged();
    void showStatus();

    TextView *m_view;
    QPlainTextEdit *m_box;
    FindController *m_finder;
    QLineEdit *txtFind;
    QToolButton *cmdFindPrevious;
    QToolButton *cmdFindNext;
    QCheckBox *chkMatchCase;
    QCheckBox *chkWholeWords;
    QCheckBox *chkRegularExpression;
    QCheckBox *chkInSelection;
    QLabel *lblFindStatus;
    QToolButton *cmdFindClose;
    QWidget *fraReplace;
    QLineEdit *txtReplace;
    QPushButton *cmdReplace;
    QPushButton *cmdReplaceAll;
};
