#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

// What the benchmark reads about processes and the machine. Linux reads /proc; elsewhere the
// figures are reported as unknown.
namespace procinfo {

// CPU time (user + system) of the calling thread, in seconds.
std::optional<double> threadCpuSeconds();

// CPU time of the calling process, all its threads, in seconds.
std::optional<double> ownCpuSeconds();

// CPU time of one process, in seconds.
std::optional<double> processCpuSeconds(long long pid);

// The processes a driver started for its browser: the driver's process group and descendants,
// and any process whose command line names the profile folder (the crash handlers leave the
// group). The driver itself is not among them.
std::vector<long long> browserProcesses(long long driverPid, const std::string &profileFolder);

// The command line, its arguments joined by blanks.
std::string commandLine(long long pid);

// CPU seconds of each of these processes that still runs.
std::map<long long, double> cpuSecondsOf(const std::vector<long long> &pids);

// Resident memory of the calling process, in KiB.
std::optional<long long> residentKiB();

std::string cpuModel();
std::string loadAverage();

} // namespace procinfo
