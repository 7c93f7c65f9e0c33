#pragma once

#include "app/workers/Browser.h"

#include <QObject>
#include <QString>

#include <functional>
#include <thread>

// Runs one piece of work with the browser on a thread of its own, so that the window stays
// live while it lasts. Until the work is done, that thread alone uses the browser. A browser
// that was closed or crashed is started anew first, on the same profile.
class BrowserJob : public QObject {
    Q_OBJECT

public:
    using Task = std::function<void(BrowserSession &session)>;
    // Called on the window's thread once the work is done. `failure` says why the browser could
    // not be opened again, in which case the work did not run; it is empty otherwise.
    using Done = std::function<void(const QString &failure)>;

    explicit BrowserJob(Browser &browser);
    // Waits for running work to end.
    ~BrowserJob() override;

    bool isRunning() const { return running_; }
    // Starts `task`; nothing else may be running. `task` must not throw.
    void start(Task task, Done done);

signals:
    // From the job's thread; queued to the window's.
    void workDone(const QString &failure);

private:
    void finish(const QString &failure);

    Browser &browser_;
    std::thread thread_;
    Done done_;
    bool running_ = false;
};
