#include "app/recipients/NumberFormat.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

using Kind = NumberFormat::Kind;

NumberFormat digits(int integerDigits, int decimals, bool grouped, int optionalDecimals = 0)
{
    NumberFormat format;
    format.kind = Kind::Digits;
    format.integerDigits = integerDigits;
    format.decimals = decimals;
    format.optionalDecimals = optionalDecimals;
    format.grouped = grouped;
    return format;
}

NumberFormat builtIn(int id)
{
    switch (id) {
    case 1: return digits(1, 0, false); // 0
    case 2: return digits(1, 2, false); // 0.00
    case 3: return digits(1, 0, true); // #,##0
    case 4: return digits(1, 2, true); // #,##0.00
    case 9: return {Kind::Percent, 0};
    case 10: return {Kind::Percent, 2};
    case 14:
    case 15:
    case 16:
    case 17: return {Kind::Date, 0};
    case 18:
    case 19:
    case 20:
    case 21:
    case 45:
    case 46:
    case 47: return {Kind::Time, 0};
    case 22: return {Kind::DateTime, 0};
    default: return {};
    }
}

// A code made only of d, m, y, h, s (and AM/PM) with separators is a date, a time or both. "m"
// is minutes after an hour or before seconds, else the month.
NumberFormat dateOrTime(QString code)
{
    // What Excel adds to a format picked from its Date and Time lists: a locale tag and an empty
    // section for text.
    static const QRegularExpression localeTag(QStringLiteral("^\\[\\$-[0-9A-Za-z-]+\\]"));
    code.remove(localeTag);
    if (code.endsWith(QLatin1String(";@")))
        code.chop(2);
    code.replace(QLatin1String("AM/PM"), QLatin1String(" "), Qt::CaseInsensitive);

    QVector<QChar> letters; // one per run of the same letter
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i].toLower();
        if (c == QLatin1Char('\\') && i + 1 < code.size()) {
            ++i; // an escaped separator
            continue;
        }
        if (QStringLiteral(" -/.:,").contains(c))
            continue;
        if (!QStringLiteral("dmyhs").contains(c))
            return {};
        if (i == 0 || code[i - 1].toLower() != c)
            letters.append(c);
    }
    bool date = false, time = false;
    for (int k = 0; k < letters.size(); ++k) {
        const QChar c = letters[k];
        const bool minutes = c == QLatin1Char('m')
            && ((k > 0 && letters[k - 1] == QLatin1Char('h'))
                || (k + 1 < letters.size() && letters[k + 1] == QLatin1Char('s')));
        if (c == QLatin1Char('h') || c == QLatin1Char('s') || minutes)
            time = true;
        else
            date = true;
    }
    if (date && time)
        return {Kind::DateTime, 0};
    if (date)
        return {Kind::Date, 0};
    if (time)
        return {Kind::Time, 0};
    return {};
}

// A code of digit placeholders alone, such as 0.00, 00000 or #,##0.0#: '#'s then '0's before the
// point, ',' between them for groups of thousands, '0's then '#'s after it. Anything else in it
// (text, colours, sections, a ',' at the end that divides by a thousand) leaves it unknown.
std::optional<NumberFormat> digitPlaceholders(const QString &code)
{
    static const QRegularExpression pattern(QStringLiteral("^([#0]+(?:,[#0]+)*)?(?:\\.(0*)(#*))?$"));
    static const QRegularExpression hashesThenZeros(QStringLiteral("^#*0*$"));
    const QRegularExpressionMatch match = pattern.match(code);
    if (!match.hasMatch() || code == QLatin1String("."))
        return std::nullopt;
    QString integer = match.captured(1);
    const bool grouped = integer.contains(QLatin1Char(','));
    integer.remove(QLatin1Char(','));
    if (!hashesThenZeros.match(integer).hasMatch())
        return std::nullopt;
    return digits(int(integer.count(QLatin1Char('0'))), int(match.capturedLength(2)), grouped,
                  int(match.capturedLength(3)));
}

NumberFormat custom(const QString &code)
{
    static const QRegularExpression percent(QStringLiteral("^0(\\.(0+))?%$"));
    const QRegularExpressionMatch match = percent.match(code);
    if (match.hasMatch())
        return {Kind::Percent, int(match.capturedLength(2))};
    if (const std::optional<NumberFormat> format = digitPlaceholders(code))
        return *format;
    return dateOrTime(code);
}

// A number's magnitude as Excel holds it, to 15 significant digits: the digits, without the
// point, and the power of ten of the first (1500.5 is "15005", 3). Zero is "0", 0.
struct Decimal {
    QString digits;
    int exponent = 0;
};

