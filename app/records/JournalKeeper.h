#pragma once

#include "app/list/ListEntries.h"
#include "app/records/Journal.h"
#include "automation/Settings.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <optional>
#include <string>

// Keeps the journal in step with the list and its marks, so that what a send run did outlives
// a crash, and puts back what the journal kept at the next start.
class JournalKeeper : public QObject {
    Q_OBJECT

public:
    JournalKeeper(const Settings &settings, ListEntries &list);

    // The folder of the journal and the run reports.
    const QString &folder() const { return journal_.folder(); }

    // Puts back what the last send run left when the program ended unseen: the list with its
    // marks; returns the state, whose message and file the window shows again. A run that never
    // ended gets its report now. Numbers an older journal kept as written are read as today's
    // lists are, with `country`, and entries of one number merged. nullopt when there was
    // nothing to put back.
    std::optional<RunState> restore(const QString &country);

    // An entry of the list as the journal and the reports keep it.
    JournalEntry entryAt(int row) const;
    QVector<JournalEntry> entriesAt(const QList<int> &rows) const;
    // The same with the files the last run sends each one, for its report.
    QVector<JournalEntry> reportEntriesAt(const QList<int> &rows) const;

    // A send run over `rows` begins: should the program end unseen, each of them without a
    // mark of its own was not reached. Returns false, having said why, when the journal could
    // not be written: nothing may be sent then.
    bool beginRun(const QList<int> &rows, const QString &message, const QStringList &attachments, bool messageAsCaption,
                  const QString &reportPath);
    // On the run's thread: the entry's mark, and what WhatsApp showed of its message, are on disk
    // when this returns true. Once it returned false, problem() says why and every later call
    // returns false at once.
    bool record(int row, EntryMark mark, const QString &reason, MessageStatus delivery = MessageStatus::Unknown);
    bool failed() const { return failed_; }
    QString problem() const { return QString::fromStdString(problem_); }
    // The run has ended; one that finished leaves nothing to restore.
    void endRun(bool finished);

    // The list was replaced or emptied: the journal ends with its marks.
    void listReplaced();
    // Entries were removed or added: the journal, if any, follows.
    void listChanged();
    // The names of the list's columns, which its entries' fields follow (empty: none).
    const QStringList &headers() const { return headers_; }
    void setHeaders(const QStringList &headers) { headers_ = headers; }

signals:
    // A plain-text message for the operator.
    void message(const QString &text);

private:
    // The list with its marks, the last run's message and file.
    RunState snapshot() const;
    // Writes the journal afresh from the list, or ends it when no entry carries a mark.
    void save();

    ListEntries &list_;
    Journal journal_;
    // The message and file of the last run, which the journal keeps.
    QString lastMessage_;
    QStringList lastAttachments_;
    bool lastMessageAsCaption_ = false;
    QStringList headers_;
    std::atomic<bool> failed_{false};
    std::string problem_; // written on the run's thread before failed_ turns true
};
