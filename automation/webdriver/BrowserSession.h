#pragma once

#include "automation/webdriver/DriverProcess.h"
#include "automation/webdriver/HttpConnection.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// A page element as the driver knows it.
struct Element {
    std::string id;
};

// An element as a script returns it; WebDriverError when the value is none.
Element elementFrom(const nlohmann::json &value);
// An element as a script argument.
nlohmann::json asArgument(const Element &element);

// A W3C locator strategy and its value: "css selector", "xpath", ...
struct Selector {
    std::string strategy;
    std::string value;

    static Selector css(std::string value) { return {"css selector", std::move(value)}; }
};

// The one automated browser: a chromedriver process, a W3C WebDriver session on it, and the
// operations the program uses. Every operation blocks until it is done and throws TimeoutError
// (waits only) or WebDriverError.
class BrowserSession {
public:
    // Starts chromedriver, creates a session whose browser runs with exactly these arguments,
    // and loads the start address. Throws WebDriverError; nothing is left running then. A start
    // page that cannot be reached throws nothing: the browser stays, startPageProblem() says
    // why, and openStartPage() tries again. `abandon`, when given, watches every command from
    // the driver's start on (see setAbandon).
    BrowserSession(const std::vector<std::string> &browserArguments, const std::string &startAddress,
                   const std::string &driverProgram, CommandAbandon *abandon = nullptr);
    ~BrowserSession();
    BrowserSession(const BrowserSession &) = delete;
    BrowserSession &operator=(const BrowserSession &) = delete;

    // Loads `address`; false when the page cannot be reached (startPageProblem() says why).
    // Throws WebDriverError for any other failure.
    bool openStartPage(const std::string &address);
    const std::string &startPageProblem() const { return startPageProblem_; }

    // The longest address the browser opens.
    static constexpr size_t kMaxAddressLength = 2 * 1024 * 1024;

    // Returns once the new page has loaded. Throws WebDriverError for an address longer than
    // the browser takes.
    void navigate(const std::string &address);
    // Runs a script in the current page and returns its result.
    nlohmann::json runScript(const std::string &script, const nlohmann::json &arguments = nlohmann::json::array());

    // Runs an asynchronous wait script in slices of at most a second, with
    // the slice's length in ms added to `arguments`, until it reports done or `seconds` have
    // passed; a zero time still looks once. A navigation under a running slice looks again.
    // Returns whether its condition came to hold; `value` is what it reported then, or its last
    // look when time ran out.
    bool awaitInPage(const std::string &script, nlohmann::json arguments, double seconds, nlohmann::json &value);

    // The first match in document order; WebDriverError "no such element" if there is none.
    Element findElement(const Selector &selector);
    Element parentOf(const Element &element);
    void click(const Element &element);
    void typeInto(const Element &element, const std::string &text);
    std::string textOf(const Element &element);

    void closeWindow();
    // False when the browser's window is gone (closed by hand, crashed) or the driver does
    // not answer: every later operation would fail then.
    bool isAlive();
    // Ends the session and stops the driver and the browser. Never throws: a browser that is
    // already gone is simply cleaned up.
    void endSession();

    // The session's commands may be abandoned through `abandon` from now on (see CommandAbandon);
    // an abandoned command throws WebDriverError. nullptr: they are always awaited.
    void setAbandon(CommandAbandon *abandon) { http_.setAbandon(abandon); }

    // What the driver reported when the session was created.
    const nlohmann::json &capabilities() const { return capabilities_; }
    long long driverProcessId() const { return process_.processId(); }
    // "http://127.0.0.1:<port>/session/<id>"; empty once the session has ended.
    const std::string &sessionUrl() const { return sessionUrl_; }

private:
    nlohmann::json command(const std::string &method, const std::string &path,
                           const nlohmann::json &body = nlohmann::json::object());
    nlohmann::json driverCommand(const std::string &method, const std::string &url, const nlohmann::json &body,
                                 std::chrono::milliseconds timeout);

    HttpConnection http_;
    DriverProcess process_;
    std::string sessionUrl_;
    nlohmann::json capabilities_;
    std::string startPageProblem_;
};
