/*
 * Keeps the line numbers at the text's left and the find and go-to-line bars at its foot, all made
 * here and parented to the edit control. Key combinations pass through wantsKeys and keyPressed
 * before the text sees them. Each time a bar is shown or hidden, or the numbers change width, the
 * view is told through panelsChanged. The view then reads margins and calls place, which gives the
 * viewport's left and bottom margins to the numbers and to the visible bar.
 */
#include "platform/editor/EditorPanels.h"

#include "platform/editor/FindBar.h"
#include "platform/editor/GoToLineBar.h"
#include "platform/editor/LineNumberMargin.h"
#include "platform/editor/TextView.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>

// The QObject parent is the edit control, so the panels go when it does.
EditorPanels::EditorPanels(TextView *view)
    : QObject(view->textEdit())
    , m_view(view)
    , m_box(view->textEdit())
    , m_find(new FindBar(view))
    , m_goTo(new GoToLineBar(view))
    , m_numbers(new LineNumberMargin(view))
{
    QPlainTextEdit *box = m_box;
    // One bar at a time at the foot.
    connect(m_find, &FindBar::shownChanged, box, [this] {
        // The find bar appearing hides the go-to-line bar, so at most one stands at the foot.
        if (m_find->isVisible())
            m_goTo->hide();
        m_view->panelsChanged();
    });
    connect(m_goTo, &GoToLineBar::shownChanged, box, [this] {
        if (m_goTo->isVisible())
            m_find->close();
        m_view->panelsChanged();
    });
    connect(m_numbers, &LineNumberMargin::widthChanged, box, [this] { m_view->panelsChanged(); });
}

bool EditorPanels::wantsKeys(const QKeyCombination &keys) const
{
    // Escape is claimed only while a bar is at the foot; otherwise it goes on to the window.
    return keys == (Qt::CTRL | Qt::Key_F) || keys == (Qt::CTRL | Qt::Key_H) || keys == (Qt::CTRL | Qt::Key_G)
        || keys == QKeyCombination(Qt::Key_F3) || keys == (Qt::SHIFT | Qt::Key_F3)
        || (keys == QKeyCombination(Qt::Key_Escape) && bottomBar());
}

bool EditorPanels::keyPressed(QKeyEvent *event)
{
    const QKeyCombination keys = event->keyCombination();
    // wantsKeys admits F, H and G only with Ctrl, so the cases below can switch on the key alone.
    if (!wantsKeys(keys))
        return false;
    switch (keys.key()) {
    case Qt::Key_F:
        m_find->open(false);
        break;
    case Qt::Key_H:
        // Ctrl+H brings the replace row only when the text can be edited; a read-only text gets
        // the plain find bar.
        m_find->open(!m_box->isReadOnly());
        break;
    case Qt::Key_G:
        m_goTo->open();
        break;
    case Qt::Key_F3:
        // Shift+F3 searches backward.
        m_find->findNext(keys.keyboardModifiers() & Qt::ShiftModifier);
        break;
    case Qt::Key_Escape:
        m_find->close();
        m_goTo->close();
        break;
    default:
        return false;
    }
    event->accept();
    return true;
}

// isVisibleTo answers for the bar itself, even while the control is not on screen; when both
// report visible, the find bar wins.
QWidget *EditorPanels::bottomBar() const
{
    if (m_find->isVisibleTo(m_box))
        return m_find;
    if (m_goTo->isVisibleTo(m_box))
        return m_goTo;
    return nullptr;
}

// A control too narrow to hold the numbers and some text beside them keeps
// its room for the text.
int EditorPanels::numbersWidth() const
{
    if (!m_numbersShown)
        return 0;
    const int room = footWidth();
    const int needed = m_numbers->neededWidth();
    // For example, room 400 and needed 40 gives 40; room 100 gives 0, since 100 is less than 3 ×
    // 40.
    return room >= 3 * needed ? needed : 0;
}

int EditorPanels::footWidth() const
{
    const QScrollBar *bar = m_box->verticalScrollBar();
    return m_box->contentsRect().width() - (bar->isVisibleTo(m_box) ? bar->width() : 0);
}

// A bar whose rows wrap is as tall as its width makes it.
QMargins EditorPanels::margins() const
{
    QWidget *bar = bottomBar();
    int height = 0;
    if (bar)
        height = bar->hasHeightForWidth() ? bar->heightForWidth(footWidth()) : bar->sizeHint().height();
    return {numbersWidth(), 0, 0, height};
}

void EditorPanels::setLineNumbersShown(bool shown)
{
    m_numbersShown = shown;
    m_numbers->setVisible(shown);
    m_view->panelsChanged();
}

void EditorPanels::place()
{
    const QRect inside = m_box->contentsRect();
    const QMargins room = margins();
    // The numbers stop above the foot bar, leaving its corner to the bar.
    m_numbers->setGeometry(inside.left(), inside.top(), room.left(), inside.height() - room.bottom());
    // A width of 0, from being turned off or too narrow, hides the margin.
    m_numbers->setVisible(room.left() > 0);
    if (QWidget *foot = bottomBar())
        foot->setGeometry(inside.left(), inside.bottom() + 1 - room.bottom(), footWidth(), room.bottom());
}
