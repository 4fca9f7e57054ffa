#pragma once

#include <QMdiSubWindow>
#include <QWidget>

// Every case shows its child windows maximized, on both sides, so that the
// figures do not hang on the size a new window happens to get.
inline void maximizeChild(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *window = qobject_cast<QMdiSubWindow *>(w)) {
            window->showMaximized();
            return;
        }
    }
}
