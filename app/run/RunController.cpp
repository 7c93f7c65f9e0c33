#include "app/run/RunController.h"

#include "app/recipients/RecipientTable.h"
#include "app/run/DeliveryStates.h"
#include "app/run/ListEntries.h"
#include "app/run/RunMessages.h"
#include "app/run/RunReportFile.h"
#include "app/run/TimeLeft.h"

#include <QFileInfo>
#include <QListWidget>

namespace {

EntryMark markFor(SendEvent event)
{
    switch (event) {
    case SendEvent::Sending:
    case SendEvent::Committing: return EntryMark::Sending;
    case SendEvent::Sent: return EntryMark::Sent;
    case SendEvent::Skipped: return EntryMark::Skipped;
    case SendEvent::MaybeSent: return EntryMark::MaybeSent;
    }
    return EntryMark::None;
}

} // namespace

RunController::RunController(const Settings &settings, QListWidget *list, Browser &browser)
    : settings_(settings)
    , list_(list)
    , browser_(browser)
    , marks_(list)
    , journal_(settings, list, marks_)
    , job_(browser)
    , runner_(job_, settings)
    , importer_(settings, job_)
    , checker_(settings, job_)
{
    connect(&journal_, &JournalKeeper::message, this, &RunController::message);
    connect(&runner_, &SendRunner::entryChanged, this, &RunController::entryChanged);
    connect(&runner_, &SendRunner::finished, this, &RunController::runFinished);
    connect(&runner_, &SendRunner::breakStarted, this, &RunController::breakBegins);
    connect(&runner_, &SendRunner::entryStatus, this,
            [this](int index, MessageStatus status) { deliverystates::set(list_, runRows_.value(index, -1), status); });
    connect(&checker_, &DeliveryChecker::progress, this, &RunController::checkProgress);
    connect(&checker_, &DeliveryChecker::entryChecked, this,
            [this](int row, const QString &number, MessageStatus status) {
                // Only while the list still holds that run's entry there.
                if (listentries::numberAt(list_, row) == number)
                    deliverystates::set(list_, row, status);
            });
    connect(&checker_, &DeliveryChecker::finished, this, [this](const DeliveryCheckResult &result) {
        listChanged();
        setWork(Work::None);
        emit deliveryChecked(result);
    });
    connect(&checker_, &DeliveryChecker::failed, this, [this](const QString &failure) {
        setWork(Work::None);
        emit message(failure);
    });
}

RunController::~RunController()
{
    if (isBusy())
        stopForClose();
    // The job's destructor, after this body, waits for the run to reach its safe end.
}

SendPlan RunController::plan() const
{
    QVector<EntryMark> marks;
    marks.reserve(list_->count());
    for (int row = 0; row < list_->count(); ++row)
        marks << marks_.at(row);
    return SendPlan(marks);
}

QList<PastSend> RunController::alreadySent(const QList<int> &rows, const QString &message, const QString &attachment)
{
    QList<PastSend> sends;
    if (history_->isEmpty())
        return sends; // nor is the file read for its fingerprint
    const QByteArray fingerprint = SendHistory::fingerprint(message, SendHistory::fileDigest(attachment));
    for (int row : rows) {
        const QString number = listentries::numberAt(list_, row);
        if (const std::optional<SendHistory::Delivery> last = history_->lastSent(number, fingerprint))
            sends.append({row, number, last->at});
    }
    return sends;
}

void RunController::markSentBefore(const QList<PastSend> &sends)
{
    if (sends.isEmpty())
        return;
    for (const PastSend &send : sends) {
        const QDateTime at = send.at.toOffsetFromUtc(send.at.offsetFromUtc());
        marks_.set(send.row, EntryMark::Sent, sentBeforeReason(), at.toString(Qt::ISODate));
    }
    listChanged();
}

void RunController::followHistory(const QString &message, const QString &attachment)
{
    refreshHistoryMarks(message, attachment, true);
}

void RunController::forgetOtherMessages(const QString &message, const QString &attachment)
{
    refreshHistoryMarks(message, attachment, false);
}

void RunController::refreshHistoryMarks(const QString &message, const QString &attachment, bool markNew)
{
    QList<int> rows; // to look up: those the history marked, and with markNew those no run sent to
    rows.reserve(list_->count());
    bool unmarked = false;
    for (int row = 0; row < list_->count(); ++row) {
        const bool fromHistory = marks_.at(row) == EntryMark::Sent && marks_.reason(row) == sentBeforeReason();
        if (fromHistory) {
            marks_.set(row, EntryMark::None);
            unmarked = true;
        }
        const EntryMark mark = marks_.at(row);
        if (fromHistory
            || (markNew && (mark == EntryMark::None || mark == EntryMark::NotReached || mark == EntryMark::Skipped)))
            rows << row;
    }
    const QList<PastSend> sends = alreadySent(rows, message, attachment);
    markSentBefore(sends);
    if (unmarked && sends.isEmpty())
        listChanged();
}

