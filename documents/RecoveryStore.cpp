/*
 * Keeps recovery entries on disk: the recovery folder holds one folder per run, named by UTC time
 * and process id and locked while the run lives. The per-run calls do nothing useful until open()
 * succeeds. An entry is a first line holding a mark and the text's byte count, a compact JSON
 * description line, then the text as UTF-8, with its journal beside it. At start, leftBehind()
 * locks dead runs' folders, lists their readable entries and sets unreadable ones aside with a
 * note; adopt() moves a chosen entry and its journal's sound part into this run's folder.
 */
#include "documents/RecoveryStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QRandomGenerator>
#include <QStringEncoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString EntrySuffix = QStringLiteral(".entry");
const QString JournalSuffix = QStringLiteral(".journal");
// Files being written carry this in their name until they are renamed into
// place; one left behind is what a crash cut off.
const QString WritingMark = QStringLiteral(".new-");
const QString LockName = QStringLiteral("owner.lock");
const QString DamagedName = QStringLiteral("damaged");
// The first line is this mark, SizeDigits decimal digits giving the text's byte count, and a
// newline.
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
    // Parents are made first, recursing up until a path is its own parent; a folder that exists
    // already is accepted whatever its mode.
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

// Opens the folder name inside parent, making it when it is not there, as
// long as it is a folder of this user's own: a symbolic link in its place, or
// another user's folder, could lead the entries anywhere. shown is its path,
// for the reason.
int openOwnFolder(int parent, const QString &shown, QString *why)
{
    const QByteArray name = QFile::encodeName(QFileInfo(shown).fileName());
    // A name that is there already is fine here; whether it is a folder, a link or the user's own
    // is settled by the open and the owner check below.
    if (::mkdirat(parent, name.constData(), 0700) != 0 && errno != EEXIST) {
        *why = tr("The folder %1 could not be made: %2").arg(shown, systemError(errno));
        return -1;
    }
    // O_NOFOLLOW makes the open fail with ELOOP on a link; the fstatat names a link as such even
    // when the open fails another way.
    const int fd = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        struct stat status
        {
        };
        if (errno == ELOOP
            || (::fstatat(parent, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode)))
            *why = tr("The folder %1 is a symbolic link").arg(shown);
        else
            *why = tr("The folder %1 could not be made: %2").arg(shown, systemError(errno));
        return -1;
    }
    struct stat status
    {
    };
    // The owner is compared with the effective user id.
    if (::fstat(fd, &status) != 0 || status.st_uid != ::geteuid()) {
        ::close(fd);
        *why = tr("The folder %1 belongs to another user").arg(shown);
        return -1;
    }
    return fd;
}

QString randomName(const QString &name)
{
    // Example: "document-3.entry" becomes "document-3.entry.new-" followed by a random 64-bit
    // number in base 36.
    return name + WritingMark + QString::number(QRandomGenerator::global()->generate64(), 36);
}

// The name of an entry's journal, from the entry's.
QString journalFor(const QString &entry)
{
    // Example: "/x/document-3.entry" gives "/x/document-3.journal".
    return entry.left(entry.size() - EntrySuffix.size()) + JournalSuffix;
}

