#pragma once

#include "BenchOptions.h"

class ResultTable;
class frmMain;

// Finding, counting and replacing in a large document, and typing beside the
// line numbers, each against the same work done on a QString in memory.
void runFindCases(frmMain *main, const QString &workDir, const BenchOptions &options, ResultTable *table);