// Without trailing zeros, and zero as "0", 0.
Decimal normalized(Decimal decimal)
{
    while (decimal.digits.endsWith(QLatin1Char('0')))
        decimal.digits.chop(1);
    return decimal.digits.isEmpty() ? Decimal{QStringLiteral("0"), 0} : decimal;
}

Decimal decimalOf(double magnitude)
{
    // "1.50050000000000e+03": the 15 digits, rounded from the double's binary value.
    const QString scientific = QString::number(magnitude, 'e', 14);
    return normalized(
        {scientific.left(1) + scientific.mid(2, 14), scientific.mid(scientific.indexOf(QLatin1Char('e')) + 1).toInt()});
}

// The same of a number as written in <v>: whole digits exactly, however many (a double holds 15).
Decimal decimalOf(const QString &written, double value)
{
    QString digits = written.mid(written.startsWith(QLatin1Char('-')) ? 1 : 0);
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
        return decimalOf(std::fabs(value));
    while (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    return normalized({digits, int(digits.size()) - 1});
}

// `decimal` rounded to its first `count` digits, half away from zero as Excel rounds; a carry
// raises its power (9.96 to two digits is 10).
Decimal rounded(Decimal decimal, int count)
{
    if (count >= decimal.digits.size())
        return decimal;
    if (count < 0)
        return {QStringLiteral("0"), 0};
    const bool up = decimal.digits[count] >= QLatin1Char('5');
    decimal.digits.truncate(count);
    if (up) {
        int at = count - 1;
        for (; at >= 0 && decimal.digits[at] == QLatin1Char('9'); --at)
            decimal.digits[at] = QLatin1Char('0');
        if (at >= 0) {
            decimal.digits[at] = QChar(decimal.digits[at].unicode() + 1);
        } else {
            decimal.digits.prepend(QLatin1Char('1'));
            ++decimal.exponent;
        }
    }
    return normalized(decimal);
}

// A decimal's digits before and after the point, rounded to `decimals` after it: ("1500", "50")
// for 1500.5 to two. The integer part is "0" below 1.
struct Fixed {
    QString integer;
    QString fraction;
};

Fixed fixedOf(const Decimal &decimal, int decimals)
{
    const Decimal shown = rounded(decimal, decimal.exponent + 1 + decimals);
    QString digits = shown.digits;
    if (shown.digits == QLatin1String("0"))
        return {QStringLiteral("0"), QString(decimals, QLatin1Char('0'))};
    if (shown.exponent < 0)
        digits.prepend(QString(-shown.exponent, QLatin1Char('0'))); // 0.05: "005", the point after the first
    const int point = std::max(shown.exponent, 0) + 1;
    if (digits.size() < point + decimals)
        digits += QString(point + decimals - digits.size(), QLatin1Char('0'));
    return {digits.left(point), digits.mid(point, decimals)};
}

QString withoutTrailingZeros(QString fraction)
{
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    return fraction;
}

// A number with a fraction as Excel's General format shows it: in 11 characters at most, digits
// and the decimal point, rounded, trailing zeros dropped (0.30000000000000004 is 0.3, pi
// 3.141592654). Beyond 11 digits before the point, or below 0.0001, in its E form (1.23457E+11),
// in as many characters.
QString generalFraction(double value, const QLocale &locale)
{
    constexpr int width = 11;
    const Decimal decimal = decimalOf(std::fabs(value));
    const QString sign = value < 0 ? QString(locale.negativeSign()) : QString();
    if (decimal.exponent >= -4) {
        const int integerDigits = std::max(decimal.exponent + 1, 1);
        const Fixed fixed = fixedOf(decimal, std::max(width - integerDigits - 1, 0));
        const QString fraction = withoutTrailingZeros(fixed.fraction);
        if (fixed.integer.size() <= width)
            return sign + fixed.integer + (fraction.isEmpty() ? QString() : locale.decimalPoint() + fraction);
    }
    // The mantissa's digit, point and decimals take what "E+11" leaves of the 11 characters.
    const int powerDigits = std::max(int(QString::number(std::abs(decimal.exponent)).size()), 2);
    const Decimal mantissa = rounded(decimal, width - powerDigits - 3);
    const QString fraction = mantissa.digits.mid(1);
    return sign + mantissa.digits.left(1) + (fraction.isEmpty() ? QString() : locale.decimalPoint() + fraction)
        + (mantissa.exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+"))
        + QString::number(std::abs(mantissa.exponent)).rightJustified(2, QLatin1Char('0'));
}

QString grouped(const QString &integer, QChar separator)
{
    QString shown = integer;
    for (int at = int(shown.size()) - 3; at > 0; at -= 3)
        shown.insert(at, separator);
    return shown;
}

// A number in a format of digit placeholders as Excel shows it: 81234567890 in 000000000000 is
// 081234567890, 1234.5 in #,##0.000 is 1,234.500, in the locale's separators.
QString shownDigits(const QString &written, double value, const NumberFormat &format, const QLocale &locale)
{
    const Fixed fixed = fixedOf(decimalOf(written, value), format.decimals + format.optionalDecimals);
    // A '#' before the point shows no 0 of its own: .50 in #.00.
    QString integer = fixed.integer == QLatin1String("0") && format.integerDigits == 0 ? QString() : fixed.integer;
    integer = integer.rightJustified(format.integerDigits, QLatin1Char('0'));
    if (format.grouped)
        integer = grouped(integer, locale.groupSeparator());
    QString fraction = fixed.fraction;
    while (fraction.size() > format.decimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // Excel shows the point whenever the format has one: 2 in 0.# is "2.".
    const bool point = format.decimals + format.optionalDecimals > 0;
    const QString shown = integer + (point ? locale.decimalPoint() + fraction : QString());
    // Rounded to nothing but zeros, a negative number shows no sign.
    const QString all = fixed.integer + fixed.fraction;
    const bool zero = std::all_of(all.begin(), all.end(), [](QChar c) { return c == QLatin1Char('0'); });
    return value < 0 && !zero ? locale.negativeSign() + shown : shown;
}

// A number as written in <v>, in Excel's General format: a whole one as its digits, exactly
// (Excel may write 6281234567890 as 6.2812345678899998E+12, and shows 6.28123E+12; the list
// wants the digits); one with a fraction as Excel shows it, in the locale's form; whole ones
// beyond a double's exact integers, and what is no number, as written.
QString generalNumber(const QString &written, const QLocale &locale)
{
    int digits = written.startsWith(QLatin1Char('-')) ? 1 : 0;
    while (digits < written.size() && written[digits].isDigit())
        ++digits;
    if (digits == written.size())
        return written;
    bool ok = false;
    const double value = written.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return written;
    if (value != std::trunc(value))
        return generalFraction(value, locale);
    if (std::fabs(value) < 9007199254740992.0)
        return QString::number(qint64(value));
    return written;
}

// The day of an Excel serial day number. In the 1900 system day 1 is 1 January 1900, and day 60
// the 29 February 1900 that Lotus 1-2-3 believed in and Excel keeps; it and day 0 are no date.
QDate dateOfDay(qint64 day, bool date1904)
{
    if (date1904)
        return QDate(1904, 1, 1).addDays(day);
    if (day >= 61)
        return QDate(1899, 12, 30).addDays(day);
    if (day >= 1 && day < 60)
        return QDate(1899, 12, 31).addDays(day);
    return QDate();
}

QString shownDateTime(double value, Kind kind, bool date1904, const QLocale &locale)
{
    constexpr double lastDay = 2958466; // after 31 December 9999, Excel shows ####
    if (value < 0 || value >= lastDay)
        return QString();
    const qint64 seconds = std::llround(value * 86400.0);
    const QTime time = QTime(0, 0).addSecs(int(seconds % 86400));
    if (kind == Kind::Time)
        return locale.toString(time, QLocale::ShortFormat);
    const QDate date = dateOfDay(seconds / 86400, date1904);
    if (!date.isValid())
        return QString();
    if (kind == Kind::Date)
        return locale.toString(date, QLocale::ShortFormat);
    return locale.toString(date, QLocale::ShortFormat) + QLatin1Char(' ') + locale.toString(time, QLocale::ShortFormat);
}

} // namespace

NumberFormat NumberFormat::of(int id, const QString &code)
{
    const NumberFormat known = builtIn(id);
    return known.kind != Kind::General || code.isEmpty() ? known : custom(code);
}

QString shownNumber(const QString &written, NumberFormat format, bool date1904, const QLocale &locale)
{
    if (format.kind == Kind::General)
        return generalNumber(written, locale);
    bool ok = false;
    const double value = written.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return generalNumber(written, locale);
    QLocale numbers = locale;
    switch (format.kind) {
    case Kind::Percent:
        numbers.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
        return numbers.toString(value * 100, 'f', format.decimals) + locale.percent();
    case Kind::Digits: return shownDigits(written, value, format, locale);
    default: {
        const QString shown = shownDateTime(value, format.kind, date1904, locale);
        return shown.isEmpty() ? generalNumber(written, locale) : shown;
    }
    }
}
