/*
 * Writes and reads a document's journal of edits: a header carrying the entry's token, then
 * checksummed records appended one write at a time. make() builds every new journal under a random
 * name, copies in any records carried over, and renames it into place. append() then adds records
 * through the descriptor it keeps, and tracks the file's size so that a failed write can be cut
 * back. replay() reads a whole journal into memory, checks each record, and applies the fitting
 * ones to the entry's text through a gap buffer, stopping at the first torn or damaged record.
 */
#include "documents/RecoveryJournal.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

// The eight bytes every journal starts with; the token follows at offset 8 and the header's
// checksum at 16, for HeaderSize (24) bytes in all.
const char Magic[8] = {'V', 'M', 'J', 'O', 'U', 'R', 'N', '1'};
constexpr qint64 RecordHead = 8;   // length and checksum
// Example: a record adding two characters has length 32 + 4 = 36 and takes 8 + 36 = 44 bytes of
// the file.
constexpr qint64 RecordFixed = 32; // number, position, removed, length after

QString tr(const char *text)
{
    return QCoreApplication::translate("RecoveryJournal", text);
}

// The zlib CRC-32 of size bytes, started from zlib's initial value; append() and replay() extend
// it over the record body with a second crc32 call.
quint32 checksum(const char *data, qint64 size)
{
    return quint32(::crc32(::crc32(0L, nullptr, 0), reinterpret_cast<const Bytef *>(data), uInt(size)));
}

template <typename T>
void put(char *at, T value)
{
    qToLittleEndian(value, at);
}

template <typename T>
T take(const char *at)
{
    return qFromLittleEndian<T>(at);
}

// Mark, token, then a CRC-32 over those first 16 bytes; bytes 20 to 23 stay zero.
QByteArray header(quint64 token)
{
    QByteArray bytes(RecoveryJournal::HeaderSize, '\0');
    std::memcpy(bytes.data(), Magic, sizeof Magic);
    put<quint64>(bytes.data() + 8, token);
    put<quint32>(bytes.data() + 16, checksum(bytes.constData(), 16));
    return bytes;
}

// Loops until every byte is written and retries on EINTR; a zero or failed write returns false and
// leaves errno to the caller.
bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t count = ::write(fd, data, size_t(size));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        data += count;
        size -= count;
    }
    return true;
}

// Reads with pread at an explicit offset, so the descriptor's own file position is not used;
// reaching the end of the file early returns false.
bool readAll(int fd, qint64 offset, char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t count = ::pread(fd, data, size_t(size), offset);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        data += count;
        offset += count;
        size -= count;
    }
    return true;
}

// The text being replayed, with a gap at the last edit: edits made one after
// another near each other, as typing makes them, move few characters, where
// replacing them in a string would move the whole text after each.
class GapText
{
public:
    // The gap starts empty, at the end of the text.
    explicit GapText(const QString &text)
        : m_chars(text.cbegin(), text.cend())
        , m_gapStart(m_chars.size())
        , m_gapEnd(m_chars.size())
    {
    }

    qint64 size() const { return qint64(m_chars.size() - (m_gapEnd - m_gapStart)); }

    // Example: on "hello" with the gap at 5, replace(1, 2, "X", 1) moves the gap to 1, widens it
    // over "el" to 1..3, writes X at 1 and leaves the gap at 2..3, so text() gives "hXlo". The
    // caller must already have checked position and removed against size(); added holds
    // addedLength UTF-16LE units.
    void replace(qint64 position, qint64 removed, const char *added, qint64 addedLength)
    {
        moveGap(size_t(position));
        m_gapEnd += size_t(removed);
        if (m_gapEnd - m_gapStart < size_t(addedLength))
            widen(size_t(addedLength));
        for (qint64 i = 0; i < addedLength; ++i)
            m_chars[m_gapStart + size_t(i)] = QChar(take<quint16>(added + 2 * i));
        m_gapStart += size_t(addedLength);
    }

    QString text() const
    {
        QString text;
        text.reserve(size());
        text.append(m_chars.data(), qsizetype(m_gapStart));
        text.append(m_chars.data() + m_gapEnd, qsizetype(m_chars.size() - m_gapEnd));
        return text;
    }

private:
    // Only the characters between the old and the new gap start cross the gap, so an edit near the
    // last one moves few characters.
    void moveGap(size_t position)
    {
        if (position < m_gapStart) {
            const size_t count = m_gapStart - position;
            std::memmove(m_chars.data() + m_gapEnd - count, m_chars.data() + position, count * sizeof(QChar));
            m_gapStart -= count;
            m_gapEnd -= count;
        } else if (position > m_gapStart) {
            const size_t count = position - m_gapStart;
            std::memmove(m_chars.data() + m_gapStart, m_chars.data() + m_gapEnd, count * sizeof(QChar));
            m_gapStart += count;
            m_gapEnd += count;
        }
    }

