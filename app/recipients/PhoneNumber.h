#pragma once

#include <QString>

// One list entry read as a phone number, the way the operator's lists are written: local
// numbers of the default country as well as international ones.
struct PhoneReading {
    // The digits the send address takes: country code and number, no "+". Empty when refused,
    // and while the entry reads as two numbers that its list has not settled (see `abroad`).
    QString digits;
    // Why the entry is no phone number at all; it is never sent. Empty otherwise.
    QString refusal;
    // What the operator should know about a number that is sent all the same. Empty otherwise.
    QString warning;
    // The country it goes to ("ID", "JP"); empty when refused or unsettled.
    QString region;
    // Digits alone that are a valid number both ways, and different ones: as written with a
    // country code (abroad, in abroadRegion) and as a national number of the country the entry
    // was read with (home, in homeRegion). Until the list or the operator settles which,
    // `digits` is empty.
    QString abroad;
    QString abroadRegion;
    QString home;
    QString homeRegion;
    // The calling code of `region` (62, 81); 0 when refused or unsettled. Countries may share a
    // code (GB and GG, 44): lists are told apart by codes.
    int code = 0;
    int abroadCode = 0;
    int homeCode = 0;
    // Whether the default country took part in the reading: the entry was written without a
    // country code (0812…, or digits that read as a number of the default country).
    bool national = false;

    bool refused() const { return !refusal.isEmpty(); }
    bool unsettled() const { return !abroad.isEmpty() && digits.isEmpty(); }
    // Settles an unsettled entry as its number abroad, or as a number of the country it was read
    // with.
    void settle(bool asAbroad);
};

// Reads `entry` by these rules:
// - blanks and the formatting characters - . / ( ) are ignored;
// - "+" or "00" starts an international number, read by libphonenumber's parser (which drops a
//   bracketed national prefix: "+62 (0)812…" is +62 812…);
// - digits alone are read both ways, with a country code and as a national number of
//   `country`: a valid reading one way only is taken; two valid readings of the same number are
//   that number; two valid readings of different numbers of `country` itself are the one the
//   library types as a mobile number, when the other is not one; any other two valid readings
//   of different numbers leave the entry unsettled (the list decides, see recipientsOfTable,
//   else the operator);
// - a number the library's data does not know as valid is sent with a warning (the data ages),
//   as the default country's where it is possible there;
// - anything that is no possible number (letters, too short, too long) is refused.
// `country` is an ISO 3166 code such as "ID"; empty or unknown: international numbers only.
PhoneReading readPhoneNumber(const QString &entry, const QString &country);

// A number as a journal or the send history kept it, as it is sent today. Digits as sent (a
// country code first) are kept as they are; what older versions kept as the list wrote it
// ("+62 812-3456-789", "0812…") is read as an entry is, and where that leaves it unsettled it
// is kept as it is.
QString numberAsSent(const QString &kept, const QString &country);

// The default country of this system's locale ("ID" for id_ID), or empty when it names none.
QString localeCountry();

// Whether `code` is a region the phone number data knows ("ID", "GB").
bool isKnownCountry(const QString &code);

// The calling code of a region (62 for "ID"), 0 for none.
int callingCode(const QString &region);

// A region's name for the operator ("Japan"), or the code itself where Qt knows no name.
QString countryName(const QString &region);
