// The benchmark: generates its inputs, measures each case of the table in
// Cases.cpp against a baseline taken in the same run, and prints one table.
// It fails only when a case could not be measured, never because a figure is
// slow.
#include "bench/cases/BenchOptions.h"
#include "bench/cases/Cases.h"
#include "bench/cases/DocumentCases.h"
#include "bench/cases/FindCases.h"
#include "bench/cases/HighlightCases.h"
#include "bench/cases/ProcessCases.h"
#include "bench/inputs/InputFiles.h"
#include "bench/support/ResultTable.h"
#include "bench/support/Settle.h"

#include "platform/forms/AppInfo.h"
#include "shell/Module1.h"
#include "shell/frmMain.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// With --quick, inputs are 2% of their size. An explicit --scale given alongside still wins, as it
// is read afterwards.
constexpr double QuickScale = 0.02;

BenchOptions parseOptions(int argc, char *argv[])
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Measures Vellumark against bare Qt doing the same work."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption quick(QStringLiteral("quick"),
                                   QStringLiteral("Small inputs and few runs: shows that every case still runs."));
    const QCommandLineOption scale(QStringLiteral("scale"), QStringLiteral("Input sizes times <factor>."),
                                   QStringLiteral("factor"));
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("Runs of each slow case."),
                                  QStringLiteral("n"));
    const QCommandLineOption idle(QStringLiteral("idle"), QStringLiteral("Seconds of the idle case."),
                                  QStringLiteral("seconds"));
    const QCommandLineOption work(QStringLiteral("work"),
                                  QStringLiteral("Write the inputs into <dir> and keep them there."),
                                  QStringLiteral("dir"));
    const QCommandLineOption inputsOnly(QStringLiteral("inputs-only"),
                                        QStringLiteral("Only write the inputs (into --work) and end."));
    const QCommandLineOption only(QStringLiteral("only"),
                                  QStringLiteral("Only the parts named, parted by commas: documents, find, "
                                                 "highlighting, processes."),
                                  QStringLiteral("parts"));
    parser.addOptions({quick, scale, runs, idle, work, inputsOnly, only});
    // The arguments are parsed by hand from argv because no application object exists yet.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // The environment must be set before the real application object exists,
    // so the options are read first; only help and errors need one at once,
    // to name the program, and they end it.
    if (!parser.parse(arguments) || parser.isSet(help) || !parser.positionalArguments().isEmpty()) {
        QCoreApplication naming(argc, argv);
        if (parser.isSet(help))
            parser.showHelp();
        // When parsing succeeded but left positional arguments, errorText() is empty, so a message
        // of its own is given. Any such error exits with status 2.
        const QString error = parser.errorText().isEmpty() ? QStringLiteral("No arguments expected.")
                                                           : parser.errorText();
        std::fprintf(stderr, "%s\n\n%s", qPrintable(error), qPrintable(parser.helpText()));
        std::exit(2);
    }

    BenchOptions options;
    // The quick settings come first, so --runs or --idle given with --quick still take effect. For
    // example, "--quick --runs 5" gives five runs at scale 0.02.
    if (parser.isSet(quick)) {
        options.scale = QuickScale;
        options.runs = 1;
        options.idleSeconds = 1;
    }
    if (parser.isSet(scale))
        options.scale = qBound(0.001, parser.value(scale).toDouble(), 10.0);
    if (parser.isSet(runs))
        options.runs = qMax(1, parser.value(runs).toInt());
    if (parser.isSet(idle))
        options.idleSeconds = qMax(1, parser.value(idle).toInt());
    // Empty when --work is absent; main then uses a temporary folder instead.
    options.workDir = parser.value(work);
    options.inputsOnly = parser.isSet(inputsOnly);
    if (parser.isSet(only))
        options.only = parser.value(only).split(QLatin1Char(','), Qt::SkipEmptyParts);
    return options;
}

