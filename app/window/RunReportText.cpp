#include "app/window/RunReportText.h"

#include <QCoreApplication>
#include <QStringList>

#include <map>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Form", text);
}

QString stopText(const SendReport &report)
{
    const QString why = report.stoppedByOperator() ? tr("you stopped it.") : QString::fromStdString(report.failure);
    QString text = tr("The send run stopped at entry %1 of %2 (%3): %4")
                       .arg(*report.stoppedAt + 1)
                       .arg(report.total)
                       .arg(QString::fromStdString(report.stoppedEntry), why);
    text += QLatin1Char('\n') + tr("Before it: %1 sent, %2 skipped. ").arg(report.sent).arg(report.skipped.size());
    if (report.stoppedEntryMaybeSent)
        text += tr("It may have got the file or the message (marked maybe sent); the entries after it were not "
                   "processed.");
    else if (report.stoppedByOperator())
        text += tr("It and the entries after it were not processed.");
    else
        text += tr("The entries after it were not processed.");
    return text;
}

// "Skipped, not ready within 10 s (2): 6282, 6284", one line per reason, in the order met.
QStringList skippedLines(const std::vector<SkippedEntry> &skipped)
{
    std::vector<std::string> reasons;
    std::map<std::string, QStringList> entries;
    for (const SkippedEntry &skip : skipped) {
        if (!entries.count(skip.reason))
            reasons.push_back(skip.reason);
        entries[skip.reason] << QString::fromStdString(skip.entry);
    }
    QStringList lines;
    for (const std::string &reason : reasons)
        lines << tr("Skipped, %1 (%2): %3")
                     .arg(QString::fromStdString(reason))
                     .arg(entries[reason].size())
                     .arg(entries[reason].join(QStringLiteral(", ")));
    return lines;
}

} // namespace

QString runReportText(const SendReport &report, const QString &reportFile, const QString &reportProblem)
{
    QStringList lines;
    if (report.stoppedAt)
        lines << stopText(report);
    else if (report.skipped.empty())
        lines << tr("All %1 sent.").arg(report.sent);
    else
        lines << tr("The send run is done: %1 sent, %2 skipped.").arg(report.sent).arg(report.skipped.size());
    lines << skippedLines(report.skipped);
    if (!reportFile.isEmpty())
        lines << tr("The report of this run: %1").arg(reportFile);
    else if (!reportProblem.isEmpty())
        lines << tr("The report of this run could not be written: %1").arg(reportProblem);
    return lines.join(QLatin1Char('\n'));
}
