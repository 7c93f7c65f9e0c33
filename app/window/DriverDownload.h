#pragma once

#include "automation/Settings.h"
#include "automation/driver/DriverChoice.h"

#include <QObject>
#include <QProgressDialog>

#include <atomic>
#include <string>
#include <thread>

// The download of a missing ChromeDriver, shown in a progress window before the main window:
// bytes done and total, and a Cancel. The download runs on a thread of its own; the window
// only shows what it reports.
class DriverDownload : public QObject {
    Q_OBJECT

public:
    DriverDownload(DriverChoice choice, Settings settings);
    // Cancels a download still running and waits for its thread.
    ~DriverDownload() override;

    // Shows the window until the download ends. Returns the installed driver; throws
    // WebDriverError (the start-up failure) when it fails or the operator cancels.
    std::string run();

signals:
    // From the download's thread; queued to the window's.
    void progressed(qint64 done, qint64 total);
    void ended();

private:
    void showProgress(qint64 done, qint64 total);

    DriverChoice choice_;
    Settings settings_;
    QProgressDialog dialog_;
    std::atomic<bool> cancelled_{false};
    std::thread thread_;
    std::string driver_;
    std::string failure_;
    std::string failureCode_;
};

// Before the window: when no driver here fits the browser, downloads one in the progress
// window. Throws WebDriverError (the start-up failure) when that fails or is cancelled. When
// nothing can be fetched (no browser found), it does nothing: the browser's start says why.
void ensureDriver(const Settings &settings);
