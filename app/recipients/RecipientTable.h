#pragma once

#include "app/recipients/Recipient.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The people of a table of cells (a CSV file or a workbook's first sheet). A first row that
// holds no phone number is the header. The number column is the one whose header names a
// phone (Phone, Mobile, WhatsApp, WA, Nomor, No HP, HP, Telepon, Telp), else the first whose
// cells read as phone numbers; the other columns are the fields. Entries of one number are
// merged, the first one's fields kept. `country` is the default country (see readPhoneNumber).
RecipientList recipientsOfTable(const QVector<QStringList> &rows, const QString &country);

// The people of a plain list, one number per entry, no header and no fields.
RecipientList recipientsOfLines(const QStringList &lines, const QString &country);

// Appends `more` to `list` where its numbers are new: Load GroupNumber adds members only once.
// Returns how many were added.
int appendNewNumbers(RecipientList &list, const RecipientList &more);
