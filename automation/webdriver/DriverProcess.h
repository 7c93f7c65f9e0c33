#pragma once

#include "automation/system/ChildProcess.h"

#include <chrono>
#include <memory>
#include <string>

class HttpConnection;

// The chromedriver process: started on a free loopback
// port that we choose, and ready once it says so on /status. Its output is never read, so
// that nothing depends on how it is wired (a wrapper, a Linux driver under Wine). It and
// every browser process it starts end with this object, whatever way the program leaves.
class DriverProcess {
public:
    // Starts the driver and waits until it is ready. Throws WebDriverError when the driver is
    // missing, exits, or does not answer within the time-out; nothing is left running then.
    DriverProcess(HttpConnection &http, const std::string &program,
                  std::chrono::milliseconds startTimeout = std::chrono::seconds(20));

    // "http://127.0.0.1:<port>"
    const std::string &url() const { return url_; }
    long long processId() const { return pid_; }

    // True once the driver has been seen to end, waiting at most `grace` for that: a driver
    // that was just killed may still be closing when its port already refuses connections.
    bool hasEnded(std::chrono::milliseconds grace);

    // Ends the driver and the browser processes it started: politely first, then by force.
    // Returns within seconds, even for a driver that cannot be ended.
    void stop();

    // The driver's executable name on this platform.
    static const char *executableName();

private:
    enum class Start { Ready, Exited };
    Start waitUntilReady(HttpConnection &http, std::chrono::milliseconds timeout);

    std::unique_ptr<ChildProcess> process_;
    std::string url_;
    long long pid_ = 0;
};
