#pragma once

#include "app/decision/SendPlan.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// A number of the list that already got the message it would get now, by the send history.
struct PastSend {
    int row = -1;
    QString number;
    QDateTime at; // the last time it got it
};

// An entry whose digits read as two different numbers that the list did not settle: as written
// with a country code (abroad), or as a number of the country it was read with (home).
struct TwoWayEntry {
    QString name; // from the list's name column; empty when there is none
    QString written;
    QString abroad; // digits as sent, country code first
    QString abroadRegion;
    QString home;
    QString homeRegion;
};

// A person's own file that cannot be sent, and why.
struct UnusableFile {
    QString entry; // as the list shows it
    QString file;
    QString why;
};

// What a run is about to send, for the operator to confirm.
struct RunSummary {
    int people = 0;
    QStringList files; // the files for everyone, by name, in the order they go
    int ownFiles = 0; // people who get a file of their own first
    int mediaFiles = 0; // of the files named above and the own ones, those going as pictures or videos
    bool hasText = false; // anyone gets words, not only files
    bool messageAsCaption = false; // the words go as the last file's caption
    int texts = 0; // how many different texts go out
};

// What deciding a run asks the operator, and tells. The window answers with its dialogs, tests
// with answers they script; nothing here knows a widget. Each question comes only when the run
// raises it, in the order of the functions below.
class SendQuestions {
public:
    virtual ~SendQuestions() = default;

    // Once earlier runs left marks: what to send now.
    virtual SendPlan::Choice resume(const SendPlan &plan) = 0;
    // Numbers that read two ways: send them as numbers of the country they were read with, as
    // written with a country code, or leave them out.
    enum class TwoWays { Home, Abroad, LeaveOut };
    virtual TwoWays twoWayNumbers(const QVector<TwoWayEntry> &entries) = 0;
    // People who got this very message before (text and file): leave them out, send it again,
    // or send nothing.
    enum class Repeat { LeaveOut, SendAgain, Cancel };
    virtual Repeat alreadySent(const QList<PastSend> &sends) = 0;
    // People whose own files cannot be sent: leave them out (nothing goes to a person without
    // their file), or send nothing.
    enum class Files { LeaveOut, Cancel };
    virtual Files unusableFiles(const QVector<UnusableFile> &files) = 0;
    // Entries without a value for a placeholder (`entries` as the list shows them): leave them
    // out, send with the placeholder empty, or send nothing.
    enum class Missing { LeaveOut, SendEmpty, Cancel };
    virtual Missing missingValues(const QStringList &entries) = 0;
    // Last, what the run sends: when it starts (an invalid time: at once), or nullopt to send
    // nothing.
    virtual std::optional<QDateTime> confirm(const RunSummary &summary) = 0;
    // Something the operator is told, plain text, with nothing to answer: why nothing goes, or
    // who was left out and why.
    virtual void tell(const QString &text) = 0;
};
