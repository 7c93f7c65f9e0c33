#pragma once

#include "app/records/DeliveryStates.h"
#include "app/records/RunReportFile.h"
#include "app/workers/BrowserJob.h"
#include "app/workers/RestrictionSigns.h"
#include "automation/Settings.h"
#include "automation/page/MessageStatus.h"

#include <QObject>
#include <QString>

#include <atomic>

// What a look again at the last run's sent messages found.
struct DeliveryCheckResult {
    int total = 0; // the run's sent messages
    int checked = 0; // those looked at before the check ended
    StatusCounts statuses; // of those found
    int notFound = 0;
    bool stoppedByOperator = false;
    QString failure; // why the check ended early, when it was not the operator's stop
    RestrictionSigns signs;
    RunReportFiles reportFiles; // the run's report and workbook, written anew with the states
};

// Check delivery, on the browser job's thread as GroupImporter is: opens each chat the last run
// sent to (kept in the runs folder, so after a restart too), reads what WhatsApp shows of its
// message, and writes the states into that run's report. It can be stopped at its next safe
// point, within a quarter second.
class DeliveryChecker : public QObject {
    Q_OBJECT

public:
    DeliveryChecker(const Settings &settings, BrowserJob &job);

    bool isRunning() const { return running_; }
    // Starts the check of the last run kept in `folder`; returns at once. Nothing else may run on
    // the job. Returns why nothing can be checked, or an empty string once the check started.
    QString start(const QString &folder);
    void stop() { stop_ = true; }

signals:
    // `done` of `total` messages looked at.
    void progress(int done, int total);
    // A message's bubble was found: the row its entry had in the list when the run started, its
    // number, and what the page shows.
    void entryChecked(int row, const QString &number, MessageStatus status);
    void finished(const DeliveryCheckResult &result);
    // The browser could not be opened again: nothing was looked at.
    void failed(const QString &failure);

private:
    const Settings &settings_;
    BrowserJob &job_;
    std::atomic<bool> stop_{false};
    bool running_ = false;
};
