#pragma once

#include <QIcon>

// Toolbar pictures: the desktop's icon theme where it has the icon, otherwise
// a simple drawing of our own, so that no button is ever empty.
namespace ThemeIcons {

// name is a freedesktop icon name ("document-new", "go-previous", ...).
QIcon icon(const QString &name, int size);

} // namespace ThemeIcons