    // Reallocates with the room asked for plus half the current size and 64 more, keeping the text
    // before the gap at the front and the text after it at the back. Example: 100 slots and room
    // 10 give 100 + 10 + 50 + 64 = 224 slots.
    void widen(size_t room)
    {
        const size_t after = m_chars.size() - m_gapEnd;
        const size_t grown = m_chars.size() + room + m_chars.size() / 2 + 64;
        std::vector<QChar> chars(grown);
        std::memcpy(chars.data(), m_chars.data(), m_gapStart * sizeof(QChar));
        std::memcpy(chars.data() + grown - after, m_chars.data() + m_gapEnd, after * sizeof(QChar));
        m_chars.swap(chars);
        m_gapEnd = grown - after;
    }

    std::vector<QChar> m_chars;
    size_t m_gapStart;
    size_t m_gapEnd;
};

} // namespace

RecoveryJournal::RecoveryJournal(int fd, qint64 size)
    : m_fd(fd)
    , m_size(size)
{
}

RecoveryJournal::~RecoveryJournal()
{
    ::close(m_fd);
}

std::shared_ptr<RecoveryJournal> RecoveryJournal::create(int folder, const QString &name, quint64 token,
                                                         const RecoveryJournal *from, qint64 offset, FileResult *result)
{
    // Without from, the copy range is offset..offset, which is empty, so only a header is written;
    // with it, the records from offset to the end of from's file are copied.
    return make(folder, name, token, from ? from->m_fd : -1, offset, from ? from->m_size : offset, result);
}

std::shared_ptr<RecoveryJournal> RecoveryJournal::carry(int folder, const QString &name, quint64 token,
                                                        const QString &file, qint64 offset, FileResult *result)
{
    // The left-behind file is opened read-only and never through a link. Its header is not copied:
    // make() writes a new one with this token, and copies only bytes HeaderSize..offset.
    const int source = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (source < 0) {
        *result = {false, qt_error_string(errno)};
        return nullptr;
    }
    auto journal = make(folder, name, token, source, HeaderSize, offset, result);
    ::close(source);
    return journal;
}

std::shared_ptr<RecoveryJournal> RecoveryJournal::make(int folder, const QString &name, quint64 token, int sourceFd,
                                                       qint64 from, qint64 to, FileResult *result)
{
    const QByteArray target = QFile::encodeName(name);
    QByteArray temporary;
    int fd = -1;
    // Up to 16 random names are tried; only a name collision (EEXIST) tries again, and any other
    // error stops at once.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = target + ".new-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        fd = ::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        *result = {false, qt_error_string(errno)};
        return nullptr;
    }
    // Every failure after the temporary file exists removes it, so the target name keeps whatever
    // it held before.
    const auto fail = [&](int code) {
        ::close(fd);
        ::unlinkat(folder, temporary.constData(), 0);
        *result = {false, qt_error_string(code)};
        return nullptr;
    };
    const QByteArray head = header(token);
    if (!writeAll(fd, head.constData(), head.size()))
        return fail(errno ? errno : ENOSPC);
    // Records not yet in the entry move along; they are few, since the entry
    // was written just now.
    if (sourceFd >= 0 && to > from) {
        QByteArray records(to - from, Qt::Uninitialized);
        if (!readAll(sourceFd, from, records.data(), records.size()))
            return fail(errno ? errno : EIO);
        if (!writeAll(fd, records.constData(), records.size()))
            return fail(errno ? errno : ENOSPC);
    }
    // The rename comes last, so the target name never holds a journal without its header and
    // copied records.
    if (::renameat(folder, temporary.constData(), folder, target.constData()) != 0)
        return fail(errno);
    ::lseek(fd, 0, SEEK_END);
    *result = {true, {}};
    // The size counts the header and the copied records, which is where append() cuts back to
    // after a failure. Example: from 24 to 500 gives 24 + 476 = 500.
    return std::shared_ptr<RecoveryJournal>(new RecoveryJournal(fd, HeaderSize + qMax<qint64>(0, to - from)));
}

// Builds the record in m_record (length, checksum, fixed fields, added characters); m_size
// advances only after the whole record has been written.
bool RecoveryJournal::append(quint64 number, qint64 position, qint64 removed, qint64 lengthAfter, QStringView added)
{
    const qint64 length = RecordFixed + 2 * added.size();
    m_record.resize(RecordHead + length);
    char *at = m_record.data();
    put<quint32>(at, quint32(length));
    put<quint64>(at + 8, number);
    put<quint64>(at + 16, quint64(position));
    put<quint64>(at + 24, quint64(removed));
    put<quint64>(at + 32, quint64(lengthAfter));
    qToLittleEndian<quint16>(added.utf16(), added.size(), at + RecordHead + RecordFixed);
    // The checksum covers the length too, so that a length damaged into
    // another never passes for a record.
    quint32 sum = checksum(at, 4);
    sum = quint32(::crc32(sum, reinterpret_cast<const Bytef *>(at + RecordHead), uInt(length)));
    put<quint32>(at + 4, sum);
    // One write: the record is in the system whole, or the file is cut back
    // to where it was.
    if (!writeAll(m_fd, m_record.constData(), m_record.size())) {
        // Cutting back to m_size removes whatever part of the record got out before the failure;
        // the position is moved back too, so the next append lands where this record should have
        // gone.
        if (::ftruncate(m_fd, m_size) == 0)
            ::lseek(m_fd, m_size, SEEK_SET);
        return false;
    }
    m_size += m_record.size();
    // A large paste leaves no large buffer behind.
    if (m_record.capacity() > (1 << 16))
        m_record = QByteArray();
    return true;
}

