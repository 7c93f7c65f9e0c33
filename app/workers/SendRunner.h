#pragma once

#include "app/records/DeliveryStates.h"
#include "app/workers/BrowserJob.h"
#include "automation/page/MessageSender.h"

#include <QMetaType>
#include <QObject>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

Q_DECLARE_METATYPE(SendEvent)

// A send run on the browser job's thread. The window hears of each entry as it starts and
// ends, and of the report at the end; it can stop the run at its next safe point.
class SendRunner : public QObject {
    Q_OBJECT

public:
    SendRunner(BrowserJob &job, const Settings &settings);

    bool isRunning() const { return running_; }
    bool isStopping() const { return running_ && stop_; }

    // Told on the run's thread as each entry changes, before the run goes on: what must be on
    // disk before the next entry starts is written here.
    using Recorder = std::function<void(int index, SendEvent outcome, const std::string &reason)>;

    // Sends each entry its files and message, in order; returns at once. Nothing else may run on
    // the job. `gate` is asked on the run's thread before each chat (MessageSender::setGate).
    // `statusRecorder` is told on the run's thread what WhatsApp showed of a sent entry's
    // message, just before `recorder` is told it was sent.
    void start(std::vector<Parcel> parcels, bool messageAsCaption, Recorder recorder = {},
               MessageSender::Gate gate = {}, MessageSender::StatusListener statusRecorder = {});
    // Ends the run at its next safe point.
    void stop() { stop_ = true; }

signals:
    // `index` counts in the entries given to start().
    void entryChanged(int index, SendEvent outcome, const QString &reason);
    // The run rests this long before its next entry.
    void breakStarted(double seconds);
    // The run waits until this moment (milliseconds since the epoch) before its next entry.
    void waitStarted(qint64 untilMs);
    // What WhatsApp showed of a sent entry's messages; comes just before its entryChanged Sent.
    void entryStatus(int index, MessageStatus status);
    // `failure` is set when the browser could not be opened again; nothing was sent then.
    void finished(const SendReport &report, const QString &failure);

private:
    BrowserJob &job_;
    const Settings &settings_;
    std::atomic<bool> stop_{false};
    bool running_ = false;
};
