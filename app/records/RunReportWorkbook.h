#pragma once

#include "app/records/Journal.h"

#include <QString>
#include <QVector>

// The run report as an .xlsx workbook, beside the CSV file: a spreadsheet whose locale separates
// with `;` opens the CSV file in one column, the workbook in columns everywhere. It has the CSV
// file's columns and rows, with the header row frozen, and every cell is text: a number keeps its
// leading zeros and "=1+1" is no formula.

// The workbook beside the report at `reportPath`: its name with .xlsx for .csv.
QString runReportWorkbookPath(const QString &reportPath);

// Writes the workbook, replacing any file at `path`. Returns an empty string, or why it could not.
// It is written under another name in the same folder first, so that a failure leaves no
// half-written workbook at `path`.
QString writeRunReportWorkbook(const QString &path, const QVector<JournalEntry> &entries);
