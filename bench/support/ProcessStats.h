#pragma once

#include <QtGlobal>

// What the kernel reports about this process, read from /proc.
namespace ProcessStats {

// Resident memory now, and the most it has been since the process started.
qint64 residentBytes();
qint64 peakResidentBytes();

// CPU time (user and system) used so far by this process and by the processes
// it started that are still running, such as the web engine's helpers.
qint64 cpuMilliseconds();

} // namespace ProcessStats
