#include "FakeWebClient.h"
#include "OpenWindow.h"

#include "app/list/EntryMark.h"
#include "app/settings/SettingsFile.h"
#include "app/window/QuestionBox.h"
#include "app/window/ResumeQuestion.h"
#include "app/window/SendQuestion.h"
#include "app/window/StartTimeQuestion.h"

#include <QtTest>
#include <QtWidgets>

using Chat = FakeWebClient::Chat;

namespace {

// The titles the window had that announce a break, in order.
class BreakTitles {
public:
    explicit BreakTitles(QWidget &window)
    {
        QObject::connect(&window, &QWidget::windowTitleChanged, &context_, [this](const QString &title) {
            if (title.contains(QStringLiteral(" break until ")))
                titles_ << title.section(QStringLiteral(", "), 1);
        });
    }
    // "2 of 5 sent", one for each break.
    const QStringList &sentCounts() const { return titles_; }

private:
    QObject context_;
    QStringList titles_;
};

} // namespace

// Breaks and the daily limit, in the window, against the real browser and the fake web client;
// and the settings file as the program reads it at start.
class TestPacingRun : public QObject {
    Q_OBJECT

    FakeWebClient web;
    // Short waits and pauses: the cases are about the breaks and the limit. Each case sets its
    // own pacing.
    std::unique_ptr<OpenWindow> window;

    Ui_Form &ui() { return *window->ui; }

    static Pacing shortPauses()
    {
        Pacing pacing;
        pacing.pauseMinSeconds = 0.05;
        pacing.pauseMaxSeconds = 0.1;
        return pacing;
    }

    // Breaks after every 2 messages, of `minutes` to 1.5 times as long, on 6281, 6282 and 6283;
    // `breakEnds` is set to each break's end as it starts.
    void listWithBreaks(double minutes, QDateTime &breakEnds)
    {
        Pacing pacing = shortPauses();
        pacing.breakAfter = 2;
        pacing.breakMinutes = minutes;
        ui().setPacing(pacing);
        addNumbers(ui(), {"6281", "6282", "6283"});
        connect(&ui().controller(), &RunController::breakStarted, context.get(),
                [&breakEnds](const QDateTime &until) { breakEnds = until; });
    }
    // The context of the connections a case makes, which end with it.
    std::unique_ptr<QObject> context;

    static Clock::TimePoint at(const QDate &day, const QTime &time)
    {
        return Clock::TimePoint(std::chrono::milliseconds(QDateTime(day, time).toMSecsSinceEpoch()));
    }
    static SendingHours hours(const QString &text)
    {
        QString why;
        const std::optional<SendingHours> read = SendingHours::fromText(text, &why);
        if (!read)
            QTest::qFail(qPrintable(why), __FILE__, __LINE__);
        return read.value_or(SendingHours());
    }
    // A window whose run reads `clock`, with short pauses and `dailyLimit`.
    Settings scheduled(MovableClock &clock, int dailyLimit)
    {
        Settings settings = OpenWindow::quickSettings(web);
        settings.pacing = shortPauses();
        settings.pacing.dailyLimit = dailyLimit;
        settings.clock = &clock;
        return settings;
    }

private slots:
    void initTestCase()
    {
        QuestionBox::answerNext(ResumeQuestion::kName, std::nullopt);
        Settings settings = OpenWindow::quickSettings(web);
        settings.chatTimeout = 1.0;
        window = std::make_unique<OpenWindow>(settings);
    }

    void init()
    {
        web.clear();
        window->reset();
        context = std::make_unique<QObject>();
    }

    void cleanup() { context.reset(); }

