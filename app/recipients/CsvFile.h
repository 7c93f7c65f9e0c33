#pragma once

#include "app/recipients/CellRows.h"

// The rows of a CSV text. The separator is a comma, a semicolon (what Excel writes where the
// decimal mark is a comma, as in Indonesia) or a tab: the one that splits the first lines into
// the same number of cells most often; a text without any has one column. Quoting is RFC 4180's:
// a quoted cell may hold separators, line breaks and "" for a quote. Lines end in LF, CR LF or
// CR. Cells are trimmed of white space outside quotes. A quote that is never closed is read as
// a character of its cell, so that one stray quote does not swallow the rest of the list.
// Throws ListTooLarge beyond maxListRows rows or maxRowCells cells a row.
CellRows parseCsv(const QString &text);

// Reads a CSV file, decoded as readNumbersFile decodes a numbers file; throws NumbersFileError,
// also beyond those limits.
CellRows readCsvFile(const QString &path);
