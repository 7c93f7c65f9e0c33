#pragma once

#include "app/run/Journal.h"

#include <QDateTime>
#include <QString>
#include <QVector>

// The report a send run leaves beside its journal: a CSV file with one row per entry of the
// run (number as sent, outcome, reason, time, number as written, name), for the operator to keep or open in a
// spreadsheet.

// A new report's path in `folder`, named after the time `now`: run-2026-12-15-155324.csv, or
// run-2026-12-15-155324-2.csv and on when that file exists.
QString newRunReportPath(const QString &folder, const QDateTime &now = QDateTime::currentDateTime());

// Writes the report, replacing any file at `path`. Returns an empty string, or why it could not.
QString writeRunReport(const QString &path, const QVector<JournalEntry> &entries);

// The entries of a report as writeRunReport wrote them; an empty list for a file that cannot be
// read. A row whose outcome is none of the marks' names has no mark.
QVector<JournalEntry> readRunReport(const QString &path);
