#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// One program that the benchmark starts and measures: its Qt application,
// its window, when it counts as ready, and what it measures then. Every
// probe defines describeProbe(); the main() they share (ProbeMain.cpp)
// starts the program, says "ready" by the same rule for each (see
// ReadyWatch.h), measures and reports (see ChildReport.h).
struct Probe
{
    struct Mode
    {
        QString name;      // the first argument; empty for a program of one mode
        QString arguments; // the rest, as the usage line names them
        std::function<bool(const QStringList &arguments)> accepts;
        // Once the program is ready; what it returns is the exit status.
        std::function<int(const QStringList &arguments)> measure;
    };

    QString program;                   // as the usage line names it
    bool widgets = true;               // a QApplication, or a QCoreApplication
    bool sharesOpenGlContexts = false; // as the web engine needs, set before the application exists
    // Once the application exists, before the arguments are read.
    std::function<void()> prepare;
    // Shows the program's window. Without window, the program measures as
    // soon as it has started, or, with nothing to measure, runs until ended.
    std::function<void()> start;
    // The window that must be shown and painted, asked for each time, and
    // whatever else must hold for the program to be ready.
    std::function<QWidget *()> window;
    std::function<bool()> alsoReady;
    // Once the event loop has ended.
    std::function<void()> finish;
    QList<Mode> modes;
};

Probe describeProbe();
