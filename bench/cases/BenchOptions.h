#pragma once

#include <QString>
#include <QStringList>

// Page downs through a long line, in the cases that time them.
constexpr int PagesScrolled = 5;

// How big and how often: the full benchmark by default, a quick one that
// only shows the cases still run.
struct BenchOptions
{
    double scale = 1.0; // of the input sizes
    int runs = 5;       // of each slow measurement; quick ones run 2n + 1 times
    int idleSeconds = 10;
    QString workDir;         // kept when given, else a temporary folder
    bool inputsOnly = false; // for the end-to-end part, which measures them itself
    QStringList only;        // the parts to run (documents, find, highlighting, processes); all when empty

    bool wants(const char *part) const { return only.isEmpty() || only.contains(QLatin1String(part)); }

    int quickRuns() const { return 2 * runs + 1; }
    // A keystroke takes a few hundredths of a millisecond, so it needs
    // many samples for a steady median: five in each turn.
    int keystrokeTurns() const { return runs + 3; }
};
