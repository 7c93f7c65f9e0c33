#include "automation/system/ChildProcess.h"

#include "automation/AutomationErrors.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

using namespace std::chrono;

namespace {

// Closes every descriptor from 3 on but `keep`; async-signal-safe.
void closeAllBut(int keep)
{
    const auto closeFrom = [](int first, int last) {
        if (first > last)
            return;
        if (close_range(unsigned(first), unsigned(last), 0) == 0)
            return;
        const long maxFd = sysconf(_SC_OPEN_MAX); // kernels before 5.9
        for (int fd = first; fd <= last && fd < (maxFd > 0 && maxFd < 65536 ? maxFd : 65536); ++fd)
            close(fd);
    };
    closeFrom(3, keep - 1);
    closeFrom(keep + 1, std::numeric_limits<int>::max());
}

// Forks a watchdog that ends the process group `group` as soon as this process is gone,
// however it ended (a crash, SIGKILL, a signal we do not handle): our end of its pipe closes
// then. Returns its pid and our end of the pipe, or -1 when it could not be started.
pid_t startWatchdog(pid_t group, int &pipeEnd)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here: the parent has other threads.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT})
            sigaction(signal, &ignore, nullptr);
        closeAllBut(fds[0]);
        char byte;
        while (read(fds[0], &byte, 1) < 0 && errno == EINTR) {
        }
        kill(-group, SIGTERM);
        const timespec tick{0, 100 * 1000 * 1000};
        for (int i = 0; i < 30 && kill(-group, 0) == 0; ++i)
            nanosleep(&tick, nullptr);
        kill(-group, SIGKILL);
        _exit(0);
    }
    close(fds[0]);
    if (pid < 0) {
        close(fds[1]);
        return -1;
    }
    pipeEnd = fds[1];
    return pid;
}

void stopWatchdog(pid_t pid, int pipeEnd)
{
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    close(pipeEnd);
}

bool groupAlive(pid_t group)
{
    return kill(-group, 0) == 0;
}

void waitForGroupToEnd(pid_t group, milliseconds timeout)
{
    const auto deadline = steady_clock::now() + timeout;
    while (groupAlive(group) && steady_clock::now() < deadline)
        std::this_thread::sleep_for(milliseconds(20));
}

// posix_spawn's attribute and file-action objects, released however the start ends.
struct SpawnSetup {
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t files;

    SpawnSetup()
    {
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_init(&files);
        // A group of its own (the browser inherits it), default signal handling (this program
        // ignores SIGPIPE), no blocked signals, and no input or output of ours.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        posix_spawnattr_setpgroup(&attributes, 0);
        sigset_t signals;
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&attributes, &signals);
        sigaddset(&signals, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &signals);
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        // Nothing else of ours either: a descriptor a library opened without close-on-exec (the
        // pipe of D-Bus's autolaunch, say) would stay open as long as the driver and its browser
        // run, and whoever waits for its end would wait that long.
        posix_spawn_file_actions_addclosefrom_np(&files, 3);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;
};

} // namespace

struct ChildProcess::Handles {
    pid_t pid = -1;
    bool stopped = false;
    std::optional<int> status;
    pid_t watchdog = -1;
    int watchdogPipe = -1;

    // Reaps the process if it has ended; never blocks.
    bool ended()
    {
        if (status)
            return true;
        int raw = 0;
        pid_t result;
        while ((result = waitpid(pid, &raw, WNOHANG)) < 0 && errno == EINTR) {
        }
        if (result == pid)
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        else if (result < 0)
            status = -1; // not our child any more: nothing to wait for
        return status.has_value();
    }
};

ChildProcess::ChildProcess(const std::string &program, const std::vector<std::string> &arguments)
    : handles_(std::make_unique<Handles>())
{
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);

    SpawnSetup setup;
    const int error = posix_spawn(&handles_->pid, program.c_str(), &setup.files, &setup.attributes, argv.data(),
                                  environ);
    if (error != 0)
        throw WebDriverError("", "cannot start " + program + ": " + std::strerror(error));
    handles_->watchdog = startWatchdog(handles_->pid, handles_->watchdogPipe);
}

ChildProcess::~ChildProcess()
{
    stop();
}

long long ChildProcess::id() const
{
    return handles_->pid;
}

bool ChildProcess::waitForExit(milliseconds timeout)
{
    const auto deadline = steady_clock::now() + timeout;
    while (!handles_->ended()) {
        if (steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return true;
}

std::optional<int> ChildProcess::exitStatus() const
{
    return handles_->status;
}

void ChildProcess::stop()
{
    Handles &h = *handles_;
    // We clean up ourselves now; the watchdog is only for when we cannot.
    stopWatchdog(h.watchdog, h.watchdogPipe);
    h.watchdog = -1;
    if (h.stopped)
        return;
    h.stopped = true;
    const pid_t group = h.pid;
    kill(-group, SIGTERM);
    if (!waitForExit(seconds(3))) {
        kill(-group, SIGKILL);
        waitForExit(seconds(3));
    }
    // The browser's processes are not our children; wait until the group is empty.
    waitForGroupToEnd(group, seconds(3));
    if (groupAlive(group)) {
        kill(-group, SIGKILL);
        waitForGroupToEnd(group, seconds(1));
    }
}
