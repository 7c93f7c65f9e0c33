#pragma once

#include "automation/page/MessageSender.h"

#include <QString>

#include <functional>

// What the window tells the operator at the end of a send run: where it stopped and why, the
// skipped entries grouped by reason with their counts, and where the run's report file is.
// `reportFile` is the report's path, or empty when none could be written; `reportProblem`
// says why not. `describe`, when given, names an entry's number as the operator knows it ("628123456789
// (0812-3456-789, Budi)").
using EntryDescription = std::function<QString(const QString &number)>;
QString runReportText(const SendReport &report, const QString &reportFile, const QString &reportProblem = QString(),
                      const EntryDescription &describe = {});
