#pragma once

#include "BenchOptions.h"
#include "InputFiles.h"

class ResultTable;

// The cases that need a process of their own: start-up, the browser's first
// page, memory and idling. Each side is a separate program, started the same
// way (see probe.cpp and bare.cpp).
class ProcessCases
{
public:
    ProcessCases(const QString &programDir, const InputFiles &inputs, const BenchOptions &options, ResultTable *table);

    void run();

private:
    void startup();
    void browser();
    void memory();
    void idle();

    QString program(const char *name) const;

    QString m_programDir;
    InputFiles m_inputs;
    BenchOptions m_options;
    ResultTable *m_table;
};
