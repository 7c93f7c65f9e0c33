#include "app/run/RunController.h"

#include "app/run/BrowserJob.h"
#include "app/run/RunReportFile.h"
#include "app/run/SendPlan.h"
#include "app/run/SendRunner.h"
#include "app/window/ResumeQuestion.h"
#include "app/window/RunReportText.h"
#include "automation/AutomationErrors.h"
#include "automation/page/GroupImport.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QListWidget>
#include <QStandardPaths>

namespace {

QString runsFolderFor(const Settings &settings)
{
    if (!settings.runsFolder.empty())
        return QString::fromStdString(settings.runsFolder);
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("runs"));
}

EntryMark markFor(SendEvent outcome)
{
    switch (outcome) {
    case SendEvent::Sending: return EntryMark::Sending;
    case SendEvent::Sent: return EntryMark::Sent;
    case SendEvent::Skipped: return EntryMark::Skipped;
    case SendEvent::MaybeSent: return EntryMark::MaybeSent;
    }
    return EntryMark::None;
}

} // namespace

struct RunController::Import {
    std::vector<std::string> members;
    bool noGroup = false;
    std::string failure;
};

RunController::RunController(const Settings &settings, QListWidget *list, std::unique_ptr<BrowserSession> &driver)
    : settings_(settings)
    , list_(list)
    , driver_(driver)
    , marks_(list)
    , journal_(runsFolderFor(settings))
    , job_(std::make_unique<BrowserJob>(driver, settings))
    , runner_(std::make_unique<SendRunner>(*job_, settings))
{
    connect(runner_.get(), &SendRunner::entryChanged, this, &RunController::entryChanged);
    connect(runner_.get(), &SendRunner::finished, this, &RunController::runFinished);
}

RunController::~RunController()
{
    if (runner_->isRunning())
        stop();
    job_.reset(); // waits for the run to reach its safe end
}

void RunController::watch(BrowserSession &session)
{
    job_->watch(session);
}

std::optional<RunState> RunController::restoreLastRun()
{
    std::optional<RunState> state;
    try {
        state = journal_.restore();
    } catch (const JournalError &error) {
        emit message(QString::fromStdString(error.what()));
        return std::nullopt;
    }
    if (!state)
        return std::nullopt;
    list_->clear();
    QStringList numbers;
    numbers.reserve(state->entries.size());
    for (const JournalEntry &entry : state->entries)
        numbers << entry.number;
    list_->addItems(numbers);
    for (int row = 0; row < state->entries.size(); ++row) {
        const JournalEntry &entry = state->entries[row];
        if (entry.mark != EntryMark::None)
            marks_.set(row, entry.mark, entry.reason, entry.time);
    }
    lastMessage_ = state->message;
    lastAttachment_ = state->attachment;
    if (!state->runRows.isEmpty()) {
        // The run never ended: its report is written now, from what the journal kept.
        QVector<JournalEntry> rows;
        for (int row : state->runRows)
            rows << state->entries[row];
        const QString path = state->reportPath.isEmpty() ? newRunReportPath(journal_.folder()) : state->reportPath;
        const QString problem = writeRunReport(path, rows);
        emit message(tr("The last send run did not end: Quenvara was closed before it could. The list with its "
                        "marks, the message and the file are back; the number it was sending is marked maybe "
                        "sent. Send Message asks what to send next.")
                     + QLatin1Char('\n')
                     + (problem.isEmpty() ? tr("The report of that run: %1").arg(path)
                                          : tr("The report of that run could not be written: %1").arg(problem)));
    }
    saveJournal();
    return state;
}

void RunController::sendOrStop(const QString &message, const QString &attachment, QWidget *questionParent)
{
    if (runner_->isRunning()) {
        stop();
        return;
    }
    if (isBusy())
        return;
    QVector<EntryMark> marks;
    marks.reserve(list_->count());
    for (int row = 0; row < list_->count(); ++row)
        marks << marks_.at(row);
    const SendPlan plan(marks);
    QList<int> rows = plan.all();
    if (plan.needsQuestion())
        rows = plan.rows(
            ResumeQuestion::ask(questionParent, plan.notReached(), plan.skipped(), plan.sent(), plan.maybeSent()));
    if (!rows.isEmpty())
        startRun(rows, message, attachment);
}

void RunController::startRun(const QList<int> &rows, const QString &message, const QString &attachment)
{
    lastMessage_ = message;
    lastAttachment_ = attachment;
    reportPath_ = newRunReportPath(journal_.folder());
    // Should the program end unseen, every entry of this run that has no mark of its own yet
    // was not reached.
    RunState state = snapshot();
    for (int row : rows)
        state.entries[row] = {state.entries[row].number, EntryMark::NotReached, QString(), QString()};
    state.runRows = rows;
    state.reportPath = reportPath_;
    try {
        journal_.write(state);
    } catch (const JournalError &error) {
        emit this->message(tr("Quenvara could not keep its journal of the run, so it sent nothing. %1")
                               .arg(QString::fromStdString(error.what())));
        return;
    }
    runRows_ = rows;
    runIndex_ = 0;
    runSkipped_ = 0;
    journalFailed_ = false;
    journalProblem_.clear();
    std::vector<std::string> entries;
    entries.reserve(size_t(rows.size()));
    for (int row : rows)
        entries.push_back(list_->item(row)->text().toStdString());
    std::optional<std::string> file;
    if (!attachment.isEmpty())
        file = attachment.toStdString();
    setWork(Work::Sending);
    emit progress(1, rows.size(), 0);
    runner_->start(std::move(entries), message.toStdString(), file,
                   [this, rows](int index, SendEvent outcome, const std::string &reason) {
                       record(rows, index, outcome, reason);
                   });
}

