// The hours a run may send: their text form, the clock against them (across midnight and the
// changes to and from daylight saving), and how the settings file keeps them.
#include "app/settings/SendingHours.h"
#include "app/settings/SettingsFile.h"

#include <QTimeZone>
#include <QtTest>

namespace {

SendingHours hoursOf(const QString &text)
{
    QString why;
    const std::optional<SendingHours> hours = SendingHours::fromText(text, &why);
    if (!hours)
        qFatal("\"%s\" %s", qPrintable(text), qPrintable(why));
    return *hours;
}

// The zone's clock at a moment written with its offset: "2026-10-25T02:10:00+01:00" is the second
// 02:10 of Berlin's day of the change back.
QDateTime clockIn(const QTimeZone &zone, const QString &moment)
{
    const QDateTime at = QDateTime::fromString(moment, Qt::ISODate);
    if (!at.isValid() || at.timeSpec() != Qt::OffsetFromUTC)
        qFatal("not a moment with its offset: %s", qPrintable(moment));
    return at.toTimeZone(zone);
}

// As the zone's clock shows it, with the offset then in force.
QString shown(const QDateTime &at)
{
    return at.isValid() ? at.toOffsetFromUtc(at.offsetFromUtc()).toString(Qt::ISODate) : QStringLiteral("never");
}

QTimeZone zoneOrSkip(const QByteArray &id)
{
    if (!QTimeZone::isTimeZoneIdAvailable(id))
        return QTimeZone();
    return QTimeZone(id);
}

} // namespace

class TestSendingHours : public QObject {
    Q_OBJECT

    QTemporaryDir config_;

    QString iniPath() const { return config_.filePath(QStringLiteral("quenvara/quenvara.ini")); }

    void writeIni(const QByteArray &ini)
    {
        QFile::remove(iniPath());
        QVERIFY(QDir().mkpath(QFileInfo(iniPath()).path()));
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(config_.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config_.path());
        QCOMPARE(settingsfile::path(), iniPath());
    }

