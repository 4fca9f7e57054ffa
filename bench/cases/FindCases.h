#pragma once

#include "bench/cases/BenchOptions.h"
#include "bench/support/ResultTable.h"

#include <optional>

class frmMain;

// Finding, counting and replacing in a large document, and typing beside the
// line numbers, each against the same work done on a QString in memory. They
// share one document with its find bar, so they are measured together when
// the first of their rows asks (see Cases.cpp for the rows).
class FindCases
{
public:
    FindCases(frmMain *main, const QString &workDir, const BenchOptions &options);

    struct Results
    {
        Measured noMatch, noMatchRegex, count, longestBlock, lineNumbers, replaceAll;
    };
    const Results &results();

    // The size of the document searched, and the matches it holds.
    static qint64 inputSize(const BenchOptions &options);
    static int matches(const BenchOptions &options);

private:
    frmMain *m_main;
    QString m_workDir;
    BenchOptions m_options;
    std::optional<Results> m_results;
};
