#pragma once

#include <QString>

// One list entry read as a phone number, the way the operator's lists are written: local
// numbers of the default country as well as international ones.
struct PhoneReading {
    // The digits the send address takes: country code and number, no "+". Empty when refused.
    QString digits;
    // Why the entry is no phone number at all; it is never sent. Empty otherwise.
    QString refusal;
    // What the operator should know about a number that is sent all the same. Empty otherwise.
    QString warning;

    bool refused() const { return !refusal.isEmpty(); }
};

// Reads `entry` by these rules, in order:
// - blanks and the formatting characters - . / ( ) are ignored;
// - "+" or "00" starts an international number;
// - digits that are a valid number read internationally are kept as they are (today's lists:
//   6281234567890), with a warning when they are a different valid number in `country` too;
// - else they are a national number of `country` (0812... in ID is 62812...);
// - a number the library's data does not know as valid is sent with a warning (the data ages);
// - anything that is no possible number (letters, too short, too long) is refused.
// `country` is an ISO 3166 code such as "ID"; empty or unknown: international numbers only.
PhoneReading readPhoneNumber(const QString &entry, const QString &country);

// A number as a journal or the send history kept it, as it is sent today. Digits as sent (a
// country code first) are kept as they are; what older versions kept as the list wrote it
// ("+62 812-3456-789", "0812…") is read as an entry is. A refused one is kept as it is.
QString numberAsSent(const QString &kept, const QString &country);

// The default country of this system's locale ("ID" for id_ID), or empty when it names none.
QString localeCountry();

// Whether `code` is a region the phone number data knows ("ID", "GB").
bool isKnownCountry(const QString &code);
