#pragma once

#include <QList>
#include <QStatusBar>
#include <QTimer>

class QDateTime;
class QLabel;
class QTime;

// A status bar of panels, left to right. Date and time panels keep themselves
// current: the bar looks at the clock again whenever the shown time would
// change, at the next minute (or second, where the locale's time shows seconds).
class StatusBar : public QStatusBar
{
    Q_OBJECT

public:
    enum class PanelStyle { Text, Date, Time };

    explicit StatusBar(QWidget *parent = nullptr);

    // A spring panel takes the width that the others leave; every panel is at
    // least minimumWidth twips wide.
    QLabel *AddPanel(PanelStyle style, int minimumWidth, bool spring, const QString &text = {});

    int PanelCount() const { return int(m_panels.size()); }
    // Counted from 0 at the left.
    QLabel *Panel(int index) const { return m_panels.value(index).label; }

    // Rewrites the date and time panels for that moment.
    void Refresh(const QDateTime &now);

    // How long from now until the shown time changes.
    static int msecsToNextChange(const QTime &now, bool showsSeconds);
    const QTimer &clock() const { return m_clock; }

private:
    void tick();

    struct Entry
    {
        PanelStyle style;
        QLabel *label;
    };

    QList<Entry> m_panels;
    QTimer m_clock;
};
