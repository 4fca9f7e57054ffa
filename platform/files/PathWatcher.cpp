#include "platform/files/PathWatcher.h"

#include "platform/files/FileStamp.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

namespace {

QString folderOf(const QString &file)
{
    return QFileInfo(file).absolutePath();
}

} // namespace

PathWatcher::PathWatcher(QObject *parent)
    : QObject(parent)
{
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &PathWatcher::fileChanged);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &PathWatcher::folderChanged);
}

// Owned by the application, so that it goes before the event loop's notifiers do.
PathWatcher &PathWatcher::instance()
{
    static QPointer<PathWatcher> shared;
    if (!shared)
        shared = new PathWatcher(QCoreApplication::instance());
    return *shared;
}

void PathWatcher::watch(const QString &file)
{
    if (file.isEmpty())
        return;
    if (m_files[file]++ == 0)
        rewatch(file);
    const QString folder = folderOf(file);
    if (m_folders[folder]++ == 0 && QFileInfo(folder).isDir())
        m_watcher.addPath(folder);
}

void PathWatcher::unwatch(const QString &file)
{
    const auto found = m_files.find(file);
    if (found == m_files.end())
        return;
    if (--found.value() == 0) {
        m_files.erase(found);
        m_inodes.remove(file);
        if (m_watcher.files().contains(file))
            m_watcher.removePath(file);
    }
    const auto folder = m_folders.find(folderOf(file));
    if (folder != m_folders.end() && --folder.value() == 0) {
        if (m_watcher.directories().contains(folder.key()))
            m_watcher.removePath(folder.key());
        m_folders.erase(folder);
    }
}

void PathWatcher::fileChanged(const QString &file)
{
    if (!m_files.contains(file))
        return;
    rewatch(file);
    emit changed(file);
}

void PathWatcher::folderChanged(const QString &folder)
{
    if (!m_watcher.directories().contains(folder) && QFileInfo(folder).isDir())
        m_watcher.addPath(folder);
    // A copy: a receiver may stop watching while the notices go out.
    const QList<QString> files = m_files.keys();
    for (const QString &file : files) {
        if (m_files.contains(file) && folderOf(file) == folder) {
            rewatch(file);
            emit changed(file);
        }
    }
}

// The watch follows the file, not its name. When the file was deleted it has
// gone; when another was renamed over it, it may stay with the old file while
// that is still open somewhere. Either way it is set on the file now there.
void PathWatcher::rewatch(const QString &file)
{
    const FileStamp now = FileStamp::of(file);
    const quint64 inode = now.exists ? now.inode : 0;
    const bool watched = m_watcher.files().contains(file);
    if (watched && m_inodes.value(file) == inode)
        return;
    if (watched)
        m_watcher.removePath(file);
    m_inodes.remove(file);
    if (now.exists && QFileInfo(file).isFile() && m_watcher.addPath(file))
        m_inodes.insert(file, inode);
}
