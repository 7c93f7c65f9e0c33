#pragma once

#include "app/recipients/Recipient.h"

#include <QString>

// Reads a list file by its kind: a .csv or an .xlsx table, else a text file of one number a
// line. Throws NumbersFileError when it cannot be read, or holds no entry (empty, blank lines,
// only a header), so that a load never empties the list.
RecipientList readListFile(const QString &path, const QString &country);

// The file name filter of Load Number's dialog.
QString listFileFilter();
