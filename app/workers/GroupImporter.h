#pragma once

#include "app/workers/BrowserJob.h"
#include "automation/Settings.h"

#include <QString>
#include <QStringList>

#include <functional>

// What Load GroupNumber found.
struct GroupImportResult {
    QStringList members; // in the header's order
    bool noGroup = false; // no group chat is open in the browser
    QString failure; // anything else that went wrong; the list stays as it was
    QString browserFailure; // the browser could not be opened again; nothing was read
};

// Reads the members of the group chat open in the browser, on the browser's thread.
class GroupImporter {
public:
    using Done = std::function<void(const GroupImportResult &result)>;

    GroupImporter(const Settings &settings, BrowserJob &job);

    // Returns at once; `done` is called on the window's thread. Nothing else may run on the job.
    void start(Done done);

private:
    const Settings &settings_;
    BrowserJob &job_;
};
