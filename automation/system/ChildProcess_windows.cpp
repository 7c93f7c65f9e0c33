#include "automation/system/ChildProcess.h"

#include "automation/AutomationErrors.h"

#include <windows.h>

#include <algorithm>

using namespace std::chrono;

namespace {

std::wstring widen(const std::string &utf8)
{
    if (utf8.empty())
        return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring wide(size_t(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), size);
    return wide;
}

// Quotes one argument so that the child's C runtime (CommandLineToArgvW's rules) reads it back
// exactly: backslashes count only before a quote.
std::wstring quoted(const std::wstring &argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring out = L"\"";
    for (auto at = argument.begin();; ++at) {
        size_t backslashes = 0;
        while (at != argument.end() && *at == L'\\') {
            ++at;
            ++backslashes;
        }
        if (at == argument.end()) {
            out.append(backslashes * 2, L'\\');
            break;
        }
        if (*at == L'"')
            out.append(backslashes * 2 + 1, L'\\');
        else
            out.append(backslashes, L'\\');
        out += *at;
    }
    return out + L'"';
}

std::string errorText(DWORD code)
{
    char *text = nullptr;
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   code, 0, reinterpret_cast<char *>(&text), 0, nullptr);
    std::string message = text ? text : "error " + std::to_string(code);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message;
}

// A job object that ends every process in it once its last handle closes: when we stop the
// child, and when this program ends in any way, TerminateProcess included.
HANDLE killOnCloseJob()
{
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (!job)
        throw WebDriverError("", "cannot create a job object: " + errorText(GetLastError()));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    return job;
}

// The NUL device as the child's input and output, and the only handle it inherits.
class NulHandles {
public:
    NulHandles()
    {
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        nul_ = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                           OPEN_EXISTING, 0, nullptr);
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        list_.resize(size);
        startup_.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_.data());
        InitializeProcThreadAttributeList(startup_.lpAttributeList, 1, 0, &size);
        UpdateProcThreadAttribute(startup_.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &nul_, sizeof nul_,
                                  nullptr, nullptr);
        startup_.StartupInfo.cb = sizeof startup_;
        startup_.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        startup_.StartupInfo.hStdInput = startup_.StartupInfo.hStdOutput = startup_.StartupInfo.hStdError = nul_;
    }
    ~NulHandles()
    {
        DeleteProcThreadAttributeList(startup_.lpAttributeList);
        if (nul_ != INVALID_HANDLE_VALUE)
            CloseHandle(nul_);
    }
    NulHandles(const NulHandles &) = delete;
    NulHandles &operator=(const NulHandles &) = delete;

    STARTUPINFOW *startupInfo() { return &startup_.StartupInfo; }

private:
    HANDLE nul_ = INVALID_HANDLE_VALUE;
    std::string list_;
    STARTUPINFOEXW startup_{};
};

} // namespace

struct ChildProcess::Handles {
    HANDLE job = nullptr;
    HANDLE process = nullptr;
    DWORD pid = 0;
    bool inJob = false;
    bool stopped = false;
    std::optional<int> status;

    ~Handles()
    {
        if (process)
            CloseHandle(process);
        if (job)
            CloseHandle(job);
    }

    bool ended(DWORD milliseconds)
    {
        if (!status && WaitForSingleObject(process, milliseconds) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(process, &code);
            status = int(code);
        }
        return status.has_value();
    }
};

ChildProcess::ChildProcess(const std::string &program, const std::vector<std::string> &arguments)
    : handles_(std::make_unique<Handles>())
{
    Handles &h = *handles_;
    h.job = killOnCloseJob();

    const std::wstring executable = widen(program);
    std::wstring commandLine = quoted(executable);
    for (const std::string &argument : arguments)
        commandLine += L" " + quoted(widen(argument));

    // Suspended until it is in the job, so that nothing it starts can escape the job. No console
    // window: the driver is a console program started from a windowed one.
    NulHandles nul;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_SUSPENDED | CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                        nul.startupInfo(), &started))
        throw WebDriverError("", "cannot start " + program + ": " + errorText(GetLastError()));
    h.process = started.hProcess;
    h.pid = started.dwProcessId;
    // This fails for a program the job cannot hold (under Wine: a Linux program); stop() then
    // ends the process alone.
    h.inJob = AssignProcessToJobObject(h.job, h.process);
    ResumeThread(started.hThread);
    CloseHandle(started.hThread);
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
    return handles_->ended(DWORD(std::max<long long>(0, timeout.count())));
}

std::optional<int> ChildProcess::exitStatus() const
{
    return handles_->status;
}

void ChildProcess::stop()
{
    Handles &h = *handles_;
    if (h.stopped)
        return;
    h.stopped = true;
    // The session was ended politely before this; what is left is ended by force.
    if (h.inJob)
        TerminateJobObject(h.job, 1);
    else
        TerminateProcess(h.process, 1);
    h.ended(3000);
}
