#include "app/records/DailyCount.h"
#include "app/records/RunReportFile.h"
#include "app/settings/SettingsFile.h"
#include "app/window/RunTitle.h"
#include "app/workers/TimeLeft.h"

#include <QtTest>

Q_DECLARE_METATYPE(Pacing)
Q_DECLARE_METATYPE(RunStanding)
Q_DECLARE_METATYPE(QVector<JournalEntry>)

namespace {

Pacing pacingOf(double pauseMin, double pauseMax, int breakAfter = 0, double breakMinutes = 0, int dailyLimit = 0)
{
    Pacing pacing;
    pacing.pauseMinSeconds = pauseMin;
    pacing.pauseMaxSeconds = pauseMax;
    pacing.breakAfter = breakAfter;
    pacing.breakMinutes = breakMinutes;
    pacing.dailyLimit = dailyLimit;
    return pacing;
}

bool operator==(const Pacing &a, const Pacing &b)
{
    return a.pauseMinSeconds == b.pauseMinSeconds && a.pauseMaxSeconds == b.pauseMaxSeconds
        && a.breakAfter == b.breakAfter && a.breakMinutes == b.breakMinutes && a.dailyLimit == b.dailyLimit;
}

QString describe(const Pacing &p)
{
    return QStringLiteral("%1..%2 s, break after %3 for %4 min, limit %5")
        .arg(p.pauseMinSeconds)
        .arg(p.pauseMaxSeconds)
        .arg(p.breakAfter)
        .arg(p.breakMinutes)
        .arg(p.dailyLimit);
}

QString at(const char *localTime)
{
    const QDateTime local = QDateTime::fromString(QLatin1String(localTime), Qt::ISODate);
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}

JournalEntry entry(const char *number, EntryMark mark, const char *localTime)
{
    return {QLatin1String(number), mark, QString(), localTime ? at(localTime) : QString()};
}

} // namespace

// The operator's pacing: the settings file, the daily count and the time a run has left.
class TestPacing : public QObject {
    Q_OBJECT

    QTemporaryDir config_;

    QString iniPath() const { return config_.filePath(QStringLiteral("quenvara/quenvara.ini")); }

private slots:
    void initTestCase()
    {
        // The operator's own file, named by the program and not by its file's name.
#ifdef _WIN32
        const QString own = QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA"));
#else
        const QString own = qEnvironmentVariable("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
#endif
        QCOMPARE(settingsfile::path(), own + QStringLiteral("/quenvara/quenvara.ini"));

        QVERIFY(config_.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config_.path());
        QCOMPARE(settingsfile::path(), iniPath());
    }

    void readingTheSettingsFile_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<Pacing>("expected");
        QTest::addColumn<QStringList>("named"); // the keys the start-up message names

        const Pacing defaults;
        QTest::addRow("no file: the defaults") << QByteArray() << defaults << QStringList{};
        QTest::addRow("every key") << QByteArray(
            "[pacing]\npauseMinSeconds=5\npauseMaxSeconds=12.5\nbreakAfter=40\nbreakMinutes=15\n"
            "dailyLimit=200\n") << pacingOf(5, 12.5, 40, 15, 200)
                                   << QStringList{};
        QTest::addRow("the shortest pause exactly")
            << QByteArray("[pacing]\npauseMinSeconds=3.32\npauseMaxSeconds=3.32\n") << pacingOf(3.32, 3.32)
            << QStringList{};
        QTest::addRow("other groups left alone") << QByteArray("[numbers]\ncountry=ID\n[pacing]\ndailyLimit=50\n")
                                                 << pacingOf(3.32, 8.32, 0, 0, 50) << QStringList{};
        QTest::addRow("not a number") << QByteArray("[pacing]\npauseMaxSeconds=ten\nbreakAfter=5\n")
                                      << pacingOf(3.32, 8.32, 5) << QStringList{"pacing/pauseMaxSeconds"};
        QTest::addRow("a decimal comma") << QByteArray("[pacing]\npauseMaxSeconds=9,5\n") << defaults
                                         << QStringList{"pacing/pauseMaxSeconds"};
        QTest::addRow("below the shortest pause")
            << QByteArray("[pacing]\npauseMinSeconds=1\n") << defaults << QStringList{"pacing/pauseMinSeconds"};
        QTest::addRow("negative") << QByteArray("[pacing]\nbreakMinutes=-5\ndailyLimit=-1\n") << defaults
                                  << QStringList{"pacing/breakMinutes", "pacing/dailyLimit"};
        QTest::addRow("a count that is not whole")
            << QByteArray("[pacing]\nbreakAfter=2.5\n") << defaults << QStringList{"pacing/breakAfter"};
        QTest::addRow("infinite") << QByteArray("[pacing]\npauseMaxSeconds=inf\n") << defaults
                                  << QStringList{"pacing/pauseMaxSeconds"};
        QTest::addRow("shortest above longest: both defaults")
            << QByteArray("[pacing]\npauseMinSeconds=20\npauseMaxSeconds=10\nbreakAfter=3\n") << pacingOf(3.32, 8.32, 3)
            << QStringList{"pacing/pauseMinSeconds (20) is above pacing/pauseMaxSeconds (10)"};
        QTest::addRow("shortest above the default longest")
            << QByteArray("[pacing]\npauseMinSeconds=10\n") << defaults
            << QStringList{"pacing/pauseMinSeconds (10) is above pacing/pauseMaxSeconds (8.32)"};
    }

