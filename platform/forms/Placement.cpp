#include "platform/forms/Placement.h"

#include "platform/forms/AppInfo.h"
#include "platform/forms/Twips.h"

#include <QEvent>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QWidget>
#include <cmath>

namespace {

QSettings settingsStore()
{
    return QSettings(AppInfo::Title(), AppInfo::Title());
}

// QSettings reads its whole file as soon as it is made, and a FIFO or a device
// in the file's place would block the start or the exit for good. Only a
// plain file, or none, is the store; anything else is left alone and the
// placement is the default. The path is where QSettings keeps the store, and
// it cannot be asked without reading.
bool storeIsUsable()
{
    const QFileInfo file(Placement::storeFile());
    return file.isFile() || !file.exists();
}

// A value that is missing, or was damaged into something that is no number,
// gives the default.
float readValue(QSettings &settings, const char *key, float fallback)
{
    bool ok = false;
    const float value = settings.value(QLatin1String(key)).toString().toFloat(&ok);
    return ok && std::isfinite(value) ? value : fallback;
}

// Whole numbers are kept as their plain digits, whatever their size.
QString text(float value)
{
    if (value == std::floor(value))
        return QString::number(double(value), 'f', 0);
    return QString::number(double(value), 'g', 9);
}

QSize frameMargins(const QWidget *window)
{
    return window->frameGeometry().size() - window->size();
}

// The stored width and height are the outer frame's, but a window can only be
// given its inner size, and on most desktops the frame is unknown until the
// window is on the screen. The window opens maximized, so the frame is known
// by the time it first shows its normal bounds: the size is corrected then,
// once, unless something else has resized the window in the meantime.
class OuterSizeKeeper : public QObject
{
public:
    OuterSizeKeeper(QWidget *window, QSize outer)
        : QObject(window)
        , m_window(window)
        , m_outer(outer)
        , m_inner(window->size())
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && isCorrectionPoint(event->type())
            && !(m_window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
            && m_window->isVisible() && m_window->size() == m_inner) {
            const QSize margins = frameMargins(m_window);
            if (!margins.isNull()) {
                m_window->removeEventFilter(this);
                m_window->resize(m_outer - margins);
                deleteLater();
            }
        }
        return false;
    }

private:
    static bool isCorrectionPoint(QEvent::Type type)
    {
        return type == QEvent::WindowStateChange || type == QEvent::Resize || type == QEvent::Move
            || type == QEvent::Show;
    }

    QWidget *m_window;
    QSize m_outer;
    QSize m_inner;
};

} // namespace

namespace Placement {

QString storeFile()
{
    const QString title = AppInfo::Title();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + title + u'/' + title
        + QLatin1String(".conf");
}

void restore(QWidget *window)
{
    QSettings settings = storeIsUsable() ? settingsStore() : QSettings(QString(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Settings"));
    // Each value is applied before the next is read. A window's position is
    // that of its frame already; its size is its inner one.
    window->move(Twips::toPixelsX(readValue(settings, "MainLeft", 1000)), window->y());
    window->move(window->x(), Twips::toPixelsY(readValue(settings, "MainTop", 1000)));
    const QSize margins = frameMargins(window);
    const int outerWidth = Twips::toPixelsX(readValue(settings, "MainWidth", 6500));
    window->resize(outerWidth - margins.width(), window->height());
    const int outerHeight = Twips::toPixelsY(readValue(settings, "MainHeight", 6500));
    window->resize(window->width(), outerHeight - margins.height());
    new OuterSizeKeeper(window, QSize(outerWidth, outerHeight));
}

bool store(const QWidget *window)
{
    if (window->isMinimized())
        return true;
    if (!storeIsUsable())
        return false;
    const QRect frame = window->frameGeometry();
    QSettings settings = settingsStore();
    settings.beginGroup(QStringLiteral("Settings"));
    settings.setValue(QStringLiteral("MainLeft"), text(float(Twips::fromPixelsX(frame.x()))));
    settings.setValue(QStringLiteral("MainTop"), text(float(Twips::fromPixelsY(frame.y()))));
    settings.setValue(QStringLiteral("MainWidth"), text(float(Twips::fromPixelsX(frame.width()))));
    settings.setValue(QStringLiteral("MainHeight"), text(float(Twips::fromPixelsY(frame.height()))));
    // A store that cannot be written (a read-only or damaged file) only costs
    // the placement; the exit goes on.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace Placement
