#pragma once

#include "app/list/ListEntries.h"
#include "app/records/RunReportFile.h"
#include "automation/page/MessageSender.h"

#include <QString>

#include <functional>

// What the window tells the operator at the end of a send run: where it stopped and why, the
// skipped entries grouped by reason with their counts, and where the run's report and its
// workbook are, or why they could not be written. `describe`, when given, names an entry's number
// as the operator knows it ("628123456789 (0812-3456-789, Budi)").
using EntryDescription = std::function<QString(const QString &number)>;
// Names a number as the list shows it: as written and with its name, where they say more.
EntryDescription describedAsListed(const QVector<ListEntry> &entries);
QString runReportText(const SendReport &report, const RunReportFiles &reportFiles,
                      const EntryDescription &describe = {});
