#pragma once

#include "app/recipients/CellRows.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// Work done on another core with a workbook's shared strings while its sheet is read: `sheetRead`
// turns true once the sheet is read, or its reading failed, and the work should then end.
using AlongsideTheSheet = std::function<void(const QStringList &sharedStrings, const std::atomic<bool> &sheetRead)>;

// Reads the rows of an .xlsx workbook's first visible sheet (hidden sheets are passed over). Cells
// keep their columns, empty ones left as empty strings. A number cell reads as Excel shows it in
// the system's locale when its format is a date or time, a percentage or a number with thousands
// separators; else as its digits when it is whole (6281234567890, never 6.28E+12), or as the
// file writes it. A formula reads as the value Excel saved with it; one saved without a value is
// empty and named, with its row, in the notes. Throws NumbersFileError when the file cannot be
// opened, is not such a workbook, is damaged or too large to read safely, its sheet has no rows,
// or more than maxListRows rows, or more than maxRowCells cells holding something in a row.
// `alongside`, when given, gets the shared strings as soon as they are read.
CellTable readXlsxFile(const QString &path, const AlongsideTheSheet &alongside = {});
