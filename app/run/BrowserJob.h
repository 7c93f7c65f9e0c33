#pragma once

#include "automation/Settings.h"
#include "automation/webdriver/BrowserSession.h"
#include "automation/webdriver/CommandAbandon.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <thread>

// Runs one piece of work with the browser on a thread of its own, so that the window stays
// live while it lasts. Until the work is done, that thread alone uses the session. A session
// whose browser was closed or crashed is started anew first, on the same profile.
class BrowserJob : public QObject {
    Q_OBJECT

public:
    using Task = std::function<void(BrowserSession &session)>;
    // Called on the window's thread once the work is done. `failure` says why the browser could
    // not be opened again, in which case the work did not run; it is empty otherwise.
    using Done = std::function<void(const QString &failure)>;

    BrowserJob(std::unique_ptr<BrowserSession> &driver, const Settings &settings);
    // Waits for running work to end.
    ~BrowserJob() override;

    bool isRunning() const { return running_; }
    // Starts `task`; nothing else may be running. `task` must not throw.
    void start(Task task, Done done);
    // A driver command still unanswered `seconds` from now (or from its start, if later) is
    // abandoned, and every command after it fails at once, until the next start(). From any
    // thread: a hung driver holds the work otherwise.
    void abandonAfter(double seconds);
    // The session gives its commands up when asked through abandonAfter().
    void watch(BrowserSession &session) { session.setAbandon(&abandon_); }

signals:
    // From the job's thread; queued to the window's.
    void workDone(const QString &failure);

private:
    void finish(const QString &failure);

    std::unique_ptr<BrowserSession> &driver_;
    const Settings &settings_;
    std::thread thread_;
    Done done_;
    bool running_ = false;
    CommandAbandon abandon_;
};
