#include "documents/RecoveryStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>
#include <QStringEncoder>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString EntrySuffix = QStringLiteral(".entry");
const QString LockName = QStringLiteral("owner.lock");
const QString DamagedName = QStringLiteral("damaged");
const QByteArray Magic = "Vellumark recovery 1 ";
constexpr int SizeDigits = 16;

QString tr(const char *text)
{
    return QCoreApplication::translate("RecoveryStore", text);
}

QString systemError(int code)
{
    return qt_error_string(code);
}

// Each folder on the way is made readable by its owner alone.
FileResult makeFolder(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return {true, {}};
    const QString parent = info.absolutePath();
    if (parent != info.absoluteFilePath()) {
        const FileResult made = makeFolder(parent);
        if (!made.ok)
            return made;
    }
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        return {false, tr("The folder %1 could not be made: %2").arg(path, systemError(errno))};
    return {true, {}};
}

QJsonObject describe(const RecoveryHeader &header)
{
    return {
        {QStringLiteral("caption"), header.caption},
        {QStringLiteral("path"), header.path},
        {QStringLiteral("encoding"), QString::fromLatin1(header.format.encoding)},
        {QStringLiteral("byteOrderMark"), header.format.byteOrderMark},
        {QStringLiteral("lineEnding"), header.format.lineEnding},
        {QStringLiteral("changed"), header.changed.toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("diskSize"), double(header.diskSize)},
        {QStringLiteral("diskModified"), double(header.diskModified)},
    };
}

bool readDescription(const QJsonObject &object, RecoveryHeader *header)
{
    const QJsonValue lineEnding = object.value(QStringLiteral("lineEnding"));
    const QString ending = lineEnding.toString();
    if (!object.value(QStringLiteral("caption")).isString() || !object.value(QStringLiteral("path")).isString()
        || !object.value(QStringLiteral("encoding")).isString() || !lineEnding.isString()
        || (ending != QLatin1String("\n") && ending != QLatin1String("\r\n") && ending != QLatin1String("\r")))
        return false;
    header->caption = object.value(QStringLiteral("caption")).toString();
    header->path = object.value(QStringLiteral("path")).toString();
    header->format.encoding = object.value(QStringLiteral("encoding")).toString().toLatin1();
    header->format.byteOrderMark = object.value(QStringLiteral("byteOrderMark")).toBool();
    header->format.lineEnding = ending;
    header->changed = QDateTime::fromString(object.value(QStringLiteral("changed")).toString(), Qt::ISODateWithMs);
    header->diskSize = qint64(object.value(QStringLiteral("diskSize")).toDouble(-1));
    header->diskModified = qint64(object.value(QStringLiteral("diskModified")).toDouble(-1));
    // Only a name the encoder knows can save the text again.
    return !header->caption.isEmpty() && header->changed.isValid()
        && QStringEncoder(header->format.encoding.constData()).isValid();
}

bool putAll(QSaveFile &file, const char *data, qsizetype size)
{
    while (size > 0) {
        const qint64 count = file.write(data, size);
        if (count <= 0)
            return false;
        data += count;
        size -= count;
    }
    return true;
}

} // namespace

QString RecoveryStore::defaultRoot()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/vellumark");
}

RecoveryStore::RecoveryStore(const QString &root)
    : m_root(root + QStringLiteral("/recovery"))
{
}

RecoveryStore::~RecoveryStore()
{
    if (m_session)
        release(*m_session);
    for (Held &held : m_adopted)
        release(held);
}

QString RecoveryStore::damagedFolder() const
{
    return m_root + QLatin1Char('/') + DamagedName;
}

FileResult RecoveryStore::open()
{
    if (m_session)
        return {true, {}};
    const FileResult made = makeFolder(m_root);
    if (!made.ok)
        return made;
    const QString name = QStringLiteral("%1-%2")
                             .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddThhmmsszzz")))
                             .arg(QCoreApplication::applicationPid());
    auto session = std::make_unique<Held>();
    session->folder = m_root + QLatin1Char('/') + name;
    const FileResult folder = makeFolder(session->folder);
    if (!folder.ok)
        return folder;
    session->lock = std::make_unique<QLockFile>(session->folder + QLatin1Char('/') + LockName);
    // Only the death of its owner makes a lock stale, however old it is.
    session->lock->setStaleLockTime(0);
    if (!session->lock->tryLock(0)) {
        QDir().rmdir(session->folder);
        return {false, tr("The folder %1 could not be locked").arg(session->folder)};
    }
    m_session = std::move(session);
    return {true, {}};
}

QString RecoveryStore::entryPath(int id) const
{
    return m_session ? QStringLiteral("%1/document-%2%3").arg(m_session->folder).arg(id).arg(EntrySuffix) : QString();
}

FileResult RecoveryStore::write(const QString &file, const RecoveryHeader &header, const QString &text)
{
    return write(file, header, TextSnapshot(text));
}

FileResult RecoveryStore::write(const QString &file, const RecoveryHeader &header, const TextSnapshot &text)
{
    // Unbuffered, so that a write cut short by a full disk is seen here.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {false, out.errorString()};
    ::fchmod(out.handle(), 0600);
    // The size goes in once the text is out; its place is kept meanwhile.
    QByteArray head = Magic + QByteArray(SizeDigits, '0') + '\n'
        + QJsonDocument(describe(header)).toJson(QJsonDocument::Compact) + '\n';
    if (!putAll(out, head.constData(), head.size())) {
        const QString reason = out.errorString();
        out.cancelWriting();
        return {false, reason};
    }
    qint64 written = 0;
    const bool whole = text.toUtf8([&](QByteArrayView run) {
        written += run.size();
        return putAll(out, run.data(), run.size());
    });
    if (!whole) {
        const QString reason = out.errorString();
        out.cancelWriting();
        return {false, reason};
    }
    const QByteArray digits = QByteArray::number(written).rightJustified(SizeDigits, '0');
    if (!out.seek(Magic.size()) || !putAll(out, digits.constData(), digits.size())) {
        const QString reason = out.errorString();
        out.cancelWriting();
        return {false, reason};
    }
    if (!out.commit())
        return {false, out.errorString()};
    return {true, {}};
}

