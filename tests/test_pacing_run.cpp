#include "FakeWebClient.h"
#include "OpenWindow.h"

#include "app/run/EntryMark.h"
#include "app/settings/SettingsFile.h"
#include "app/window/ResumeQuestion.h"
#include "app/window/SettingsDialog.h"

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

// Breaks and the daily limit, in the window, against the real browser and the fake web client.
class TestPacingRun : public QObject {
    Q_OBJECT

    FakeWebClient web;
    QTemporaryDir config;

    // Settings with the pacing of a settings file holding `ini`, read as the program reads it
    // at start-up, and with short pauses so that the test is about the breaks and the limit.
    Settings settingsFromFile(const QByteArray &ini)
    {
        const QString path = settingsfile::path();
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(ini) != ini.size())
            QTest::qFail("the settings file could not be written", __FILE__, __LINE__);
        file.close();
        Settings settings = OpenWindow::quickSettings(web);
        QStringList problems;
        settings.pacing = settingsfile::readPacing(&problems);
        if (!problems.isEmpty())
            QTest::qFail(qPrintable(problems.join('\n')), __FILE__, __LINE__);
        settings.pacing.pauseMinSeconds = 0.05;
        settings.pacing.pauseMaxSeconds = 0.1;
        return settings;
    }

    // A window on 6281, 6282 and 6283 whose settings file asks for a break after every 2
    // messages, of 1 to 1.5 minutes; `breakEnds` is set to each break's end as it starts.
    std::unique_ptr<OpenWindow> windowWithBreaks(QDateTime &breakEnds)
    {
        auto window = std::make_unique<OpenWindow>(settingsFromFile("[pacing]\nbreakAfter=2\nbreakMinutes=1\n"));
        window->ui->textEdit->setPlainText(QStringLiteral("Hello"));
        window->ui->listView->addItems({"6281", "6282", "6283"});
        connect(&window->ui->controller(), &RunController::breakStarted, window->ui.get(),
                [&breakEnds](const QDateTime &until) { breakEnds = until; });
        return window;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(config.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path());
        ResumeQuestion::setNextAnswer(std::nullopt);
    }

    void init() { web.clear(); }

    // What the operator sets in the dialog is what the next run and the next start take.
    void theSettingsDialogKeepsWhatTheOperatorChose()
    {
        QFile::remove(settingsfile::path());
        OpenWindow window(OpenWindow::quickSettings(web));
        Ui_Form &ui = *window.ui;
        QStringList entries;
        for (int n = 0; n < 100; ++n)
            entries << QString::number(6281000 + n);
        ui.listView->addItems(entries);
        ui.settingsButton->click();
        SettingsDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = window.Form.findChild<SettingsDialog *>()) && dialog->isVisible());
        QVERIFY(dialog->isModal());
        // The shortest pause the dialog offers is the floor, whatever the window ran with.
        QCOMPARE(dialog->pauseMin->value(), Pacing::kShortestPauseSeconds);
        dialog->breakAfter->setValue(40);
        dialog->breakMinutes->setValue(15);
        dialog->dailyLimit->setValue(60);
        dialog->pauseMax->setValue(2); // below the shortest: held at it
        QCOMPARE(dialog->pauseMax->value(), dialog->pauseMin->value());
        dialog->pauseMax->setValue(10);
        // 60 messages at a mean pause of 6.66 s, the window's settle time of 0.05 s and a usual
        // load of 3 s, and one break of 15 to 22.5 minutes: 583 + 1125 s.
        QVERIFY2(dialog->estimate->text().startsWith(
                     QStringLiteral("With these settings a run of the current list (100 numbers) takes about 28 min.")),
                 qPrintable(dialog->estimate->text()));
        QVERIFY(dialog->estimate->text().endsWith(QStringLiteral("The daily limit stops it after 60 messages.")));
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        QTRY_VERIFY(!window.Form.findChild<SettingsDialog *>());

        QStringList problems;
        const Pacing kept = settingsfile::readPacing(&problems);
        QCOMPARE(problems, QStringList{});
        QCOMPARE(kept.pauseMinSeconds, Pacing::kShortestPauseSeconds);
        QCOMPARE(kept.pauseMaxSeconds, 10.0);
        QCOMPARE(kept.breakAfter, 40);
        QCOMPARE(kept.breakMinutes, 15.0);
        QCOMPARE(kept.dailyLimit, 60);

        // Cancel keeps nothing.
        ui.settingsButton->click();
        QTRY_VERIFY((dialog = window.Form.findChild<SettingsDialog *>()) && dialog->isVisible());
        QCOMPARE(dialog->breakAfter->value(), 40);
        dialog->dailyLimit->setValue(5);
        dialog->reject();
        QTRY_VERIFY(!window.Form.findChild<SettingsDialog *>());
        QCOMPARE(settingsfile::readPacing(&problems).dailyLimit, 60);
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
        Settings settings = OpenWindow::quickSettings(web);
        settings.chatTimeout = 1.0;
        settings.pacing.breakAfter = breakAfter;
        settings.pacing.breakMinutes = 0.002; // 0.12 to 0.18 s
        OpenWindow window(settings);
        Ui_Form &ui = *window.ui;
        web.setChat("6282", Chat{-1});
        ui.listView->addItems({"6281", "6282", "6283", "6284", "6285"});
        ui.textEdit->setPlainText(QStringLiteral("Hello"));
        const BreakTitles titles(window.Form);
        CoutCapture pauses;
        QVERIFY(clickAndWait(ui, ui.pushButton_2));
        QCOMPARE(titles.sentCounts(), breaks);
        QCOMPARE(phonesOf(web.events("message")), (QStringList{"6281", "6283", "6284", "6285"}));
        // A break is not a pause: one pause line for each message, nothing more.
        QCOMPARE(QString::fromStdString(pauses.text()).count(QStringLiteral("waiting for")), 4);
    }

    // The third chat waits out the break; under the sanitizers this minute of waiting would
    // show nothing the short break tests above do not.
    void aBreakLastsAtLeastItsLength()
    {
#ifdef __SANITIZE_ADDRESS__
        QSKIP("a minute of waiting; the break's code runs in the other tests");
#endif
        QDateTime breakEnds;
        const std::unique_ptr<OpenWindow> window = windowWithBreaks(breakEnds);
        Ui_Form &ui = *window->ui;
        QVERIFY(clickAndWait(ui, ui.pushButton_2));
        QCOMPARE(phonesOf(web.events("message")), (QStringList{"6281", "6282", "6283"}));
        const auto third = chatOpenedAt(web, "6283");
        QVERIFY(third);
        QVERIFY(*third - web.events("message")[1].at >= std::chrono::seconds(60));
        QVERIFY(dialogText(ui).startsWith(QStringLiteral("All 3 sent.")));
    }

    // Stop during a break ends the run there, not when the break would.
    void stopDuringABreakStopsAtOnce()
    {
        QDateTime breakEnds;
        const std::unique_ptr<OpenWindow> window = windowWithBreaks(breakEnds);
        Ui_Form &ui = *window->ui;
        const ClickWhen stopInTheBreak([&] { return breakEnds.isValid(); }, ui.pushButton_2);
        QVERIFY(clickAndWait(ui, ui.pushButton_2));
        QVERIFY(breakEnds.isValid());
        QVERIFY(QDateTime::currentDateTime() < breakEnds);
        QVERIFY(!chatRequested(web, "6283"));
        QVERIFY2(dialogText(ui).contains(QStringLiteral("stopped at entry 3 of 3 (6283): you stopped it.")),
                 qPrintable(dialogText(ui)));
        QCOMPARE(marksOf(ui), (QStringList{"Sent", "Sent", "Not reached"}));
    }

    void closeDuringABreakClosesAtOnce()
    {
        QDateTime breakEnds;
        const std::unique_ptr<OpenWindow> window = windowWithBreaks(breakEnds);
        Ui_Form &ui = *window->ui;
        const DoWhen closeInTheBreak([&] { return breakEnds.isValid(); }, [&] { ui.quit->click(); });
        ui.pushButton_2->click();
        // Close Application ends the event loop once the run and the browser have ended.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(300000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(breakEnds.isValid());
        QVERIFY(QDateTime::currentDateTime() < breakEnds);
        QVERIFY(!ui.isBusy());
        QCOMPARE(phonesOf(web.events("message")), (QStringList{"6281", "6282"}));
        QVERIFY(!chatRequested(web, "6283"));
    }

    void theDailyLimitStopsBeforeTheNextChat()
    {
        auto window = std::make_unique<OpenWindow>(settingsFromFile("[pacing]\ndailyLimit=2\n"));
        Ui_Form &ui = *window->ui;
        ui.textEdit->setPlainText(QStringLiteral("Hello"));
        ui.listView->addItems({"6281", "6282", "6283"});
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
        ResumeQuestion::setNextAnswer(SendPlan::Choice::Continue);
        QVERIFY(clickAndWait(ui, ui.pushButton_2));
        QVERIFY(!chatRequested(web, "6283"));
        QVERIFY2(dialogText(ui).contains(QStringLiteral("the daily limit of 2 messages was reached (2 sent today)")),
                 qPrintable(dialogText(ui)));

        // After a restart with the limit raised to 3 and a new list: the reports of the day
        // still hold the two, so one more goes out.
        Settings raised = settingsFromFile("[pacing]\ndailyLimit=3\n");
        QTemporaryDir runs;
        QVERIFY(QFile::copy(QDir(window->runs.path()).entryInfoList({"run-*.csv"}).value(0).filePath(),
                            runs.filePath(QStringLiteral("run-earlier.csv"))));
        window.reset();
        raised.runsFolder = runs.path().toStdString();
        web.clear();
        OpenWindow later(raised);
        later.ui->textEdit->setPlainText(QStringLiteral("Hello"));
        later.ui->listView->addItems({"6287", "6288"});
        QVERIFY(clickAndWait(*later.ui, later.ui->pushButton_2));
        QCOMPARE(phonesOf(web.events("message")), QStringList{"6287"});
        QVERIFY(!chatRequested(web, "6288"));
        QVERIFY2(dialogText(*later.ui).contains(QStringLiteral("daily limit of 3 messages was reached (3 sent today)")),
                 qPrintable(dialogText(*later.ui)));
    }
};

QTEST_MAIN(TestPacingRun)
#include "test_pacing_run.moc"
