/*
 * Parses the program's arguments and either answers a help or version request or a parsing error
 * with printed text and an exit code, or starts the main window and opens each named file in it.
 * answersOnly scans the raw argv for the same help and version options without a parser, and
 * filePath turns each argument into an absolute path.
 */
#include "shell/CommandLine.h"

#include "documents/FileCommands.h"
#include "shell/Module1.h"
#include "shell/frmMain.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QUrl>
#include <cstdio>

namespace CommandLine {

namespace {

// The usual exit code of a program that was called the wrong way.
constexpr int usageError = 2;

void print(std::FILE *stream, const QString &text)
{
    // Converted to the local 8-bit encoding and flushed at once, so the text is out before the
    // program goes on or exits.
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

QString tr(const char *text)
{
    return QCoreApplication::translate("CommandLine", text);
}

} // namespace

// Returns an exit code when the run should end here (2 for a usage error, 0 after help or
// version), and nullopt once the main window is up with the files opened.
std::optional<int> start(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(tr("Edit HTML source files and view web pages."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  tr("Displays help on commandline options."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     tr("Displays version information."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("files"), tr("Files to open, each a path or a file:// URL."),
                                 QStringLiteral("[files...]"));

    // The program is named as it was called, as the help names it.
    const QString program = arguments.value(0, QStringLiteral("vellumark"));
    if (!parser.parse(arguments)) {
        print(stderr,
              QStringLiteral("%1: %2\n").arg(program, parser.errorText())
                  + tr("Try '%1 --help' for more information.\n").arg(program));
        return usageError;
    }
    if (parser.isSet(help)) {
        print(stdout, parser.helpText());
        return 0;
    }
    if (parser.isSet(version)) {
        print(
            stdout,
            QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion()));
        return 0;
    }

    // Relative paths are taken from the folder that the program started in.
    QStringList files;
    for (const QString &argument : parser.positionalArguments())
        files.append(filePath(argument));

    Module1::Main();
    FileCommands::OpenFiles(*Module1::MainWindow, files);
    return std::nullopt;
}

bool answersOnly(int argc, char **argv)
{
    // The help and version options, as start() knows them.
    const QStringList answered{QStringLiteral("-h"), QStringLiteral("--help"), QStringLiteral("-v"),
                               QStringLiteral("--version")};
    // Starts at 1 to skip the program's own name; the first help or version option met before any
    // "--" decides.
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        // What follows "--" is files, whatever their names.
        if (argument == QLatin1String("--"))
            return false;
        if (answered.contains(argument))
            return true;
    }
    return false;
}

QString filePath(const QString &argument)
{
    const QString folder = QDir::currentPath();
    const QUrl url = QUrl::fromUserInput(argument, folder, QUrl::AssumeLocalFile);
    if (!url.isLocalFile())
        return argument;
    return QDir::cleanPath(QDir(folder).absoluteFilePath(url.toLocalFile()));
}

} // namespace CommandLine
