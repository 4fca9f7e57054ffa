#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class RichTextBox;
class FindController;

// The bar at the foot of the edit control where the user finds and replaces:
// a field to search for, its options, what was found, and a second row to
// replace, shown on demand. Its keys act wherever the focus is in it.
class FindBar : public QWidget
{
    Q_OBJECT

public:
    explicit FindBar(RichTextBox *box);

    // Shows the bar, the replace row too or not, and gives the focus to the
    // field that asks. From the text, what the caret is on is searched for.
    void open(bool withReplace, bool fromText = true);
    // Hides it and gives the focus back to the text.
    void close();
    // F3 from the text: the next match, or the bar when there is nothing to find.
    void findNext(bool backward);

    FindController *finder() const { return m_finder; }

signals:
    void shownChanged();

protected:
    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void optionsChanged();
    void showStatus();

    RichTextBox *m_box;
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
