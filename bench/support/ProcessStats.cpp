#include "bench/support/ProcessStats.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QMultiHash>

#include <unistd.h>

namespace {

QByteArray readProcFile(const QString &path)
{
    QFile file(path);
    // /proc files report a size of 0, so they are read to their end.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 statusKilobytes(const QByteArray &field)
{
    const QByteArray status = readProcFile(QStringLiteral("/proc/self/status"));
    for (const QByteArray &line : status.split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// The fields after the command name, which may itself hold spaces and brackets.
QList<QByteArray> statFields(const QString &pid)
{
    const QByteArray stat = readProcFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype end = stat.lastIndexOf(')');
    return end < 0 ? QList<QByteArray>() : stat.mid(end + 2).split(' ');
}

qint64 cpuTicks(const QList<QByteArray> &fields)
{
    // After the name: state(0) ppid(1) ... utime(11) stime(12).
    return fields.size() > 12 ? fields.at(11).toLongLong() + fields.at(12).toLongLong() : 0;
}

} // namespace

namespace ProcessStats {

qint64 residentBytes()
{
    return statusKilobytes("VmRSS:") * 1024;
}

qint64 peakResidentBytes()
{
    return statusKilobytes("VmHWM:") * 1024;
}

qint64 cpuMilliseconds()
{
    // The web engine's renderers are started by its zygote, not by us, so the
    // whole tree below this process is summed.
    QMultiHash<QByteArray, QByteArray> children;
    QHash<QByteArray, qint64> ticks;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        if (!pid.at(0).isDigit())
            continue;
        const QList<QByteArray> fields = statFields(pid);
        if (fields.size() < 2)
            continue;
        children.insert(fields.at(1), pid.toLatin1());
        ticks.insert(pid.toLatin1(), cpuTicks(fields));
    }
    qint64 total = 0;
    QList<QByteArray> pending{QByteArray::number(qint64(getpid()))};
    while (!pending.isEmpty()) {
        const QByteArray pid = pending.takeLast();
        total += ticks.value(pid);
        pending += children.values(pid);
    }
    return total * 1000 / sysconf(_SC_CLK_TCK);
}

} // namespace ProcessStats
