/*
 * Measures start-up, a first web page, memory and idling, each in child programs started afresh:
 * bench_probe for our side and, where there is one, bench_emptywindow or bench_bare for the
 * baseline. run() calls the four cases in turn. Each case starts its children through
 * ChildRun::run, which hands back success, an error and named numbers, turns them into Figures and
 * writes one or more rows into the shared ResultTable. Repeated cases gather each side into
 * Samples and report medians, while memory and idle run each child once. The table is only
 * borrowed here, never deleted.
 */
#include "ProcessCases.h"

#include "ChildProcess.h"
#include "ResultTable.h"
#include "Samples.h"

#include <QDir>
#include <QUrl>

namespace {

// Time allowed to each start-up and browser child, 60 s; the memory and idle children, which open
// the large file, get ten times as long below.
constexpr int StartTimeoutMs = 60000;
constexpr int LoadTimeoutMs = 600000;
// Bytes per megabyte, to turn the children's byte counts into Figure's Megabytes unit: 52428800
// bytes / MB gives 50.
constexpr double MB = 1024.0 * 1024.0;

// A failed run records its error rather than a number, so whatever value a failed run carries
// never reaches the median.
void collect(const ChildRun &run, double value, Samples *samples)
{
    if (run.ok)
        samples->add(value);
    else
        samples->fail(run.error);
}

} // namespace

// The inputs and options are copied, and the table is kept as a plain pointer.
ProcessCases::ProcessCases(const QString &programDir, const InputFiles &inputs, const BenchOptions &options,
                           ResultTable *table)
    : m_programDir(programDir)
    , m_inputs(inputs)
    , m_options(options)
    , m_table(table)
{
}

// ChildRun::run hands back the finished run, so each case's children have ended before the next
// case starts, and no two measured processes overlap.
void ProcessCases::run()
{
    startup();
    browser();
    memory();
    idle();
}

// Joins the bare name to the program folder: "bench_probe" in "/build/bench" gives
// "/build/bench/bench_probe", with no suffix added.
QString ProcessCases::program(const char *name) const
{
    return QDir(m_programDir).filePath(QString::fromLatin1(name));
}

// The two sides take turns, so that whatever else the machine does at a time
// falls on both; the first turn only brings the libraries into memory.
void ProcessCases::startup()
{
    Samples ours, baseline;
    // quickRuns() + 1 turns: with runs = 5 that is 12 turns, of which the first is dropped,
    // leaving 11 samples a side.
    for (int run = 0; run <= m_options.quickRuns(); ++run) {
        const ChildRun bare = ChildRun::run(program("bench_emptywindow"), {}, StartTimeoutMs);
        const ChildRun probe = ChildRun::run(program("bench_probe"), {QStringLiteral("startup")}, StartTimeoutMs);
        // A failed first turn is still collected, so its error shows in the row instead of
        // vanishing with the warm-up turn.
        if (run > 0 || !bare.ok || !probe.ok) {
            collect(bare, bare.readyMs, &baseline);
            collect(probe, probe.readyMs, &ours);
        }
    }
    // The 1.3 is the ratio this row is held to, the same goal the case table gives it.
    m_table->addRatio(QStringLiteral("6 start-up to document 1 ready"), Figure::median(ours), Figure::median(baseline),
                      1.3, QStringLiteral("baseline: empty QMainWindow"));
}

void ProcessCases::browser()
{
    const QString url = QUrl::fromLocalFile(m_inputs.page).toString();
    Samples ours, baseline;
    for (int run = 0; run <= m_options.quickRuns(); ++run) {
        const ChildRun bare = ChildRun::run(program("bench_bare"), {QStringLiteral("webview"), url}, StartTimeoutMs);
        // Unlike start-up, each side's result is collected right after its own run, and each side
        // drops its own first turn.
        if (run > 0 || !bare.ok)
            collect(bare, bare.number(QStringLiteral("loadMs")), &baseline);
        const ChildRun probe = ChildRun::run(program("bench_probe"), {QStringLiteral("browser"), url}, StartTimeoutMs);
        if (run > 0 || !probe.ok)
            collect(probe, probe.number(QStringLiteral("loadMs")), &ours);
    }
    m_table->addRatio(QStringLiteral("7 browser window, local page loaded"), Figure::median(ours),
                      Figure::median(baseline), 1.3, QStringLiteral("baseline: bare QWebEngineView"));
}