    // What the window and the file write reads back as written; anything else is refused with
    // the reason, or read into that form.
    void textForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("read"); // as text() writes it; empty: refused
        QTest::addColumn<QString>("why"); // a part of the reason
        QTest::addRow("empty") << ""
                               << "any time"
                               << "";
        QTest::addRow("any time") << " Any  Time "
                                  << "any time"
                                  << "";
        QTest::addRow("hours and days") << "08:00-17:00 Mon-Sat"
                                        << "08:00-17:00 Mon-Sat"
                                        << "";
        QTest::addRow("blanks, a dash, one digit, any case") << "8:00 \u2013 17:00  mon - SAT"
                                                             << "08:00-17:00 Mon-Sat"
                                                             << "";
        QTest::addRow("days first") << "Mon-Fri 07:30-16:45"
                                    << "07:30-16:45 Mon-Fri"
                                    << "";
        QTest::addRow("whole names") << "Monday-Friday"
                                     << "Mon-Fri"
                                     << "";
        QTest::addRow("a list") << "Mon, Wed,Fri"
                                << "Mon,Wed,Fri"
                                << "";
        QTest::addRow("days apart") << "Mon Tue Wed"
                                    << "Mon-Wed"
                                    << "";
        QTest::addRow("two days") << "Sun,Sat"
                                  << "Sat,Sun"
                                  << "";
        QTest::addRow("round the week's end") << "Sat-Mon"
                                              << "Mon,Sat,Sun"
                                              << "";
        QTest::addRow("across midnight") << "22:00-06:00"
                                         << "22:00-06:00"
                                         << "";
        QTest::addRow("to the end of the day") << "10:00-24:00"
                                               << "10:00-24:00"
                                               << "";
        QTest::addRow("whole days") << "00:00-24:00 Mon-Fri"
                                    << "Mon-Fri"
                                    << "";
        QTest::addRow("every hour of every day") << "00:00-24:00 Mon-Sun"
                                                 << "any time"
                                                 << "";
        QTest::addRow("no minutes") << "8-17"
                                    << ""
                                    << "has hours \"8-17\" that are not written as 08:00-17:00";
        QTest::addRow("one time") << "08:00 Mon"
                                  << ""
                                  << "has hours \"08:00\" that are not written as";
        QTest::addRow("no hour") << "08:00-25:00"
                                 << ""
                                 << "names 25:00, which is no time of day";
        QTest::addRow("no minute") << "08:60-17:00"
                                   << ""
                                   << "names 08:60, which is no time of day";
        QTest::addRow("24:00 only ends a day") << "24:00-08:00"
                                               << ""
                                               << "names 24:00, which is no time";
        QTest::addRow("no time between") << "08:00-08:00"
                                         << ""
                                         << "start and end at 08:00, which leaves no time";
        QTest::addRow("midnight to midnight") << "00:00-00:00"
                                              << ""
                                              << "start and end at 00:00";
        QTest::addRow("two spans") << "08:00-12:00 13:00-17:00"
                                   << ""
                                   << "a second span of hours, \"13:00-17:00\"";
        QTest::addRow("no day") << "08:00-17:00 Mo-Fr"
                                << ""
                                << "names \"Mo\", which is no day (write Mon, Tue";
        QTest::addRow("a range of three") << "Mon-Wed-Fri"
                                          << ""
                                          << "has days \"Mon-Wed-Fri\" that are not written";
        QTest::addRow("only commas") << ","
                                     << ""
                                     << "names no day";
    }
    void textForm()
    {
        QFETCH(QString, text);
        QFETCH(QString, read);
        QFETCH(QString, why);
        QString reason;
        const std::optional<SendingHours> hours = SendingHours::fromText(text, &reason);
        if (read.isEmpty()) {
            QVERIFY2(!hours, qPrintable(hours ? hours->text() : QString()));
            QVERIFY2(reason.contains(why), qPrintable(reason));
            return;
        }
        QVERIFY2(hours, qPrintable(reason));
        QCOMPARE(hours->text(), read);
        QCOMPARE(hours->isAnyTime(), read == QLatin1String("any time"));
        QCOMPARE(SendingHours::fromText(read, &reason), hours);
    }

    // The hours against the clock. `now` and the next start are written with their offset;
    // the days of 2026's changes: Berlin 29 March (02:00 to 03:00) and 25 October (03:00 back to
    // 02:00), New York 8 March (02:00 to 03:00) and 1 November (02:00 back to 01:00).
    void theClock_data()
    {
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("now");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QString>("next");
        const QByteArray berlin("Europe/Berlin");
        const QByteArray newYork("America/New_York");
        const QString day = QStringLiteral("08:00-17:00 Mon-Sat");
        QTest::addRow("any time") << "any time" << berlin << "2026-03-29T01:59:00+01:00" << true
                                  << "2026-03-29T01:59:00+01:00";
        QTest::addRow("inside") << day << berlin << "2026-03-10T10:00:00+01:00" << true << "2026-03-10T10:00:00+01:00";
        QTest::addRow("the start") << day << berlin << "2026-03-10T08:00:00+01:00" << true
                                   << "2026-03-10T08:00:00+01:00";
        QTest::addRow("before") << day << berlin << "2026-03-10T07:59:00+01:00" << false << "2026-03-10T08:00:00+01:00";
        QTest::addRow("the end is out") << day << berlin << "2026-03-10T17:00:00+01:00" << false
                                        << "2026-03-11T08:00:00+01:00";
        QTest::addRow("after, on Saturday: Monday next")
            << day << berlin << "2026-03-14T18:00:00+01:00" << false << "2026-03-16T08:00:00+01:00";
        QTest::addRow("on Sunday") << day << berlin << "2026-03-15T10:00:00+01:00" << false
                                   << "2026-03-16T08:00:00+01:00";
        QTest::addRow("days only: Friday night")
            << "Sat,Sun" << berlin << "2026-03-13T23:59:00+01:00" << false << "2026-03-14T00:00:00+01:00";

        const QString night = QStringLiteral("22:00-06:00 Mon-Fri");
        QTest::addRow("night: Friday late")
            << night << berlin << "2026-03-13T23:00:00+01:00" << true << "2026-03-13T23:00:00+01:00";
        QTest::addRow("night: Saturday early is Friday's")
            << night << berlin << "2026-03-14T03:00:00+01:00" << true << "2026-03-14T03:00:00+01:00";
        QTest::addRow("night: Saturday late")
            << night << berlin << "2026-03-14T23:00:00+01:00" << false << "2026-03-16T22:00:00+01:00";
        QTest::addRow("night: Monday early is Sunday's")
            << night << berlin << "2026-03-16T03:00:00+01:00" << false << "2026-03-16T22:00:00+01:00";
        QTest::addRow("night: its end") << night << berlin << "2026-03-17T06:00:00+01:00" << false
                                        << "2026-03-17T22:00:00+01:00";

        // Forward: 02:00 to 03:00.
        QTest::addRow("forward: a day's start after it")
            << day << berlin << "2026-03-28T18:00:00+01:00" << false << "2026-03-30T08:00:00+02:00";
        QTest::addRow("forward: every day")
            << "08:00-17:00" << berlin << "2026-03-28T18:00:00+01:00" << false << "2026-03-29T08:00:00+02:00";
        QTest::addRow("forward: a skipped start is the moment skipped to")
            << "02:30-05:00" << berlin << "2026-03-29T01:59:00+01:00" << false << "2026-03-29T03:00:00+02:00";
        QTest::addRow("forward: inside") << "02:30-05:00" << berlin << "2026-03-29T03:10:00+02:00" << true
                                         << "2026-03-29T03:10:00+02:00";
        QTest::addRow("forward: before a skipped end")
            << "01:00-02:30" << berlin << "2026-03-29T01:59:00+01:00" << true << "2026-03-29T01:59:00+01:00";
        QTest::addRow("forward: a skipped end has passed")
            << "01:00-02:30" << berlin << "2026-03-29T03:00:00+02:00" << false << "2026-03-30T01:00:00+02:00";
        QTest::addRow("forward: hours wholly skipped")
            << "02:00-02:59" << berlin << "2026-03-29T01:00:00+01:00" << false << "2026-03-30T02:00:00+02:00";
        QTest::addRow("forward: a night across it")
            << "22:00-06:00" << berlin << "2026-03-29T05:30:00+02:00" << true << "2026-03-29T05:30:00+02:00";
        QTest::addRow("forward: New York")
            << day << newYork << "2026-03-07T18:00:00-05:00" << false << "2026-03-09T08:00:00-04:00";
        QTest::addRow("forward: New York, skipped start")
            << "02:15-04:00" << newYork << "2026-03-08T01:00:00-05:00" << false << "2026-03-08T03:00:00-04:00";

        // Back: 03:00 to 02:00 in Berlin, 02:00 to 01:00 in New York. A time shown twice is its first.
        QTest::addRow("back: before the first start")
            << "02:30-05:00" << berlin << "2026-10-25T02:10:00+02:00" << false << "2026-10-25T02:30:00+02:00";
        QTest::addRow("back: the second 02:10 is after the start")
            << "02:30-05:00" << berlin << "2026-10-25T02:10:00+01:00" << true << "2026-10-25T02:10:00+01:00";
        QTest::addRow("back: before the first end")
            << "01:00-02:30" << berlin << "2026-10-25T02:10:00+02:00" << true << "2026-10-25T02:10:00+02:00";
        QTest::addRow("back: the second 02:10 is after the end")
            << "01:00-02:30" << berlin << "2026-10-25T02:10:00+01:00" << false << "2026-10-26T01:00:00+01:00";
        QTest::addRow("back: a night across it")
            << "22:00-06:00" << berlin << "2026-10-25T05:30:00+01:00" << true << "2026-10-25T05:30:00+01:00";
        QTest::addRow("back: that night's end")
            << "22:00-06:00" << berlin << "2026-10-25T06:00:00+01:00" << false << "2026-10-25T22:00:00+01:00";
        QTest::addRow("back: a day's start after it")
            << "08:00-17:00" << berlin << "2026-10-24T18:00:00+02:00" << false << "2026-10-25T08:00:00+01:00";
        QTest::addRow("back: New York, the first")
            << "01:30-09:00" << newYork << "2026-11-01T01:10:00-04:00" << false << "2026-11-01T01:30:00-04:00";
        QTest::addRow("back: New York, the second")
            << "01:30-09:00" << newYork << "2026-11-01T01:10:00-05:00" << true << "2026-11-01T01:10:00-05:00";
    }
    void theClock()
    {
        QFETCH(QString, hours);
        QFETCH(QByteArray, zone);
        QFETCH(QString, now);
        QFETCH(bool, allowed);
        QFETCH(QString, next);
        const QTimeZone clock = zoneOrSkip(zone);
        if (!clock.isValid())
            QSKIP(
                qPrintable(QStringLiteral("this system has no time zone data for %1").arg(QString::fromLatin1(zone))));
        const SendingHours sending = hoursOf(hours);
        const QDateTime at = clockIn(clock, now);
        QCOMPARE(sending.allows(at), allowed);
        const QDateTime start = sending.nextStart(at);
        QCOMPARE(shown(start), next);
        QCOMPARE(start.timeZone(), clock);
        QVERIFY(sending.allows(start));
    }

    // Where a run that reached the daily limit waits until: the first moment of a later local
    // calendar day, however long that day's clock runs.
    void nextDay_data()
    {
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("next");
        const QByteArray berlin("Europe/Berlin");
        QTest::addRow("any time: midnight") << "any time" << berlin << "2026-03-28T20:00:00+01:00"
                                            << "2026-03-29T00:00:00+01:00";
        QTest::addRow("any time: after a 23-hour day") << "any time" << berlin << "2026-03-29T10:00:00+02:00"
                                                       << "2026-03-30T00:00:00+02:00";
        QTest::addRow("any time: after a 25-hour day") << "any time" << berlin << "2026-10-25T23:30:00+01:00"
                                                       << "2026-10-26T00:00:00+01:00";
        QTest::addRow("any time: New York, back")
            << "any time" << QByteArray("America/New_York") << "2026-11-01T00:30:00-04:00"
            << "2026-11-02T00:00:00-05:00";
        QTest::addRow("any time: a midnight that is skipped")
            << "any time" << QByteArray("America/Santiago") << "2026-09-05T20:00:00-04:00"
            << "2026-09-06T01:00:00-03:00";
        QTest::addRow("while today allows: tomorrow's start")
            << "08:00-17:00 Mon-Sat" << berlin << "2026-03-28T12:00:00+01:00"
            << "2026-03-30T08:00:00+02:00";
        QTest::addRow("a day's start after the change back") << "08:00-17:00" << berlin << "2026-10-24T16:00:00+02:00"
                                                             << "2026-10-25T08:00:00+01:00";
        QTest::addRow("in a night that goes on past midnight")
            << "22:00-06:00 Mon-Fri" << berlin << "2026-03-13T23:00:00+01:00"
            << "2026-03-14T00:00:00+01:00";
        QTest::addRow("early on Saturday: Monday night")
            << "22:00-06:00 Mon-Fri" << berlin << "2026-03-14T03:00:00+01:00"
            << "2026-03-16T22:00:00+01:00";
    }
    void nextDay()
    {
        QFETCH(QString, hours);
        QFETCH(QByteArray, zone);
        QFETCH(QString, now);
        QFETCH(QString, next);
        const QTimeZone clock = zoneOrSkip(zone);
        if (!clock.isValid())
            QSKIP(
                qPrintable(QStringLiteral("this system has no time zone data for %1").arg(QString::fromLatin1(zone))));
        const QDateTime start = hoursOf(hours).nextDayStart(clockIn(clock, now));
        QCOMPARE(shown(start), next);
        QCOMPARE(start.timeZone(), clock);
    }

    // The program passes the machine's clock as it is; the answer stays on it.
    void theMachinesClock()
    {
        const SendingHours day = hoursOf(QStringLiteral("08:00-17:00"));
        const QDateTime early(QDate(2026, 3, 10), QTime(7, 0), Qt::LocalTime);
        QVERIFY(!day.allows(early));
        const QDateTime start = day.nextStart(early);
        QCOMPARE(start.timeSpec(), Qt::LocalTime);
        QCOMPARE(start, QDateTime(QDate(2026, 3, 10), QTime(8, 0), Qt::LocalTime));
        QCOMPARE(day.nextDayStart(start), QDateTime(QDate(2026, 3, 11), QTime(8, 0), Qt::LocalTime));
    }

    void readingTheSettingsFile_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<bool>("goOn");
        QTest::addColumn<QStringList>("problems");
        QTest::addRow("no file: any time, the run ends at the limit")
            << QByteArray() << "any time" << false << QStringList{};
        QTest::addRow("both") << QByteArray("[pacing]\nsendingHours=08:00-17:00 Mon-Sat\ngoOnNextDay=true\n")
                              << "08:00-17:00 Mon-Sat" << true << QStringList{};
        QTest::addRow("a list of days written by hand")
            << QByteArray("[pacing]\nsendingHours=08:00-17:00 Mon, Wed,Fri\ngoOnNextDay=Yes\n")
            << "08:00-17:00 Mon,Wed,Fri" << true << QStringList{};
        QTest::addRow("hours that cannot be used")
            << QByteArray("[pacing]\nsendingHours=8-17 Mon-Sat\ngoOnNextDay=false\n") << "any time" << false
            << QStringList{"pacing/sendingHours = \"8-17 Mon-Sat\" has hours \"8-17\" that are not written as "
                           "08:00-17:00; any time is used."};
        QTest::addRow("neither true nor false")
            << QByteArray("[pacing]\ngoOnNextDay=maybe\n") << "any time" << false
            << QStringList{"pacing/goOnNextDay = \"maybe\" is neither true nor false; false is used."};
        QTest::addRow("a value that looks like a marker")
            << QByteArray("[pacing]\nsendingHours=%4\n") << "any time" << false
            << QStringList{"pacing/sendingHours = \"%4\" names \"%4\", which is no day (write Mon, Tue, Wed, Thu, "
                           "Fri, Sat or Sun); any time is used."};
    }
    void readingTheSettingsFile()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, hours);
        QFETCH(bool, goOn);
        QFETCH(QStringList, problems);
        QFile::remove(iniPath());
        if (!ini.isEmpty())
            writeIni(ini);
        QStringList named;
        QCOMPARE(settingsfile::readSendingHours(&named).text(), hours);
        QCOMPARE(settingsfile::readGoOnNextDay(&named), goOn);
        QCOMPARE(named, problems);
    }

    // What the dialog writes reads back, beside the other pacing keys.
    void whatTheDialogWritesReadsBack()
    {
        writeIni("[pacing]\ndailyLimit=200\n");
        const SendingHours chosen = hoursOf(QStringLiteral("07:30-22:00 Mon,Wed,Fri-Sun"));
        QCOMPARE(settingsfile::writeSendingHours(chosen), QString());
        QCOMPARE(settingsfile::writeGoOnNextDay(true), QString());
        QStringList problems;
        QCOMPARE(settingsfile::readSendingHours(&problems), chosen);
        QVERIFY(settingsfile::readGoOnNextDay(&problems));
        QCOMPARE(settingsfile::readPacing(&problems).dailyLimit, 200);
        QCOMPARE(problems, QStringList{});

        QCOMPARE(settingsfile::writeSendingHours(SendingHours()), QString());
        QCOMPARE(settingsfile::writeGoOnNextDay(false), QString());
        QVERIFY(settingsfile::readSendingHours(&problems).isAnyTime());
        QVERIFY(!settingsfile::readGoOnNextDay(&problems));
        QCOMPARE(problems, QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestSendingHours)
#include "test_sending_hours.moc"
