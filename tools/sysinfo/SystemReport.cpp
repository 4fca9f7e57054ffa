/*
 * Gathers facts about the running machine into named lines and formats them as aligned text.
 * collect reads /proc/cpuinfo and /proc/meminfo once each, passes the raw bytes to the small
 * parsers in the anonymous namespace and to memInfoKilobytes, and adds lines for the kernel,
 * screens and Qt from Qt's own queries. text then pads every name to the longest one. Missing or
 * unreadable sources give fallback values rather than errors, so collect always returns some line
 * for each fact.
 */
#include "SystemReport.h"

#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QSet>
#include <QSysInfo>
#include <QThread>
#include <QtGlobal>

namespace {

QByteArray readProcFile(const char *path)
{
    // Files under /proc report a size of zero, so they are read to their end
    // rather than by size; the cap keeps a strange one from growing without end.
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A file that cannot be opened gives an empty array, which the parsers treat as holding no
    // fields.
    return file.read(1 << 20);
}

QString cpuField(const QByteArray &line)
{
    const qsizetype colon = line.indexOf(':');
    // Takes the text after the first colon, so "model name\t: Foo CPU" gives "Foo CPU"; a line
    // with no colon gives an empty string.
    return colon < 0 ? QString() : QString::fromUtf8(line.mid(colon + 1)).trimmed();
}

QString processorName(const QByteArray &cpuInfo)
{
    for (const QByteArray &line : cpuInfo.split('\n')) {
        // The first of these lines with a non-empty value wins, whichever name it uses.
        if (line.startsWith("model name") || line.startsWith("Model") || line.startsWith("Hardware")) {
            const QString name = cpuField(line);
            if (!name.isEmpty())
                return name;
        }
    }
    // Reached when no such line has a value, including when /proc/cpuinfo could not be read.
    return QSysInfo::currentCpuArchitecture();
}

// Each core is named once by its package and core numbers; where those are
// not given the count is unknown (0).
int physicalCores(const QByteArray &cpuInfo)
{
    QSet<QString> cores;
    QString package;
    for (const QByteArray &line : cpuInfo.split('\n')) {
        // The last seen package number is kept for the core lines that follow it, so two packages
        // that both list core id 0 give "0/0" and "1/0", which counts as 2.
        if (line.startsWith("physical id"))
            package = cpuField(line);
        else if (line.startsWith("core id"))
            cores.insert(package + u'/' + cpuField(line));
    }
    return int(cores.size());
}

QString megabytes(qint64 kilobytes)
{
    if (kilobytes < 0)
        return QStringLiteral("unknown");
    // Whole megabytes by integer division, so 2047 kB shows as 1 MB.
    return QStringLiteral("%1 MB").arg(QLocale::c().toString(kilobytes / 1024));
}

QString screenLine(const QScreen *screen)
{
    // Geometry is in device-independent pixels, so scaling by the pixel ratio gives physical
    // pixels: 1280 x 720 at ratio 2 shows as 2560 x 1440.
    const QSize size = screen->geometry().size() * screen->devicePixelRatio();
    return QStringLiteral("%1 x %2 pixels, %3 dpi, %4 Hz (%5)")
        .arg(size.width())
        .arg(size.height())
        .arg(qRound(screen->logicalDotsPerInch()))
        .arg(qRound(screen->refreshRate()))
        .arg(screen->name().isEmpty() ? QStringLiteral("unnamed") : screen->name());
}

} // namespace

namespace SystemReport {

Lines collect()
{
    Lines lines;
    lines.append({QStringLiteral("Operating system"), QSysInfo::prettyProductName()});
    lines.append({QStringLiteral("Kernel"), QSysInfo::kernelType() + u' ' + QSysInfo::kernelVersion()});
    lines.append({QStringLiteral("Architecture"), QSysInfo::currentCpuArchitecture()});

    const QByteArray cpuInfo = readProcFile("/proc/cpuinfo");
    lines.append({QStringLiteral("Processor"), processorName(cpuInfo)});
    const int cores = physicalCores(cpuInfo);
    const QString threads = QString::number(QThread::idealThreadCount());
    lines.append(
        {QStringLiteral("Cores"), cores > 0 ? QStringLiteral("%1 (%2 threads)").arg(cores).arg(threads) : threads});

    const QByteArray memInfo = readProcFile("/proc/meminfo");
    lines.append({QStringLiteral("Memory"), megabytes(memInfoKilobytes(memInfo, "MemTotal"))});
    lines.append({QStringLiteral("Memory available"), megabytes(memInfoKilobytes(memInfo, "MemAvailable"))});

    const QList<QScreen *> screens = QGuiApplication::screens();
    // Displays are numbered from 1 in the order Qt lists them.
    for (qsizetype i = 0; i < screens.size(); ++i)
        lines.append({QStringLiteral("Display %1").arg(i + 1), screenLine(screens.at(i))});
    if (screens.isEmpty())
        lines.append({QStringLiteral("Display"), QStringLiteral("none")});

    lines.append(
        {QStringLiteral("Qt"),
         QStringLiteral("%1 (built with %2)").arg(QString::fromLatin1(qVersion()), QStringLiteral(QT_VERSION_STR))});
    return lines;
}

QString text(const Lines &lines)
{
    qsizetype width = 0;
    for (const auto &line : lines)
        width = qMax(width, line.first.size());
    QString result;
    for (const auto &line : lines)
        result += (line.first + u':').leftJustified(width + 2) + line.second + u'\n';
    return result;
}

qint64 memInfoKilobytes(const QByteArray &memInfo, const QByteArray &field)
{
    // The colon in the prefix stops a field name from matching a longer name that starts with it.
    const QByteArray prefix = field + ':';
    for (const QByteArray &line : memInfo.split('\n')) {
        if (!line.startsWith(prefix))
            continue;
        QByteArray number = line.mid(prefix.size()).trimmed();
        if (number.endsWith(" kB"))
            number.chop(3);
        bool ok = false;
        const qint64 value = number.trimmed().toLongLong(&ok);
        // Only the first matching line is used; a value that does not parse or is negative gives
        // -1, which megabytes shows as "unknown".
        return ok && value >= 0 ? value : -1;
    }
    return -1;
}

} // namespace SystemReport
