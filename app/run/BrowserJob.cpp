#include "app/run/BrowserJob.h"

#include "automation/driver/BrowserStart.h"

BrowserJob::BrowserJob(std::unique_ptr<BrowserSession> &driver, const Settings &settings)
    : driver_(driver)
    , settings_(settings)
{
    connect(this, &BrowserJob::workDone, this, &BrowserJob::finish, Qt::QueuedConnection);
}

BrowserJob::~BrowserJob()
{
    if (thread_.joinable())
        thread_.join();
    // The session outlives this job; its commands must no longer look at our abandon signal.
    if (driver_)
        driver_->setAbandon(nullptr);
}

void BrowserJob::start(Task task, Done done)
{
    Q_ASSERT(!running_);
    if (thread_.joinable())
        thread_.join();
    running_ = true;
    done_ = std::move(done);
    if (driver_)
        watch(*driver_);
    // A driver whose command was given up is not asked again: it would only hang once more.
    const bool hung = abandon_.givenUp();
    thread_ = std::thread([this, hung, task = std::move(task)] {
        if (hung)
            driver_.reset(); // its commands fail at once, and its processes are ended
        abandon_.reset();
        QString failure;
        try {
            if (reopenIfGone(driver_, settings_, page::startAddress(settings_.baseAddress)))
                watch(*driver_);
        } catch (const std::exception &error) {
            failure = QStringLiteral("Quenvara could not open the browser again, so nothing was done. %1")
                          .arg(QString::fromStdString(error.what()));
        }
        if (failure.isEmpty())
            task(*driver_);
        // Back on the window's thread; dropped if this object is gone by then.
        emit workDone(failure);
    });
}

void BrowserJob::abandonAfter(double seconds)
{
    abandon_.abandonAfter(
        std::chrono::duration_cast<CommandAbandon::Clock::duration>(std::chrono::duration<double>(seconds)));
}

void BrowserJob::finish(const QString &failure)
{
    thread_.join();
    running_ = false;
    Done done = std::move(done_);
    done(failure);
}
