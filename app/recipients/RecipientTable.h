#pragma once

#include "app/recipients/Recipient.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>

// Entries read as numbers ahead of their table, by their text: what readPhoneNumber gives.
using ReadAhead = QHash<QString, PhoneReading>;

// Reads each of `texts` (a workbook's shared strings) as readPhoneNumber reads an entry of
// `country`, until `stop` turns true; those that are no phone number are left out.
ReadAhead readAhead(const QStringList &texts, const QString &country, const std::atomic<bool> &stop);

// The people of a table of cells (a CSV file or a workbook's first sheet). A first row that
// holds no phone number is the header. The number column is the one whose header names a
// phone (Phone, Mobile, WhatsApp, WA, Nomor, No HP, HP, Telepon, Telp), else the first whose
// cells read as phone numbers; the other columns are the fields; a column headed File,
// Attachment, Lampiran, Berkas or Dokumen names each row's own file. Entries of one number are
// merged, the first one's fields kept. `country` is the default country (see readPhoneNumber).
// An entry in `known` (read ahead with the same country) is not read again.
RecipientList recipientsOfTable(const QVector<QStringList> &rows, const QString &country, const ReadAhead &known = {});

// The people of a plain list, one number per entry, no header and no fields.
RecipientList recipientsOfLines(const QStringList &lines, const QString &country);

// The people of a list read again with another default country, `to` in place of `from`: those
// whose reading `from` took part in (written without a country code, read as its numbers, both
// ways, or refused for want of a country) are read with `to`, and the list's rule settles those
// that now read two ways. Entries read with another country, or written with a country code,
// stay as they are. Returns the rows whose number changed.
QList<int> readAgainWithCountry(QVector<Recipient> &people, const QString &from, const QString &to);

// Appends `more` to `list` where its numbers are new: Load GroupNumber adds members only once,
// and none that an entry not yet settled may turn out to be. Returns how many were added.
int appendNewNumbers(RecipientList &list, const RecipientList &more);
