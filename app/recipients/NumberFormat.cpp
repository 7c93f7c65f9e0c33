#include "app/recipients/NumberFormat.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <QVector>

#include <cmath>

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

// A number as written in <v>: a whole one as its digits, exactly (Excel may write 6281234567890
// as 6.2812345678899998E+12); others, and whole ones beyond a double's exact integers, as written.
QString generalNumber(const QString &written)
{
    int digits = written.startsWith(QLatin1Char('-')) ? 1 : 0;
    while (digits < written.size() && written[digits].isDigit())
        ++digits;
    if (digits == written.size())
        return written;
    bool ok = false;
    const double value = written.toDouble(&ok);
    if (ok && std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9007199254740992.0)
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
        return generalNumber(written);
    bool ok = false;
    const double value = written.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return generalNumber(written);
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
        return shown.isEmpty() ? generalNumber(written) : shown;
    }
    }
}