void RecoveryStore::remove(const QString &file)
{
    QFile::remove(file);
}

FileResult RecoveryStore::readHeader(const QString &file, RecoveryEntry *entry)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {false, in.errorString()};
    const QByteArray first = in.readLine(Magic.size() + SizeDigits + 2);
    bool sized = false;
    const qint64 textBytes = first.mid(Magic.size(), SizeDigits).toLongLong(&sized);
    if (!first.startsWith(Magic) || first.size() != Magic.size() + SizeDigits + 1 || !first.endsWith('\n') || !sized)
        return {false, tr("It is not a recovery file")};
    const QByteArray second = in.readLine(1 << 20);
    QJsonParseError error;
    const QJsonDocument description = QJsonDocument::fromJson(second, &error);
    if (!second.endsWith('\n') || error.error != QJsonParseError::NoError || !description.isObject()
        || !readDescription(description.object(), &entry->header))
        return {false, tr("Its description of the document cannot be read")};
    entry->file = file;
    entry->textOffset = in.pos();
    entry->textBytes = textBytes;
    if (in.size() != entry->textOffset + textBytes)
        return {
            false,
            tr("It holds %1 bytes of text where it should hold %2").arg(in.size() - entry->textOffset).arg(textBytes)};
    return {true, {}};
}

FileResult RecoveryStore::readText(const RecoveryEntry &entry, QString *text)
{
    QFile in(entry.file);
    if (!in.open(QIODevice::ReadOnly))
        return {false, in.errorString()};
    if (in.size() != entry.textOffset + entry.textBytes || !in.seek(entry.textOffset))
        return {false, tr("It changed since it was listed")};
    const QByteArray bytes = in.read(entry.textBytes);
    if (bytes.size() != entry.textBytes)
        return {false, in.errorString()};
    QStringDecoder utf8(QStringDecoder::Utf8);
    *text = utf8.decode(bytes);
    if (utf8.hasError())
        return {false, tr("Its text is not UTF-8")};
    return {true, {}};
}

QList<RecoveryEntry> RecoveryStore::leftBehind(QStringList *setAsideNames)
{
    QList<RecoveryEntry> entries;
    const QDir root(m_root);
    const QString own = m_session ? QFileInfo(m_session->folder).fileName() : QString();
    for (const QString &name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (name == DamagedName || name == own)
            continue;
        Held held;
        held.folder = root.filePath(name);
        held.lock = std::make_unique<QLockFile>(held.folder + QLatin1Char('/') + LockName);
        held.lock->setStaleLockTime(0);
        // A lock held by a live process keeps that run's entries its own.
        if (!held.lock->tryLock(0))
            continue;
        const QDir folder(held.folder);
        for (const QString &file : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
            const QString path = folder.filePath(file);
            if (file == LockName)
                continue;
            // What is left of a write that the crash cut off; the entry it
            // would have replaced is still there.
            if (!file.endsWith(EntrySuffix)) {
                if (file.startsWith(QLatin1String("document-")))
                    QFile::remove(path);
                continue;
            }
            RecoveryEntry entry;
            const FileResult read = readHeader(path, &entry);
            if (read.ok)
                entries.append(entry);
            else if (const QString moved = setAside(path, read.error); !moved.isEmpty() && setAsideNames)
                setAsideNames->append(moved);
        }
        m_adopted.push_back(std::move(held));
    }
    // Released at once when nothing of them is left to settle.
    for (auto it = m_adopted.begin(); it != m_adopted.end();) {
        if (QDir(it->folder).entryList({QLatin1Char('*') + EntrySuffix}, QDir::Files).isEmpty()) {
            release(*it);
            it = m_adopted.erase(it);
        } else {
            ++it;
        }
    }
    return entries;
}

FileResult RecoveryStore::adopt(const RecoveryEntry &entry, int id)
{
    const QString target = entryPath(id);
    if (target.isEmpty())
        return {false, tr("No recovery folder is open")};
    if (::rename(QFile::encodeName(entry.file).constData(), QFile::encodeName(target).constData()) != 0)
        return {false, systemError(errno)};
    return {true, {}};
}

void RecoveryStore::discard(const RecoveryEntry &entry)
{
    QFile::remove(entry.file);
}

QString RecoveryStore::setAside(const QString &file, const QString &why)
{
    if (!makeFolder(damagedFolder()).ok)
        return {};
    const QFileInfo info(file);
    const QString base = QStringLiteral("%1/%2-%3").arg(damagedFolder(), info.dir().dirName(), info.fileName());
    QString target = base;
    for (int n = 2; QFileInfo::exists(target) || QFileInfo::exists(target + QStringLiteral(".note")); ++n)
        target = base + QStringLiteral(".%1").arg(n);
    if (::rename(QFile::encodeName(file).constData(), QFile::encodeName(target).constData()) != 0)
        return {};
    QFile note(target + QStringLiteral(".note"));
    if (note.open(QIODevice::WriteOnly)) {
        note.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        note.write(tr("%1 was set aside, since it could not be read back: %2\n").arg(file, why).toUtf8());
    }
    return target;
}

void RecoveryStore::release(Held &held)
{
    if (!held.lock)
        return;
    held.lock->unlock();
    held.lock.reset();
    // Only an empty folder goes: entries still in it wait for the next start.
    QDir().rmdir(held.folder);
}
