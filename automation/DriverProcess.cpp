#include "automation/DriverProcess.h"

#include "automation/AutomationErrors.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// The driver gets a process group of its own, which the browser inherits, so that stop()
// and the watchdog reach every process of the session.
class GroupedProcess : public QProcess {
protected:
#ifndef _WIN32
    void setupChildProcess() override
    {
        setpgid(0, 0);
    }
#endif
};

#ifndef _WIN32
// Forks a watchdog that ends the driver's process group as soon as this process is gone,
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
        const long maxFd = sysconf(_SC_OPEN_MAX);
        for (int fd = 3; fd < (maxFd > 0 && maxFd < 65536 ? maxFd : 65536); ++fd)
            if (fd != fds[0])
                close(fd);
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

void waitForGroupToEnd(pid_t group, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (groupAlive(group) && timer.elapsed() < milliseconds)
        QThread::msleep(20);
}
#endif

} // namespace

const char *DriverProcess::executableName()
{
#ifdef _WIN32
    return "chromedriver.exe";
#else
    return "chromedriver";
#endif
}

DriverProcess::DriverProcess(std::chrono::milliseconds startTimeout)
{
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(executableName()));
    if (program.isEmpty())
        throw WebDriverError("",
                             std::string(executableName())
                                 + " was not found on PATH. Install ChromeDriver (on Debian: apt-get install "
                                   "chromium-driver) or put its folder on PATH.");

    process_ = std::make_unique<GroupedProcess>();
    process_->setProgram(program);
    process_->setArguments({QStringLiteral("--port=0")});
    process_->setStandardErrorFile(QProcess::nullDevice());
    process_->start(QIODevice::ReadOnly);
    if (!process_->waitForStarted())
        throw WebDriverError("",
                             "cannot start " + program.toStdString() + ": " + process_->errorString().toStdString());
    pid_ = process_->processId();
#ifndef _WIN32
    watchdog_ = startWatchdog(pid_t(pid_), watchdogPipe_);
#endif

#ifdef _WIN32
    // Closing the job's last handle (our exit, however it happens) ends every process in it.
    job_ = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    if (HANDLE child = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, DWORD(process_->processId()))) {
        AssignProcessToJobObject(job_, child);
        CloseHandle(child);
    }
#endif

    static const QRegularExpression portLine(QStringLiteral("started successfully on port (\\d+)"));
    QByteArray printed;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < startTimeout.count()) {
        if (!process_->canReadLine() && !process_->waitForReadyRead(int(startTimeout.count() - timer.elapsed())))
            break;
        while (process_->canReadLine()) {
            const QString line = QString::fromLocal8Bit(process_->readLine());
            printed += line.toLocal8Bit();
            const auto match = portLine.match(line);
            if (match.hasMatch()) {
                url_ = "http://127.0.0.1:" + match.captured(1).toStdString();
                return;
            }
        }
    }
    const std::string why = process_->state() == QProcess::NotRunning ? " exited" : " printed no port";
    stop();
    throw WebDriverError("", program.toStdString() + why + " at start-up. It said: " + printed.trimmed().toStdString());
}

DriverProcess::~DriverProcess()
{
    stop();
}

long long DriverProcess::processId() const
{
    return pid_;
}

bool DriverProcess::isRunning() const
{
    // waitForFinished(0) notices an exit even while no event loop runs (during a send run).
    return process_ && process_->state() != QProcess::NotRunning && !process_->waitForFinished(0);
}

void DriverProcess::moveToMainThread()
{
    if (QCoreApplication::instance() && process_ && process_->thread() != QCoreApplication::instance()->thread())
        process_->moveToThread(QCoreApplication::instance()->thread());
}

void DriverProcess::stop()
{
    if (!process_)
        return;
#ifdef _WIN32
    process_->kill();
    process_->waitForFinished(3000);
    if (job_) {
        TerminateJobObject(job_, 1);
        CloseHandle(job_);
        job_ = nullptr;
    }
#else
    // We clean up ourselves now; the watchdog is only for when we cannot.
    stopWatchdog(pid_t(watchdog_), watchdogPipe_);
    watchdog_ = -1;
    const pid_t group = pid_t(pid_);
    if (group > 0) {
        kill(-group, SIGTERM);
        if (!process_->waitForFinished(3000)) {
            kill(-group, SIGKILL);
            process_->waitForFinished(3000);
        }
        // The browser's processes are not our children; wait until the group is empty.
        waitForGroupToEnd(group, 3000);
        if (groupAlive(group)) {
            kill(-group, SIGKILL);
            waitForGroupToEnd(group, 1000);
        }
    }
#endif
    process_.reset();
}
