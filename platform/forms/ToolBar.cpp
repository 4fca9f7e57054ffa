/*
 * Builds an icon-only toolbar whose buttons take their pictures from an ImageList and are sized to
 * that list's images. Each button stores its key in a dynamic property, every click is reported
 * through the one ButtonClick signal with the button, and Key() reads the key back from it.
 */
#include "platform/forms/ToolBar.h"

#include "platform/forms/ImageList.h"

#include <QAction>

namespace {

const char KeyProperty[] = "buttonKey";

} // namespace

ToolBar::ToolBar(ImageList *imageList, QWidget *parent)
    : QToolBar(parent)
    , m_imageList(imageList)
{
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(imageList->ImageSize());
    // The bar stays where it is docked; only its owner shows or hides it.
    setMovable(false);
    setFloatable(false);
}

void ToolBar::AddSeparators(int count)
{
    for (int i = 0; i < count; ++i)
        addSeparator();
}

QAction *ToolBar::AddButton(const QString &key, const QString &toolTip, const QString &imageKey)
{
    auto *button = new QAction(m_imageList->Image(imageKey), key, this);
    button->setObjectName(key);
    button->setToolTip(toolTip);
    button->setProperty(KeyProperty, key);
    addAction(button);
    if (QWidget *widget = widgetForAction(button))
        widget->setObjectName(key);
    connect(button, &QAction::triggered, this, [this, button] { emit ButtonClick(button); });
    return button;
}

QString ToolBar::Key(const QAction *button)
{
    // Gives an empty string for null, and for an action that lacks the property, such as one not
    // made by AddButton.
    return button ? button->property(KeyProperty).toString() : QString();
}
