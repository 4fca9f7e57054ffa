#pragma once

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QPointer>
#include <QWidget>

namespace TestSupport {

// A file's bytes, or a marker that no file of that content could hold.
inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Deletes every top-level window; some of them own others, so each is held in
// a guard that notices when an earlier deletion took it along. A window with a
// parent (a combo box's list, a dialog) goes with its parent: deleted first,
// it would leave the parent holding a dangling pointer.
inline void deleteAllWindows()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->parentWidget())
            windows.append(w);
    }
    for (const QPointer<QWidget> &w : windows)
        delete w.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace TestSupport
