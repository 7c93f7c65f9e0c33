#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>

// The window's title while a send run goes, and the lengths it names, in the window's context
// ("Form").

// "about 38 min", "about 1 h 5 min", "less than a minute"
QString durationText(double seconds);
// "about 38 min left"
QString timeLeftText(double seconds);
// "Quenvara — sending 3 of 100, 1 skipped, about 38 min left"
QString sendingTitle(int number, int total, int skipped, double secondsLeft);
// "Quenvara — break until 14:05, 40 of 100 sent"
QString breakTitle(const QTime &until, int sent, int total);
// "Quenvara — next send Monday 08:00, in about 15 h 40 min, 40 of 100 sent": a wait for the
// sending hours, the next day or the start time, counted down from `now`.
QString waitTitle(const QDateTime &until, const QDateTime &now, int sent, int total);
// "Quenvara — checking delivery, 3 of 10 looked at"
QString checkingTitle(int done, int total);
