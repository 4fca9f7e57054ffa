#pragma once

#include "platform/files/FileStamp.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class DiskNote;
class DocumentParent;
class PathWatcher;
class frmDocument;

// What a titled document knows of its file: how it looked on disk when the
// text was last loaded from it or saved to it. It watches the file, and when
// another program has written, replaced or deleted it, tells the user as soon
// as the document's window is the active one: an unchanged text is reloaded
// with a note, an edited one is reloaded only if the user says so, and a text
// whose file is gone stays, marked as changed. Nor is a file overwritten that
// changed since then without asking. A file that another program is still
// writing is told of once, when it has been quiet for a moment.
class FileOnDisk : public QObject
{
    Q_OBJECT

public:
    // After the text was loaded from path; before is how the file looked just
    // before it was read, so that a change made while it was read still shows.
    static void loaded(frmDocument *document, const QString &path, const FileStamp &before);
    // After the text was written to path. Only the file that the caption names
    // is the document's own; a save anywhere else leaves the tie as it was.
    static void saved(frmDocument *document, const QString &path);
    // Before the text is written to path: true when that loses nobody's work,
    // or the user agreed that it may.
    static bool mayWrite(DocumentParent &main, frmDocument *document, const QString &path);

    ~FileOnDisk() override;

private:
    explicit FileOnDisk(frmDocument *document);
    static FileOnDisk *of(frmDocument *document);

    void bind(const QString &path, const FileStamp &stamp);
    void lookSoon();
    void look();
    qint64 untilQuiet(const FileStamp &now);
    bool windowIsActive() const;
    void reload(const FileStamp &before, bool unasked);
    bool eventFilter(QObject *watched, QEvent *event) override;

    frmDocument *m_document;
    QPointer<PathWatcher> m_watcher;
    DiskNote *m_note = nullptr;
    QString m_path;
    FileStamp m_stamp; // as last loaded or saved
    FileStamp m_seen;  // as last told about, or agreed to overwrite
    // The file as last found changed, and since when it has looked so.
    FileStamp m_settling;
    QElapsedTimer m_settlingSince;
    QTimer m_quiet;
    bool m_looking = false;
    bool m_lookQueued = false;
};
