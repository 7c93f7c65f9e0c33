#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>

class QTimeZone;

// The hours and days of the week a run may send, in local time: "08:00-17:00 Mon-Sat". The
// default is any time. Hours that cross midnight (22:00-06:00) belong to the day they start
// on: with Mon-Fri, Friday night until Saturday 06:00 is allowed, Monday before 06:00 is not.
//
// The clock is read in the zone of the time it is given (the machine's for Qt::LocalTime), and
// each day's hours are found on that day's own clock, so that a change to or from daylight
// saving moves them with it. A time the clocks skip (02:30 when they go from 02:00 to 03:00)
// means the moment they skip to; a time they show twice means the first.
class SendingHours {
public:
    // Any time.
    SendingHours() = default;

    // The text form (as text() writes it): "any time" or empty; hours "08:00-17:00" (24:00 for
    // the end of the day), days "Mon-Sat" or "Mon,Wed,Fri" (English names or their first three
    // letters, any case), or both. Without hours, whole days; without days, every day. Nothing,
    // with `why` saying what cannot be used, when it cannot be read.
    static std::optional<SendingHours> fromText(const QString &text, QString *why);
    QString text() const;

    bool isAnyTime() const;
    // Whether a run may send at `localNow`.
    bool allows(const QDateTime &localNow) const;
    // The first moment from `localNow` on when a run may send: `localNow` itself when it may;
    // in `localNow`'s own zone. Invalid only where a zone's clock skips every day of two weeks.
    QDateTime nextStart(const QDateTime &localNow) const;
    // The first moment a run may send on a later local calendar day than `localNow`'s: where a
    // run that reached the daily limit waits until.
    QDateTime nextDayStart(const QDateTime &localNow) const;

    bool operator==(const SendingHours &other) const;
    bool operator!=(const SendingHours &other) const { return !(*this == other); }

private:
    static constexpr int kDayMinutes = 24 * 60;
    static constexpr int kEveryDay = 0x7f;

    // The moments a run may send that start on local `day`, from and to, as milliseconds since
    // the epoch; nothing when the day is not one of the days, or its hours fall in a skipped time.
    std::optional<std::pair<qint64, qint64>> spanOn(const QTimeZone &zone, const QDate &day) const;

    int startMinute_ = 0; // after local midnight
    int endMinute_ = kDayMinutes; // not after startMinute_: on the next day
    int days_ = kEveryDay; // bit 0 Monday ... bit 6 Sunday
};
