#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace TestSupport {

// Deletes every top-level window; some of them own others, so each is held in
// a guard that notices when an earlier deletion took it along.
inline void deleteAllWindows()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        windows.append(w);
    for (const QPointer<QWidget> &w : windows)
        delete w.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace TestSupport
