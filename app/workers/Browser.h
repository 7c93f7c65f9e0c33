#pragma once

#include "automation/Settings.h"
#include "automation/webdriver/BrowserSession.h"
#include "automation/webdriver/CommandAbandon.h"

#include <atomic>
#include <future>
#include <memory>

// The program's one browser: its session, and the only code that starts, reopens or ends it.
// Until a job is done, the job's thread alone uses it (see BrowserJob); the window's thread
// only starts it, gives up on a hung driver, and ends it when the program closes.
class Browser {
public:
    explicit Browser(const Settings &settings);
    ~Browser();
    Browser(const Browser &) = delete;
    Browser &operator=(const Browser &) = delete;

    // Starts the browser on a thread of its own, so that the window can be readied meanwhile;
    // awaitStart() returns once it is up, and throws WebDriverError when it could not start.
    void startInBackground();
    void awaitStart();
    // After awaitStart(): why WhatsApp Web could not be reached (no network, refused, timed
    // out), or empty once it loaded. The browser stays open meanwhile.
    std::string startPageProblem() const;
    // Loads the start page again in the same browser. Throws WebDriverError when it fails for
    // another reason than the network.
    void retryStartPage();

    // Before each job, on the job's thread: a browser whose command was given up is ended
    // first, since it would only hang again; one whose window was closed or crashed, or whose
    // driver is gone, is started anew on the same profile (the operator stays signed in).
    // Returns whether it started anew. Throws WebDriverError when it cannot; there is no
    // session then.
    bool reopenIfGone();

    // From any thread: a command still unanswered `seconds` from now (or from its start, if
    // later) is given up, and every command after it fails at once, until the next job.
    void abandonAfter(double seconds);
    // From any thread, as the program closes: commands are given up soon, a browser being
    // started again with them, and no new one is started.
    void giveUpForClose();

    // Closes the window and ends the browser and its driver, giving up on a driver that does
    // not answer. Never throws.
    void close();

    bool isOpen() const { return session_ != nullptr; }
    BrowserSession &session() const { return *session_; }
    BrowserSession *operator->() const { return session_.get(); }

private:
    void adopt(std::unique_ptr<BrowserSession> session);

    const Settings &settings_;
    CommandAbandon abandon_; // before the session, which looks at it until its end
    std::atomic<bool> closing_{false};
    std::unique_ptr<BrowserSession> session_;
    std::future<std::unique_ptr<BrowserSession>> starting_;
};
