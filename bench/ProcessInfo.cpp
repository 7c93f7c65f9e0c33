#include "ProcessInfo.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#ifdef __linux__
#include <dirent.h>
#include <time.h>
#include <unistd.h>
#endif

namespace procinfo {

#ifdef __linux__

namespace {

struct Stat {
    long long parent = 0;
    long long group = 0;
    double cpuSeconds = 0;
};

std::optional<Stat> readStat(long long pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(file, text))
        return std::nullopt;
    // The command name may hold blanks and parentheses; the fields start after the last ')'.
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(text.substr(close + 2));
    std::vector<std::string> values;
    for (std::string value; fields >> value;)
        values.push_back(value);
    // state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime
    if (values.size() < 13 || values[0] == "Z")
        return std::nullopt;
    static const double ticks = double(sysconf(_SC_CLK_TCK));
    Stat stat;
    stat.parent = std::stoll(values[1]);
    stat.group = std::stoll(values[2]);
    stat.cpuSeconds = (std::stod(values[11]) + std::stod(values[12])) / ticks;
    return stat;
}

std::vector<long long> allProcesses()
{
    std::vector<long long> pids;
    if (DIR *dir = opendir("/proc")) {
        while (const dirent *entry = readdir(dir)) {
            char *end = nullptr;
            const long long pid = std::strtoll(entry->d_name, &end, 10);
            if (end && *end == '\0' && pid > 0)
                pids.push_back(pid);
        }
        closedir(dir);
    }
    return pids;
}

} // namespace

std::string commandLine(long long pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (char &c : text)
        if (c == '\0')
            c = ' ';
    return text;
}

std::optional<double> threadCpuSeconds()
{
    timespec time{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time) != 0)
        return std::nullopt;
    return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

std::optional<double> ownCpuSeconds()
{
    timespec time{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time) != 0)
        return std::nullopt;
    return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

std::optional<double> processCpuSeconds(long long pid)
{
    const auto stat = readStat(pid);
    if (!stat)
        return std::nullopt;
    return stat->cpuSeconds;
}

std::vector<long long> browserProcesses(long long driverPid, const std::string &profileFolder)
{
    std::map<long long, Stat> stats;
    for (long long pid : allProcesses())
        if (const auto stat = readStat(pid))
            stats[pid] = *stat;
    std::set<long long> found;
    for (const auto &[pid, stat] : stats) {
        if (pid == driverPid)
            continue;
        bool descendant = stat.group == driverPid;
        for (long long up = stat.parent; !descendant && up > 1;) {
            descendant = up == driverPid;
            const auto parent = stats.find(up);
            up = parent == stats.end() ? 0 : parent->second.parent;
        }
        if (descendant || (!profileFolder.empty() && commandLine(pid).find(profileFolder) != std::string::npos))
            found.insert(pid);
    }
    return {found.begin(), found.end()};
}

std::map<long long, double> cpuSecondsOf(const std::vector<long long> &pids)
{
    std::map<long long, double> seconds;
    for (long long pid : pids)
        if (const auto stat = readStat(pid))
            seconds[pid] = stat->cpuSeconds;
    return seconds;
}

std::optional<long long> residentKiB()
{
    std::ifstream file("/proc/self/status");
    for (std::string line; std::getline(file, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoll(line.substr(6));
    return std::nullopt;
}

std::string cpuModel()
{
    std::ifstream file("/proc/cpuinfo");
    for (std::string line; std::getline(file, line);)
        if (line.rfind("model name", 0) == 0)
            return line.substr(line.find(':') + 2);
    return "unknown CPU";
}

std::string loadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

#else

std::optional<double> threadCpuSeconds()
{
    return std::nullopt;
}
std::optional<double> ownCpuSeconds()
{
    return std::nullopt;
}
std::optional<double> processCpuSeconds(long long)
{
    return std::nullopt;
}
std::vector<long long> browserProcesses(long long, const std::string &)
{
    return {};
}
std::string commandLine(long long)
{
    return {};
}
std::map<long long, double> cpuSecondsOf(const std::vector<long long> &)
{
    return {};
}
std::optional<long long> residentKiB()
{
    return std::nullopt;
}
std::string cpuModel()
{
    return "unknown CPU";
}
std::string loadAverage()
{
    return "unknown";
}

#endif

} // namespace procinfo
