#pragma once

#include "app/decision/SendPlan.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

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
    // Entries without a value for a placeholder (`entries` as the list shows them): leave them
    // out, send with the placeholder empty, or send nothing.
    enum class Missing { LeaveOut, SendEmpty, Cancel };
    virtual Missing missingValues(const QStringList &entries) = 0;
    // Something the operator is told, plain text, with nothing to answer: why nothing goes, or
    // who was left out and why.
    virtual void tell(const QString &text) = 0;
};
