#include "app/workers/SendRunner.h"

#include <iostream>
#include <memory>

SendRunner::SendRunner(BrowserJob &job, const Settings &settings)
    : job_(job)
    , settings_(settings)
{
    qRegisterMetaType<SendEvent>();
    qRegisterMetaType<MessageStatus>();
}

void SendRunner::start(std::vector<std::string> entries, std::vector<std::string> messages,
                       std::optional<std::string> attachment, Recorder recorder, MessageSender::Limit limit,
                       MessageSender::StatusListener statusRecorder)
{
    stop_ = false;
    running_ = true;
    auto report = std::make_shared<SendReport>();
    job_.start(
        [this, report, entries = std::move(entries), messages = std::move(messages), attachment = std::move(attachment),
         recorder = std::move(recorder), limit = std::move(limit),
         statusRecorder = std::move(statusRecorder)](BrowserSession &session) {
            MessageSender run(session, settings_, std::cout);
            run.setStopFlag(&stop_);
            run.setLimit(limit);
            run.setBreakListener([this](double seconds) { emit breakStarted(seconds); });
            run.setStatusListener([this, &statusRecorder](int index, MessageStatus status) {
                if (statusRecorder)
                    statusRecorder(index, status);
                emit entryStatus(index, status);
            });
            // Emitted on the run's thread: queued to the window, in order.
            run.setListener([this, &recorder](int index, SendEvent outcome, const std::string &reason) {
                if (recorder)
                    recorder(index, outcome, reason);
                emit entryChanged(index, outcome, QString::fromStdString(reason));
            });
            *report = run.run(entries, messages, attachment);
        },
        [this, report](const QString &failure) {
            running_ = false;
            emit finished(*report, failure);
        });
}
