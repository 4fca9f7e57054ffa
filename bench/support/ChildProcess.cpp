/*
 * Starts a measured program with QProcess and reads its standard output line by line as the lines
 * arrive, turning the ChildReport protocol into a ChildRun. The first "ready" line stamps readyMs
 * against a clock started just before launch, and key=value lines fill values. A reported error
 * value, a crash, a nonzero exit or a passed deadline becomes error. One QDeadlineTimer bounds
 * starting, reading and finishing together.
 */
#include "bench/support/ChildProcess.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

namespace {

QString lastLines(const QByteArray &output, int count)
{
    QStringList lines = QString::fromLocal8Bit(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.mid(qMax(0, int(lines.size()) - count)).join(QStringLiteral(" / "));
}

} // namespace

ChildRun ChildRun::run(const QString &program, const QStringList &arguments, int timeoutMs)
{
    ChildRun result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    const QDeadlineTimer deadline(timeoutMs);
    QElapsedTimer clock;
    clock.start();
    process.start();
    if (!process.waitForStarted(deadline.remainingTime())) {
        result.error = QFileInfo(program).fileName() + QStringLiteral(": ") + process.errorString();
        return result;
    }
    // Lines are taken as they come, so that "ready" is timed when it is written.
    bool finished = false;
    while (!finished) {
        while (process.canReadLine()) {
            const QString line = QString::fromUtf8(process.readLine()).trimmed();
            // Requiring equals > 0 drops lines without "=" and lines with an empty key; a repeated
            // key keeps its last value, because QHash::insert replaces.
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            // Only the first "ready" is timed; a later one is neither timed nor stored.
            if (line == QLatin1String("ready") && result.readyMs < 0)
                result.readyMs = clock.nsecsElapsed() / 1e6;
            else if (equals > 0)
                result.values.insert(line.left(equals), line.mid(equals + 1));
        }
        // Once the process has stopped, the loop goes round again until no whole line is left in
        // the buffer.
        if (process.state() == QProcess::NotRunning)
            finished = !process.canReadLine();
        else if (deadline.hasExpired())
            break;
        else if (!process.waitForReadyRead(int(deadline.remainingTime())))
            process.waitForFinished(int(qMin<qint64>(deadline.remainingTime(), 100)));
    }
    if (!finished) {
        process.kill();
        process.waitForFinished();
        result.error = QStringLiteral("timed out");
        return result;
    }
    // A reported error comes before the exit status: ChildReport::fail writes its reason and exits
    // 1, and that reason is what is kept.
    if (result.values.contains(QStringLiteral("error")))
        result.error = result.values.value(QStringLiteral("error"));
    else if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        result.error =
            QStringLiteral("exit %1: %2").arg(process.exitCode()).arg(lastLines(process.readAllStandardError(), 3));
    result.ok = result.error.isEmpty();
    return result;
}
