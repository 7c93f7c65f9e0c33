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

void SendRunner::start(std::vector<Parcel> parcels, bool messageAsCaption, Recorder recorder, MessageSender::Gate gate,
                       MessageSender::StatusListener statusRecorder)
{
    stop_ = false;
    running_ = true;
    auto report = std::make_shared<SendReport>();
    job_.start(
        [this, report, parcels = std::move(parcels), messageAsCaption, recorder = std::move(recorder),
         gate = std::move(gate), statusRecorder = std::move(statusRecorder)](BrowserSession &session) {
            MessageSender run(session, settings_, std::cout);
            run.setStopFlag(&stop_);
            run.setGate(gate);
            run.setBreakListener([this](double seconds) { emit breakStarted(seconds); });
            run.setWaitListener([this](Clock::TimePoint until) {
                emit waitStarted(
                    std::chrono::duration_cast<std::chrono::milliseconds>(until.time_since_epoch()).count());
            });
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
            *report = run.run(parcels, messageAsCaption);
        },
        [this, report](const QString &failure) {
            running_ = false;
            emit finished(*report, failure);
        });
}
