#pragma once

#include "app/decision/HistoryMarks.h"
#include "app/decision/SendDecision.h"
#include "app/list/ListEntries.h"
#include "app/records/DailyCount.h"
#include "app/records/JournalKeeper.h"
#include "app/records/RunMessages.h"
#include "app/records/RunReportFile.h"
#include "app/records/SendHistory.h"
#include "app/settings/SettingsFile.h"
#include "app/workers/Browser.h"
#include "app/workers/BrowserJob.h"
#include "app/workers/DeliveryChecker.h"
#include "app/workers/GroupImporter.h"
#include "app/workers/SendRunner.h"
#include "automation/Settings.h"
#include "automation/page/MessageSender.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <optional>

// The life of the work behind the window: send runs and group imports on the browser's
// thread, one at a time, and the marks they leave on the list, which the journal keeps. The
// window reads its widgets, asks the operator, and calls this; it hears back by signals.
class RunController : public QObject {
    Q_OBJECT

public:
    enum class Work { None, Sending, Importing, Checking };

    // `list` is the window's list of entries; `browser` the program's browser.
    RunController(const Settings &settings, ListEntries &list, Browser &browser);
    // Stops a running send run at its next safe point and waits for it.
    ~RunController() override;

    Work work() const { return work_; }
    bool isBusy() const { return work_ != Work::None; }
    // The folder of the journal and the run reports.
    QString runsFolder() const { return journal_.folder(); }

    // Puts back what the last send run left in the journal when the program ended unseen (see
    // JournalKeeper::restore). What it may have sent goes into the send history.
    std::optional<RunState> restoreLastRun();

    // What the operator should be told of the send history at start, or empty.
    QString historyNotice() const { return history_ ? history_->notice() : QString(); }
    const SendHistory &history() const { return *history_; }