// Everything the benchmark and its programs write stays in the work folder:
// the settings store above all, which would otherwise move the user's own
// window placement.
void prepareEnvironment(const QString &workDir)
{
    const QDir dir(workDir);
    // A run leaves its documents' recovery snapshots behind as a crash
    // would, and the next run in the same folder would be offered them and
    // wait on that question.
    QDir(dir.filePath(QStringLiteral("state"))).removeRecursively();
    // The state folder is made again, now empty, after the removal above.
    dir.mkpath(QStringLiteral("config"));
    dir.mkpath(QStringLiteral("runtime"));
    dir.mkpath(QStringLiteral("state"));
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    // The runtime folder is made readable by its owner only. Programs following the XDG rules
    // reject a runtime folder open to others.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    qputenv("XDG_STATE_HOME", dir.filePath(QStringLiteral("state")).toLocal8Bit());
    // A platform already chosen in the environment is kept; otherwise the windows are drawn
    // offscreen, so that no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    // The web engine's sandbox refuses to run as root.
    if (getuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

} // namespace

int main(int argc, char *argv[])
{
    const BenchOptions options = parseOptions(argc, argv);

    // Removed when main returns, taking the inputs with it. A folder given by --work is kept.
    QTemporaryDir temporary;
    const QString workDir = options.workDir.isEmpty() ? temporary.path() : QDir(options.workDir).absolutePath();
    // An empty path means the temporary folder could not be created.
    if (workDir.isEmpty() || !QDir().mkpath(workDir)) {
        std::fprintf(stderr, "bench: no work folder\n");
        return 1;
    }
    // The environment is prepared here, before the application object below exists, as its
    // settings are read from there.
    prepareEnvironment(workDir);

    // This attribute has to be set before the QApplication is created.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    AppInfo::registerIdentity();

    std::fprintf(stderr, "bench: writing inputs into %s\n", qPrintable(workDir));
    QString error;
    // A failure shows only as a non-empty error. The run then ends before any case, with status 1.
    const InputFiles inputs = InputFiles::write(workDir, options.scale, &error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "bench: %s\n", qPrintable(error));
        return 1;
    }
    if (options.inputsOnly)
        return 0;

    Module1::Main();
    Settle::idle(100);
    DocumentCases documents(Module1::MainWindow, inputs, options);
    FindCases find(Module1::MainWindow, workDir, options);
    HighlightCases highlighting(Module1::MainWindow, inputs, options);
    ProcessCases processes(QCoreApplication::applicationDirPath(), inputs, options);
    // Sizes and counts of this run's inputs, handed to caseName with each case's name when the
    // table is filled.
    const QHash<QString, QString> words{
        {QStringLiteral("large"), InputFiles::sizeText(inputs.largeBytes)},
        {QStringLiteral("oneLine"), InputFiles::sizeText(inputs.oneLineBytes)},
        {QStringLiteral("selection"), InputFiles::sizeText(inputs.selectionBytes)},
        {QStringLiteral("find"), InputFiles::sizeText(FindCases::inputSize(options))},
        {QStringLiteral("matches"), QString::number(FindCases::matches(options))},
        {QStringLiteral("idle"), QString::number(options.idleSeconds)},
        {QStringLiteral("pages"), QString::number(PagesScrolled)},
    };

    ResultTable table;
    for (const CasePart &part : benchmarkCases(documents, find, highlighting, processes)) {
        // The main window is closed before any part whose cases run in programs of their own. This
        // happens before the --only check, so it is closed even when that part is skipped.
        if (part.programsOfTheirOwn)
            delete Module1::MainWindow.data();
        if (!options.wants(qPrintable(part.name)))
            continue;
        std::fprintf(stderr, "bench: %s\n", qPrintable(part.name));
        // Cases run in table order. A case reading a shared group measures the whole group on
        // first use, and its later rows reuse it.
        for (const Case &each : part.cases)
            table.add(caseName(each.name, words), each.run(), each.baseline, each.goal, each.remark);
        // A part's finish runs only after all of its cases, so the windows they share stay open
        // until then.
        if (part.finish)
            part.finish();
    }
    delete Module1::MainWindow.data();

    std::printf("Vellumark benchmark: input sizes x%g, %d runs (%d for quick cases), idle %d s, %s platform\n\n",
                options.scale, options.runs, options.quickRuns(), options.idleSeconds,
                qPrintable(QGuiApplication::platformName()));
    // The table goes to standard output, while progress lines went to standard error, so the
    // output holds only the report.
    std::fputs(qPrintable(table.text()), stdout);
    return table.anyFailed() ? 1 : 0;
}