bool RecoveryJournal::sync() const
{
    // fdatasync flushes the file's data, and whatever metadata is needed to read it back, such as
    // its size.
    return ::fdatasync(m_fd) == 0;
}

// A missing file is no error: the Replay comes back with Ending::None and the text untouched. A
// file that is there but cannot be opened or read, or whose header is wrong, is Damaged.
RecoveryJournal::Replay RecoveryJournal::replay(const QString &path, quint64 token, quint64 base, QString *text)
{
    Replay replay;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) {
            replay.ending = Replay::Ending::Damaged;
            replay.why = qt_error_string(errno);
        }
        return replay;
    }
    struct stat status
    {
    };
    QByteArray bytes;
    // The whole file is read into memory by its stat size; anything but a regular file fails here.
    const bool read = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)
        && (bytes.resize(qsizetype(status.st_size)), readAll(fd, 0, bytes.data(), bytes.size()));
    ::close(fd);
    const auto damaged = [&replay](const QString &why) {
        replay.ending = Replay::Ending::Damaged;
        replay.why = why;
        return replay;
    };
    if (!read)
        return damaged(tr("The journal of edits cannot be read"));
    if (bytes.size() < HeaderSize || std::memcmp(bytes.constData(), Magic, sizeof Magic) != 0
        || take<quint32>(bytes.constData() + 16) != checksum(bytes.constData(), 16))
        return damaged(tr("It is not a journal of edits"));
    // Left by an entry that went while another came under the same name:
    // nothing of this one.
    if (take<quint64>(bytes.constData() + 8) != token)
        return replay;

    // The text is written back even after a break, so it holds every edit applied before it and
    // never part of one.
    GapText edited(*text);
    // Until a record applies, last stays base and sound stays at the end of the header.
    replay.last = base;
    replay.sound = HeaderSize;
    replay.ending = Replay::Ending::Clean;
    const char *const data = bytes.constData();
    const qint64 end = bytes.size();
    for (qint64 at = HeaderSize; at < end;) {
        // What is cut short, or only zeros where the system had not yet put
        // the bytes, is the record being written when the power went.
        const auto rest = [&] {
            for (qint64 i = at; i < end; ++i) {
                if (data[i] != 0)
                    return false;
            }
            return true;
        };
        // With fewer than 8 bytes left no length can be read, and a length running past the end of
        // the file is a record cut short; both count as Torn.
        const qint64 length = end - at >= RecordHead ? qint64(take<quint32>(data + at)) : -1;
        if (length < 0 || at + RecordHead + length > end) {
            replay.ending = Replay::Ending::Torn;
            break;
        }
        quint32 sum = checksum(data + at, 4);
        sum = quint32(::crc32(sum, reinterpret_cast<const Bytef *>(data + at + RecordHead), uInt(length)));
        // A length below the fixed part, or an odd one, cannot hold whole UTF-16 units. A bad
        // record followed only by zeros counts as torn; anything else after it means the file is
        // damaged, and nothing more is applied.
        if (length < RecordFixed || length % 2 != 0 || sum != take<quint32>(data + at + 4)) {
            if (rest()) {
                replay.ending = Replay::Ending::Torn;
            } else {
                replay.ending = Replay::Ending::Damaged;
                replay.why = tr("Edit %1 of the journal is damaged").arg(replay.last + 1);
            }
            break;
        }
        const char *record = data + at + RecordHead;
        const quint64 number = take<quint64>(record);
        const qint64 position = qint64(take<quint64>(record + 8));
        const qint64 removed = qint64(take<quint64>(record + 16));
        const qint64 lengthAfter = qint64(take<quint64>(record + 24));
        const qint64 addedLength = (length - RecordFixed) / 2;
        at += RecordHead + length;
        // Edits the entry's text already holds.
        if (number <= base) {
            // Skipped records still count as sound, so a journal carried up to sound keeps them.
            replay.sound = at;
            continue;
        }
        const qint64 size = edited.size();
        // An applied edit must follow the last one by number, stay inside the text, and leave the
        // length it recorded. Example: on a 10-character text, position 4 with 3 removed and 2
        // added must give lengthAfter 9.
        if (number != replay.last + 1 || position < 0 || removed < 0 || position > size || removed > size - position
            || size - removed + addedLength != lengthAfter) {
            replay.ending = Replay::Ending::Damaged;
            replay.why = tr("Edit %1 of the journal does not fit the text").arg(number);
            break;
        }
        edited.replace(position, removed, record + RecordFixed, addedLength);
        replay.last = number;
        replay.sound = at;
        ++replay.applied;
    }
    *text = edited.text();
    return replay;
}
