#include "app/recipients/NumberFormat.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using Kind = NumberFormat::Kind;

NumberFormat builtIn(int id)
{
    switch (id) {
    case 3: return {Kind::Grouped, 0};
    case 4: return {Kind::Grouped, 2};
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

NumberFormat custom(const QString &code)
{
    static const QRegularExpression percent(QStringLiteral("^0(\\.(0+))?%$"));
    static const QRegularExpression grouped(QStringLiteral("^#,##0(\\.(0+))?$"));
    QRegularExpressionMatch match = percent.match(code);
    if (match.hasMatch())
        return {Kind::Percent, int(match.capturedLength(2))};
    match = grouped.match(code);
    if (match.hasMatch())
        return {Kind::Grouped, int(match.capturedLength(2))};
    return dateOrTime(code);
}

// A number's magnitude as Excel holds it, to 15 significant digits: the digits, without the
// point, and the power of ten of the first (1500.5 is "15005", 3). Zero is "0", 0.
struct Decimal {
    QString digits;
    int exponent = 0;
};

Decimal decimalOf(double magnitude)
{
    // "1.50050000000000e+03": the 15 digits, rounded from the double's binary value.
    const QString scientific = QString::number(magnitude, 'e', 14);
    Decimal decimal{scientific.left(1) + scientific.mid(2, 14),
                    scientific.mid(scientific.indexOf(QLatin1Char('e')) + 1).toInt()};
    while (decimal.digits.size() > 1 && decimal.digits.endsWith(QLatin1Char('0')))
        decimal.digits.chop(1);
    if (decimal.digits == QLatin1String("0"))
        decimal.exponent = 0;
    return decimal;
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
    while (decimal.digits.size() > 1 && decimal.digits.endsWith(QLatin1Char('0')))
        decimal.digits.chop(1);
    if (decimal.digits.isEmpty() || decimal.digits == QLatin1String("0"))
        return {QStringLiteral("0"), 0};
    return decimal;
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
    QString shown;
    if (decimal.exponent < width && decimal.exponent >= -4) {
        const int integerDigits = std::max(decimal.exponent + 1, 1);
        const Fixed fixed = fixedOf(decimal, std::max(width - integerDigits - 1, 0));
        const QString fraction = withoutTrailingZeros(fixed.fraction);
        shown = fraction.isEmpty() ? fixed.integer : fixed.integer + locale.decimalPoint() + fraction;
    } else {
        const QString power = QString::number(std::abs(decimal.exponent)).rightJustified(2, QLatin1Char('0'));
        // The mantissa's digit, point and decimals take what the power leaves of the 11.
        const int decimals = width - 2 - power.size() - 2;
        const Decimal mantissa = rounded(decimal, 1 + decimals);
        const QString fraction = mantissa.digits.mid(1);
        shown = mantissa.digits.left(1) + (fraction.isEmpty() ? QString() : locale.decimalPoint() + fraction)
            + (mantissa.exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+"))
            + QString::number(std::abs(mantissa.exponent)).rightJustified(2, QLatin1Char('0'));
    }
    return value < 0 ? locale.negativeSign() + shown : shown;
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
    case Kind::Grouped:
        // The C locale leaves groups out unless told.
        numbers.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
        return numbers.toString(value, 'f', format.decimals);
    default: {
        const QString shown = shownDateTime(value, format.kind, date1904, locale);
        return shown.isEmpty() ? generalNumber(written, locale) : shown;
    }
    }
}
