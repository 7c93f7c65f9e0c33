#pragma once

#include "app/decision/SendPlan.h"
#include "app/list/ListEntries.h"
#include "app/recipients/MessageTemplate.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class SendHistory;

// A number of the list that already got the message it would get now, by the send history.
struct PastSend {
    int row = -1;
    QString number;
    QDateTime at; // the last time it got it
};

// What one person gets: the text as it goes out (filled in, its blanks at either end trimmed) and
// the fingerprint the send history knows that text and the file by.
struct Outgoing {
    QString text;
    QByteArray fingerprint;
};

// The message written now, as each person of a list gets it. The file's bytes are read once.
class OutgoingMessages {
public:
    OutgoingMessages(const QString &message, const QStringList &headers, const QString &attachment);

    const MessageTemplate &message() const { return template_; }
    const QStringList &headers() const { return headers_; }
    bool withFile() const { return withFile_; }
    Outgoing forPerson(const Recipient &person) const;

private:
    MessageTemplate template_;
    QStringList headers_;
    QVector<int> columns_; // the placeholders' columns in headers_
    bool withFile_;
    QByteArray fileDigest_;
};

// Who is sent what, decided before a run from the list as it stands when Send Message is
// clicked: each row's person is read once. The window takes the decision step by step, asking
// the operator where a step leaves a choice:
//   plan()          the rows the marks allow (SendPlan); choose() takes the operator's answer;
//   unsettled()     rows whose number reads two ways; settle() or leaveOut() them;
//   problem()       nothing to send, or a placeholder that names no column: no run;
//   lackingValues() rows without a value for a placeholder; leaveOut() them, or send so;
//   blankMessages() rows whose message comes out empty with no file: left out, named;
//   tooLong()       the longest message, when WhatsApp would refuse it: no run;
//   alreadySent()   rows whose person got this very message before; leaveOut() them, or not.
// rows(), numbers() and outgoing() then give the run: each number once.
class SendDecision {
public:
    SendDecision(const QVector<ListEntry> &entries, const QStringList &headers, const QString &message,
                 const QString &attachment);

    // The marks as `list` holds them now: the history may have taken some off.
    void takeMarks(const ListEntries &list);
    SendPlan plan() const;
    // The rows of the run-to-be: the plan's answer, less refused entries.
    void choose(const QList<int> &rows);
    QList<int> rows() const { return rows_; }

    QList<int> unsettled() const;
    // The unsettled rows as numbers abroad or as the default country's: their readings change.
    void settle(bool asAbroad, const QString &country);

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

    // The run: after the steps above, a number reached by two rows (settled to the same number)
    // goes once, to the first.
    QStringList numbers() const;
    QList<Outgoing> outgoing() const;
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

    QVector<ListEntry> entries_;
    OutgoingMessages messages_;
    QList<int> rows_;
    mutable QVector<std::optional<Outgoing>> outgoing_;
};

// Whether `entry`'s mark was set by the send history: "got this message before".
bool markedByHistory(const ListEntry &entry);