void RunController::record(const QList<int> &rows, int index, SendEvent outcome, const std::string &reason)
{
    if (journalFailed_)
        return;
    try {
        journal_.record(rows.value(index, -1), markFor(outcome), QString::fromStdString(reason), currentTimeText());
    } catch (const JournalError &error) {
        // Without its journal the run could not be picked up after a crash: it ends here.
        journalProblem_ = error.what();
        journalFailed_ = true;
        runner_->stop();
    }
}

void RunController::entryChanged(int index, SendEvent outcome, const QString &reason)
{
    const int row = runRows_.value(index, -1);
    if (outcome == SendEvent::Sending) {
        runIndex_ = index;
        if (QListWidgetItem *item = list_->item(row))
            list_->scrollToItem(item);
    }
    runSkipped_ += outcome == SendEvent::Skipped;
    marks_.set(row, markFor(outcome), reason);
    emit progress(runIndex_ + 1, runRows_.size(), runSkipped_);
}

void RunController::runFinished(const SendReport &report, const QString &failure)
{
    QString text = failure;
    // A browser that could not be opened again: nothing ran, and every mark stays as it was.
    if (failure.isEmpty()) {
        if (report.stoppedAt)
            for (int index = *report.stoppedAt + (report.stoppedEntryMaybeSent ? 1 : 0); index < runRows_.size();
                 ++index)
                marks_.set(runRows_[index], EntryMark::NotReached);
        QVector<JournalEntry> rows;
        for (int row : runRows_)
            rows << JournalEntry{list_->item(row)->text(), marks_.at(row), marks_.reason(row), marks_.time(row)};
        const QString problem = writeRunReport(reportPath_, rows);
        text = runReportText(report, problem.isEmpty() ? reportPath_ : QString(), problem);
        if (journalFailed_)
            text += QLatin1Char('\n')
                + tr("The journal of the run could not be written, so the run was stopped: %1")
                      .arg(QString::fromStdString(journalProblem_));
    }
    const bool finished = failure.isEmpty() && !report.stoppedAt && !journalFailed_;
    runRows_.clear();
    if (finished)
        journal_.close();
    else
        saveJournal();
    setWork(Work::None);
    if (closing_) {
        closeBrowserAndQuit();
        return;
    }
    emit message(text);
}

void RunController::importGroup()
{
    if (isBusy())
        return;
    auto result = std::make_shared<Import>();
    setWork(Work::Importing);
    job_->start(
        [result, contract = &settings_.contract, timeout = settings_.groupHeaderTimeout](BrowserSession &session) {
            try {
                result->members = importGroupMembers(session, *contract, timeout);
            } catch (const TimeoutError &) {
                result->noGroup = true;
            } catch (const std::exception &error) {
                result->failure = error.what();
            }
        },
        [this, result](const QString &failure) {
            import_ = result;
            importFinished(failure);
        });
}

void RunController::importFinished(const QString &failure)
{
    const std::shared_ptr<Import> result = std::move(import_);
    setWork(Work::None);
    if (closing_) {
        closeBrowserAndQuit();
    } else if (!failure.isEmpty()) {
        emit message(failure);
    } else if (result->noGroup) {
        emit noGroupOpen();
    } else if (!result->failure.empty()) {
        emit message(
            tr("Load GroupNumber stopped, the list is unchanged: %1").arg(QString::fromStdString(result->failure)));
    } else {
        QStringList entries;
        entries.reserve(int(result->members.size()));
        for (const std::string &member : result->members)
            entries << QString::fromStdString(member);
        // Appended: the entries already there keep their marks.
        list_->addItems(entries);
        listChanged();
    }
}

void RunController::listReplaced()
{
    marks_.clear();
    journal_.close();
}

void RunController::listChanged()
{
    if (journal_.isOpen())
        saveJournal();
}

RunState RunController::snapshot() const
{
    RunState state;
    state.entries.reserve(list_->count());
    for (int row = 0; row < list_->count(); ++row)
        state.entries.push_back({list_->item(row)->text(), marks_.at(row), marks_.reason(row), marks_.time(row)});
    state.message = lastMessage_;
    state.attachment = lastAttachment_;
    return state;
}

void RunController::saveJournal()
{
    if (!marks_.any()) {
        journal_.close();
        return;
    }
    try {
        journal_.write(snapshot());
    } catch (const JournalError &error) {
        emit message(
            tr("Quenvara could not keep its journal of the list: %1").arg(QString::fromStdString(error.what())));
    }
}

void RunController::setWork(Work work)
{
    work_ = work;
    emit workChanged(work);
}

void RunController::stop()
{
    runner_->stop();
    // A driver that hangs would hold the stop: its command is given up after a while.
    job_->abandonAfter(settings_.abandonSeconds);
}

void RunController::close()
{
    if (isBusy()) {
        // Close once the run has come to its safe end (or the import to its end).
        if (!closing_) {
            closing_ = true;
            emit closing();
            stop();
        }
        return;
    }
    closeBrowserAndQuit();
}

void RunController::closeBrowserAndQuit()
{
    // The browser may be gone already (closed by hand), or its driver hang; the program still
    // ends cleanly, and soon.
    if (driver_) {
        job_->abandonAfter(settings_.abandonSeconds);
        try {
            driver_->closeWindow();
        } catch (const std::exception &) {
        }
        driver_->endSession();
    }
    QCoreApplication::quit();
}

void RunController::guardClose(QWidget *window)
{
    window->installEventFilter(this);
}

bool RunController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && watched->isWidgetType()) {
        // Alt+F4, the taskbar's Close, a logout: the window stays until the run is safely over.
        event->ignore();
        close();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
