#pragma once

#include <QToolBar>

class ImageList;

// A toolbar of image-only buttons drawn from an image list. Each button has a
// key, which is all that its click passes on; separators raise no click.
class ToolBar : public QToolBar
{
    Q_OBJECT

public:
    explicit ToolBar(ImageList *imageList, QWidget *parent = nullptr);

    void AddSeparators(int count);
    // The button and its widget are named after the key, so that they can be
    // found again by it.
    QAction *AddButton(const QString &key, const QString &toolTip, const QString &imageKey);

    static QString Key(const QAction *button);

signals:
    void ButtonClick(QAction *button);

private:
    ImageList *m_imageList;
};
