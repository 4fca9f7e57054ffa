/*
 * Keeps ordered key and icon pairs, each icon rendered at the list's size with the mask colour cut
 * out when it has no alpha.
 */
#include "platform/forms/ImageList.h"

#include <QBitmap>
#include <QPixmap>

ImageList::ImageList(const QSize &imageSize, const QColor &maskColor, QObject *parent)
    : QObject(parent)
    , m_imageSize(imageSize)
    , m_maskColor(maskColor)
{
}

void ImageList::Add(const QString &key, const QIcon &picture)
{
    QPixmap pixmap = picture.pixmap(m_imageSize);
    if (!pixmap.isNull() && !pixmap.hasAlphaChannel())
        pixmap.setMask(pixmap.createMaskFromColor(m_maskColor));
    // A picture that gives no pixmap at that size is kept as it was given.
    m_images.append({key, pixmap.isNull() ? picture : QIcon(pixmap)});
}

QString ImageList::Key(int index) const
{
    return index >= 0 && index < m_images.size() ? m_images.at(index).key : QString();
}

QIcon ImageList::Image(const QString &key) const
{
    for (const Entry &entry : m_images) {
        // An empty key never matches, and among equal keys the first added wins.
        if (!key.isEmpty() && entry.key == key)
            return entry.picture;
    }
    return {};
}

QIcon ImageList::Image(int index) const
{
    return index >= 0 && index < m_images.size() ? m_images.at(index).picture : QIcon();
}