QString RunController::sentBeforeReason()
{
    return tr("got this message before");
}

QList<int> RunController::sendableRows(const QList<int> &rows) const
{
    QList<int> sendable;
    sendable.reserve(rows.size());
    for (int row : rows)
        if (!listentries::numberAt(list_, row).isEmpty())
            sendable << row;
    return sendable;
}

void RunController::startRun(const QList<int> &rows, const QStringList &messages, const QString &message,
                             const QString &attachment)
{
    if (isBusy() || rows.isEmpty() || messages.size() != rows.size())
        return;
    reportPath_ = newRunReportPath(journal_.folder());
    for (int row : rows)
        deliverystates::set(list_, row, MessageStatus::Unknown);
    if (!journal_.beginRun(rows, message, attachment, reportPath_))
        return;

    runRows_ = rows;
    runIndex_ = 0;
    runSkipped_ = 0;
    runSent_ = 0;
    runWithFile_ = !attachment.isEmpty();
    // What each person gets, as the history knows it: the file's bytes are read once.
    const QByteArray fileDigest = SendHistory::fileDigest(attachment);
    runFingerprints_.clear();
    for (const QString &text : messages)
        runFingerprints_ << SendHistory::fingerprint(text, fileDigest);
    historyProblem_.clear();
    runNumbers_.clear();
    for (int row : rows)
        runNumbers_ << listentries::numberAt(list_, row);
    // For Check delivery: what each entry is sent, and whether the history knew its number before.
    RunMessages sent{reportPath_, QFileInfo(attachment).fileName(), {}};
    sent.entries.reserve(rows.size());
    for (int at = 0; at < rows.size(); ++at)
        sent.entries.append({runNumbers_[at], rows[at], messages[at], !history_->reached(runNumbers_[at])});
    if (const QString problem = writeRunMessages(journal_.folder(), sent); !problem.isEmpty())
        emit this->message(
            tr("Check Delivery will not find this run: its messages could not be kept (%1).").arg(problem));
    restedSeconds_ = 0;
    runClock_.start();
    const QDate today = QDate::currentDate();
    const int limit = settings_.pacing.dailyLimit;
    // Read only when there is a limit: it reads today's reports.
    sentTodayBefore_ = limit > 0 ? sentOn(today, journal_.folder(), journal_.entriesAt(allRows())) : 0;
    daily_.emplace(limit, sentTodayBefore_, today);
    std::vector<std::string> entries;
    entries.reserve(size_t(rows.size()));
    for (const QString &number : qAsConst(runNumbers_))
        entries.push_back(number.toStdString());
    std::vector<std::string> texts;
    texts.reserve(size_t(messages.size()));
    for (const QString &text : messages)
        texts.push_back(text.toStdString());
    std::optional<std::string> file;
    if (!attachment.isEmpty())
        file = attachment.toStdString();
    setWork(Work::Sending);
    emit progress(1, rows.size(), 0, secondsLeft(false));
    // The daily count is the run thread's alone from here until the run ends.
    runner_.start(
        std::move(entries), std::move(texts), file,
        [this](int index, SendEvent event, const std::string &reason) { record(index, event, reason); },
        [this] { return daily_->reached(QDateTime::currentDateTime()); },
        [this](int, MessageStatus status) { sentStatus_ = status; });
}

QList<int> RunController::allRows() const
{
    QList<int> rows;
    rows.reserve(list_->count());
    for (int row = 0; row < list_->count(); ++row)
        rows << row;
    return rows;
}

void RunController::record(int index, SendEvent event, const std::string &reason)
{
    const QDateTime now = QDateTime::currentDateTime();
    if (event == SendEvent::Sent || event == SendEvent::MaybeSent)
        daily_->countSent(now);
    // In the history before anything can go out, confirmed once it went: a crash at any moment
    // leaves the number there.
    if (event == SendEvent::Committing || event == SendEvent::Sent) {
        const SendHistory::State state = event == SendEvent::Sent ? SendHistory::State::Sent
                                                                  : SendHistory::State::MaybeSent;
        const QString problem = history_->record(runNumbers_.value(index), runFingerprints_.value(index), now, state);
        if (!problem.isEmpty() && historyProblem_.isEmpty()) {
            // Without the history the next list could send this message here again.
            historyProblem_ = problem;
            runner_.stop();
        }
    }
    if (event == SendEvent::Committing)
        return; // the journal has the entry as being sent already
    const MessageStatus status = event == SendEvent::Sent ? sentStatus_ : MessageStatus::Unknown;
    sentStatus_ = MessageStatus::Unknown;
    // runRows_ holds still while the run lasts: only the window's thread changes it, between runs.
    if (!journal_.record(runRows_.value(index, -1), markFor(event), QString::fromStdString(reason), status))
        runner_.stop(); // without its journal the run could not be picked up after a crash
}

