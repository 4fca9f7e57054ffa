#pragma once

#include "bench/cases/BenchOptions.h"
#include "bench/inputs/InputFiles.h"
#include "bench/support/ResultTable.h"

#include <optional>

// The cases that need a process of their own: start-up, the browser's first
// page, memory and idling. Each side is a separate program, started the same
// way (see the programs in probes/). Rows that come from one run of them read
// it from a group, measured when the first of them asks (see Cases.cpp).
class ProcessCases
{
public:
    ProcessCases(const QString &programDir, const InputFiles &inputs, const BenchOptions &options);

    Measured startup();
    Measured browser();

    struct Memory
    {
        Measured grown, peak, ungrouped;
    };
    const Memory &memory();

    struct Idle
    {
        Measured busiestTimer, wakeUps, cpu;
    };
    const Idle &idle();

private:
    Memory measureMemory();
    Idle measureIdle();
    QString program(const char *name) const;

    QString m_programDir;
    InputFiles m_inputs;
    BenchOptions m_options;
    std::optional<Memory> m_memory;
    std::optional<Idle> m_idle;
};
