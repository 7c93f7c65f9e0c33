#include "app/window/RunReportText.h"

#include "app/window/FormText.h"

#include <QHash>
#include <QStringList>

#include <map>

namespace {

QString described(const std::string &number, const EntryDescription &describe)
{
    const QString text = QString::fromStdString(number);
    return describe ? describe(text) : text;
}

QString stopText(const SendReport &report, const EntryDescription &describe)
{
    const QString why = report.stoppedByOperator() ? formText("you stopped it.")
                                                   : QString::fromStdString(report.failure);
    QString text = formText("The send run stopped at entry %1 of %2 (%3): %4")
                       .arg(*report.stoppedAt + 1)
                       .arg(report.total)
                       .arg(described(report.stoppedEntry, describe), why);
    text += QLatin1Char('\n')
        + formText("Before it: %1 sent, %2 skipped. ").arg(report.sent).arg(report.skipped.size());
    if (report.stoppedEntryMaybeSent)
        text += formText("It may have got the file or the message (marked maybe sent); the entries after it were not "
                         "processed.");
    else if (report.stoppedEntryFailed)
        text += formText("It is marked failed; the entries after it were not processed.");
    else if (report.stoppedByOperator() || report.stoppedAtLimit)
        text += formText("It and the entries after it were not processed.");
    else
        text += formText("The entries after it were not processed.");
    return text;
}

// At most so many numbers are named for a reason; the report holds them all.
constexpr int kNamedPerReason = 10;

// "Skipped, not ready within 10 s (2): 6282, 6284", one line per reason, in the order met.
QStringList skippedLines(const std::vector<SkippedEntry> &skipped, bool reportWritten, const EntryDescription &describe)
{
    std::vector<std::string> reasons;
    std::map<std::string, std::vector<std::string>> entries;
    for (const SkippedEntry &skip : skipped) {
        if (!entries.count(skip.reason))
            reasons.push_back(skip.reason);
        entries[skip.reason].push_back(skip.entry);
    }
    QStringList lines;
    for (const std::string &reason : reasons) {
        const std::vector<std::string> &numbers = entries[reason];
        QStringList shown;
        for (size_t at = 0; at < numbers.size() && at < size_t(kNamedPerReason); ++at)
            shown << described(numbers[at], describe);
        QString named = shown.join(QStringLiteral(", "));
        const int more = int(numbers.size()) - kNamedPerReason;
        if (more > 0)
            named += QLatin1Char(' ')
                + (reportWritten ? formText("and %1 more (see the report)") : formText("and %1 more")).arg(more);
        lines
            << formText("Skipped, %1 (%2): %3").arg(QString::fromStdString(reason)).arg(int(numbers.size())).arg(named);
    }
    return lines;
}

} // namespace

QString runReportText(const SendReport &report, const RunReportFiles &reportFiles, const EntryDescription &describe)
{
    QStringList lines;
    if (report.stoppedAt)
        lines << stopText(report, describe);
    else if (report.skipped.empty())
        lines << formText("All %1 sent.").arg(report.sent);
    else
        lines << formText("The send run is done: %1 sent, %2 skipped.").arg(report.sent).arg(report.skipped.size());
    const StatusCounts &shown = report.statuses;
    if (shown.sent + shown.delivered + shown.read > 0)
        lines << formText("WhatsApp took each message sent: %1 with one tick, %2 delivered, %3 read so far. Check "
                          "Delivery looks again later and tells who got them.")
                     .arg(shown.sent)
                     .arg(shown.delivered)
                     .arg(shown.read);
    const bool written = !reportFiles.csv.isEmpty() || !reportFiles.workbook.isEmpty();
    lines << skippedLines(report.skipped, written, describe);
    if (!reportFiles.csv.isEmpty())
        lines << formText("The report of this run: %1").arg(reportFiles.csv);
    else if (!reportFiles.csvProblem.isEmpty())
        lines << formText("The report of this run could not be written: %1").arg(reportFiles.csvProblem);
    // A spreadsheet whose locale separates with ';' opens the CSV file in one column.
    if (!reportFiles.workbook.isEmpty())
        lines << (reportFiles.csv.isEmpty() ? formText("The report as a workbook: %1")
                                            : formText("The same as a workbook: %1"))
                     .arg(reportFiles.workbook);
    else if (!reportFiles.workbookProblem.isEmpty())
        lines << formText("The workbook of this run could not be written: %1").arg(reportFiles.workbookProblem);
    return lines.join(QLatin1Char('\n'));
}

EntryDescription describedAsListed(const QVector<ListEntry> &entries)
{
    QHash<QString, QString> known;
    for (const ListEntry &entry : entries) {
        const Recipient &person = entry.person;
        QStringList about;
        if (person.written != person.phone.digits)
            about << person.written;
        if (!person.name.isEmpty())
            about << person.name;
        if (!about.isEmpty())
            known.insert(person.phone.digits, about.join(QStringLiteral(", ")));
    }
    return [known](const QString &number) {
        const QString about = known.value(number);
        return about.isEmpty() ? number : QStringLiteral("%1 (%2)").arg(number, about);
    };
}
