#pragma once

#include "app/recipients/PhoneNumber.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

// One person of the list: the number as the file wrote it, how it reads, and the other columns
// of its row.
struct Recipient {
    QString written;
    PhoneReading phone;
    QStringList fields; // one per header of its list, in the file's column order
    QString name; // from the list's name column; empty when there is none
    // The person's own file, from the list's file column: a path, made absolute against the list
    // file's folder when the list wrote it relative; empty when there is none.
    QString file;
};

// A loaded list: its people in file order, each number once, and what the load did.
struct RecipientList {
    // The names of the columns the fields come from; empty for a file without a header.
    QStringList headers;
    QVector<Recipient> entries;
    int duplicates = 0; // entries merged into an earlier one of the same number
    int refused = 0; // entries kept in the list that no run ever sends to
    int warned = 0;
    // Entries that read as two different numbers, which the list could not settle: Send Message
    // asks the operator.
    int unsettled = 0;
    // Entries read as numbers of the default country: written without a country code.
    int national = 0;
    // The default country the list was read with, and the entries it sends elsewhere, by country.
    QString country;
    QMap<QString, int> abroad;
    // Most entries with a country code name this other country, and those written without one
    // are valid numbers there: the operator is asked whether to read them as its. Empty: none.
    QString suggestedCountry;
    QStringList notes; // what the file's reader found worth telling, a sentence each

    // Counts the entries that go to another country than `home`'s into `abroad`.
    void countAbroad(const QString &home);

    // "250 numbers loaded; 3 duplicates merged; 2 refused (see the list).", then the notes.
    QString summary() const;
    // Whether the load did more than read numbers: the operator is told what.
    bool worthTelling() const
    {
        return duplicates > 0 || refused > 0 || warned > 0 || unsettled > 0 || !abroad.isEmpty() || !notes.isEmpty();
    }
};
