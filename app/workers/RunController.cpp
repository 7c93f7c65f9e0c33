#include "app/workers/RunController.h"

#include "app/recipients/RecipientTable.h"
#include "app/records/DeliveryStates.h"
#include "app/records/RunMessages.h"
#include "app/records/RunReportFile.h"
#include "app/workers/TimeLeft.h"

#include <QFileInfo>

namespace {

EntryMark markFor(SendEvent event)
{
    switch (event) {
    case SendEvent::Sending:
    case SendEvent::Committing: return EntryMark::Sending;
    case SendEvent::Sent: return EntryMark::Sent;
    case SendEvent::Skipped: return EntryMark::Skipped;
    case SendEvent::MaybeSent: return EntryMark::MaybeSent;
    case SendEvent::Failed: return EntryMark::Failed;
    }
    return EntryMark::None;
}

} // namespace

RunController::RunController(const Settings &settings, ListEntries &list, Browser &browser)
    : settings_(settings)
    , list_(list)
    , browser_(browser)
    , journal_(settings, list)
    , historyMarks_(list)
    , runner_(job_, settings)
    , importer_(settings, job_)
    , checker_(settings, job_)
    , job_(browser)
{
    connect(&journal_, &JournalKeeper::message, this, &RunController::message);
    connect(&runner_, &SendRunner::entryChanged, this, &RunController::entryChanged);
    connect(&runner_, &SendRunner::finished, this, &RunController::runFinished);
    connect(&runner_, &SendRunner::breakStarted, this, &RunController::breakBegins);
    connect(&runner_, &SendRunner::waitStarted, this, &RunController::waitBegins);
    connect(&runner_, &SendRunner::entryStatus, this,
            [this](int index, MessageStatus status) { list_.setDelivery(runRows_.value(index, -1), status); });
    connect(&checker_, &DeliveryChecker::progress, this, &RunController::checkProgress);
    connect(&checker_, &DeliveryChecker::entryChecked, this,
            [this](int row, const QString &number, MessageStatus status) {
                // Only while the list still holds that run's entry there.
                if (list_.numberAt(row) == number)
                    list_.setDelivery(row, status);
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
    // The job's destructor, the first of the members', waits for the run to reach its safe end.
}

std::optional<RunState> RunController::restoreLastRun()
{
    std::optional<RunState> state = journal_.restore(country_);
    if (state) {
        // The files and how they went come back with the message.
        attachments_ = state->attachments;
        fileChoices_.messageAsCaption = state->messageAsCaption;
    }
    if (!state || state->runRows.isEmpty() || !history_)
        return state; // a run that ended noted its sends itself
    // An entry the run left in flight may have got its message: the history knows it as such.
    const OutgoingMessages messages(state->message, state->headers, state->attachments);
    for (const JournalEntry &entry : qAsConst(state->entries)) {
        if (entry.mark != EntryMark::MaybeSent && entry.mark != EntryMark::Sending)
            continue;
        const QDateTime at = QDateTime::fromString(entry.time, Qt::ISODate);
        const QString problem = history_->record(entry.number, messages.forPerson(entry.person).fingerprint,
                                                 at.isValid() ? at : QDateTime::currentDateTime(),
                                                 SendHistory::State::MaybeSent);
        if (!problem.isEmpty()) {
            emit message(tr("The send history %1 could not be written: %2").arg(history_->path(), problem));
            break;
        }
    }
    return state;
}

void RunController::followHistory(const QString &message)
{
    if (!history_ || history_->isEmpty())
        return; // nor is any message filled in for its fingerprint
    const SendDecision decision(list_.all(), listHeaders(), message, attachments_);
    if (historyMarks_.follow(decision, *history_))
        listChanged();
}

std::optional<Outbox> RunController::decideRun(const QString &message, SendQuestions &questions)
{
    if (isBusy())
        return std::nullopt;
    SendDecision decision(list_.all(), listHeaders(), message, attachments_, country_);
    decision.setFileChoices(fileChoices_.messageAsCaption, fileChoices_.picturesAsMedia);
    // The message may have changed since the list was loaded: marks the history set for another
    // one come off before anything is asked.
    bool changed = historyMarks_.forgetOthers(decision, *history_);
    decision.takeMarks(list_);
    std::optional<Outbox> outbox = decision.decide(questions, *history_);
    for (const auto &[row, asAbroad] : decision.settled())
        list_.settle(row, asAbroad);
    historyMarks_.mark(decision.sentBefore());
    changed = changed || !decision.settled().isEmpty() || !decision.sentBefore().isEmpty();
    if (changed)
        listChanged();
    return outbox;
}

void RunController::startRun(const Outbox &outbox)
{
    const QList<int> rows = outbox.rows();
    if (isBusy() || rows.isEmpty())
        return;
    reportPath_ = newRunReportPath(journal_.folder());
    for (int row : rows)
        list_.setDelivery(row, MessageStatus::Unknown);
    if (!journal_.beginRun(rows, outbox.message, outbox.attachments, outbox.messageAsCaption, reportPath_))
        return;
    runRows_ = rows;
    runIndex_ = 0;
    runSkipped_ = 0;
    runSent_ = 0;
    runWithFile_ = std::any_of(outbox.sends.begin(), outbox.sends.end(),
                               [](const PlannedSend &send) { return !send.files.isEmpty(); });
    historyProblem_.clear();
    runSends_ = outbox.sends;
    runAsCaption_ = outbox.messageAsCaption;
    std::vector<Parcel> parcels;
    parcels.reserve(size_t(rows.size()));
    // For Check delivery: what each entry is sent, and whether the history knew its number before.
    // Kept once the run has sent something, so that one that sends nothing leaves the last run's.
    lastRun_ = RunMessages{reportPath_, QFileInfo(outbox.attachments.value(0)).fileName(), outbox.messageAsCaption, {}};
    lastRun_.entries.reserve(rows.size());
    for (const PlannedSend &send : outbox.sends) {
        Parcel parcel{send.number.toStdString(), send.message.text.toStdString(), {}};
        for (const PlannedFile &file : send.files)
            parcel.files.push_back({file.path.toStdString(), file.asMedia});
        parcels.push_back(std::move(parcel));
        const PlannedFile last = send.files.value(send.files.size() - 1);
        lastRun_.entries.append({send.number, send.row, send.message.text, !history_->knows(send.number),
                                 QFileInfo(last.path).fileName(), last.asMedia});
    }
    lastRunKept_ = false;
    restedSeconds_ = 0;
    waitBegan_ = -1;
    runClock_.start();
    const QDate today = now().date();
    const int limit = settings_.pacing.dailyLimit;
    // Read only when there is a limit: it reads today's reports.
    sentTodayBefore_ = limit > 0 ? sentOn(today, journal_.folder(), journal_.entriesAt(allRows())) : 0;
    daily_.emplace(limit, sentTodayBefore_, today);
    setWork(Work::Sending);
    emit progress(1, rows.size(), 0, secondsLeft(false));
    // The daily count is the run thread's alone from here until the run ends.
    runner_.start(
        std::move(parcels), outbox.messageAsCaption,
        [this](int index, SendEvent event, const std::string &reason) { record(index, event, reason); },
        [this, schedule = schedule_, startAt = outbox.startAt] { return gate(schedule, startAt); },
        [this](int, MessageStatus status) { sentStatus_ = status; });
}

void RunController::keepLastRun()
{
    lastRunKept_ = true;
    if (const QString problem = writeRunMessages(journal_.folder(), lastRun_); !problem.isEmpty())
        emit message(tr("Check Delivery will not find this run: its messages could not be kept (%1).").arg(problem));
}

QList<int> RunController::allRows() const
{
    QList<int> rows;
    rows.reserve(list_.size());
    for (int row = 0; row < list_.size(); ++row)
        rows << row;
    return rows;
}

QDateTime RunController::now() const
{
    using namespace std::chrono;
    return QDateTime::fromMSecsSinceEpoch(
        duration_cast<milliseconds>(settings_.clock->now().time_since_epoch()).count());
}

MessageSender::GateAnswer RunController::gate(const Schedule &schedule, const QDateTime &startAt)
{
    using Answer = MessageSender::GateAnswer;
    const auto waitUntil = [](const QDateTime &until) {
        return Answer{Answer::Kind::Wait, Clock::TimePoint(std::chrono::milliseconds(until.toMSecsSinceEpoch())), {}};
    };
    const QDateTime at = now();
    if (startAt.isValid() && at < startAt)
        return waitUntil(startAt);
    if (const std::string limit = daily_->reached(at); !limit.empty()) {
        const QDateTime tomorrow = schedule.goOnNextDay ? schedule.hours.nextDayStart(at) : QDateTime();
        if (!tomorrow.isValid())
            return {Answer::Kind::End, {}, limit};
        return waitUntil(tomorrow);
    }
    if (!schedule.hours.allows(at)) {
        const QDateTime next = schedule.hours.nextStart(at);
        if (!next.isValid())
            return {Answer::Kind::End, {}, tr("the sending hours never come on this machine's clock").toStdString()};
        return waitUntil(next);
    }
    return {};
}

void RunController::record(int index, SendEvent event, const std::string &reason)
{
    const QDateTime now = this->now();
    // A message WhatsApp could not send was tried all the same: it counts against the day.
    if (event == SendEvent::Sent || event == SendEvent::MaybeSent || event == SendEvent::Failed)
        daily_->countSent(now);
    // The last run Check Delivery looks at is this one from its first send on.
    if (event == SendEvent::Committing && !lastRunKept_)
        keepLastRun();
    // In the history before anything can go out, confirmed once it went: a crash at any moment
    // leaves the number there.
    if (event == SendEvent::Committing || event == SendEvent::Sent) {
        const SendHistory::State state = event == SendEvent::Sent ? SendHistory::State::Sent
                                                                  : SendHistory::State::MaybeSent;
        const PlannedSend send = runSends_.value(index);
        const bool asCaption = runAsCaption_ && !send.files.isEmpty() && !send.message.text.trimmed().isEmpty();
        const QString problem = history_->record(send.number, send.message.fingerprint, now, state, asCaption);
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
    if (event == SendEvent::Sending)
        runIndex_ = index;
    // A wait for a later moment is no part of what an entry takes.
    if (event == SendEvent::Sending && waitBegan_ >= 0) {
        restedSeconds_ += double(runClock_.elapsed() - waitBegan_) / 1000;
        waitBegan_ = -1;
    }
    runSkipped_ += event == SendEvent::Skipped;
    runSent_ += event == SendEvent::Sent;
    list_.setMark(row, markFor(event), reason);
    emit progress(runIndex_ + 1, runRows_.size(), runSkipped_, secondsLeft(event != SendEvent::Sending));
}

void RunController::breakBegins(double seconds)
{
    restedSeconds_ += seconds;
    emit breakStarted(QDateTime::currentDateTime().addMSecs(qint64(seconds * 1000)), runSent_, runRows_.size());
}

void RunController::waitBegins(qint64 untilMs)
{
    if (waitBegan_ < 0)
        waitBegan_ = runClock_.elapsed();
    emit waitStarted(QDateTime::fromMSecsSinceEpoch(untilMs), runSent_, runRows_.size());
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
            for (int index = *report.stoppedAt + (report.stoppedEntryMaybeSent || report.stoppedEntryFailed ? 1 : 0);
                 index < runRows_.size(); ++index)
                list_.setMark(runRows_[index], EntryMark::NotReached);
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
        emit runEnded(told, writeRunReportFiles(reportPath_, journal_.reportEntriesAt(runRows_)),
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
        // not added again. The header shows members by their international number.
        RecipientList list;
        list.entries = list_.people();
        QStringList members;
        for (const QString &member : result.members)
            members << QLatin1Char('+') + member;
        const RecipientList read = recipientsOfLines(members, country_);
        const int before = list.entries.size();
        appendNewNumbers(list, read);
        list_.append(list.entries.mid(before));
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

void RunController::replaceList(const RecipientList &list, const QString &message)
{
    list_.replace({});
    journal_.listReplaced();
    journal_.setHeaders(list.headers);
    list_.append(list.entries);
    if (!list.entries.isEmpty())
        followHistory(message);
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
