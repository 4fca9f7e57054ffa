#include "platform/Placement.h"

#include "platform/AppInfo.h"
#include "platform/Twips.h"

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
    const QString title = AppInfo::Title();
    const QFileInfo file(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + title
                         + u'/' + title + QLatin1String(".conf"));
    return file.isFile() || !file.exists();
}

// A value that is missing, or was damaged into something that is no number,
// gives the default.
float readValue(QSettings &settings, const char *key, float fallback)
{
    bool ok = false;
    const float value = settings.value(QLatin1String(key), QString::number(fallback)).toString().toFloat(&ok);
    return ok && std::isfinite(value) ? value : fallback;
}

// Whole numbers are kept as their plain digits.
QString text(float value)
{
    if (value == std::floor(value) && std::fabs(value) < 1e9f)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 9);
}

} // namespace

namespace Placement {

void restore(QWidget *window)
{
    QSettings settings = storeIsUsable() ? settingsStore() : QSettings(QString(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Settings"));
    // Each value is applied before the next is read.
    window->move(Twips::toPixelsX(readValue(settings, "MainLeft", 1000)), window->y());
    window->move(window->x(), Twips::toPixelsY(readValue(settings, "MainTop", 1000)));
    const int frameWidth = window->frameGeometry().width() - window->width();
    const int frameHeight = window->frameGeometry().height() - window->height();
    window->resize(Twips::toPixelsX(readValue(settings, "MainWidth", 6500)) - frameWidth, window->height());
    window->resize(window->width(), Twips::toPixelsY(readValue(settings, "MainHeight", 6500)) - frameHeight);
}

void store(const QWidget *window)
{
    if (window->isMinimized() || !storeIsUsable())
        return;
    const QRect frame = window->frameGeometry();
    QSettings settings = settingsStore();
    settings.beginGroup(QStringLiteral("Settings"));
    settings.setValue(QStringLiteral("MainLeft"), text(float(Twips::fromPixelsX(frame.x()))));
    settings.setValue(QStringLiteral("MainTop"), text(float(Twips::fromPixelsY(frame.y()))));
    settings.setValue(QStringLiteral("MainWidth"), text(float(Twips::fromPixelsX(frame.width()))));
    settings.setValue(QStringLiteral("MainHeight"), text(float(Twips::fromPixelsY(frame.height()))));
}

} // namespace Placement