void RunController::entryChanged(int index, SendEvent event, const QString &reason)
{
    if (event == SendEvent::Committing)
        return;
    const int row = runRows_.value(index, -1);
    if (event == SendEvent::Sending) {
        runIndex_ = index;
        if (QListWidgetItem *item = list_->item(row))
            list_->scrollToItem(item);
    }
    runSkipped_ += event == SendEvent::Skipped;
    runSent_ += event == SendEvent::Sent;
    marks_.set(row, markFor(event), reason);
    emit progress(runIndex_ + 1, runRows_.size(), runSkipped_, secondsLeft(event != SendEvent::Sending));
}

void RunController::breakBegins(double seconds)
{
    restedSeconds_ += seconds;
    emit breakStarted(QDateTime::currentDateTime().addMSecs(qint64(seconds * 1000)), runSent_, runRows_.size());
}

double RunController::secondsLeft(bool entryDone) const
{
    RunStanding standing;
    const int done = runIndex_ + (entryDone ? 1 : 0);
    standing.entriesLeft = runRows_.size() - done;
    standing.sentInRun = runSent_;
    standing.withFile = runWithFile_;
    if (done > 0)
        standing.secondsPerEntry = (double(runClock_.elapsed()) / 1000 - restedSeconds_) / done;
    if (settings_.pacing.dailyLimit > 0)
        standing.dailyAllowance = settings_.pacing.dailyLimit - sentTodayBefore_ - runSent_;
    return ::secondsLeft(settings_.pacing, standing, settings_.settleSeconds);
}

void RunController::runFinished(const SendReport &report, const QString &failure)
{
    const bool finished = failure.isEmpty() && !report.stoppedAt && !journal_.failed();
    if (failure.isEmpty()) {
        if (report.stoppedAt)
            for (int index = *report.stoppedAt + (report.stoppedEntryMaybeSent ? 1 : 0); index < runRows_.size();
                 ++index)
                marks_.set(runRows_[index], EntryMark::NotReached);
        // A run this side stopped was not stopped by the operator: the report says why.
        SendReport told = report;
        if (told.stoppedByOperator() && (!historyProblem_.isEmpty() || journal_.failed())) {
            told.failure = (historyProblem_.isEmpty()
                                ? tr("its journal could not be written")
                                : tr("the send history %1 could not be written (%2), and without it the next list "
                                     "could send this message here again")
                                      .arg(history_->path(), historyProblem_))
                               .toStdString();
            told.stoppedAtLimit = true; // as a limit, it ends the run between two entries
        }
        emit runEnded(told, writeRunReportFiles(reportPath_, journal_.entriesAt(runRows_)),
                      journal_.failed() ? journal_.problem() : QString());
    } else {
        // The browser could not be opened again: nothing ran, and every mark stays as it was.
        emit message(failure);
    }
    runRows_.clear();
    journal_.endRun(finished);
    setWork(Work::None);
}

void RunController::importGroup()
{
    if (isBusy())
        return;
    setWork(Work::Importing);
    importer_.start([this](const GroupImportResult &result) { importFinished(result); });
}

void RunController::importFinished(const GroupImportResult &result)
{
    if (!result.browserFailure.isEmpty()) {
        emit message(result.browserFailure);
    } else if (result.noGroup) {
        emit noGroupOpen();
    } else if (!result.failure.isEmpty()) {
        emit message(tr("Load GroupNumber stopped, the list is unchanged: %1").arg(result.failure));
    } else {
        // Appended: the entries already there keep their marks, and a number already listed is
        // not added again.
        RecipientList list;
        list.entries = listentries::all(list_);
        const RecipientList members = recipientsOfLines(result.members, country_);
        const int before = list.entries.size();
        appendNewNumbers(list, members);
        listentries::append(list_, list.entries.mid(before));
        listChanged();
    }
    setWork(Work::None);
}

void RunController::checkDelivery()
{
    if (isBusy())
        return;
    const QString nothing = checker_.start(journal_.folder());
    if (nothing.isEmpty())
        setWork(Work::Checking);
    else
        emit message(nothing);
}

void RunController::setCountry(const QString &country)
{
    country_ = country;
    // Read once, with the country the program starts with: older lines' numbers are read with it.
    if (!history_)
        history_.emplace(journal_.folder(), country);
}

void RunController::listReplaced()
{
    marks_.clear();
    journal_.listReplaced();
}

void RunController::listChanged()
{
    journal_.listChanged();
}

void RunController::setWork(Work work)
{
    work_ = work;
    emit workChanged(work);
}

void RunController::stop()
{
    runner_.stop();
    checker_.stop();
    // The run ends at its next safe point; only a driver that hangs past any command's limit
    // is given up, so that a slow page is not taken for a hung driver.
    browser_.abandonAfter(settings_.stopGraceSeconds);
}

void RunController::stopForClose()
{
    runner_.stop();
    checker_.stop();
    browser_.giveUpForClose();
}
