#pragma once

#include <chrono>
#include <memory>
#include <string>

class QProcess;

// The chromedriver process, found on PATH and started on a free loopback port. It and every
// browser process it starts end with this object, whatever way the program leaves the scope.
class DriverProcess {
public:
    // Starts the driver and reads the port it prints. Throws WebDriverError when the driver is
    // not on PATH, does not start, or prints no port within the time-out.
    explicit DriverProcess(std::chrono::milliseconds startTimeout = std::chrono::seconds(20));
    ~DriverProcess();
    DriverProcess(const DriverProcess &) = delete;
    DriverProcess &operator=(const DriverProcess &) = delete;

    // "http://127.0.0.1:<port>"
    const std::string &url() const { return url_; }
    long long processId() const;
    bool isRunning() const;

    // Hands the process over to the application's main thread, which uses and ends it, when it
    // was started on another thread.
    void moveToMainThread();

    // Ends the driver and the browser processes it started: politely first, then by force.
    void stop();

    // The driver's executable name on this platform.
    static const char *executableName();

private:
    std::unique_ptr<QProcess> process_;
    std::string url_;
    long long pid_ = 0;
#ifdef _WIN32
    void *job_ = nullptr;
#else
    long long watchdog_ = -1;
    int watchdogPipe_ = -1;
#endif
};
