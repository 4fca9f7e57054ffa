/*
 * Shows how far a file load has got, as a bar along the bottom of a document window. It stays
 * hidden until the first progress report, then follows the window's size through its event filter.
 * The load commands delete it once the load ends.
 */
#include "documents/LoadProgress.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace {

constexpr int Steps = 1000;

} // namespace

LoadProgress::LoadProgress(QWidget *window, const QString &fileName)
    : QFrame(window)
{
    setObjectName(QStringLiteral("loadProgress"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    m_name = new QLabel(tr("Opening %1").arg(fileName), this);
    m_name->setObjectName(QStringLiteral("loadProgressName"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("loadProgressBar"));
    m_bar->setRange(0, Steps);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_name);
    layout->addWidget(m_bar, 1);
    hide();
    window->installEventFilter(this);
}

void LoadProgress::setProgress(qint64 done, qint64 total)
{
    // Scaled to thousandths in 64 bits, so 3 GB done of 6 GB gives 500; a total of zero or less
    // shows as full.
    m_bar->setValue(total > 0 ? int(done * Steps / total) : Steps);
    if (isHidden()) {
        place();
        show();
        raise();
    }
}

bool LoadProgress::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        place();
    return QFrame::eventFilter(watched, event);
}

void LoadProgress::place()
{
    const QWidget *window = parentWidget();
    const int height = sizeHint().height();
    // A window shorter than the bar keeps the bar at its top.
    setGeometry(0, qMax(0, window->height() - height), window->width(), height);
}
