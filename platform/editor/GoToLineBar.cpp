/*
 * Parses "line" or "line:column" input and moves the caret there in the text control. The bar is
 * built once and hidden. open fills in the allowed range and the caret's current line. go turns
 * the typed numbers into a model position, closes the bar and centres the caret. keyPressEvent
 * routes Escape and Return or Enter to them.
 */
#include "platform/editor/GoToLineBar.h"

#include "platform/editor/TextView.h"
#include "platform/text/TextModel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextDocument>

bool parseLineColumn(const QString &text, int *line, int *column)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,9})\\s*(?::\\s*(\\d{1,9})\\s*)?$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return false;
    *line = match.captured(1).toInt();
    *column = match.captured(2).isEmpty() ? 1 : match.captured(2).toInt();
    return true;
}

GoToLineBar::GoToLineBar(TextView *view)
    : FootBar(view->textEdit())
    , m_view(view)
    , m_box(view->textEdit())
{
    setObjectName(QStringLiteral("fraGoToLine"));
    auto *caption = new QLabel(tr("Go to line:"), this);
    txtGoToLine = new QLineEdit(this);
    txtGoToLine->setObjectName(QStringLiteral("txtGoToLine"));
    txtGoToLine->setPlaceholderText(tr("line or line:column"));
    caption->setBuddy(txtGoToLine);
    lblGoToLine = new QLabel(this);
    lblGoToLine->setObjectName(QStringLiteral("lblGoToLine"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(caption);
    row->addWidget(txtGoToLine);
    row->addWidget(lblGoToLine, 1);
    hide();
}

void GoToLineBar::open()
{
    const TextModel *model = m_view->model();
    lblGoToLine->setText(tr("1 to %1").arg(model->lineCount()));
    // The model's line numbers count from 0 while the bar shows them from 1, and go subtracts the
    // 1 again.
    txtGoToLine->setText(QString::number(model->lineOf(m_box->textCursor().position()) + 1));
    if (reveal())
        emit shownChanged();
    txtGoToLine->setFocus(Qt::ShortcutFocusReason);
    txtGoToLine->selectAll();
}

void GoToLineBar::go()
{
    int line = 0;
    int column = 0;
    if (!parseLineColumn(txtGoToLine->text(), &line, &column)) {
        lblGoToLine->setText(tr("Type a line number, or line:column"));
        return;
    }
    QTextCursor cursor(m_box->document());
    // A line past the last is the last, a column past the line's end its end.
    cursor.setPosition(m_view->model()->position(line - 1, column - 1));
    // Closing first hands focus back to the text, so the caret set next lands in a focused
    // control.
    close();
    m_box->setTextCursor(cursor);
    m_box->centerCursor();
}

void GoToLineBar::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        go();
        return;
    default:
        break;
    }
    const QKeyCombination keys = event->keyCombination();
    // Ignored, these shortcuts pass on to the parent widgets; every other key is accepted and
    // stops at the bar.
    if (keys == (Qt::CTRL | Qt::Key_F) || keys == (Qt::CTRL | Qt::Key_H)) {
        event->ignore();
        return;
    }
    event->accept();
}
