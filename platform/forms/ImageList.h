#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

// A holder of same-sized pictures that toolbars draw their buttons from. Each
// picture may carry a key; toolbar buttons name their picture by that key.
class ImageList : public QObject
{
    Q_OBJECT

public:
    ImageList(const QSize &imageSize, const QColor &maskColor, QObject *parent = nullptr);

    QSize ImageSize() const { return m_imageSize; }
    QColor MaskColor() const { return m_maskColor; }

    // Pictures without transparency of their own have the mask colour made
    // transparent; the key may be empty.
    void Add(const QString &key, const QIcon &picture);

    int Count() const { return int(m_images.size()); }
    QString Key(int index) const;
    // The picture under that key, compared exactly; a null icon if none has it.
    QIcon Image(const QString &key) const;
    QIcon Image(int index) const;

private:
    struct Entry
    {
        QString key;
        QIcon picture;
    };

    QSize m_imageSize;
    QColor m_maskColor;
    QList<Entry> m_images;
};
