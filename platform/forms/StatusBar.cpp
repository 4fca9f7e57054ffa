#include "platform/forms/StatusBar.h"

#include "platform/forms/Twips.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>

StatusBar::StatusBar(QWidget *parent)
    : QStatusBar(parent)
{
    m_clock.setSingleShot(true);
    // A coarse timer may be seconds late on a minute-long wait.
    m_clock.setTimerType(Qt::PreciseTimer);
    connect(&m_clock, &QTimer::timeout, this, &StatusBar::tick);
}

// Panels are permanent items, so that a passing status tip never hides them.
QLabel *StatusBar::AddPanel(PanelStyle style, int minimumWidth, bool spring, const QString &text)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("Panel%1").arg(m_panels.size() + 1));
    label->setMinimumWidth(Twips::toPixelsX(minimumWidth));
    addPermanentWidget(label, spring ? 1 : 0);
    m_panels.append({style, label});
    if (style != PanelStyle::Text)
        tick();
    return label;
}

void StatusBar::Refresh(const QDateTime &now)
{
    const QLocale locale;
    for (const Entry &panel : std::as_const(m_panels)) {
        if (panel.style == PanelStyle::Date)
            panel.label->setText(locale.toString(now.date(), QLocale::ShortFormat));
        else if (panel.style == PanelStyle::Time)
            panel.label->setText(locale.toString(now.time(), QLocale::ShortFormat));
    }
}

int StatusBar::msecsToNextChange(const QTime &now, bool showsSeconds)
{
    if (showsSeconds)
        return 1000 - now.msec();
    return 60000 - (now.second() * 1000 + now.msec());
}

// Aimed afresh from the clock each time, so a late or early wake-up, or a
// changed system clock, is put right by the next one.
void StatusBar::tick()
{
    const QDateTime now = QDateTime::currentDateTime();
    Refresh(now);
    const bool showsSeconds = QLocale().timeFormat(QLocale::ShortFormat).contains(QLatin1Char('s'));
    m_clock.start(msecsToNextChange(now.time(), showsSeconds));
}