    // A bad value is named and its default used; the file itself is never touched.
    void readingTheSettingsFile()
    {
        QFETCH(QByteArray, ini);
        QFETCH(Pacing, expected);
        QFETCH(QStringList, named);
        QFile::remove(iniPath());
        if (!ini.isEmpty()) {
            QVERIFY(QDir().mkpath(QFileInfo(iniPath()).path()));
            QFile file(iniPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(ini);
        }
        QStringList problems;
        const Pacing read = settingsfile::readPacing(&problems);
        QVERIFY2(read == expected, qPrintable(describe(read)));
        QCOMPARE(problems.size(), named.size());
        for (int i = 0; i < named.size(); ++i)
            QVERIFY2(problems[i].startsWith(named[i]), qPrintable(problems[i]));
        if (ini.isEmpty()) {
            QVERIFY(!QFile::exists(iniPath()));
        } else {
            QFile file(iniPath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), ini);
        }
    }

    void whatTheDialogWritesReadsBack()
    {
        QFile::remove(iniPath());
        const Pacing chosen = pacingOf(4.5, 9.25, 25, 12.5, 180);
        QCOMPARE(settingsfile::writePacing(chosen), QString());
        QStringList problems;
        QVERIFY(settingsfile::readPacing(&problems) == chosen);
        QCOMPARE(problems, QStringList{});
    }

    void sentToday_data()
    {
        QTest::addColumn<QVector<JournalEntry>>("reported"); // by an earlier run's report
        QTest::addColumn<QVector<JournalEntry>>("marks"); // the list's marks, as the journal keeps them
        QTest::addColumn<int>("sent");

        using E = QVector<JournalEntry>;
        const JournalEntry lateYesterday = entry("6281", EntryMark::Sent, "2026-12-15T23:59:30");
        const JournalEntry earlyToday = entry("6282", EntryMark::Sent, "2026-12-16T00:00:10");
        const JournalEntry noon = entry("+6283", EntryMark::Sent, "2026-12-16T12:00:00");
        QTest::addRow("nothing yet") << E{} << E{} << 0;
        QTest::addRow("across midnight: only today's") << E{lateYesterday, earlyToday, noon} << E{} << 2;
        QTest::addRow("what is not sent does not count") << E{entry("6284", EntryMark::Skipped, "2026-12-16T09:00:00"),
                                                              entry("6285", EntryMark::NotReached, nullptr), earlyToday}
                                                         << E{} << 1;
        QTest::addRow("maybe sent counts: it may have gone out")
            << E{entry("6286", EntryMark::MaybeSent, "2026-12-16T09:00:00")} << E{} << 1;
        // A stopped run left both its report and its marks: each send once.
        QTest::addRow("in the report and the marks alike") << E{earlyToday, noon} << E{earlyToday, noon} << 2;
        // A run that ended unseen left no report; the restored marks hold its sends.
        QTest::addRow("after a crash: the journal's") << E{earlyToday} << E{noon} << 2;
        QTest::addRow("the same number again later counts again")
            << E{noon} << E{entry("+6283", EntryMark::Sent, "2026-12-16T15:00:00")} << 2;
    }

