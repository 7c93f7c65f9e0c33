#include "app/settings/SendingHours.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>
#include <QVector>

#include <algorithm>
#include <functional>

namespace {

constexpr qint64 kMinuteMs = 60 * 1000;
constexpr qint64 kDayMs = 24 * 60 * kMinuteMs;
// Where to look for the next day with hours: a week, and days a zone's clock may skip.
constexpr int kDaysAhead = 14;

const char *const kDayNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// The zone whose clock `now` reads: the machine's for local time.
QTimeZone zoneOf(const QDateTime &now)
{
    switch (now.timeSpec()) {
    case Qt::TimeZone: return now.timeZone();
    case Qt::UTC: return QTimeZone::utc();
    case Qt::OffsetFromUTC: return QTimeZone(now.offsetFromUtc());
    case Qt::LocalTime: break;
    }
    const QTimeZone system = QTimeZone::systemTimeZone();
    return system.isValid() ? system : QTimeZone(now.offsetFromUtc());
}

// A moment, as milliseconds since the epoch, told as `like` tells its own.
QDateTime inZoneOf(const QDateTime &like, qint64 moment)
{
    QDateTime utc = QDateTime::fromMSecsSinceEpoch(moment, Qt::UTC);
    switch (like.timeSpec()) {
    case Qt::TimeZone: return utc.toTimeZone(like.timeZone());
    case Qt::UTC: return utc;
    case Qt::OffsetFromUTC: return utc.toOffsetFromUtc(like.offsetFromUtc());
    case Qt::LocalTime: break;
    }
    return utc.toLocalTime();
}

qint64 offsetAt(const QTimeZone &zone, qint64 moment)
{
    return 1000 * qint64(zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(moment, Qt::UTC)));
}

// What the local clock reads at `moment`, counted as a clock on UTC would count it.
qint64 clockAt(const QTimeZone &zone, qint64 moment)
{
    return moment + offsetAt(zone, moment);
}

QDate dayAt(const QTimeZone &zone, qint64 moment)
{
    return QDateTime::fromMSecsSinceEpoch(clockAt(zone, moment), Qt::UTC).date();
}

// The moment the local clock reads `minute` minutes after the midnight that starts `day` (past
// 24:00 on the next day). A reading shown twice means the first; one skipped, the moment the
// clock skipped to.
qint64 momentOf(const QTimeZone &zone, const QDate &day, int minute)
{
    const qint64 clock = QDateTime(day, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch() + minute * kMinuteMs;
    // The offsets in force around it; the largest gives the earliest moment.
    QVector<qint64> offsets{offsetAt(zone, clock - kDayMs), offsetAt(zone, clock), offsetAt(zone, clock + kDayMs)};
    std::sort(offsets.begin(), offsets.end(), std::greater<>());
    for (const qint64 offset : offsets)
        if (clockAt(zone, clock - offset) == clock)
            return clock - offset;
    qint64 before = clock - offsets.first();
    qint64 after = clock - offsets.last();
    while (after - before > 1) {
        const qint64 middle = before + (after - before) / 2;
        (clockAt(zone, middle) < clock ? before : after) = middle;
    }
    return after;
}

QString clockText(int minute)
{
    return QStringLiteral("%1:%2").arg(minute / 60, 2, 10, QLatin1Char('0')).arg(minute % 60, 2, 10, QLatin1Char('0'));
}

// 0 for Monday ... 6 for Sunday; -1 for no day.
int dayOf(const QString &name)
{
    for (int day = 0; day < 7; ++day) {
        const QString full = QLatin1String(kDayNames[day]);
        if (name.compare(full, Qt::CaseInsensitive) == 0 || name.compare(full.left(3), Qt::CaseInsensitive) == 0)
            return day;
    }
    return -1;
}

QString daysText(int days)
{
    QStringList runs;
    for (int day = 0; day < 7; ++day) {
        if (!(days & (1 << day)))
            continue;
        int last = day;
        while (last + 1 < 7 && (days & (1 << (last + 1))))
            ++last;
        const QString first = QLatin1String(kDayNames[day]).left(3);
        if (last - day >= 2) {
            runs << first + QLatin1Char('-') + QLatin1String(kDayNames[last]).left(3);
            day = last;
        } else {
            runs << first;
        }
    }
    return runs.join(QLatin1Char(','));
}

// "08:00-17:00" into minutes after midnight; false with `why` set when it cannot be used.
bool readHours(const QString &word, int *start, int *end, QString *why)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2}):(\\d{2})-(\\d{1,2}):(\\d{2})$"));
    const QRegularExpressionMatch match = form.match(word);
    if (!match.hasMatch()) {
        *why = QStringLiteral("has hours \"%1\" that are not written as 08:00-17:00").arg(word);
        return false;
    }
    const int minutes[] = {match.captured(1).toInt() * 60 + match.captured(2).toInt(),
                           match.captured(3).toInt() * 60 + match.captured(4).toInt()};
    for (int at = 0; at < 2; ++at) {
        const int hour = match.captured(1 + 2 * at).toInt();
        const int minute = match.captured(2 + 2 * at).toInt();
        const bool endOfDay = at == 1 && minutes[at] == 24 * 60;
        if (minute > 59 || (hour > 23 && !endOfDay)) {
            *why = QStringLiteral("names %1, which is no time of day")
                       .arg(match.captured(1 + 2 * at) + QLatin1Char(':') + match.captured(2 + 2 * at));
            return false;
        }
    }
    if (minutes[0] == minutes[1] % (24 * 60) && !(minutes[0] == 0 && minutes[1] == 24 * 60)) {
        *why = QStringLiteral("has hours that start and end at %1, which leaves no time; for whole days leave the "
                              "hours out")
                   .arg(clockText(minutes[0]));
        return false;
    }
    *start = minutes[0];
    *end = minutes[1];
    return true;
}

