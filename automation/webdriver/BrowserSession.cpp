#include "automation/webdriver/BrowserSession.h"

#include "automation/AutomationErrors.h"

#include <chrono>

using nlohmann::json;
using namespace std::chrono;

namespace {

const char *const kElementKey = "element-6066-11e4-a52e-4f735466cecf";

// Generous: a navigation may legitimately take long; the driver enforces its own page-load limit.
constexpr milliseconds kCommandTimeout = seconds(330);
// One in-page wait lasts at most this long; the driver's script time-out lies above it and
// catches a page whose timers the browser throttles.
constexpr milliseconds kWaitSlice = seconds(1);
constexpr milliseconds kScriptTimeout = seconds(5);
constexpr milliseconds kDriverEndGrace = milliseconds(500);

// The page went away under a running wait script (a navigation, a reload): look again.
bool interruptedByPageChange(const WebDriverError &error)
{
    return error.code() == "script timeout"
        || (error.code() == "javascript error" && std::string(error.what()).find("unload") != std::string::npos);
}

} // namespace

Element elementFrom(const json &value)
{
    if (!value.is_object() || !value.contains(kElementKey))
        throw WebDriverError("no such element", "the driver returned no element: " + value.dump());
    return Element{value.at(kElementKey).get<std::string>()};
}

json asArgument(const Element &element)
{
    return {{kElementKey, element.id}};
}

BrowserSession::BrowserSession(const std::vector<std::string> &browserArguments, const std::string &startAddress,
                               const std::string &driverProgram, CommandAbandon *abandon)
    : http_(abandon)
    , process_(http_, driverProgram)
{
    const json capabilities = {
        {"capabilities",
         {{"alwaysMatch",
           // The driver's default --enable-logging writes a debug log into the profile, where
           // page addresses, and so messages and numbers, would end up.
           {{"goog:chromeOptions", {{"args", browserArguments}, {"excludeSwitches", {"enable-logging"}}}},
            {"timeouts", {{"implicit", 0}, {"script", kScriptTimeout.count()}}}}}}}};
    const json session = driverCommand("POST", process_.url() + "/session", capabilities, seconds(90));
    sessionUrl_ = process_.url() + "/session/" + session.at("sessionId").get<std::string>();
    capabilities_ = session.value("capabilities", json::object());
    try {
        openStartPage(startAddress);
    } catch (...) {
        endSession();
        throw;
    }
}

bool BrowserSession::openStartPage(const std::string &address)
{
    try {
        navigate(address);
        startPageProblem_.clear();
        return true;
    } catch (const WebDriverError &error) {
        // The browser reports a network failure as "net::ERR_…" (name not resolved, refused,
        // timed out, disconnected); a page still loading at its limit as a time-out.
        const std::string text = error.what();
        if (text.find("net::ERR_") == std::string::npos && error.code() != "timeout")
            throw;
        startPageProblem_ = text;
        return false;
    }
}

BrowserSession::~BrowserSession()
{
    endSession();
}

json BrowserSession::driverCommand(const std::string &method, const std::string &url, const json &body,
                                   milliseconds timeout)
{
    const std::string text = method == "GET" ? std::string()
                                             : body.dump(-1, ' ', false, json::error_handler_t::replace);
    const auto response = http_.request(method, url, text, timeout);
    const json answer = json::parse(response.body, nullptr, false);
    if (answer.is_discarded() || !answer.is_object())
        throw WebDriverError("",
                             "chromedriver's answer was not WebDriver's (HTTP " + std::to_string(response.status)
                                 + " without JSON)");
    const json &value = answer.contains("value") ? answer.at("value") : answer;
    if (response.status != 200 || (value.is_object() && value.contains("error"))) {
        throw WebDriverError(value.value("error", "unknown error"), value.value("message", std::string()));
    }
    return value;
}

