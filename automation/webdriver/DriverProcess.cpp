/*
 * Launches chromedriver on a loopback port and polls its /status address until it reports ready.
 * The constructor runs the attempts: it sets url_ and process_, which waitUntilReady() relies on,
 * and judges an early exit by its status. A driver that stays alive but silent, or an abandoned
 * request, ends in an exception thrown from the polling itself, after stop(). Later calls to
 * hasEnded() and stop() act on the last process launched.
 */
#include "automation/webdriver/DriverProcess.h"

#include "automation/AutomationErrors.h"
#include "automation/system/LoopbackPort.h"
#include "automation/webdriver/HttpConnection.h"

#include <nlohmann/json.hpp>

#include <thread>

using namespace std::chrono;

namespace {

// A driver whose process ended at once with status 0 may have handed over to another process
// (a wrapper; under Wine, any Linux driver looks like this): it is given this long to answer.
constexpr milliseconds kHandOverTime = seconds(5);
// A port taken by someone else between our look and the driver's bind makes the driver exit.
constexpr int kStartAttempts = 3;

std::string secondsText(milliseconds time)
{
    return std::to_string(time.count() / 1000) + " seconds";
}

} // namespace

const char *DriverProcess::executableName()
{
#ifdef _WIN32
    return "chromedriver.exe";
#else
    return "chromedriver";
#endif
}

DriverProcess::DriverProcess(HttpConnection &http, const std::string &program, milliseconds startTimeout)
{
    if (program.empty())
        throw WebDriverError("",
                             std::string(executableName())
                                 + " was not found beside Quenvara or on PATH. Put ChromeDriver beside Quenvara "
                                   "or its folder on PATH.");
    for (int attempt = 1;; ++attempt) {
        const std::string port = std::to_string(freeLoopbackPort());
        url_ = "http://127.0.0.1:" + port;
        process_ = std::make_unique<ChildProcess>(program, std::vector<std::string>{"--port=" + port});
        pid_ = process_->id();
        if (waitUntilReady(http, startTimeout) == Start::Ready)
            return;
        // An exit status that is not known becomes -1 and so counts as a failed start.
        const int status = process_->exitStatus().value_or(-1);
        stop();
        // Status 0 is not retried, since waitUntilReady() has already given a possible hand-over
        // its time to answer. Other exits get a new port after attempts 1 and 2; the third one
        // throws.
        if (status == 0 || attempt == kStartAttempts) {
            std::string why = program;
            why += " exited at start-up (status " + std::to_string(status) + ") without answering on port ";
            throw WebDriverError("", why + port + ".");
        }
    }
}

DriverProcess::Start DriverProcess::waitUntilReady(HttpConnection &http, milliseconds timeout)
{
    auto deadline = steady_clock::now() + timeout;
    bool handedOver = false;
    std::string last = "no answer";
    for (;;) {
        try {
            const auto response = http.request("GET", url_ + "/status", "", seconds(2));
            const auto status = nlohmann::json::parse(response.body, nullptr, false);
            if (!status.is_discarded() && status.is_object() && status["value"].value("ready", false))
                return Start::Ready;
            last = response.body;
        } catch (const WebDriverError &error) {
            // Once a request has been abandoned, later ones fail at once too, so further polling
            // could not succeed.
            if (http.abandoned()) {
                stop();
                throw WebDriverError("", "chromedriver did not answer, so Quenvara stopped waiting for it.");
            }
            last = error.what();
        }
        if (!handedOver && process_->waitForExit(milliseconds(0))) {
            if (process_->exitStatus() != 0)
                return Start::Exited;
            handedOver = true;
            // The hand-over time can only shorten the wait: with a 20 s limit, an exit after 1 s
            // moves the deadline to 6 s, while one after 18 s leaves it at 20 s.
            deadline = std::min(deadline, steady_clock::now() + kHandOverTime);
        }
        if (steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(milliseconds(20));
    }
    if (handedOver)
        return Start::Exited;
    stop();
    throw WebDriverError(
        "", "chromedriver did not answer on " + url_ + " within " + secondsText(timeout) + " (" + last + ").");
}

bool DriverProcess::hasEnded(milliseconds grace)
{
    return !process_ || process_->waitForExit(grace);
}

void DriverProcess::stop()
{
    if (process_)
        process_->stop();
}
