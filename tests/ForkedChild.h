#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QStringList>
#include <functional>
#include <optional>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// A forked copy of the test process that does one piece of work and tells the
// parent what it saw. Whatever the child does to itself (a lower limit, another
// user, a crash, a hang) stays with it; the parent only waits and looks.
class ForkedChild
{
public:
    // The child runs work, then ends without running any exit handler.
    explicit ForkedChild(const std::function<void(ForkedChild &)> &work)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            m_fd = fds[1];
            work(*this);
            ::_exit(0);
        }
        ::close(fds[1]);
        m_fd = m_pid > 0 ? fds[0] : -1;
        if (m_pid < 0)
            ::close(fds[0]);
    }

    ~ForkedChild()
    {
        if (m_pid > 0 && !m_reaped) {
            ::kill(m_pid, SIGKILL);
            wait();
        }
        if (m_fd >= 0)
            ::close(m_fd);
    }

    ForkedChild(const ForkedChild &) = delete;
    ForkedChild &operator=(const ForkedChild &) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }

    // In the child: one message for the parent.
    void send(const QStringList &message)
    {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << message;
        const quint32 size = quint32(bytes.size());
        writeAll(reinterpret_cast<const char *>(&size), sizeof size);
        writeAll(bytes.constData(), bytes.size());
    }

    // In the parent: the child's next message, or nothing once the child has
    // closed its end or timeoutMs has passed without a word. The time is a
    // guard against a child that hangs, after which it is killed.
    std::optional<QStringList> receive(int timeoutMs = 60000)
    {
        quint32 size = 0;
        if (!readAll(reinterpret_cast<char *>(&size), sizeof size, timeoutMs))
            return std::nullopt;
        QByteArray bytes(qsizetype(size), Qt::Uninitialized);
        if (!readAll(bytes.data(), bytes.size(), timeoutMs))
            return std::nullopt;
        QStringList message;
        QDataStream stream(bytes);
        stream >> message;
        return message;
    }

    bool hung() const { return m_hung; }

    void kill(int signal = SIGKILL) { ::kill(m_pid, signal); }

    // Waits for the child to end; the signal that ended it, or 0 when it
    // ended by itself.
    int wait()
    {
        if (!m_reaped) {
            while (::waitpid(m_pid, &m_status, 0) < 0 && errno == EINTR) { }
            m_reaped = true;
        }
        return WIFSIGNALED(m_status) ? WTERMSIG(m_status) : 0;
    }

    // Why the child said nothing: it waits for the child to end, so it belongs
    // in a branch taken on failure, not in the message of a QVERIFY2, which is
    // worked out beforehand.
    QString howItEnded()
    {
        const int signal = wait();
        if (m_hung)
            return QStringLiteral("the child hung and was killed");
        if (signal)
            return QStringLiteral("the child was ended by signal %1 (%2)").arg(signal).arg(strsignal(signal));
        return QStringLiteral("the child exited with status %1").arg(WEXITSTATUS(m_status));
    }

private:
    void writeAll(const char *data, qsizetype size)
    {
        while (size > 0) {
            const ssize_t written = ::write(m_fd, data, size_t(size));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return;
            data += written;
            size -= written;
        }
    }

    bool readAll(char *data, qsizetype size, int timeoutMs)
    {
        while (size > 0) {
            pollfd pending{m_fd, POLLIN, 0};
            const int ready = ::poll(&pending, 1, timeoutMs);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready == 0) {
                m_hung = true;
                kill();
                return false;
            }
            const ssize_t got = ::read(m_fd, data, size_t(size));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            data += got;
            size -= got;
        }
        return true;
    }

    pid_t m_pid = -1;
    int m_fd = -1;
    int m_status = 0;
    bool m_reaped = false;
    bool m_hung = false;
};
