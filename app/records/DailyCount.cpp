#include "app/records/DailyCount.h"

#include "app/records/RunReportFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

bool counts(const JournalEntry &entry, const QDate &day)
{
    return (entry.mark == EntryMark::Sent || entry.mark == EntryMark::MaybeSent || entry.mark == EntryMark::Failed)
        && QDateTime::fromString(entry.time, Qt::ISODate).toLocalTime().date() == day;
}

} // namespace

int sentOn(const QDate &day, const QString &runsFolder, const QVector<JournalEntry> &entries)
{
    // The same send is in the list's marks and in its run's report, with the same time.
    QSet<QString> sends;
    const auto add = [&](const JournalEntry &entry) {
        if (counts(entry, day))
            sends.insert(entry.number + QLatin1Char('\n') + entry.time);
    };
    for (const JournalEntry &entry : entries)
        add(entry);
    // A report is written as its run ends: one written before the day holds nothing of it.
    const QFileInfoList reports
        = QDir(runsFolder).entryInfoList({QStringLiteral("run-*.csv")}, QDir::Files, QDir::Name);
    for (const QFileInfo &report : reports)
        if (report.lastModified().date() >= day)
            for (const JournalEntry &entry : readRunReport(report.filePath()))
                add(entry);
    return sends.size();
}

DailyCount::DailyCount(int limit, int sentToday, const QDate &today)
    : limit_(limit)
    , sent_(sentToday)
    , day_(today)
{
}

void DailyCount::countSent(const QDateTime &at)
{
    if (at.date() != day_) {
        day_ = at.date();
        sent_ = 0;
    }
    ++sent_;
}

std::string DailyCount::reached(const QDateTime &now) const
{
    if (limit_ <= 0 || now.date() != day_ || sent_ < limit_)
        return {};
    return QStringLiteral("the daily limit of %1 messages was reached (%2 sent today). Send Message continues "
                          "tomorrow, or after the limit is raised in the settings.")
        .arg(limit_)
        .arg(sent_)
        .toStdString();
}
