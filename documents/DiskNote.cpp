#include "documents/DiskNote.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// Long enough to be read at a glance from the other side of the screen.
constexpr int ShownFor = 6000;

} // namespace

DiskNote::DiskNote(QWidget *window)
    : QFrame(window)
{
    setObjectName(QStringLiteral("diskNote"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("diskNoteText"));
    m_text->setForegroundRole(QPalette::ToolTipText);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_text, 1);
    // It only informs: clicks and keys go on to the text below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    m_shown.setSingleShot(true);
    m_shown.setInterval(ShownFor);
    connect(&m_shown, &QTimer::timeout, this, &QWidget::hide);
    window->installEventFilter(this);
}

void DiskNote::say(const QString &text)
{
    m_text->setText(text);
    place();
    show();
    raise();
    m_shown.start();
}

QString DiskNote::text() const
{
    return m_text->text();
}

bool DiskNote::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize && isVisible())
        place();
    return QFrame::eventFilter(watched, event);
}

void DiskNote::place()
{
    const QWidget *window = parentWidget();
    setGeometry(0, 0, window->width(), sizeHint().height());
}