bool existsAt(int folder, const QString &name)
{
    struct stat status
    {
    };
    // With AT_SYMLINK_NOFOLLOW a link counts as existing even when it points nowhere.
    return ::fstatat(folder, QFile::encodeName(name).constData(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

// A file for reading, never through a link.
int openToRead(const QString &file)
{
    return ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
}

QJsonObject describe(const RecoveryHeader &header)
{
    // The date goes out as UTC ISO text with milliseconds; the disk size and modification time go
    // as JSON numbers.
    return {
        {QStringLiteral("caption"), header.caption},
        {QStringLiteral("path"), header.path},
        {QStringLiteral("encoding"), QString::fromLatin1(header.format.encoding)},
        {QStringLiteral("byteOrderMark"), header.format.byteOrderMark},
        {QStringLiteral("lineEnding"), header.format.lineEnding},
        {QStringLiteral("changed"), header.changed.toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("diskSize"), double(header.diskSize)},
        {QStringLiteral("diskModified"), double(header.diskModified)},
        // As text: a double holds no 64-bit number whole.
        {QStringLiteral("journal"), QString::number(header.journal, 16)},
        {QStringLiteral("journalBase"), QString::number(header.journalBase)},
        {QStringLiteral("textLength"), QString::number(header.textLength)},
    };
}

// Returns false, with header partly filled, when a required string is missing, the line ending is
// not \n, \r\n or \r, the caption is empty, the date cannot be read, or the encoding is unknown. A
// missing disk size or time reads as -1.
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
    // An entry with none of these, or any that cannot be read, has no journal.
    bool journal = false, base = false, length = false;
    header->journal = object.value(QStringLiteral("journal")).toString().toULongLong(&journal, 16);
    header->journalBase = object.value(QStringLiteral("journalBase")).toString().toULongLong(&base);
    header->textLength = object.value(QStringLiteral("textLength")).toString().toLongLong(&length);
    // The three journal fields stand or fall together; a negative text length counts as unreadable
    // too.
    if (!journal || !base || !length || header->textLength < 0) {
        header->journal = 0;
        header->journalBase = 0;
        header->textLength = -1;
    }
    // Only a name the encoder knows can save the text again.
    return !header->caption.isEmpty() && header->changed.isValid()
        && QStringEncoder(header->format.encoding.constData()).isValid();
}

// A zero-byte write sets errno to ENOSPC, so every false comes with an error code the caller can
// report.
bool putAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t count = ::write(fd, data, size_t(size));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            if (count == 0)
                errno = ENOSPC;
            return false;
        }
        data += count;
        size -= count;
    }
    return true;
}

} // namespace

QString RecoveryStore::defaultRoot()
{
    // Follows the XDG base directory rule: an unset, empty or relative XDG_STATE_HOME falls back
    // to ~/.local/state.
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
    // release() removes a folder only when it is empty, so entries of this run or of adopted runs
    // stay for the next start.
    if (m_session)
        release(*m_session);
    for (Held &held : m_adopted)
        release(held);
    if (m_rootFd >= 0)
        ::close(m_rootFd);
}

QString RecoveryStore::damagedFolder() const
{
    return m_root + QLatin1Char('/') + DamagedName;
}