void ProcessCases::memory()
{
    const QString name = QStringLiteral("8 memory after opening %1").arg(InputFiles::sizeText(m_inputs.largeBytes));
    // Memory is measured from a single run of the probe, not repeated.
    const ChildRun probe = ChildRun::run(program("bench_probe"), {QStringLiteral("memory"), m_inputs.large},
                                         LoadTimeoutMs);
    // The file's size on disk is the baseline of every memory row below.
    const Figure onDisk = Figure::of(m_inputs.largeBytes / MB, Figure::Unit::Megabytes);
    // A failed probe gives one failed row and returns, so the peak and ungrouped rows are never
    // read from a run that produced no numbers.
    if (!probe.ok) {
        m_table->addRatio(name, Figure::failed(probe.error), onDisk, 6);
        return;
    }
    m_table->addRatio(name, Figure::of(probe.number(QStringLiteral("growthBytes")) / MB, Figure::Unit::Megabytes),
                      onDisk, 6, QStringLiteral("RSS growth vs size on disk"));
    m_table->addInfo(QStringLiteral("8 peak memory while opening"),
                     Figure::of(probe.number(QStringLiteral("peakGrowthBytes")) / MB, Figure::Unit::Megabytes), onDisk,
                     QStringLiteral("peak RSS growth vs size on disk"));
    // The same without lines grouped into blocks, against the figure above.
    const ChildRun apart = ChildRun::run(
        program("bench_probe"), {QStringLiteral("memory"), m_inputs.large, QStringLiteral("ungrouped")}, LoadTimeoutMs);
    // The same growth figure as the first memory row, now serving as the baseline the ungrouped
    // run is compared with.
    const Figure grouped = Figure::of(probe.number(QStringLiteral("growthBytes")) / MB, Figure::Unit::Megabytes);
    // A failed ungrouped run still gives its row, marked failed, beside the grouped figure.
    m_table->addInfo(
        QStringLiteral("10 memory after opening %1, lines not grouped").arg(InputFiles::sizeText(m_inputs.largeBytes)),
        apart.ok ? Figure::of(apart.number(QStringLiteral("growthBytes")) / MB, Figure::Unit::Megabytes)
                 : Figure::failed(apart.error),
        grouped, QStringLiteral("baseline: lines grouped"));
}

void ProcessCases::idle()
{
    // Both children get the same arguments: mode, large file, idle seconds, then the page URL,
    // which bench_bare's idle mode takes as its optional fourth argument.
    QStringList arguments{QStringLiteral("idle"), m_inputs.large, QString::number(m_options.idleSeconds)};
    arguments << QUrl::fromLocalFile(m_inputs.page).toString();
    const QString what = QStringLiteral("document and browser window");
    const ChildRun probe = ChildRun::run(program("bench_probe"), arguments, LoadTimeoutMs);
    const ChildRun bare = ChildRun::run(program("bench_bare"), arguments, LoadTimeoutMs);
    // One side's failure gives a failed figure on that side only; the other side's number still
    // shows.
    const auto figure = [](const ChildRun &run, const char *key, Figure::Unit unit) {
        return run.ok ? Figure::of(run.number(QString::fromLatin1(key)), unit) : Figure::failed(run.error);
    };
    // Empty when the probe reported no such value, and then nothing is added to the row's remark.
    const QString busiest = probe.values.value(QStringLiteral("busiest"));
    // The busiest timer is held to at most one wake-up per second.
    m_table->addLimit(QStringLiteral("9 idle %1 s: busiest timer").arg(m_options.idleSeconds),
                      figure(probe, "busiestPerSecond", Figure::Unit::PerSecond),
                      figure(bare, "busiestPerSecond", Figure::Unit::PerSecond), Figure::of(1, Figure::Unit::PerSecond),
                      what + (busiest.isEmpty() ? QString() : QStringLiteral("; ") + busiest));
    m_table->addInfo(QStringLiteral("9 idle: all timer wake-ups"),
                     figure(probe, "allPerSecond", Figure::Unit::PerSecond),
                     figure(bare, "allPerSecond", Figure::Unit::PerSecond),
                     QStringLiteral("baseline: bare Qt widgets, same content; ours: ")
                         + probe.values.value(QStringLiteral("timers")));
    m_table->addInfo(QStringLiteral("9 idle: CPU time per second"),
                     figure(probe, "cpuMsPerSecond", Figure::Unit::MillisecondsPerSecond),
                     figure(bare, "cpuMsPerSecond", Figure::Unit::MillisecondsPerSecond),
                     QStringLiteral("process and its helpers"));
}
