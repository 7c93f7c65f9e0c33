#pragma once

#include "app/records/Journal.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

// The report a send run leaves beside its journal: a CSV file with one row per entry of the
// run (number as sent, outcome, reason, time, number as written, name, what WhatsApp showed of a
// sent message: sent, delivered or read, the files it went with, and "yes" when the text was the
// last file's caption), for the operator to keep or open in a spreadsheet;
// beside it, the same as an .xlsx workbook, which a spreadsheet opens in columns whatever its
// locale's separator.

// A new report's path in `folder`, named after the time `now`: run-2026-12-15-155324.csv, or
// run-2026-12-15-155324-2.csv and on when that file or its workbook exists.
QString newRunReportPath(const QString &folder, const QDateTime &now = QDateTime::currentDateTime());

// The report's columns, and an entry's cells in them, as both the CSV file and the workbook
// (RunReportWorkbook.h) hold them.
QStringList runReportColumns();
QStringList runReportCells(const JournalEntry &entry);

// Writes the report, replacing any file at `path`. Returns an empty string, or why it could not.
QString writeRunReport(const QString &path, const QVector<JournalEntry> &entries);

// Where a run's report went: the CSV file and the workbook beside it, each a path, or an empty
// path and why it could not be written.
struct RunReportFiles {
    QString csv;
    QString csvProblem;
    QString workbook;
    QString workbookProblem;
};

// Writes the report at `path` and, beside it, the same as a workbook.
RunReportFiles writeRunReportFiles(const QString &path, const QVector<JournalEntry> &entries);

// The entries of a report as writeRunReport wrote them; an empty list for a file that cannot be
// read. A row whose outcome is none of the marks' names has no mark.
QVector<JournalEntry> readRunReport(const QString &path);

// Whether `path` names a run report in `folder` that may be written over: absolute, named
// run-*.csv, not a link, and a file if it is there at all. Paths read from files are held to it.
bool isRunReportIn(const QString &folder, const QString &path);