json BrowserSession::command(const std::string &method, const std::string &path, const json &body)
{
    if (sessionUrl_.empty())
        throw WebDriverError("invalid session id", "the browser session has ended");
    try {
        return driverCommand(method, sessionUrl_ + path, body, kCommandTimeout);
    } catch (const ConnectionError &error) {
        if (http_.abandoned())
            throw WebDriverError("", "chromedriver did not answer, so Quenvara stopped waiting for it.");
        // A killed driver's port refuses connections a moment before its exit can be seen.
        if (process_.hasEnded(kDriverEndGrace))
            throw WebDriverError("",
                                 "chromedriver is no longer running; the next Send Message or Load GroupNumber "
                                 "starts it again.");
        throw WebDriverError("", "chromedriver did not answer: " + error.cause());
    } catch (const WebDriverError &error) {
        // Say plainly what the operator can do about the two failures that end every later command.
        if (error.code() == "invalid session id" || error.code() == "no such window")
            throw WebDriverError(error.code(),
                                 "the browser window is gone (closed or crashed); the next Send Message or "
                                 "Load GroupNumber opens it again. The driver said: "
                                     + std::string(error.what()));
        throw;
    }
}

void BrowserSession::navigate(const std::string &address)
{
    // A longer address is dropped by the browser without a word: the page would just stay.
    if (address.size() > kMaxAddressLength)
        throw WebDriverError("",
                             "the address is " + std::to_string(address.size())
                                 + " characters long; the browser takes at most " + std::to_string(kMaxAddressLength)
                                 + " (the message is too long)");
    command("POST", "/url", {{"url", address}});
}

json BrowserSession::runScript(const std::string &script, const json &arguments)
{
    return command("POST", "/execute/sync", {{"script", script}, {"args", arguments}});
}

bool BrowserSession::awaitInPage(const std::string &script, json arguments, double seconds, json &value)
{
    const auto deadline = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(seconds));
    arguments.push_back(0);
    // Look first, then check the deadline, so that a zero time-out still looks once.
    for (;;) {
        const auto remaining = duration_cast<milliseconds>(deadline - steady_clock::now());
        arguments.back() = std::max<long long>(0, std::min(remaining, kWaitSlice).count());
        try {
            const json answer = command("POST", "/execute/async", {{"script", script}, {"args", arguments}});
            if (!answer.is_object())
                throw WebDriverError("", "a wait in the page answered " + answer.dump());
            value = answer.contains("value") ? answer.at("value") : json();
            if (answer.value("done", false))
                return true;
        } catch (const WebDriverError &error) {
            if (!interruptedByPageChange(error))
                throw;
        }
        if (steady_clock::now() >= deadline)
            return false;
    }
}

Element BrowserSession::findElement(const Selector &selector)
{
    return elementFrom(command("POST", "/element", {{"using", selector.strategy}, {"value", selector.value}}));
}

Element BrowserSession::parentOf(const Element &element)
{
    return elementFrom(command("POST", "/element/" + element.id + "/element", {{"using", "xpath"}, {"value", ".."}}));
}

void BrowserSession::click(const Element &element)
{
    command("POST", "/element/" + element.id + "/click");
}

void BrowserSession::typeInto(const Element &element, const std::string &text)
{
    command("POST", "/element/" + element.id + "/value", {{"text", text}});
}

std::string BrowserSession::textOf(const Element &element)
{
    return command("GET", "/element/" + element.id + "/text").get<std::string>();
}

void BrowserSession::closeWindow()
{
    command("DELETE", "/window");
}

bool BrowserSession::isAlive()
{
    // A script, since it has to reach the page: the driver answers some commands from what it
    // remembers, for a moment after the browser has gone.
    try {
        runScript("return true;");
        return true;
    } catch (const WebDriverError &) {
        return false;
    }
}

void BrowserSession::endSession()
{
    if (!sessionUrl_.empty()) {
        const std::string url = sessionUrl_;
        sessionUrl_.clear();
        try {
            driverCommand("DELETE", url, json::object(), seconds(15));
        } catch (const std::exception &) {
            // The browser is gone already; stopping the driver below cleans up what is left.
        }
    }
    process_.stop();
}
