#pragma once

#include "app/decision/FileCheck.h"
#include "app/decision/Outbox.h"
#include "app/decision/Outgoing.h"
#include "app/decision/SendPlan.h"
#include "app/decision/SendQuestions.h"
#include "app/list/ListEntries.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class SendHistory;

// Who is sent what, decided before a run from the list as it stands when Send Message is
// clicked: each row's person is read once. decide() holds the whole conversation, in order,
// asking through SendQuestions where a step leaves a choice:
//   plan()          the rows the marks allow (SendPlan); the operator chooses once marked;
//   problem()       nothing to send, or a placeholder that names no column: no run;
//   unsettled()     rows whose number reads two ways: settled or left out as answered;
//   alreadySent()   rows whose person got this very message before: left out, or not;
//   lackingValues() rows without a value for a placeholder: left out, or sent so;
//   blank messages  rows whose message comes out empty with no file: left out, named;
//   tooLong()       the longest message, when WhatsApp would refuse it: no run;
// and gives the Outbox: each number once, whatever settling made of the numbers. The steps stay
// public for what reads the list without a run (HistoryMarks) and for their own tests.
class SendDecision {
public:
    // `attachments`: the files for everyone, in order. `country`: the default country, to name
    // entries as the list shows them.
    SendDecision(const QVector<ListEntry> &entries, const QStringList &headers, const QString &message,
                 const QStringList &attachments, const QString &country = QString());
    // The same with one file for everyone, or none (an empty path).
    SendDecision(const QVector<ListEntry> &entries, const QStringList &headers, const QString &message,
                 const QString &attachment, const QString &country = QString());
    // How files go: the message as each person's last file's caption; pictures and videos as
    // media, shown in the chat, when WhatsApp takes them so (else as documents).
    void setFileChoices(bool messageAsCaption, bool picturesAsMedia);

    // The whole decision: what goes out, or nullopt when nothing may (the operator cancelled, or
    // was told why not).
    std::optional<Outbox> decide(SendQuestions &questions, const SendHistory &history);
    // What decide()'s answers did, for the list to follow: rows settled (true: as written with a
    // country code), and people left out as having got this message before.
    const QList<QPair<int, bool>> &settled() const { return settled_; }
    const QList<PastSend> &sentBefore() const { return sentBefore_; }

    // The marks as `list` holds them now: the history may have taken some off.
    void takeMarks(const ListEntries &list);
    SendPlan plan() const;
    // The rows of the run-to-be: the plan's answer, less refused entries, each number once.
    void choose(const QList<int> &rows);
    QList<int> rows() const { return rows_; }

    QList<int> unsettled() const;
    // The unsettled rows as numbers abroad, or of the country they were read with: their readings
    // change, and a number that two rows now reach goes once, to the first.
    void settle(bool asAbroad);

    // Why no run can go at all, for the operator; empty when one can.
    QString problem() const;

    QList<int> lackingValues() const;

    // Rows whose message comes out empty ("{Pesan}" with the field empty) while no file goes:
    // they are left out, and returned, to be named.
    QList<int> leaveOutBlankMessages();

    // The longest message, in characters, when it is more than WhatsApp takes; else 0.
    int tooLong() const;

    // Rows whose person already got the message they would get now, in any list, on any day.
    QList<PastSend> alreadySent(const SendHistory &history) const;

    void leaveOut(const QList<int> &rows);

    // The run as the steps left it: each row's number and what it gets.
    QStringList numbers() const;
    QList<Outgoing> outgoing() const;
    Outbox outbox() const;
    static RunSummary summaryOf(const Outbox &outbox);
    const OutgoingMessages &messages() const { return messages_; }

    // What each row of the list gets, by the list's current order; computed once per row.
    const Outgoing &outgoingAt(int row) const;
    // Computes what `rows` (each once) get ahead, on all cores: checking a long list against the send
    // history is mostly filling in and fingerprinting each one's message.
    void fillIn(const QList<int> &rows) const;
    const Recipient &person(int row) const { return entries_[row].person; }
    const ListEntry &entry(int row) const { return entries_[row]; }

private:
    void dropRepeatedNumbers();
    // The steps of decide() that ask; each returns false when nothing may be sent.
    bool askTwoWays(SendQuestions &questions);
    bool askRepeats(SendQuestions &questions, const SendHistory &history);
    bool askMissing(SendQuestions &questions);
    bool askFiles(SendQuestions &questions);
    // The files a row gets, in order, each as it goes.
    QVector<PlannedFile> filesOf(int row) const;
    // Pictures and videos too large to go as such, named for the operator; empty when none.
    QString largerThanMedia() const;
    // Why the message cannot go to this list: placeholders that name no column; else empty.
    QString unknownPlaceholders() const;
    // A row as the list shows it.
    QString shown(int row) const;

    QVector<ListEntry> entries_;
    OutgoingMessages messages_;
    QString message_;
    QStringList attachments_;
    QString country_;
    bool messageAsCaption_ = false;
    bool picturesAsMedia_ = true;
    // Each file's kind and size, read once.
    struct FileFacts {
        FileKind kind = FileKind::Document;
        qint64 size = 0;
    };
    mutable QHash<QString, FileFacts> files_;
    const FileFacts &factsOf(const QString &path) const;
    QList<int> rows_;
    mutable QVector<std::optional<Outgoing>> outgoing_;
    QList<QPair<int, bool>> settled_;
    QList<PastSend> sentBefore_;
};

// Whether `entry`'s mark was set by the send history: "got this message before".
bool markedByHistory(const ListEntry &entry);
