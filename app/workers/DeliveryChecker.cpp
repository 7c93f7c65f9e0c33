#include "app/workers/DeliveryChecker.h"

#include "app/records/RunMessages.h"
#include "automation/page/DeliveryCheck.h"

#include <memory>
#include <vector>

namespace {

// A check under way: the run's messages and report, which entries of them are looked at, and
// what was seen of each. Filled on the job's thread, read on the window's once the job is done.
struct Check {
    RunMessages run;
    QVector<JournalEntry> report;
    QVector<int> entries; // indexes in the run of its sent entries, in order
    std::vector<std::optional<MessageStatus>> seen; // one per entry, for those looked at
    DeliveryCheckReport outcome;
};

} // namespace

DeliveryChecker::DeliveryChecker(const Settings &settings, BrowserJob &job)
    : settings_(settings)
    , job_(job)
{
    qRegisterMetaType<MessageStatus>();
}

QString DeliveryChecker::start(const QString &folder)
{
    auto check = std::make_shared<Check>();
    if (std::optional<RunMessages> run = readRunMessages(folder))
        check->run = std::move(*run);
    else
        return tr("There is no send run to check yet.");
    check->report = readRunReport(check->run.reportPath);
    if (check->report.size() != check->run.entries.size())
        return tr("The report of the last run, %1, cannot be read, so its messages cannot be checked.")
            .arg(check->run.reportPath);
    std::vector<SentMessage> messages;
    for (int index = 0; index < check->report.size(); ++index) {
        if (check->report[index].mark != EntryMark::Sent)
            continue;
        const RunMessage &entry = check->run.entries[index];
        // The last message that went: the text, or the last file (with the text as its caption).
        SoughtMessage sought{entry.text.trimmed().toStdString(), {}};
        if (sought.text.empty() || check->run.messageAsCaption) {
            sought.fileName = entry.lastFile.toStdString();
            sought.media = entry.lastFileAsMedia;
        }
        messages.push_back({entry.number.toStdString(), sought});
        check->entries << index;
    }
    if (messages.empty())
        return tr("The last send run sent no message, so there is nothing to check.");
    check->seen.resize(messages.size());
    stop_ = false;
    running_ = true;
    const int total = int(messages.size());
    emit progress(0, total);
    job_.start(
        [this, check, total, messages = std::move(messages)](BrowserSession &session) {
            DeliveryCheck look(session, settings_);
            look.setStopFlag(&stop_);
            look.setListener([&](int index, std::optional<MessageStatus> status) {
                check->seen[size_t(index)] = status;
                const RunMessage &entry = check->run.entries[check->entries[index]];
                if (status)
                    emit entryChecked(entry.row, entry.number, *status);
                emit progress(index + 1, total);
            });
            check->outcome = look.run(messages);
        },
        [this, check](const QString &failure) {
            running_ = false;
            if (!failure.isEmpty()) {
                emit failed(failure);
                return;
            }
            DeliveryCheckResult result;
            result.total = check->outcome.total;
            result.checked = check->outcome.checked;
            result.stoppedByOperator = check->outcome.stoppedAt && check->outcome.failure.empty();
            result.failure = QString::fromStdString(check->outcome.failure);
            QVector<CheckedMessage> weighed;
            for (int at = 0; at < result.checked; ++at) {
                JournalEntry &entry = check->report[check->entries[at]];
                const std::optional<MessageStatus> status = check->seen[size_t(at)];
                if (status) {
                    entry.delivery = *status;
                    result.statuses.add(*status);
                } else {
                    ++result.notFound;
                }
                weighed << CheckedMessage{check->run.entries[check->entries[at]].newContact,
                                          QDateTime::fromString(entry.time, Qt::ISODate), status};
            }
            result.signs = restrictionSigns(weighed, QDateTime::currentDateTime());
            result.reportFiles = writeRunReportFiles(check->run.reportPath, check->report);
            emit finished(result);
        });
    return QString();
}
