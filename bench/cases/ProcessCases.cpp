/*
 * Starts each side of a case as a separate program and turns what the run reports into figures set
 * against each other. Starting up and the browser's first page are timed again on every call.
 * Memory and idling each run only when first asked, and are kept, so the rows that read the same
 * group share one run. `collect` records each run's number, or its error, as a sample; `program`
 * finds the programs in one folder.
 */
#include "bench/cases/ProcessCases.h"

#include "bench/support/ChildProcess.h"
#include "bench/support/Samples.h"

#include <QDir>
#include <QUrl>

namespace {

// The limit for a program that only starts and shows a window or one page: one minute.
constexpr int StartTimeoutMs = 60000;
// The limit for runs that load the large input or idle with it: ten minutes.
constexpr int LoadTimeoutMs = 600000;
// Bytes per megabyte, to turn the byte counts the probe reports into the unit the figures use.
constexpr double MB = 1024.0 * 1024.0;

// A failed run adds its error in place of a value, so that a median over these samples can show
// why it is missing.
void collect(const ChildRun &run, double value, Samples *samples)
{
    if (run.ok)
        samples->add(value);
    else
        samples->fail(run.error);
}

} // namespace

ProcessCases::ProcessCases(const QString &programDir, const InputFiles &inputs, const BenchOptions &options)
    : m_programDir(programDir)
    , m_inputs(inputs)
    , m_options(options)
{
}

// Measured on the first call and kept, so the grown, peak and ungrouped rows come from one set of
// probe runs.
const ProcessCases::Memory &ProcessCases::memory()
{
    if (!m_memory)
        m_memory = measureMemory();
    return *m_memory;
}

const ProcessCases::Idle &ProcessCases::idle()
{
    if (!m_idle)
        m_idle = measureIdle();
    return *m_idle;
}

// The bare name joined to the folder: no suffix is added, so the programs must be found there
// under exactly these names.
QString ProcessCases::program(const char *name) const
{
    return QDir(m_programDir).filePath(QString::fromLatin1(name));
}

// The two sides take turns, so that whatever else the machine does at a time
// falls on both; the first turn only brings the libraries into memory.
Measured ProcessCases::startup()
{
    Samples ours, baseline;
    // The loop runs quickRuns() + 1 times, because the first turn is thrown away. With three quick
    // runs there are four turns and three samples a side.
    for (int run = 0; run <= m_options.quickRuns(); ++run) {
        const ChildRun bare = ChildRun::run(program("bench_emptywindow"), {}, StartTimeoutMs);
        const ChildRun probe = ChildRun::run(program("bench_probe"), {QStringLiteral("startup")}, StartTimeoutMs);
        // A failing first turn is still recorded, so its error reaches the table instead of being
        // lost with the warm-up.
        if (run > 0 || !bare.ok || !probe.ok) {
            collect(bare, bare.readyMs, &baseline);
            collect(probe, probe.readyMs, &ours);
        }
    }
    return {Figure::median(ours), Figure::median(baseline)};
}

Measured ProcessCases::browser()
{
    const QString url = QUrl::fromLocalFile(m_inputs.page).toString();
    Samples ours, baseline;
    for (int run = 0; run <= m_options.quickRuns(); ++run) {
        const ChildRun bare = ChildRun::run(program("bench_bare"), {QStringLiteral("webview"), url}, StartTimeoutMs);
        // Each side is kept or dropped on its own: a failed warm-up of one still records that
        // side's error.
        if (run > 0 || !bare.ok)
            collect(bare, bare.number(QStringLiteral("loadMs")), &baseline);
        const ChildRun probe = ChildRun::run(program("bench_probe"), {QStringLiteral("browser"), url}, StartTimeoutMs);
        if (run > 0 || !probe.ok)
            collect(probe, probe.number(QStringLiteral("loadMs")), &ours);
    }
    return {Figure::median(ours), Figure::median(baseline)};
}

ProcessCases::Memory ProcessCases::measureMemory()
{
    // The probe loads the large input and reports how much its memory grew. Both growth figures
    // are set against the file's size on disk.
    const ChildRun probe = ChildRun::run(program("bench_probe"), {QStringLiteral("memory"), m_inputs.large},
                                         LoadTimeoutMs);
    const Figure onDisk = Figure::of(m_inputs.largeBytes / MB, Figure::Unit::Megabytes);
    // Without the probe's numbers, all three rows fail with its error. Each is still given the
    // size on disk as its baseline.
    if (!probe.ok) {
        const Measured failed{Figure::failed(probe.error), onDisk};
        return {failed, failed, failed};
    }
    Memory memory;
    memory.grown = {Figure::of(probe.number(QStringLiteral("growthBytes")) / MB, Figure::Unit::Megabytes), onDisk};
    memory.peak = {Figure::of(probe.number(QStringLiteral("peakGrowthBytes")) / MB, Figure::Unit::Megabytes), onDisk};
    // The same without lines grouped into blocks, against the figure above.
    const ChildRun apart = ChildRun::run(
        program("bench_probe"), {QStringLiteral("memory"), m_inputs.large, QStringLiteral("ungrouped")}, LoadTimeoutMs);
    // The grouped growth is read again from the first run, as the baseline of the ungrouped row.
    // Here it is the number the "grown" row shows.
    const Figure grouped = Figure::of(probe.number(QStringLiteral("growthBytes")) / MB, Figure::Unit::Megabytes);
    memory.ungrouped = {apart.ok ? Figure::of(apart.number(QStringLiteral("growthBytes")) / MB, Figure::Unit::Megabytes)
                                 : Figure::failed(apart.error),
                        grouped};
    return memory;
}

ProcessCases::Idle ProcessCases::measureIdle()
{
    // Both programs get the same arguments: the large input, the idle seconds and the page's URL.
    // This means the two sides idle with the same work open.
    QStringList arguments{QStringLiteral("idle"), m_inputs.large, QString::number(m_options.idleSeconds)};
    arguments << QUrl::fromLocalFile(m_inputs.page).toString();
    const ChildRun probe = ChildRun::run(program("bench_probe"), arguments, LoadTimeoutMs);
    const ChildRun bare = ChildRun::run(program("bench_bare"), arguments, LoadTimeoutMs);
    // A failed run yields a failed figure carrying its error. A failure on one side leaves the
    // other side's figures standing.
    const auto figure = [](const ChildRun &run, const char *key, Figure::Unit unit) {
        return run.ok ? Figure::of(run.number(QString::fromLatin1(key)), unit) : Figure::failed(run.error);
    };
    // The name of the busiest timer, and the list of timers, come only from our side. They are
    // shown as remarks beside the figures.
    const QString busiest = probe.values.value(QStringLiteral("busiest"));
    return {{figure(probe, "busiestPerSecond", Figure::Unit::PerSecond),
             figure(bare, "busiestPerSecond", Figure::Unit::PerSecond), busiest},
            {figure(probe, "allPerSecond", Figure::Unit::PerSecond),
             figure(bare, "allPerSecond", Figure::Unit::PerSecond),
             QStringLiteral("ours: ") + probe.values.value(QStringLiteral("timers"))},
            {figure(probe, "cpuMsPerSecond", Figure::Unit::MillisecondsPerSecond),
             figure(bare, "cpuMsPerSecond", Figure::Unit::MillisecondsPerSecond)}};
}