FileResult RecoveryStore::open()
{
    // Once a session exists, a second call does nothing.
    if (m_session)
        return {true, {}};
    // The state folder itself may be anywhere the user chose, links and all;
    // below it, every folder is checked.
    const QString program = QFileInfo(m_root).absolutePath();
    // m_root's parent is the program folder and its parent the state folder; only the state folder
    // is made by makeFolder and opened following links.
    const QString state = QFileInfo(program).absolutePath();
    if (const FileResult made = makeFolder(state); !made.ok)
        return made;
    const int stateFd = ::open(QFile::encodeName(state).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (stateFd < 0)
        return {false, tr("The folder %1 could not be made: %2").arg(program, systemError(errno))};
    QString why;
    const int programFd = openOwnFolder(stateFd, program, &why);
    ::close(stateFd);
    if (programFd < 0)
        return {false, why};
    const int rootFd = openOwnFolder(programFd, m_root, &why);
    ::close(programFd);
    if (rootFd < 0)
        return {false, why};
    // An earlier open that failed after this point may have left m_rootFd set; it is closed and
    // replaced.
    if (m_rootFd >= 0)
        ::close(m_rootFd);
    m_rootFd = rootFd;

    // The name starts with the UTC time to the millisecond, then the process id, so run folders
    // listed by name come in order of their start.
    const QString name = QStringLiteral("%1-%2")
                             .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddThhmmsszzz")))
                             .arg(QCoreApplication::applicationPid());
    auto session = std::make_unique<Held>();
    session->folder = m_root + QLatin1Char('/') + name;
    session->fd = openOwnFolder(m_rootFd, session->folder, &why);
    if (session->fd < 0)
        return {false, why};
    // Without the lock another start could take this folder for one left behind, so the folder is
    // removed again; rmdir removes it only if it is empty.
    if (!lock(*session)) {
        ::close(session->fd);
        ::unlinkat(m_rootFd, QFile::encodeName(name).constData(), AT_REMOVEDIR);
        return {false, tr("The folder %1 could not be locked").arg(session->folder)};
    }
    m_session = std::move(session);
    return {true, {}};
}

// The lock names this machine and its boot: readable by the user alone, like
// the entries.
bool RecoveryStore::lock(Held &held)
{
    held.lock = std::make_unique<QLockFile>(held.folder + QLatin1Char('/') + LockName);
    // Only the death of its owner makes a lock stale, however old it is.
    held.lock->setStaleLockTime(0);
    // tryLock(0) does not wait: a lock held elsewhere fails at once.
    if (!held.lock->tryLock(0)) {
        held.lock.reset();
        return false;
    }
    // The lock file is opened again only to set its mode to 0600; a failure here leaves the lock
    // held.
    const int fd = ::openat(held.fd, QFile::encodeName(LockName).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
    return true;
}

QString RecoveryStore::entryPath(int id) const
{
    // Empty until open() has succeeded.
    return m_session ? m_session->folder + QLatin1Char('/') + entryName(id) : QString();
}

QString RecoveryStore::entryName(int id)
{
    return QStringLiteral("document-%1%2").arg(id).arg(EntrySuffix);
}

QString RecoveryStore::journalName(int id)
{
    return QStringLiteral("document-%1%2").arg(id).arg(JournalSuffix);
}

QString RecoveryStore::journalOf(const QString &entryFile)
{
    return journalFor(entryFile);
}

int RecoveryStore::folder() const
{
    return m_session ? m_session->fd : -1;
}

FileResult RecoveryStore::write(int id, const RecoveryHeader &header, const TextSnapshot &text, bool durable) const
{
    if (!m_session)
        return {false, tr("No recovery folder is open")};
    return write(m_session->fd, entryName(id), header, text, durable);
}

FileResult RecoveryStore::write(const QString &file, const RecoveryHeader &header, const QString &text)
{
    const QFileInfo info(file);
    // For a file outside the session: its parent folder is opened by path, following links, and
    // the write is always durable.
    const int folder = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return {false, systemError(errno)};
    const FileResult result = write(folder, info.fileName(), header, TextSnapshot(text), true);
    ::close(folder);
    return result;
}

FileResult RecoveryStore::write(int folder, const QString &name, const RecoveryHeader &header, const TextSnapshot &text,
                                bool durable)
{
    QByteArray temporary;
    int fd = -1;
    // Random temporary names, up to 16; only EEXIST retries.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = QFile::encodeName(randomName(name));
        fd = ::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return {false, systemError(errno)};
    ::fchmod(fd, 0600);
    // errno is taken before close() and unlinkat() can change it.
    const auto fail = [&] {
        const int code = errno;
        ::close(fd);
        ::unlinkat(folder, temporary.constData(), 0);
        return FileResult{false, systemError(code)};
    };
    // The size goes in once the text is out; its place is kept meanwhile.
    const QByteArray head = Magic + QByteArray(SizeDigits, '0') + '\n'
        + QJsonDocument(describe(header)).toJson(QJsonDocument::Compact) + '\n';
    // While the text is written the first line holds the mark and sixteen zeros; a crash at this
    // point leaves only a file under the temporary name, which leftBehind() deletes.
    if (!putAll(fd, head.constData(), head.size()))
        return fail();
    qint64 written = 0;
    // written sums the size of every run passed to the callback, and that total is the byte count
    // the first line records.
    const bool whole = text.toUtf8([&](QByteArrayView run) {
        written += run.size();
        return putAll(fd, run.data(), run.size());
    });
    if (!whole)
        return fail();
    // Example: 1234 bytes become "0000000000001234", written in place right after the mark.
    const QByteArray digits = QByteArray::number(written).rightJustified(SizeDigits, '0');
    if (::pwrite(fd, digits.constData(), size_t(digits.size()), Magic.size()) != digits.size())
        return fail();
    // Only a durable write waits for the disk; otherwise the data may still be in the system's
    // cache when the rename makes it visible.
    if (durable && ::fdatasync(fd) != 0)
        return fail();
    // An error reported by close() also fails the write; fd is cleared since the descriptor is
    // released either way.
    if (::close(fd) != 0) {
        fd = -1;
        const int code = errno;
        ::unlinkat(folder, temporary.constData(), 0);
        return {false, systemError(code)};
    }
    // Renamed over whatever had the name: a link there is replaced, not
    // followed.
    if (::renameat(folder, temporary.constData(), folder, QFile::encodeName(name).constData()) != 0) {
        const int code = errno;
        ::unlinkat(folder, temporary.constData(), 0);
        return {false, systemError(code)};
    }
    // Flushing the folder makes the rename itself survive a power cut.
    if (durable)
        ::fsync(folder);
    return {true, {}};
}

// Makes an entry written with durable false durable: its data first, then the folder that names
// it. Without a session it does nothing; a missing entry still flushes the folder.
void RecoveryStore::sync(int id) const
{
    if (!m_session)
        return;
    const int fd = ::openat(m_session->fd, QFile::encodeName(entryName(id)).constData(),
                            O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        ::fdatasync(fd);
        ::close(fd);
    }
    ::fsync(m_session->fd);
}

void RecoveryStore::remove(int id) const
{
    if (m_session)
        ::unlinkat(m_session->fd, QFile::encodeName(entryName(id)).constData(), 0);
}

void RecoveryStore::removeJournal(int id) const
{
    if (m_session)
        ::unlinkat(m_session->fd, QFile::encodeName(journalName(id)).constData(), 0);
}

// Checks the layout without reading the text: the first line must be exactly the mark, 16 digits
// and a newline; the second, at most 1 MiB, must be a JSON object readDescription accepts. The
// file size must equal where the text starts plus the recorded count; example: text starting at
// byte 300 with a count of 1000 needs a 1300-byte file.
FileResult RecoveryStore::readHeader(const QString &file, RecoveryEntry *entry)
{
    const int fd = openToRead(file);
    if (fd < 0)
        return {false, errno == ELOOP ? tr("It is a symbolic link") : systemError(errno)};
    QFile in;
    if (!in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {false, in.errorString()};
    }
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
    // The text starts right after the description line.
    entry->textOffset = in.pos();
    entry->textBytes = textBytes;
    if (in.size() != entry->textOffset + textBytes)
        return {
            false,
            tr("It holds %1 bytes of text where it should hold %2").arg(in.size() - entry->textOffset).arg(textBytes)};
    return {true, {}};
}

FileResult RecoveryStore::readText(const RecoveryEntry &entry, QString *text, RecoveryJournal::Replay *replay)
{
    // The file is reopened by path, and its size is checked against the layout readHeader found,
    // so a file changed since it was listed is refused.
    const int fd = openToRead(entry.file);
    if (fd < 0)
        return {false, systemError(errno)};
    QFile in;
    if (!in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {false, in.errorString()};
    }
    if (in.size() != entry.textOffset + entry.textBytes || !in.seek(entry.textOffset))
        return {false, tr("It changed since it was listed")};
    const QByteArray bytes = in.read(entry.textBytes);
    if (bytes.size() != entry.textBytes)
        return {false, in.errorString()};
    // Decoding is strict: any invalid UTF-8 fails the read.
    QStringDecoder utf8(QStringDecoder::Utf8);
    *text = utf8.decode(bytes);
    if (utf8.hasError())
        return {false, tr("Its text is not UTF-8")};
    // The journal's edits fit the text it was kept for, and no other; the
    // entry's own text stands whatever became of the journal.
    RecoveryJournal::Replay replayed;
    if (entry.header.journal != 0) {
        // textLength counts UTF-16 units of the entry's own text; only a text of exactly that
        // length is handed to the journal.
        if (text->size() != entry.header.textLength) {
            // A length that does not match, with no journal file present, leaves the ending None.
            if (QFileInfo::exists(journalFor(entry.file))) {
                replayed.ending = RecoveryJournal::Replay::Ending::Damaged;
                replayed.why = tr("The text is not the one its journal of edits was kept for");
            }
        } else {
            replayed = RecoveryJournal::replay(journalFor(entry.file), entry.header.journal, entry.header.journalBase,
                                               text);
        }
    }
    if (replay)
        *replay = replayed;
    return {true, {}};
}

QList<RecoveryEntry> RecoveryStore::leftBehind(QStringList *setAsideNames)
{
    QList<RecoveryEntry> entries;
    // Needs open() to have opened the recovery folder; before that nothing is found.
    if (m_rootFd < 0)
        return entries;
    const QDir root(m_root);
    const QString own = m_session ? QFileInfo(m_session->folder).fileName() : QString();
    // Folders come sorted by name, which for run folders is their start order; links are left out.
    for (const QString &name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name)) {
        if (name == DamagedName || name == own)
            continue;
        Held held;
        held.folder = root.filePath(name);
        // A link or another user's folder is no run's of this user.
        const int fd = ::openat(m_rootFd, QFile::encodeName(name).constData(),
                                O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat status
        {
        };
        if (fd < 0)
            continue;
        if (::fstat(fd, &status) != 0 || status.st_uid != ::geteuid()) {
            ::close(fd);
            continue;
        }
        held.fd = fd;
        // A lock held by a live process keeps that run's entries its own.
        if (!lock(held)) {
            ::close(fd);
            continue;
        }
        const QDir folder(held.folder);
        // Hidden and system files are listed too, so leftovers of any name are seen.
        const QStringList files = folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QString &file : files) {
            const QString path = folder.filePath(file);
            if (file == LockName)
                continue;
            // What is left of a write that the crash cut off; the entry it
            // would have replaced is still there. A journal whose entry never
            // came holds edits of a text nobody kept.
            if (file.contains(WritingMark)
                || (file.endsWith(JournalSuffix)
                    && !files.contains(file.left(file.size() - JournalSuffix.size()) + EntrySuffix))) {
                // Only files named the way this store names them are deleted; anything else is
                // merely skipped.
                if (file.startsWith(QLatin1String("document-")))
                    ::unlinkat(fd, QFile::encodeName(file).constData(), 0);
                continue;
            }
            if (!file.endsWith(EntrySuffix))
                continue;
            RecoveryEntry entry;
            // An unreadable entry is moved to the damaged folder together with its journal; the
            // new path is reported when the caller asks for names.
            const FileResult read = readHeader(path, &entry);
            if (read.ok)
                entries.append(entry);
            else if (const QString moved = setAside(path, read.error); !moved.isEmpty() && setAsideNames)
                setAsideNames->append(moved);
        }
        // The folder stays locked, with its descriptor open, while its entries are settled.
        m_adopted.push_back(std::move(held));
    }
    // Released at once when nothing of them is left to settle.
    for (auto it = m_adopted.begin(); it != m_adopted.end();) {
        // Entries set aside no longer count here; release() then removes the folder only if
        // nothing else is left in it.
        if (QDir(it->folder).entryList({QLatin1Char('*') + EntrySuffix}, QDir::Files).isEmpty()) {
            release(*it);
            it = m_adopted.erase(it);
        } else {
            ++it;
        }
    }
    return entries;
}

FileResult RecoveryStore::adopt(const RecoveryEntry &entry, int id, const RecoveryJournal::Replay &replay,
                                std::shared_ptr<RecoveryJournal> *journal)
{
    if (!m_session)
        return {false, tr("No recovery folder is open")};
    using Ending = RecoveryJournal::Replay::Ending;
    const QString oldJournal = journalFor(entry.file);
    journal->reset();
    // The sound part of the journal is in this run's folder before the entry
    // moves: a crash in between leaves both where they were. A journal with
    // nothing sound in it is none; a fresh snapshot follows.
    const bool anySound = replay.sound > RecoveryJournal::HeaderSize;
    // The journal is carried up to sound when any record is sound. Otherwise it is made empty
    // unless the replay ended Damaged, in which case *journal stays empty. Example: sound 500
    // copies bytes 24..500 of the old journal into the new one.
    if (entry.header.journal != 0 && (anySound || replay.ending != Ending::Damaged)) {
        FileResult made;
        if (anySound)
            *journal = RecoveryJournal::carry(m_session->fd, journalName(id), entry.header.journal, oldJournal,
                                              replay.sound, &made);
        else
            *journal = RecoveryJournal::create(m_session->fd, journalName(id), entry.header.journal, nullptr, 0,
                                               &made);
        if (!made.ok)
            return made;
    }
    // A damaged journal is kept in the damaged folder instead of being deleted below.
    if (replay.ending == Ending::Damaged && (QFileInfo::exists(oldJournal) || QFileInfo(oldJournal).isSymLink()))
        moveAside(oldJournal, replay.why);
    const QString target = entryPath(id);
    // The entry is renamed by path; on failure the new journal is dropped and removed, so the old
    // entry and journal remain the only copy.
    if (::rename(QFile::encodeName(entry.file).constData(), QFile::encodeName(target).constData()) != 0) {
        const int code = errno;
        journal->reset();
        removeJournal(id);
        return {false, systemError(code)};
    }
    // The old journal goes only after the entry has moved; one already set aside is no longer
    // there to remove.
    QFile::remove(oldJournal);
    return {true, {}};
}

void RecoveryStore::discard(const RecoveryEntry &entry)
{
    QFile::remove(entry.file);
    QFile::remove(journalFor(entry.file));
}

QString RecoveryStore::setAside(const QString &file, const QString &why)
{
    // Returns the new path, or empty when nothing moved; the journal follows only a moved entry
    // file.
    const QString moved = moveAside(file, why);
    const QString journal = journalFor(file);
    if (!moved.isEmpty() && file.endsWith(EntrySuffix) && (QFileInfo::exists(journal) || QFileInfo(journal).isSymLink()))
        moveAside(journal, tr("its entry could not be read back"));
    return moved;
}

// Into the damaged folder, which must be the user's own too, under a name
// nothing there has.
QString RecoveryStore::moveAside(const QString &file, const QString &why)
{
    if (m_rootFd < 0)
        return {};
    QString unusable;
    // The damaged folder goes through the same link and owner checks as the other folders, and is
    // made when it is missing.
    const int damaged = openOwnFolder(m_rootFd, damagedFolder(), &unusable);
    if (damaged < 0)
        return {};
    const QFileInfo info(file);
    // Example: /r/run/document-3.entry is tried as run-document-3.entry, then
    // run-document-3.entry.2, .3 and so on, until neither that name nor its .note name is taken.
    const QString base = QStringLiteral("%1-%2").arg(info.dir().dirName(), info.fileName());
    QString target = base;
    for (int n = 2; existsAt(damaged, target) || existsAt(damaged, target + QStringLiteral(".note")); ++n)
        target = base + QStringLiteral(".%1").arg(n);
    // With AT_FDCWD, file is taken as a path, and it moves into the damaged folder opened above.
    if (::renameat(AT_FDCWD, QFile::encodeName(file).constData(), damaged, QFile::encodeName(target).constData())
        != 0) {
        ::close(damaged);
        return {};
    }
    // The note goes only under a fresh name, and failing to write it does not undo the move.
    const int note = ::openat(damaged, QFile::encodeName(target + QStringLiteral(".note")).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (note >= 0) {
        const QByteArray text = tr("%1 was set aside, since it could not be read back: %2\n").arg(file, why).toUtf8();
        putAll(note, text.constData(), text.size());
        ::close(note);
    }
    ::close(damaged);
    return damagedFolder() + QLatin1Char('/') + target;
}

// Closes the folder, gives up the lock, then tries to remove the folder, which rmdir leaves in
// place while entries remain. A Held without a lock is only closed.
void RecoveryStore::release(Held &held)
{
    if (held.fd >= 0) {
        ::close(held.fd);
        held.fd = -1;
    }
    if (!held.lock)
        return;
    held.lock->unlock();
    held.lock.reset();
    // Only an empty folder goes: entries still in it wait for the next start.
    if (m_rootFd >= 0)
        ::unlinkat(m_rootFd, QFile::encodeName(QFileInfo(held.folder).fileName()).constData(), AT_REMOVEDIR);
}
