#pragma once

#include "automation/page/MessageSender.h"

#include <QString>

// What the window tells the operator at the end of a send run: where it stopped and why, the
// skipped entries grouped by reason with their counts, and where the run's report file is.
// `reportFile` is the report's path, or empty when none could be written; `reportProblem`
// says why not.
QString runReportText(const SendReport &report, const QString &reportFile, const QString &reportProblem = QString());
