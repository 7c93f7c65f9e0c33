#pragma once

#include "app/records/Journal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <string>

// Messages sent on `day` (local time) before this run: those the earlier runs' reports in
// `runsFolder` hold, and those among `entries`, the list's marks as the journal keeps them (a
// run that ended unseen wrote no report). A message in both counts once. A "maybe sent" counts:
// it may have gone out.
int sentOn(const QDate &day, const QString &runsFolder, const QVector<JournalEntry> &entries);

// The daily limit as a run goes: what was sent today before the run, and what the run sends.
// A run that goes past midnight starts the new day at nought. Built before the run; used on its
// thread after.
class DailyCount {
public:
    // `limit` 0: no limit.
    DailyCount(int limit, int sentToday, const QDate &today);

    void countSent(const QDateTime &at);
    // Empty while another message may go out at `now`; else why not, for the operator.
    std::string reached(const QDateTime &now) const;

private:
    int limit_;
    int sent_;
    QDate day_;
};
