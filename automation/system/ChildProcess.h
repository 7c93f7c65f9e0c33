#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A program started with its input and output discarded, in a group of its own that every
// process it starts joins too: a process group on POSIX, a job object on Windows. stop() ends
// the whole group, and should this program die without calling it, the group ends all the
// same (a watchdog process on POSIX, the job's kill-on-close on Windows).
// Every call returns within a few seconds, whatever the child does.
class ChildProcess {
public:
    // Throws WebDriverError when the program cannot be started.
    ChildProcess(const std::string &program, const std::vector<std::string> &arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    long long id() const;

    // True once the process has ended, waiting at most `timeout` for that to happen.
    bool waitForExit(std::chrono::milliseconds timeout);
    // The exit status, once the process has been seen to end.
    std::optional<int> exitStatus() const;

    // Ends the process and its group: politely where the platform can, then by force.
    void stop();

private:
    struct Handles; // the platform's own: defined in ChildProcess_posix.cpp or ChildProcess_windows.cpp
    std::unique_ptr<Handles> handles_;
};