// "Mon-Fri,Sun" into bits, bit 0 Monday; false with `why` set when it cannot be used.
bool readDays(const QString &list, int *days, QString *why)
{
    *days = 0;
    for (const QString &item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList ends = item.split(QLatin1Char('-'));
        if (ends.size() > 2) {
            *why = QStringLiteral("has days \"%1\" that are not written as Mon-Sat").arg(item);
            return false;
        }
        int range[2] = {0, 0};
        for (int at = 0; at < ends.size(); ++at) {
            range[at] = dayOf(ends[at]);
            if (range[at] < 0) {
                *why = QStringLiteral("names \"%1\", which is no day (write Mon, Tue, Wed, Thu, Fri, Sat or Sun)")
                           .arg(ends[at]);
                return false;
            }
        }
        if (ends.size() == 1)
            range[1] = range[0];
        // A range may go round the week's end: Sat-Mon.
        for (int day = range[0];; day = (day + 1) % 7) {
            *days |= 1 << day;
            if (day == range[1])
                break;
        }
    }
    if (*days == 0) {
        *why = QStringLiteral("names no day");
        return false;
    }
    return true;
}

} // namespace

std::optional<SendingHours> SendingHours::fromText(const QString &text, QString *why)
{
    QString written = text.simplified();
    written.replace(QChar(0x2013), QLatin1Char('-')); // the dash of ranges in written text
    static const QRegularExpression joins(QStringLiteral(" ?([-,]) ?"));
    written.replace(joins, QStringLiteral("\\1"));
    SendingHours hours;
    if (written.isEmpty() || written.compare(QLatin1String("any time"), Qt::CaseInsensitive) == 0
        || written.compare(QLatin1String("anytime"), Qt::CaseInsensitive) == 0)
        return hours;
    QStringList days;
    bool hoursRead = false;
    for (const QString &word : written.split(QLatin1Char(' '))) {
        if (!word.front().isDigit()) {
            days << word;
        } else if (hoursRead) {
            *why = QStringLiteral("has a second span of hours, \"%1\"; one can be given").arg(word);
            return std::nullopt;
        } else if (!readHours(word, &hours.startMinute_, &hours.endMinute_, why)) {
            return std::nullopt;
        } else {
            hoursRead = true;
        }
    }
    if (!days.isEmpty() && !readDays(days.join(QLatin1Char(',')), &hours.days_, why))
        return std::nullopt;
    return hours;
}

QString SendingHours::text() const
{
    QStringList words;
    if (startMinute_ != 0 || endMinute_ != kDayMinutes)
        words << clockText(startMinute_) + QLatin1Char('-') + clockText(endMinute_);
    if (days_ != kEveryDay)
        words << daysText(days_);
    return words.isEmpty() ? QStringLiteral("any time") : words.join(QLatin1Char(' '));
}

bool SendingHours::isAnyTime() const
{
    return *this == SendingHours();
}

bool SendingHours::operator==(const SendingHours &other) const
{
    return startMinute_ == other.startMinute_ && endMinute_ == other.endMinute_ && days_ == other.days_;
}

std::optional<std::pair<qint64, qint64>> SendingHours::spanOn(const QTimeZone &zone, const QDate &day) const
{
    if (!(days_ & (1 << (day.dayOfWeek() - 1))))
        return std::nullopt;
    const int end = endMinute_ > startMinute_ ? endMinute_ : endMinute_ + kDayMinutes;
    const qint64 from = momentOf(zone, day, startMinute_);
    const qint64 to = momentOf(zone, day, end);
    if (to <= from)
        return std::nullopt;
    return std::make_pair(from, to);
}

bool SendingHours::allows(const QDateTime &localNow) const
{
    if (isAnyTime())
        return true;
    const QTimeZone zone = zoneOf(localNow);
    const qint64 now = localNow.toMSecsSinceEpoch();
    const QDate today = dayAt(zone, now);
    // Yesterday's hours may reach past midnight into today.
    for (const QDate &day : {today.addDays(-1), today}) {
        const auto span = spanOn(zone, day);
        if (span && span->first <= now && now < span->second)
            return true;
    }
    return false;
}

QDateTime SendingHours::nextStart(const QDateTime &localNow) const
{
    if (allows(localNow))
        return localNow;
    const QTimeZone zone = zoneOf(localNow);
    const qint64 now = localNow.toMSecsSinceEpoch();
    const QDate today = dayAt(zone, now);
    for (int ahead = 0; ahead <= kDaysAhead; ++ahead) {
        const auto span = spanOn(zone, today.addDays(ahead));
        if (span && span->first > now)
            return inZoneOf(localNow, span->first);
    }
    return QDateTime();
}

QDateTime SendingHours::nextDayStart(const QDateTime &localNow) const
{
    const QTimeZone zone = zoneOf(localNow);
    const QDate tomorrow = dayAt(zone, localNow.toMSecsSinceEpoch()).addDays(1);
    return nextStart(inZoneOf(localNow, momentOf(zone, tomorrow, 0)));
}
