#pragma once

#include <QIcon>
#include <QPixmap>

// The product's logo, drawn rather than shipped so that it stays sharp at any
// size and needs no image plugin.
namespace Logo {

QPixmap pixmap(const QSize &size);
QIcon icon();

} // namespace Logo
