#include "app/workers/BrowserJob.h"

BrowserJob::BrowserJob(Browser &browser)
    : browser_(browser)
{
    connect(this, &BrowserJob::workDone, this, &BrowserJob::finish, Qt::QueuedConnection);
}

BrowserJob::~BrowserJob()
{
    if (thread_.joinable())
        thread_.join();
}

void BrowserJob::start(Task task, Done done)
{
    Q_ASSERT(!running_);
    if (thread_.joinable())
        thread_.join();
    running_ = true;
    done_ = std::move(done);
    thread_ = std::thread([this, task = std::move(task)] {
        QString failure;
        try {
            browser_.reopenIfGone();
        } catch (const std::exception &error) {
            failure = QStringLiteral("Quenvara could not open the browser again, so nothing was done. %1")
                          .arg(QString::fromStdString(error.what()));
        }
        if (failure.isEmpty())
            task(browser_.session());
        // Back on the window's thread; dropped if this object is gone by then.
        emit workDone(failure);
    });
}

void BrowserJob::finish(const QString &failure)
{
    thread_.join();
    running_ = false;
    Done done = std::move(done_);
    done(failure);
}
