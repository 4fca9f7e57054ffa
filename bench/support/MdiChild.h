#pragma once

#include <QMdiSubWindow>
#include <QWidget>

// The child window that holds widget, if any.
inline QMdiSubWindow *childWindowOf(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *window = qobject_cast<QMdiSubWindow *>(w))
            return window;
    }
    return nullptr;
}

// Every case shows its child windows maximized, on both sides, so that the
// figures do not hang on the size a new window happens to get.
inline void maximizeChild(QWidget *widget)
{
    if (QMdiSubWindow *window = childWindowOf(widget))
        window->showMaximized();
}
