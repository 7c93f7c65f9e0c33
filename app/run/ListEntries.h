#pragma once

#include "app/recipients/Recipient.h"

#include <QMetaType>
#include <QString>
#include <QVector>

class QListWidget;

Q_DECLARE_METATYPE(Recipient)

// The list's rows hold their people: each item keeps its Recipient beside the text it shows
// ("6281234567890  Budi"). An item put in as plain text is a number sent as it is written.
namespace listentries {

// Appends the entries as rows; refused ones look refused.
void append(QListWidget *list, const QVector<Recipient> &entries);
// The person of a row.
Recipient at(const QListWidget *list, int row);
// Every row's person, in order.
QVector<Recipient> all(const QListWidget *list);
// The digits a run sends to, empty for a refused entry.
QString numberAt(const QListWidget *list, int row);
// What a row shows: the number as sent and the name, or the refused entry as written.
QString shownText(const Recipient &entry);

} // namespace listentries