    // Today is 2026-12-16 in the table; the reports were written today.
    void sentToday()
    {
        QFETCH(QVector<JournalEntry>, reported);
        QFETCH(QVector<JournalEntry>, marks);
        QFETCH(int, sent);
        QTemporaryDir runs;
        // A report whose fields need quoting reads back as it was written.
        for (JournalEntry &e : reported)
            e.reason = QStringLiteral("said \"no\", then\nnothing");
        const QString report = runs.filePath(QStringLiteral("run-2026-12-16-080000.csv"));
        QCOMPARE(writeRunReport(report, reported), QString());
        QFile file(report);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::fromString(QStringLiteral("2026-12-16T13:00:00"), Qt::ISODate),
                                 QFileDevice::FileModificationTime));
        // A report of an earlier day is not read, whatever it holds.
        const QString old = runs.filePath(QStringLiteral("run-2026-12-14-080000.csv"));
        QCOMPARE(writeRunReport(old, {entry("6289", EntryMark::Sent, "2026-12-16T10:00:00")}), QString());
        QFile oldFile(old);
        QVERIFY(oldFile.open(QIODevice::ReadWrite));
        QVERIFY(oldFile.setFileTime(QDateTime::fromString(QStringLiteral("2026-12-14T09:00:00"), Qt::ISODate),
                                    QFileDevice::FileModificationTime));

        QCOMPARE(sentOn(QDate(2026, 12, 16), runs.path(), marks), sent);
    }

    void aReportReadsBackAsWritten()
    {
        QTemporaryDir runs;
        const QString path = runs.filePath(QStringLiteral("run.csv"));
        const QVector<JournalEntry> written{{"+6281", EntryMark::Sent, "", at("2026-12-16T09:00:00")},
                                            {"=2+2", EntryMark::Skipped, "a, \"b\"\r\nc", at("2026-12-16T09:01:00")},
                                            {"6283", EntryMark::NotReached, "", ""}};
        QCOMPARE(writeRunReport(path, written), QString());
        const QVector<JournalEntry> read = readRunReport(path);
        QCOMPARE(read.size(), written.size());
        for (int i = 0; i < read.size(); ++i) {
            QCOMPARE(read[i].number, written[i].number);
            QCOMPARE(read[i].mark, written[i].mark);
            QCOMPARE(read[i].reason, written[i].reason);
            QCOMPARE(read[i].time, written[i].time);
        }
    }

    void theDailyLimitAsARunGoes()
    {
        const QDateTime evening = QDateTime::fromString(QStringLiteral("2026-12-16T23:58:00"), Qt::ISODate);
        DailyCount count(3, 2, evening.date());
        QCOMPARE(count.reached(evening), std::string());
        count.countSent(evening);
        const std::string reached = count.reached(evening.addSecs(30));
        QVERIFY(QString::fromStdString(reached).startsWith("the daily limit of 3 messages was reached"));
        // Past midnight the new day starts at nought, and a message counts for it.
        const QDateTime night = evening.addSecs(180);
        QCOMPARE(count.reached(night), std::string());
        count.countSent(night);
        count.countSent(night);
        QCOMPARE(count.reached(night), std::string());
        count.countSent(night);
        QVERIFY(!count.reached(night).empty());

        DailyCount none(0, 500, evening.date());
        QCOMPARE(none.reached(evening), std::string());
    }

    void timeLeft_data()
    {
        QTest::addColumn<Pacing>("pacing");
        QTest::addColumn<RunStanding>("standing");
        QTest::addColumn<double>("seconds");

        const Pacing plain; // a mean pause of 5.82 s
        const auto standing = [](int left, int sent, std::optional<double> perEntry = std::nullopt,
                                 std::optional<int> allowance = std::nullopt, bool withFile = false) {
            RunStanding s;
            s.entriesLeft = left;
            s.sentInRun = sent;
            s.secondsPerEntry = perEntry;
            s.dailyAllowance = allowance;
            s.withFile = withFile;
            return s;
        };
        // Before the first entry: a pause (two with a file), the settle second, a usual load.
        QTest::addRow("first guess") << plain << standing(10, 0) << 10 * (5.82 + 1 + 3);
        QTest::addRow("first guess with a file") << plain << standing(10, 0, {}, {}, true) << 10 * (2 * 5.82 + 1 + 3);
        QTest::addRow("measured pace") << plain << standing(98, 2, 12.0) << 98 * 12.0;
        QTest::addRow("nothing left") << plain << standing(0, 5, 12.0) << 0.0;
        // Breaks after every 10th message, 4 min on average (3.2 min * 1.25).
        const Pacing breaks = pacingOf(3.32, 8.32, 10, 3.2);
        QTest::addRow("breaks ahead: after 10, 20, 30 of 35") << breaks << standing(35, 0, 10.0) << 350 + 3 * 240.0;
        QTest::addRow("none after the last entry") << breaks << standing(30, 0, 10.0) << 300 + 2 * 240.0;
        QTest::addRow("counting from the messages sent") << breaks << standing(5, 8, 10.0) << 50 + 1 * 240.0;
        QTest::addRow("no break with one entry left") << breaks << standing(1, 9, 10.0) << 10.0;
        QTest::addRow("break length nought: no breaks")
            << pacingOf(3.32, 8.32, 10, 0) << standing(35, 0, 10.0) << 350.0;
        QTest::addRow("the daily limit ends the run early") << breaks << standing(100, 0, 10.0, 15) << 150 + 1 * 240.0;
        QTest::addRow("the daily limit reached") << plain << standing(100, 0, 10.0, 0) << 0.0;
    }

    void timeLeft()
    {
        QFETCH(Pacing, pacing);
        QFETCH(RunStanding, standing);
        QFETCH(double, seconds);
        QCOMPARE(secondsLeft(pacing, standing, 1.0), seconds);
    }

    void timeLeftText_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::addRow("under half a minute") << 29.0 << "less than a minute left";
        QTest::addRow("minutes, rounded") << 38 * 60 + 29.0 << "about 38 min left";
        QTest::addRow("an hour") << 3600.0 << "about 1 h left";
        QTest::addRow("hours and minutes") << 2 * 3600 + 5 * 60.0 << "about 2 h 5 min left";
    }

    void timeLeftText()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(::timeLeftText(seconds), text);
    }
};

QTEST_GUILESS_MAIN(TestPacing)
#include "test_pacing.moc"