    // The real start-up path, as main() takes it: the settings file's pacing holds for the run,
    // and a value that cannot be used is named at start, its default taken.
    void theProgramStartsWithItsSettingsFile()
    {
        const QString path = settingsfile::path();
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[pacing]\ndailyLimit=2\nbreakAfter=often\n");
        file.close();
        QTemporaryDir folders;
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(QUENVARA_WITH_FAKE_WEB_CLIENT),
                      {"--profile", folders.filePath("profile"), "--runs", folders.filePath("runs"), "--demo", "--send",
                       "--pause", "0.05", "--tell"});
        QByteArray output;
        const QByteArray limited = "the daily limit of 2 messages was reached";
        QTRY_VERIFY_WITH_TIMEOUT((output += program.readAllStandardOutput()).contains(limited), 120000);
        program.terminate();
        QVERIFY(program.waitForFinished(30000));
        QFile::remove(path);
        // Of the demo's three numbers, two went; the third met the limit.
        QVERIFY2(output.contains("stopped at entry 3 of 3"), output.constData());
        const QString notice = settingsfile::problemsText(
            {QStringLiteral("pacing/breakAfter = \"often\" is not a whole number; 0 is used.")});
        QVERIFY2(output.contains("told: " + notice.toUtf8().replace('\n', "\\n")), output.constData());
    }

    void breaksFollowSentMessagesOnly_data()
    {
        QTest::addColumn<int>("breakAfter");
        QTest::addColumn<QStringList>("breaks");
        // 6282 is skipped; 6285 is the last entry, so no break follows it.
        QTest::addRow("no breaks") << 0 << QStringList{};
        QTest::addRow("after every message, before the skip too")
            << 1 << QStringList{"1 of 5 sent", "2 of 5 sent", "3 of 5 sent"};
        QTest::addRow("after every second: the skip does not count") << 2 << QStringList{"2 of 5 sent"};
        QTest::addRow("after the fourth, which is the last") << 4 << QStringList{};
    }

    void breaksFollowSentMessagesOnly()
    {
        QFETCH(int, breakAfter);
        QFETCH(QStringList, breaks);
        Pacing pacing = shortPauses();
        pacing.breakAfter = breakAfter;
        pacing.breakMinutes = 0.002; // 0.12 to 0.18 s
        ui().setPacing(pacing);
        web.setChat("6282", Chat{-1});
        addNumbers(ui(), {"6281", "6282", "6283", "6284", "6285"});
        const BreakTitles titles(window->Form);
        CoutCapture pauses;
        QVERIFY(clickAndWait(ui(), ui().pushButton_2));
        QCOMPARE(titles.sentCounts(), breaks);
        QCOMPARE(phonesOf(web.events("message")), (QStringList{"6281", "6283", "6284", "6285"}));
        // A break is not a pause: one pause line for each message, nothing more.
        QCOMPARE(QString::fromStdString(pauses.text()).count(QStringLiteral("waiting for")), 4);
    }

    // A break is drawn between its length and one and a half times it, as the run announces
    // it; the next chat waits it out.
    void aBreakLastsItsDrawnLength()
    {
        QDateTime breakEnds;
        listWithBreaks(0.05, breakEnds); // 3 to 4.5 s
        QDateTime startedAt;
        std::optional<FakeWebClient::Clock::time_point> startedSteady;
        connect(&ui().controller(), &RunController::breakStarted, context.get(), [&] {
            startedAt = QDateTime::currentDateTime();
            startedSteady = FakeWebClient::Clock::now();
        });
        QVERIFY(clickAndWait(ui(), ui().pushButton_2));
        QCOMPARE(phonesOf(web.events("message")), (QStringList{"6281", "6282", "6283"}));
        QVERIFY(startedSteady);
        // The length drawn, from the run's own announcement: within both bounds.
        const qint64 drawnMs = startedAt.msecsTo(breakEnds);
        QVERIFY2(drawnMs >= 2995 && drawnMs <= 4500, qPrintable(QString::number(drawnMs)));
        const auto third = chatOpenedAt(web, "6283");
        QVERIFY(third);
        QVERIFY(*third - *startedSteady >= std::chrono::milliseconds(drawnMs - 5));
        QVERIFY(dialogText(ui()).startsWith(QStringLiteral("All 3 sent.")));
    }

    // Stop during a break ends the run there, not when the break would.
    void stopDuringABreakStopsAtOnce()
    {
        QDateTime breakEnds;
        listWithBreaks(1, breakEnds);
        const ClickWhen stopInTheBreak([&] { return breakEnds.isValid(); }, ui().pushButton_2);
        QVERIFY(clickAndWait(ui(), ui().pushButton_2));
        QVERIFY(breakEnds.isValid());
        QVERIFY(QDateTime::currentDateTime() < breakEnds);
        QVERIFY(!chatRequested(web, "6283"));
        QVERIFY2(dialogText(ui()).contains(QStringLiteral("stopped at entry 3 of 3 (6283): you stopped it.")),
                 qPrintable(dialogText(ui())));
        QCOMPARE(marksOf(ui()), (QStringList{"Sent", "Sent", "Not reached"}));
    }

    // Close Application ends the program: a window of its own.
    void closeDuringABreakClosesAtOnce()
    {
        Settings settings = OpenWindow::quickSettings(web);
        settings.pacing = shortPauses();
        settings.pacing.breakAfter = 2;
        settings.pacing.breakMinutes = 1;
        OpenWindow own(settings);
        Ui_Form &ui = *own.ui;
        addNumbers(ui, {"6281", "6282", "6283"});
        QDateTime breakEnds;
        connect(&ui.controller(), &RunController::breakStarted, context.get(),
                [&breakEnds](const QDateTime &until) { breakEnds = until; });
        const DoWhen closeInTheBreak([&] { return breakEnds.isValid(); }, [&] { ui.quit->click(); });
        ui.pushButton_2->click();
        // Close Application ends the event loop once the run and the browser have ended.
        QCOMPARE(runUntilQuit(300000), 0);
        QVERIFY(breakEnds.isValid());
        QVERIFY(QDateTime::currentDateTime() < breakEnds);
        QVERIFY(!ui.isBusy());
        QCOMPARE(phonesOf(web.events("message")), (QStringList{"6281", "6282"}));
        QVERIFY(!chatRequested(web, "6283"));
    }

    // Today's sends are counted from the runs folder's reports: a window with a folder of its
    // own, then one started again with the limit raised.
    void theDailyLimitStopsBeforeTheNextChat()
    {
        Settings settings = OpenWindow::quickSettings(web);
        settings.pacing = shortPauses();
        settings.pacing.dailyLimit = 2;
        auto own = std::make_unique<OpenWindow>(settings);
        Ui_Form &ui = *own->ui;
        addNumbers(ui, {"6281", "6282", "6283"});
        QVERIFY(clickAndWait(ui, ui.pushButton_2));
        QCOMPARE(phonesOf(web.events("message")), (QStringList{"6281", "6282"}));
        QVERIFY(!chatRequested(web, "6283"));
        const QString text = dialogText(ui);
        QVERIFY2(text.contains(QStringLiteral("stopped at entry 3 of 3 (6283): the daily limit of 2 messages was "
                                              "reached (2 sent today). Send Message continues tomorrow, or after the "
                                              "limit is raised in the settings.")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("It and the entries after it were not processed.")), qPrintable(text));
        QCOMPARE(marksOf(ui), (QStringList{"Sent", "Sent", "Not reached"}));

        // Continue, as after a stop: today's two still hold the limit.
        web.clear();
        ui.error_dialog->hide();
        answerNext<ResumeQuestion>(SendPlan::Choice::Continue);
        QVERIFY(clickAndWait(ui, ui.pushButton_2));
        QVERIFY(!chatRequested(web, "6283"));
        QVERIFY2(dialogText(ui).contains(QStringLiteral("the daily limit of 2 messages was reached (2 sent today)")),
                 qPrintable(dialogText(ui)));

        // After a restart with the limit raised to 3 and a new list: the reports of the day
        // still hold the two, so one more goes out.
        // Every report of the day: two runs within one second are named "run-<second>.csv" and
        // "run-<second>-2.csv", and the second sorts first by name.
        QTemporaryDir runs;
        const QFileInfoList reports = QDir(own->runs.path()).entryInfoList({"run-*.csv"});
        QCOMPARE(reports.size(), 2);
        for (const QFileInfo &report : reports)
            QVERIFY(QFile::copy(report.filePath(), runs.filePath(report.fileName())));
        own.reset();
        settings.pacing.dailyLimit = 3;
        settings.runsFolder = runs.path().toStdString();
        web.clear();
        OpenWindow later(settings);
        addNumbers(*later.ui, {"6287", "6288"});
        QVERIFY(clickAndWait(*later.ui, later.ui->pushButton_2));
        QCOMPARE(phonesOf(web.events("message")), QStringList{"6287"});
        QVERIFY(!chatRequested(web, "6288"));
        QVERIFY2(dialogText(*later.ui).contains(QStringLiteral("daily limit of 3 messages was reached (3 sent today)")),
                 qPrintable(dialogText(*later.ui)));
    }

    // Told to go on the next day, a run that reaches its daily limit waits for the next day's
    // sending hours, says when in the title, and goes on at their start: each person once. The
    // run's clock is held still and moved by the test: days pass in no time.
    void theDailyLimitWaitsForTheNextDay()
    {
        // Friday 18 December 2026, 16:00 here; hours 08:00-17:00, Monday to Saturday.
        MovableClock clock(at(QDate(2026, 12, 18), QTime(16, 0)));
        clock.hold(true);
        OpenWindow own(scheduled(clock, 2));
        Ui_Form &ui = *own.ui;
        ui.controller().setSchedule({hours("08:00-17:00 Mon-Sat"), true});
        addNumbers(ui, {"6281", "6282", "6283", "6284", "6285"});
        ui.pushButton_2->click();
        QTRY_VERIFY_WITH_TIMEOUT(
            own.Form.windowTitle().contains(QStringLiteral("next send Saturday 08:00, in 16 h, 2 of 5 sent")), 60000);
        QCOMPARE(phonesOf(web.events("message")), (QStringList{"6281", "6282"}));
        QVERIFY(ui.isBusy());
        // The time comes: the next day's two, then Sunday is not a sending day.
        clock.moveTo(at(QDate(2026, 12, 19), QTime(8, 0)));
        QTRY_VERIFY_WITH_TIMEOUT(own.Form.windowTitle().contains(QStringLiteral("next send Monday 08:00")), 60000);
        QCOMPARE(phonesOf(web.events("message")), (QStringList{"6281", "6282", "6283", "6284"}));
        clock.moveTo(at(QDate(2026, 12, 21), QTime(8, 0)));
        QTRY_VERIFY_WITH_TIMEOUT(!ui.isBusy(), 60000);
        QCOMPARE(phonesOf(web.events("message")), (QStringList{"6281", "6282", "6283", "6284", "6285"}));
        QVERIFY2(dialogText(ui).startsWith(QStringLiteral("All 5 sent.")), qPrintable(dialogText(ui)));
    }

    // A start time, or sending hours not yet begun: the run waits, counting down in the title;
    // Stop ends it with nothing sent, and otherwise it goes when the time comes.
    void aRunWaitsForItsTime_data()
    {
        QTest::addColumn<QString>("waitFor");
        QTest::addColumn<bool>("stop");
        QTest::addRow("a start time, stopped before it") << "start time" << true;
        QTest::addRow("a start time that comes") << "start time" << false;
        QTest::addRow("sending hours, stopped before them") << "hours" << true;
        QTest::addRow("sending hours that begin") << "hours" << false;
    }

    void aRunWaitsForItsTime()
    {
        QFETCH(QString, waitFor);
        QFETCH(bool, stop);
        // Friday 18 December 2026, 06:00 here.
        MovableClock clock(at(QDate(2026, 12, 18), QTime(6, 0)));
        clock.hold(true);
        OpenWindow own(scheduled(clock, 0));
        Ui_Form &ui = *own.ui;
        if (waitFor == QLatin1String("hours")) {
            ui.controller().setSchedule({hours("08:00-17:00"), false});
        } else {
            answerNext<SendQuestion>(SendQuestion::Answer::Later);
            StartTimeQuestion::answerNext(QDateTime(QDate(2026, 12, 18), QTime(8, 0)));
        }
        addNumbers(ui, {"6281", "6282"});
        ui.pushButton_2->click();
        QTRY_VERIFY_WITH_TIMEOUT(
            own.Form.windowTitle().contains(QStringLiteral("next send Friday 08:00, in 2 h, 0 of 2 sent")), 60000);
        // The countdown follows the clock.
        clock.moveTo(at(QDate(2026, 12, 18), QTime(7, 30)));
        QTRY_VERIFY_WITH_TIMEOUT(own.Form.windowTitle().contains(QStringLiteral("in 30 min")), 10000);
        if (stop) {
            ui.pushButton_2->click();
            QTRY_VERIFY_WITH_TIMEOUT(!ui.isBusy(), 10000);
            QVERIFY(web.events("message").empty());
            QCOMPARE(marksOf(ui), (QStringList{"Not reached", "Not reached"}));
            return;
        }
        clock.moveTo(at(QDate(2026, 12, 18), QTime(8, 0)));
        QTRY_VERIFY_WITH_TIMEOUT(!ui.isBusy(), 60000);
        QCOMPARE(phonesOf(web.events("message")), (QStringList{"6281", "6282"}));
    }
};

QTEST_MAIN(TestPacingRun)
#include "test_pacing_run.moc"
