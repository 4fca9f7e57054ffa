#include "platform/registry/DosPath.h"

#include <QFileInfo>

namespace DosPath {

QString toNative(const QString &path)
{
    QString native = path;
    native.replace(u'\\', u'/');
    return native;
}

bool isNormalFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(toNative(path));
    // isFile() is true only for regular files (or links to them).
    return info.isFile() && !info.isHidden();
}

} // namespace DosPath
