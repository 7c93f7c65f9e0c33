// The window's controls, against the stand-in driver: the settings dialog, what is out of use
// while work runs, and how soon a stop ends a wait. The browser is not their subject.
#include "FakeWebClient.h"
#include "OpenWindow.h"
#include "TestSupport.h"

#include "app/settings/SettingsFile.h"
#include "app/window/SettingsDialog.h"

#include <QtTest>
#include <QtWidgets>

using testsupport::FakeDriverOnPath;

class TestWindowControls : public QObject {
    Q_OBJECT

    FakeWebClient web;
    QTemporaryDir files;

    // The "wait <ms>" lines of the stand-in driver's log: the time-out of each wait in the page.
    static QList<int> waitsLogged(const QString &log)
    {
        QFile file(log);
        QList<int> waits;
        if (!file.open(QIODevice::ReadOnly))
            return waits;
        for (const QByteArray &line : file.readAll().split('\n'))
            if (line.startsWith("wait "))
                waits << line.mid(5).toInt();
        return waits;
    }

private slots:
    // What the operator sets in the dialog is what the next run and the next start take.
    void theSettingsDialogKeepsWhatTheOperatorChose()
    {
        const FakeDriverOnPath driver(QStringLiteral(FAKE_CHROMEDRIVER));
        QFile::remove(settingsfile::path());
        OpenWindow window(OpenWindow::quickSettings(web));
        Ui_Form &ui = *window.ui;
        QStringList entries;
        for (int n = 0; n < 100; ++n)
            entries << QString::number(6281000 + n);
        addNumbers(ui, entries);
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

    void settingsAndRemovalAreOutOfUseWhileWorkRuns_data()
    {
        QTest::addColumn<QString>("work");
        QTest::addRow("a send run") << "send";
        QTest::addRow("a group import") << "import";
    }

    // The operator's clicks on Settings and double-clicks on an entry, through Qt's input, while
    // the work runs: neither acts, then or after.
    void settingsAndRemovalAreOutOfUseWhileWorkRuns()
    {
        QFETCH(QString, work);
        qputenv("FAKE_DRIVER_WAIT_MS", "300"); // every wait in the page takes that long
        const FakeDriverOnPath driver(QStringLiteral(FAKE_CHROMEDRIVER));
        OpenWindow window(OpenWindow::quickSettings(web));
        qunsetenv("FAKE_DRIVER_WAIT_MS");
        Ui_Form &ui = *window.ui;
        const QStringList entries{"6281", "6282", "6283"};
        addNumbers(ui, entries);
        QVERIFY(QTest::qWaitForWindowExposed(&window.Form));

        bool triedDuring = false;
        DoWhen during([&] { return ui.isBusy(); },
                      [&] {
                          QTest::mouseClick(ui.settingsButton, Qt::LeftButton);
                          const QRect second = ui.listView->visualItemRect(ui.listView->item(1));
                          QTest::mouseDClick(ui.listView->viewport(), Qt::LeftButton, {}, second.center());
                          triedDuring = ui.isBusy(); // the clicks came while the work still ran
                      });
        QVERIFY(clickAndWait(ui, work == QLatin1String("send") ? ui.pushButton_2 : ui.pushButton_4));
        QVERIFY(triedDuring);
        QCoreApplication::processEvents(); // anything the clicks queued has acted now
        QCOMPARE(entriesOf(ui.listView).mid(0, 3), entries);
        QVERIFY(!window.Form.findChild<SettingsDialog *>());

        // The same clicks once the work is over do act: the test above could fail.
        ui.error_dialog->clear();
        QTest::mouseDClick(ui.listView->viewport(), Qt::LeftButton, {},
                           ui.listView->visualItemRect(ui.listView->item(1)).center());
        QTRY_COMPARE(entriesOf(ui.listView).mid(0, 2), (QStringList{"6281", "6283"}));
        QTest::mouseClick(ui.settingsButton, Qt::LeftButton);
        QTRY_VERIFY(window.Form.findChild<SettingsDialog *>());
        window.Form.findChild<SettingsDialog *>()->reject();
    }

    // While a stop could still end the run, every wait in the page lasts a quarter second at
    // most, and the stop ends the run at the end of the wait under way: the page's own
    // time-outs, which the stand-in driver logs, are the clock.
    void aStopEndsAWaitWithinAQuarterSecond()
    {
        qputenv("FAKE_DRIVER_WAITS", "never"); // the chat never gets ready
        const FakeDriverOnPath driver(QStringLiteral(FAKE_CHROMEDRIVER));
        const QString log = QDir(driver.folder()).filePath(QStringLiteral("driver.log"));
        qputenv("FAKE_DRIVER_LOG", log.toLocal8Bit());
        Settings settings = OpenWindow::quickSettings(web);
        settings.chatTimeout = 120.0;
        OpenWindow window(settings);
        qunsetenv("FAKE_DRIVER_WAITS");
        qunsetenv("FAKE_DRIVER_LOG");
        Ui_Form &ui = *window.ui;
        addNumbers(ui, {"6281", "6282"});

        int waitsAtStop = -1;
        ClickWhen stop(
            [&] {
                const bool waitedAWhile = waitsLogged(log).size() >= 4;
                if (waitedAWhile)
                    waitsAtStop = waitsLogged(log).size();
                return waitedAWhile;
            },
            ui.pushButton_2);
        QVERIFY(clickAndWait(ui, ui.pushButton_2));
        const QList<int> waits = waitsLogged(log);
        QVERIFY2(dialogText(ui).contains(QStringLiteral("you stopped it")), qPrintable(dialogText(ui)));
        // The wait under way when Stop came was the last: none began after it.
        QVERIFY2(waits.size() <= waitsAtStop + 1, qPrintable(QString::number(waits.size() - waitsAtStop)));
        for (int timeoutMs : waits)
            QVERIFY2(timeoutMs <= 250, qPrintable(QString::number(timeoutMs)));
    }
};

QTEST_MAIN(TestWindowControls)
#include "test_window_controls.moc"
