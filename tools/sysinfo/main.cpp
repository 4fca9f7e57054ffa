/*
 * Starts the System Information tool, which shows the SystemReport text in a read-only fixed-width
 * window. With --print the same text is written to standard output and the program returns without
 * entering the event loop.
 */
#include "SystemReport.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFontDatabase>
#include <QIcon>
#include <QPlainTextEdit>
#include <QTextStream>

// Vellumark's System Information tool: one plain window that lists what the
// computer is made of.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vellumark-sysinfo"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("System Information"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows the operating system, processor, memory and displays."));
    parser.addHelpOption();
    const QCommandLineOption print(QStringLiteral("print"),
                                   QStringLiteral("Print what the window shows to standard output and exit."));
    parser.addOption(print);
    // Handles --help here, before any window is built.
    parser.process(app);

    QPlainTextEdit window;
    window.setObjectName(QStringLiteral("txtSystemInformation"));
    window.setWindowTitle(QStringLiteral("System Information"));
    window.setWindowIcon(QIcon::fromTheme(QStringLiteral("computer")));
    window.setReadOnly(true);
    window.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The report is collected once at startup and is not refreshed while the window stays open.
    window.setPlainText(SystemReport::text(SystemReport::collect()));
    window.resize(640, 360);
    window.show();

    if (parser.isSet(print)) {
        // The output is read back from the window, so it matches what the window holds.
        QTextStream(stdout) << window.toPlainText();
        return 0;
    }
    return app.exec();
}
