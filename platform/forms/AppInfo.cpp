/*
 * Supplies the application's title and version numbers; registerIdentity hands them to Qt, which
 * takes the organization and application names when it places per-user files.
 */
#include "platform/forms/AppInfo.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace AppInfo {

QString Title()
{
    return QStringLiteral("Vellumark");
}

short Major()
{
    return VELLUMARK_VERSION_MAJOR;
}

short Minor()
{
    return VELLUMARK_VERSION_MINOR;
}

short Revision()
{
    return VELLUMARK_VERSION_PATCH;
}

void registerIdentity()
{
    QCoreApplication::setOrganizationName(Title());
    QCoreApplication::setApplicationName(Title());
    // Joined as major.minor.revision: 1, 4 and 2 give "1.4.2".
    QCoreApplication::setApplicationVersion(QStringLiteral("%1.%2.%3").arg(Major()).arg(Minor()).arg(Revision()));
    QGuiApplication::setDesktopFileName(QStringLiteral("vellumark"));
}

} // namespace AppInfo
