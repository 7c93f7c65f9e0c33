#pragma once

#include "app/recipients/CellRows.h"

#include <QString>

// Reads the rows of an .xlsx workbook's first sheet. Cells keep their columns, empty ones left as
// empty strings. A whole number reads as its digits (6281234567890, never 6.28E+12), other
// numbers as the file writes them. Throws NumbersFileError when the file cannot be opened, is
// not such a workbook, or is damaged or too large to read safely.
CellRows readXlsxFile(const QString &path);
