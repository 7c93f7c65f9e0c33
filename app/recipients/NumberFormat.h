#pragma once

#include <QLocale>
#include <QString>

// How Excel shows a number cell, by its style's number format. Dates and times, percentages and
// numbers of digit placeholders (0.00, 000000000000, #,##0) are shown as Excel shows them; every
// other format reads as the general number form, so that a phone number in any cell reads as its
// digits.
struct NumberFormat {
    enum class Kind { General, Date, DateTime, Time, Percent, Digits };
    Kind kind = Kind::General;
    int decimals = 0; // of a percentage, or that a number of digits always shows ('0's after the point)
    // Of a number of digits: the decimals it shows only when they are not zero ('#'s after the
    // '0's), the integer digits it always shows (leading zeros: 000000000000), and whether it
    // groups thousands.
    int optionalDecimals = 0;
    int integerDigits = 0;
    bool grouped = false;

    // The format of a built-in format id (3 "#,##0", 14 a short date, ...), else of `code`, a
    // workbook's own format code.
    static NumberFormat of(int id, const QString &code);
};

// A number as written in a cell's <v>, shown in `format` in `locale`: a date or time in the
// locale's short form, a percentage or a number of digits with the locale's separators, rounded
// as Excel rounds (its 15 digits, half away from zero: 1.005 in 0.00 is 1.01). The general form is
// a whole number's digits, exactly (6281234567890, never 6.28E+12), and a fraction as Excel's
// General shows it, in 11 characters at most with the locale's decimal point (1500,5; 0,3).
// `date1904` is the workbook's date system (Excel for Mac's, from 1904).
QString shownNumber(const QString &written, NumberFormat format, bool date1904, const QLocale &locale);
