#pragma once

#include "app/run/EntryMarks.h"
#include "app/run/Journal.h"
#include "automation/Settings.h"
#include "automation/page/MessageSender.h"
#include "automation/webdriver/BrowserSession.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

class BrowserJob;
class QListWidget;
class SendRunner;

// The work behind the window: send runs and group imports on the browser's thread, the marks
// they leave on the list, the journal that keeps them across a crash, the run reports, and the
// close sequence. The window reads its widgets and calls this; it hears back by signals.
class RunController : public QObject {
    Q_OBJECT

public:
    enum class Work { None, Sending, Importing };

    // `list` is the window's list of entries; `driver` its browser session.
    RunController(const Settings &settings, QListWidget *list, std::unique_ptr<BrowserSession> &driver);
    // Stops a running send run at its next safe point and waits for it.
    ~RunController() override;

    Work work() const { return work_; }
    bool isBusy() const { return work_ != Work::None; }
    // The folder of the journal and the run reports.
    QString runsFolder() const { return journal_.folder(); }

    // Puts back what the last send run left in the journal when the program ended unseen: the
    // list with its marks; returns the message and the file to show (an empty file: none).
    // nullopt when there was nothing to put back.
    std::optional<RunState> restoreLastRun();
    // The session's commands can be abandoned from now on by a stop or a close.
    void watch(BrowserSession &session);

    // Starts a send run to what the operator chooses, or stops the run under way.
    void sendOrStop(const QString &message, const QString &attachment, QWidget *questionParent);
    void importGroup();
    // The list was replaced or emptied: its marks and the journal end.
    void listReplaced();
    // Entries were removed from the list or added to it: the journal follows.
    void listChanged();
    // Stops what runs, then closes the browser and quits.
    void close();
    // A close of `window` through the window system goes the way close() goes.
    void guardClose(QWidget *window);

signals:
    void workChanged(Work work);
    // Where a send run is, for the title: "sending 3 of 100, 1 skipped".
    void progress(int number, int total, int skipped);
    // A plain-text message for the operator.
    void message(const QString &text);
    // Load GroupNumber found no group open in the browser.
    void noGroupOpen();
    void closing();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startRun(const QList<int> &rows, const QString &message, const QString &attachment);
    // On the run's thread: the entry's mark goes to the journal before the run goes on.
    void record(const QList<int> &rows, int index, SendEvent outcome, const std::string &reason);
    void entryChanged(int index, SendEvent outcome, const QString &reason);
    void runFinished(const SendReport &report, const QString &failure);
    QString writeReport(QString &problem);
    void importFinished(const QString &failure);
    void setWork(Work work);
    void stop();
    void closeBrowserAndQuit();
    // The list with its marks, the last run's message and file.
    RunState snapshot() const;
    // Writes the journal afresh from the list, or ends it when no entry carries a mark.
    void saveJournal();

    const Settings &settings_;
    QListWidget *list_;
    std::unique_ptr<BrowserSession> &driver_;
    EntryMarks marks_;
    Journal journal_;
    std::unique_ptr<BrowserJob> job_;
    std::unique_ptr<SendRunner> runner_;
    Work work_ = Work::None;
    bool closing_ = false;
    // The run under way: the list rows of its entries, how far it has come, its report.
    QList<int> runRows_;
    int runIndex_ = 0;
    int runSkipped_ = 0;
    QString reportPath_;
    std::atomic<bool> journalFailed_{false};
    std::string journalProblem_;
    // The message and file of the last run, which the journal keeps.
    QString lastMessage_;
    QString lastAttachment_;
    struct Import;
    std::shared_ptr<Import> import_;
};
