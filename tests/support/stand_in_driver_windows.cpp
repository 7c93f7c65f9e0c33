// A stand-in for chromedriver.exe, built for Windows: it answers /status on --port=N and, as a
// driver starts its browser, starts a child of its own (itself with --child) that sleeps. It
// writes "<its id> <the child's id>" to the file STAND_IN_PIDS names, so that a test can see
// whether both end. With --version it names its version, 120.0.6099.109, as a driver does.
// STAND_IN_MODE=exit makes it exit at once with status 3; STAND_IN_MODE=mute
// makes it live on without ever answering.
#include <httplib.h>

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

namespace {

[[noreturn]] void sleepForever()
{
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

DWORD startChild()
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --child";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &started))
        std::exit(4);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return started.dwProcessId;
}

} // namespace

int main(int argc, char *argv[])
{
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--child") == 0)
            sleepForever();
        if (std::strcmp(argv[i], "--version") == 0) {
            std::cout << "ChromeDriver 120.0.6099.109 (stand-in)" << std::endl;
            return 0;
        }
        if (std::strncmp(argv[i], "--port=", 7) == 0)
            port = std::atoi(argv[i] + 7);
    }
    const char *modeText = std::getenv("STAND_IN_MODE");
    const std::string mode = modeText ? modeText : "";
    if (mode == "exit")
        return 3;

    const DWORD child = startChild();
    if (const char *pids = std::getenv("STAND_IN_PIDS"))
        std::ofstream(pids) << GetCurrentProcessId() << ' ' << child << '\n';
    if (mode == "mute")
        sleepForever();

    httplib::Server server;
    server.Get("/status", [](const httplib::Request &, httplib::Response &response) {
        response.set_content(R"({"value":{"ready":true,"message":"stand-in ready"}})", "application/json");
    });
    if (!server.bind_to_port("127.0.0.1", port))
        return 1;
    server.listen_after_bind();
    return 0;
}
