#include "app/window/DeliveryCheckText.h"

#include "app/window/FormText.h"

#include <QStringList>

QString deliveryCheckText(const DeliveryCheckResult &result)
{
    QStringList lines;
    const StatusCounts &seen = result.statuses;
    lines << (result.total == 1 && result.checked == 1
                  ? formText("Check Delivery looked at the message the last run sent: ")
                  : result.checked == result.total
                  ? formText("Check Delivery looked at the %1 messages the last run sent: ").arg(result.total)
                  : formText("Check Delivery looked at %1 of the %2 messages the last run sent: ")
                        .arg(result.checked)
                        .arg(result.total))
            + formText("%1 delivered, %2 read, %3 still one tick, %4 not found.")
                  .arg(seen.delivered)
                  .arg(seen.read)
                  .arg(seen.sent)
                  .arg(result.notFound);
    if (seen.pending > 0)
        lines << formText("%1 still show their clock: WhatsApp has not taken them.").arg(seen.pending);
    if (result.stoppedByOperator)
        lines << formText("You stopped it; the others keep what was seen of them before.");
    else if (!result.failure.isEmpty())
        lines << formText("It stopped there: %1").arg(result.failure);
    if (result.signs.suspected())
        lines << formText("Most messages to numbers that had never had one from you before are still at one tick an "
                          "hour or more after they went (%1 of %2): WhatsApp took them but has not delivered them. "
                          "WhatsApp may be restricting this account. Stop sending to new contacts for a day, and "
                          "send only to people who know your number.")
                     .arg(result.signs.stillOneTick)
                     .arg(result.signs.weighed);
    const RunReportFiles &files = result.reportFiles;
    if (!files.csv.isEmpty())
        lines << formText("The report of that run, with each message's state: %1").arg(files.csv);
    else if (!files.csvProblem.isEmpty())
        lines << formText("The report of that run could not be written: %1").arg(files.csvProblem);
    if (!files.workbook.isEmpty())
        lines << (files.csv.isEmpty() ? formText("The report as a workbook: %1")
                                      : formText("The same as a workbook: %1"))
                     .arg(files.workbook);
    else if (!files.workbookProblem.isEmpty())
        lines << formText("The workbook of that run could not be written: %1").arg(files.workbookProblem);
    return lines.join(QLatin1Char('\n'));
}
