#include "app/workers/GroupImporter.h"

#include "automation/AutomationErrors.h"
#include "automation/page/GroupImport.h"

#include <memory>

GroupImporter::GroupImporter(const Settings &settings, BrowserJob &job)
    : settings_(settings)
    , job_(job)
{
}

void GroupImporter::start(Done done)
{
    // Filled on the job's thread, read on the window's once the job is done.
    auto result = std::make_shared<GroupImportResult>();
    job_.start(
        [result, &contract = settings_.contract, timeout = settings_.groupHeaderTimeout](BrowserSession &session) {
            try {
                for (const std::string &member : importGroupMembers(session, contract, timeout))
                    result->members << QString::fromStdString(member);
            } catch (const TimeoutError &) {
                result->noGroup = true;
            } catch (const std::exception &error) {
                result->failure = QString::fromStdString(error.what());
            }
        },
        [result, done = std::move(done)](const QString &failure) {
            result->browserFailure = failure;
            done(*result);
        });
}
