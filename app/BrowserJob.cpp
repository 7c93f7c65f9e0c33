#include "app/BrowserJob.h"

#include "automation/BrowserStart.h"

BrowserJob::BrowserJob(std::unique_ptr<BrowserSession> &driver, const Settings &settings)
    : driver_(driver)
    , settings_(settings)
{
}

BrowserJob::~BrowserJob()
{
    if (thread_.joinable())
        thread_.join();
}

void BrowserJob::start(Work work, Done done)
{
    Q_ASSERT(!running_);
    if (thread_.joinable())
        thread_.join();
    running_ = true;
    thread_ = std::thread([this, work = std::move(work), done = std::move(done)] {
        QString failure;
        try {
            reopenIfGone(driver_, settings_);
        } catch (const std::exception &error) {
            failure = QStringLiteral("Quenvara could not open the browser again, so nothing was done. %1")
                          .arg(QString::fromStdString(error.what()));
        }
        if (failure.isEmpty())
            work(*driver_);
        // Back on the window's thread; dropped if this object is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, done, failure] {
                thread_.join();
                running_ = false;
                done(failure);
            },
            Qt::QueuedConnection);
    });
}
