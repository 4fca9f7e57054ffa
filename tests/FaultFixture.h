#pragma once

#include "ScriptedHosts.h"
#include "documents/frmDocument.h"
#include "platform/editor/RichTextBox.h"
#include "shell/frmMain.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

// What the file fault tests share: a document with text of its own, files set
// up byte by byte, and a look at a folder that shows anything left behind.
namespace FaultFixture {

// A fresh temporary folder that a test's unprivileged child can reach too;
// null when none could be made.
inline std::unique_ptr<QTemporaryDir> reachableFolder()
{
    auto dir = std::make_unique<QTemporaryDir>();
    if (!dir->isValid() || !QFile::setPermissions(dir->path(), QFile::Permissions(0x7755)))
        return nullptr;
    return dir;
}

inline frmDocument *openDocument(frmMain &main, const QString &caption, const QString &text, bool modified)
{
    frmDocument *document = main.NewDocumentWindow();
    document->setCaption(caption);
    document->rtfText->setPlainText(text);
    document->rtfText->document()->setModified(modified);
    return document;
}

// About size bytes of markup in lines of some length, none quite alike.
inline QString pageOfSize(qsizetype size, int lineLength = 60)
{
    QString text;
    text.reserve(size + lineLength);
    for (int line = 0; text.size() < size; ++line)
        text += QStringLiteral("<p>%1</p>\n").arg(line, lineLength - 8, 10, QLatin1Char('0'));
    return text;
}

inline bool writeFile(const QString &path, const QByteArray &bytes, QFile::Permissions mode = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return mode == QFile::Permissions() || file.setPermissions(mode);
}

// The bytes of a regular file, or a word for whatever else is there.
inline QByteArray contents(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return "(absent)";
    if (info.isDir())
        return "(folder)";
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "(unreadable: " + file.errorString().toUtf8() + ")";
    return file.readAll();
}

// Every name below folder with its kind and size, so that a stray temporary
// file or a truncated one shows.
inline QStringList listing(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString name = info.filePath().mid(folder.size());
        if (info.isSymLink())
            entries << name + QStringLiteral(" -> ") + info.symLinkTarget();
        else if (info.isDir())
            entries << name + QLatin1Char('/');
        else
            entries << QStringLiteral("%1 %2").arg(name).arg(info.size());
    }
    entries.sort();
    return entries;
}

// The tests run as root, whom permission bits do not stop; a child that has
// become the unprivileged "nobody" meets them as a user does.
constexpr uid_t nobody = 65534;

inline bool becomeNobody()
{
    return ::setgroups(0, nullptr) == 0 && ::setgid(nobody) == 0 && ::setuid(nobody) == 0;
}

// What a child reports about the document after a command.
inline QStringList report(const frmDocument *document, const ScriptedMessages &messages)
{
    QStringList shown;
    for (const ScriptedMessages::Shown &box : messages.shown)
        shown << box.text;
    return {document->windowTitle(), document->rtfText->toPlainText(),
            document->rtfText->document()->isModified() ? QStringLiteral("modified") : QStringLiteral("saved"),
            shown.join(QLatin1String("\n--\n")), QString::number(messages.shown.size())};
}

} // namespace FaultFixture
