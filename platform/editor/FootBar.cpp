/*
 * Hidden at first over the text control; close runs the subclass's closed hook before telling and
 * handing focus back.
 */
#include "platform/editor/FootBar.h"

#include <QPlainTextEdit>

FootBar::FootBar(QPlainTextEdit *text)
    : QWidget(text)
    , m_text(text)
{
    setAutoFillBackground(true);
    hide();
}

bool FootBar::reveal()
{
    const bool wasShown = isVisible();
    show();
    return !wasShown;
}

void FootBar::close()
{
    if (!isVisible())
        return;
    hide();
    closed();
    emit shownChanged();
    m_text->setFocus(Qt::OtherFocusReason);
}
