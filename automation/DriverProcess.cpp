#include "automation/DriverProcess.h"

#include "automation/AutomationErrors.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#endif

namespace {

// The driver gets a process group of its own, which the browser inherits, so that stop()
// reaches every process of the session. On Linux the driver also dies with us.
class GroupedProcess : public QProcess {
protected:
#ifndef _WIN32
    void setupChildProcess() override
    {
        setpgid(0, 0);
#ifdef __linux__
        prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
    }
#endif
};

#ifndef _WIN32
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
        throw WebDriverError("", std::string(executableName())
                                     + " was not found on PATH. Install ChromeDriver (on Debian: apt-get install "
                                       "chromium-driver) or put its folder on PATH.");

    process_ = std::make_unique<GroupedProcess>();
    process_->setProgram(program);
    process_->setArguments({QStringLiteral("--port=0")});
    process_->setStandardErrorFile(QProcess::nullDevice());
    process_->start(QIODevice::ReadOnly);
    if (!process_->waitForStarted())
        throw WebDriverError("", "cannot start " + program.toStdString() + ": " + process_->errorString().toStdString());
    pid_ = process_->processId();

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
    return process_ && process_->state() != QProcess::NotRunning;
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
