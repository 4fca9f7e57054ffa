#include "platform/files/TextFile.h"

#include "platform/encoding/PageAdvice.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int code)
{
    return qt_error_string(code);
}

QString notARegularFile()
{
    return QCoreApplication::translate("TextFile", "Not a regular file");
}

// The system's own words for it would leave the user guessing how large a
// file may be.
QString tooLarge()
{
    return QCoreApplication::translate("TextFile", "File too large: the largest file that can be opened is %1 MB")
        .arg(TextFile::MaximumSize / (1024 * 1024));
}

class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

namespace TextFile {

FileResult read(const QString &path, QByteArray *bytes)
{
    // Opening without blocking lets a FIFO with no writer be refused instead
    // of waiting for one; the checks are made on what was opened, so the path
    // cannot be swapped in between.
    const QByteArray name = QFile::encodeName(path);
    Descriptor file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0)
        return {false, systemError(errno)};
    struct stat status;
    if (::fstat(file.get(), &status) != 0)
        return {false, systemError(errno)};
    if (S_ISDIR(status.st_mode))
        return {false, systemError(EISDIR)};
    if (!S_ISREG(status.st_mode))
        return {false, notARegularFile()};
    if (status.st_size > MaximumSize)
        return {false, tooLarge()};
    ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);

    // The size is only a hint: a file can grow while it is read, and some
    // (those under /proc) report none.
    constexpr qsizetype Chunk = 1 << 20;
    QByteArray content;
    content.reserve(qsizetype(status.st_size) + Chunk);
    PageAdvice::preferHugePages(content.data(), content.capacity());
    for (;;) {
        if (content.size() > MaximumSize)
            return {false, tooLarge()};
        const qsizetype at = content.size();
        content.resize(at + Chunk);
        const ssize_t count = ::read(file.get(), content.data() + at, Chunk);
        if (count < 0 && errno == EINTR) {
            content.resize(at);
            continue;
        }
        if (count < 0) {
            const int code = errno;
            return {false, systemError(code)};
        }
        content.resize(at + count);
        if (count == 0)
            break;
    }
    *bytes = std::move(content);
    return {true, {}};
}

FileResult write(const QString &path, const QByteArray &bytes)
{
    return write(path, [&bytes](const Put &put) { return put(bytes); });
}

FileResult write(const QString &path, const std::function<bool(const Put &put)> &produce)
{
    // Saving replaces the file by renaming a new one over it, which would
    // turn a device or a FIFO into a plain file; only files are replaced.
    const QFileInfo target(path);
    if (target.isDir())
        return {false, systemError(EISDIR)};
    if (target.exists() && !target.isFile())
        return {false, notARegularFile()};

    // Qt's permissions mix in what the current user may do (root may write a
    // read-only file), so the mode is taken from the file itself.
    struct stat status
    {
    };
    const bool replaced = ::stat(QFile::encodeName(path).constData(), &status) == 0;

    // Unbuffered, so that a write cut short (a full disk, a file size limit)
    // is seen here: through the buffer it would be dropped without an error
    // and the short file committed.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {false, file.errorString()};
    QString reason;
    const Put put = [&file, &reason](QByteArrayView run) {
        for (qsizetype done = 0; done < run.size();) {
            const qint64 count = file.write(run.data() + done, run.size() - done);
            if (count <= 0) {
                reason = file.errorString();
                return false;
            }
            done += count;
        }
        return true;
    };
    if (!produce(put)) {
        file.cancelWriting();
        return {false, reason};
    }
    if (!file.commit())
        return {false, file.errorString()};
    // The new file would otherwise keep the owner's write bit, which the save
    // adds so that it can write: the file keeps the mode it had.
    if (replaced)
        ::chmod(QFile::encodeName(path).constData(), status.st_mode & 07777);
    return {true, {}};
}

} // namespace TextFile
