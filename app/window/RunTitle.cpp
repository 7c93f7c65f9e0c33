#include "app/window/RunTitle.h"

#include "app/window/FormText.h"

#include <QLocale>
#include <QtMath>

#include <algorithm>

QString durationText(double seconds)
{
    const int minutes = qRound(seconds / 60);
    if (minutes < 1)
        return formText("less than a minute");
    if (minutes < 60)
        return formText("about %1 min").arg(minutes);
    if (minutes % 60 == 0)
        return formText("about %1 h").arg(minutes / 60);
    return formText("about %1 h %2 min").arg(minutes / 60).arg(minutes % 60);
}

QString timeLeftText(double seconds)
{
    return formText("%1 left").arg(durationText(seconds));
}

QString sendingTitle(int number, int total, int skipped, double secondsLeft)
{
    return formText("Quenvara — sending %1 of %2, %3 skipped, %4")
        .arg(number)
        .arg(total)
        .arg(skipped)
        .arg(timeLeftText(secondsLeft));
}

QString breakTitle(const QTime &until, int sent, int total)
{
    return formText("Quenvara — break until %1, %2 of %3 sent")
        .arg(until.toString(QStringLiteral("HH:mm")))
        .arg(sent)
        .arg(total);
}

QString waitTitle(const QDateTime &until, const QDateTime &now, int sent, int total)
{
    const QDateTime local = until.toLocalTime();
    const double seconds = std::max<qint64>(0, now.secsTo(until));
    return formText("Quenvara — next send %1 %2, in %3, %4 of %5 sent")
        .arg(QLocale().standaloneDayName(local.date().dayOfWeek()), local.time().toString(QStringLiteral("HH:mm")),
             durationText(seconds).remove(formText("about ")))
        .arg(sent)
        .arg(total);
}

QString checkingTitle(int done, int total)
{
    return formText("Quenvara — checking delivery, %1 of %2 looked at").arg(done).arg(total);
}