    // Load Number and Clear: `list` takes the list's place, marks and journal ended; its people
    // who got `message` with the files chosen before are marked so, as the history says.
    void replaceList(const RecipientList &list, const QString &message);
    // The files everyone gets before the message, in order, as Browse picks them.
    const QStringList &attachments() const { return attachments_; }
    void setAttachments(const QStringList &files) { attachments_ = files; }
    // When a run may send, and whether the daily limit waits for the next day or ends the run.
    struct Schedule {
        SendingHours hours;
        bool goOnNextDay = false;
    };
    const Schedule &schedule() const { return schedule_; }
    void setSchedule(const Schedule &schedule) { schedule_ = schedule; }
    // How files go: the message as the last file's caption; pictures and videos as media.
    const settingsfile::FileChoices &fileChoices() const { return fileChoices_; }
    void setFileChoices(const settingsfile::FileChoices &choices) { fileChoices_ = choices; }
    // Decides what a run would send of `message` and the files chosen to the list, asking the
    // operator through `questions` (SendDecision); the list follows the answers (numbers settled,
    // people marked as having got this message before). nullopt: nothing may go out.
    std::optional<Outbox> decideRun(const QString &message, SendQuestions &questions);
    // Starts a send run of `outbox`; nothing else may be running. Its first entry waits for the
    // outbox's start time, when it has one; every entry waits for the sending hours, and for the
    // next day's once the daily limit is reached if the schedule says to go on then.
    void startRun(const Outbox &outbox);
    // The time as the run's waits read it (settings' clock), in local time.
    QDateTime now() const;
    // The list's columns, which its entries' fields follow.
    const QStringList &listHeaders() const { return journal_.headers(); }
    // The default country that Load GroupNumber and a restored journal read numbers with. The
    // first call, at start, reads the send history; it is there from then on.
    void setCountry(const QString &country);
    // Ends what runs at its next safe point: Stop lets the command in flight finish, and gives
    // up on it only past any command's limit; a close gives up on it soon.
    void stop();
    void stopForClose();
    void importGroup();
    // Check delivery: looks again at what the last send run sent (after a restart too), and
    // notes what WhatsApp shows in the list, the journal and that run's report. Says why when
    // there is nothing to look at.
    void checkDelivery();
    // Entries were removed from the list or added to it: the journal follows.
    void listChanged();

signals:
    void workChanged(RunController::Work work);
    // Where a send run is, for the title: "sending 3 of 100, 1 skipped", with the seconds it
    // will likely still take.
    void progress(int number, int total, int skipped, double secondsLeft);
    // The run rests until `until`, with `sent` of its `total` entries sent.
    void breakStarted(const QDateTime &until, int sent, int total);
    // The run waits until `until` (its start time, its sending hours, the next day) before its
    // next entry, with `sent` of its `total` entries sent.
    void waitStarted(const QDateTime &until, int sent, int total);
    // A send run ended. `reportFiles` are its report and workbook, or why they could not be
    // written; `journalProblem` is set when the run stopped because its journal could not be
    // written.
    void runEnded(const SendReport &report, const RunReportFiles &reportFiles, const QString &journalProblem);
    // A plain-text message for the operator.
    void message(const QString &text);
    // Load GroupNumber found no group open in the browser.
    void noGroupOpen();
    // Check delivery has looked at `done` of `total` messages.
    void checkProgress(int done, int total);
    void deliveryChecked(const DeliveryCheckResult &result);

private:
    // On the run's thread: what may go out is in the history before it can, and the entry's
    // mark goes to the journal before the run goes on.
    void record(int index, SendEvent event, const std::string &reason);
    void entryChanged(int index, SendEvent event, const QString &reason);
    void breakBegins(double seconds);
    void waitBegins(qint64 untilMs);
    // On the run's thread, before each chat: whether it may be opened now (MessageSender::setGate).
    MessageSender::GateAnswer gate(const Schedule &schedule, const QDateTime &startAt);
    double secondsLeft(bool entryDone) const;
    QList<int> allRows() const;
    void runFinished(const SendReport &report, const QString &failure);
    // The marks follow the history for the message and files chosen now: for a list just loaded.
    void followHistory(const QString &message);
    // On the run's thread, before its first send: Check Delivery's last run is this one.
    void keepLastRun();
    void importFinished(const GroupImportResult &result);
    void setWork(Work work);

    const Settings &settings_;
    ListEntries &list_;
    Browser &browser_;
    JournalKeeper journal_;
    std::optional<SendHistory> history_;
    HistoryMarks historyMarks_;
    Work work_ = Work::None;
    QString country_;
    QStringList attachments_;
    settingsfile::FileChoices fileChoices_;
    Schedule schedule_;
    // The run under way: the list rows of its entries, how far it has come, its report.
    QList<int> runRows_;
    int runIndex_ = 0;
    int runSkipped_ = 0;
    int runSent_ = 0;
    bool runWithFile_ = false;
    // Each entry's number and what it gets; read on the run's thread.
    QVector<PlannedSend> runSends_;
    // What the run sends, for Check Delivery, kept once it has sent something; the run's thread's.
    RunMessages lastRun_;
    bool lastRunKept_ = false;
    bool runAsCaption_ = false; // this run's text goes as each person's last file's caption
    QString historyProblem_; // set on the run's thread when the history could not be written
    // What WhatsApp showed of the entry the run is sending, for its journal line; the run's thread's.
    MessageStatus sentStatus_ = MessageStatus::Unknown;
    QString reportPath_;
    // The daily limit: what today sent before the run, then (on the run's thread) with the run.
    int sentTodayBefore_ = 0;
    std::optional<DailyCount> daily_;
    // The run's pace: the time since it started, less its breaks.
    QElapsedTimer runClock_;
    double restedSeconds_ = 0;
    qint64 waitBegan_ = -1; // runClock_'s time as a wait began; -1: none under way
    // What works on the browser's thread uses every member above: the job, declared last, is
    // ended first, and its thread joined before any of them goes.
    SendRunner runner_;
    GroupImporter importer_;
    DeliveryChecker checker_;
    BrowserJob job_;
};
