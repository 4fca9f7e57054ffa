#pragma once

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>

// The operating system's notices of changes to files, shared by everyone who
// watches one: each watcher of its own would cost a notification handle, of
// which a user has only a few, and Qt falls back to polling once they run out.
//
// A file is watched together with its folder. Tools that save by writing a new
// file and renaming it over the old one leave the old file's watch behind
// with the old file, and one that deletes before it writes leaves nothing to
// watch for a while; the folder's notices cover both, and the file's watch is
// taken up again whenever a file is back at its path.
class PathWatcher : public QObject
{
    Q_OBJECT

public:
    static PathWatcher &instance();

    // Counted: a file watched twice is watched until both let it go.
    void watch(const QString &file);
    void unwatch(const QString &file);

signals:
    // Something may have happened to the file (written, replaced, deleted,
    // created); a notice about its folder is passed on for every file in it.
    void changed(const QString &file);

private:
    explicit PathWatcher(QObject *parent);
    void fileChanged(const QString &file);
    void folderChanged(const QString &folder);
    void rewatch(const QString &file);

    QFileSystemWatcher m_watcher;
    QHash<QString, int> m_files; // by the path as given
    QHash<QString, int> m_folders;
    QHash<QString, quint64> m_inodes; // of the file each watch is on
};
