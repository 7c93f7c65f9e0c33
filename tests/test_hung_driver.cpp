#include "FakeWebClient.h"
#include "OpenWindow.h"
#include "TestSupport.h"

#include "app/window/QuestionBox.h"
#include "app/window/ResumeQuestion.h"

#include <QtTest>
#include <QtWidgets>

#include <csignal>

using namespace testsupport;

// A driver that stops answering with its port open holds neither Stop nor Close Application:
// its command is abandoned, and the browser's processes are ended as usual. Stop, then Close;
// or Close during the run.
class TestHungDriver : public QObject {
    Q_OBJECT

    FakeWebClient web;
    QTemporaryDir driverFolder;
    QByteArray path;

    QString logPath() const { return driverFolder.filePath(QStringLiteral("driver.log")); }
    bool hanging() const
    {
        QFile log(logPath());
        return log.open(QIODevice::ReadOnly) && log.readAll().contains("hanging");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QFile::link(QStringLiteral(FAKE_CHROMEDRIVER), driverFolder.filePath(QStringLiteral("chromedriver"))));
        path = qgetenv("PATH");
        // The stand-in must claim the browser's version, or Quenvara passes it over for a driver
        // that fits: the real driver's version is the browser's here.
        QProcess real;
        real.start(QStringLiteral("chromedriver"), {QStringLiteral("--version")});
        QVERIFY(real.waitForFinished());
        const QList<QByteArray> words = real.readAllStandardOutput().split(' ');
        QVERIFY(words.size() > 1);
        qputenv("FAKE_DRIVER_VERSION", words[1]);
    }

    void init()
    {
        QFile::remove(logPath());
        qputenv("PATH", driverFolder.path().toLocal8Bit() + ':' + path);
        qputenv("FAKE_DRIVER_MODE", "hang");
        qputenv("FAKE_DRIVER_LOG", logPath().toLocal8Bit());
    }

    void cleanup()
    {
        qputenv("PATH", path);
        qunsetenv("FAKE_DRIVER_MODE");
        qunsetenv("FAKE_DRIVER_HANG");
        qunsetenv("FAKE_DRIVER_LOG");
        qunsetenv("FAKE_DRIVER_IGNORE_TERM");
    }

    void stopAndCloseGiveUpOnAHungDriver_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("hangAt");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("firstMark");
        QTest::addRow("Stop, hung opening a chat") << QByteArray("url") << "stop" << "Not reached: the run ended before it";
        QTest::addRow("Stop, hung on a send click") << QByteArray("click") << "stop" << "Maybe sent";
        QTest::addRow("Close Application, hung opening a chat") << QByteArray("url") << "close" << "";
        QTest::addRow("Close Application, hung on a send click") << QByteArray("click") << "close" << "";
        // clang-format on
    }

    // The driver hangs for good: a stop or close that waited for it would never end. The give-up
    // time is short, and the test allows far more than it.
    void stopAndCloseGiveUpOnAHungDriver()
    {
        QFETCH(QByteArray, hangAt);
        QFETCH(QString, button);
        QFETCH(QString, firstMark);
        qputenv("FAKE_DRIVER_HANG", hangAt);
        Settings settings = OpenWindow::quickSettings(web);
        settings.abandonSeconds = 0.2;
        settings.stopGraceSeconds = 1.0; // past it, the driver hangs for real
        OpenWindow window(settings);
        Ui_Form &ui = *window.ui;
        qint64 driver = ui.driver->driverProcessId();
        addNumbers(ui, {"6281", "6282"});
        ui.pushButton_2->click();
        QTRY_VERIFY_WITH_TIMEOUT(hanging(), 20000);
        QVERIFY(ui.isBusy());

        if (button == QLatin1String("stop")) {
            ui.pushButton_2->click();
            QTRY_VERIFY_WITH_TIMEOUT(!ui.isBusy(), 30000);
            QVERIFY2(ui.listView->item(0)->toolTip().startsWith(firstMark),
                     qPrintable(ui.listView->item(0)->toolTip()));
            QVERIFY2(dialogText(ui).contains(QStringLiteral("did not answer")), qPrintable(dialogText(ui)));
            QVERIFY(!commandLine(driver).isEmpty()); // a stop leaves the browser be

            // The next Send Message does not ask the hung driver again: it starts a new one.
            QFile::remove(logPath());
            answerNext<ResumeQuestion>(ResumeQuestion::Answer::StartOver);
            ui.pushButton_2->click();
            QTRY_VERIFY_WITH_TIMEOUT(hanging(), 20000);
            QVERIFY(commandLine(driver).isEmpty());
            driver = ui.driver->driverProcessId();
        }
        ui.quit->click(); // ends the browser although its driver still hangs
        QTRY_VERIFY_WITH_TIMEOUT(commandLine(driver).isEmpty() && !ui.isBusy(), 30000);
    }

    // The browser is started again for a Send Message, and its new driver never creates the
    // session: Close gives up on it soon, and nothing of it is left.
    void closeDuringAReopenEndsIt()
    {
        qputenv("FAKE_DRIVER_HANG", "never");
        OpenWindow window(OpenWindow::quickSettings(web));
        Ui_Form &ui = *window.ui;
        ::kill(pid_t(ui.driver->driverProcessId()), SIGKILL); // the browser is gone
        qputenv("FAKE_DRIVER_HANG", "session");
        addNumbers(ui, {"6281"});
        ui.pushButton_2->click();
        QTRY_VERIFY_WITH_TIMEOUT(hanging(), 20000);
        const QList<qint64> reopened = childProcesses(QCoreApplication::applicationPid());
        QVERIFY(!reopened.isEmpty());

        QMetaObject::invokeMethod(ui.quit, "click", Qt::QueuedConnection);
        QCOMPARE(runUntilQuit(30000), 0);
        for (qint64 process : reopened)
            QTRY_VERIFY(commandLine(process).isEmpty());
    }

    // A driver that hangs and ignores SIGTERM holds the close for seconds: the browser is ended
    // off the window's thread, which goes on answering, showing "Closing…", until it is gone.
    void closeNeverHoldsTheWindow()
    {
        qputenv("FAKE_DRIVER_HANG", "url");
        qputenv("FAKE_DRIVER_IGNORE_TERM", "1");
        OpenWindow window(OpenWindow::quickSettings(web));
        Ui_Form &ui = *window.ui;
        const qint64 driver = ui.driver->driverProcessId();
        addNumbers(ui, {"6281", "6282"});
        ui.pushButton_2->click();
        QTRY_VERIFY_WITH_TIMEOUT(hanging(), 20000);

        // The event loop's probe: the longest time between two of its ticks.
        QElapsedTimer sinceTick;
        qint64 longest = 0;
        QTimer probe;
        probe.setInterval(10);
        connect(&probe, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });
        QString shown;
        connect(&probe, &QTimer::timeout, [&] { shown = ui.quit->text(); });
        QElapsedTimer closing;
        QMetaObject::invokeMethod(ui.quit, "click", Qt::QueuedConnection);
        closing.start();
        sinceTick.start();
        probe.start();
        QCOMPARE(runUntilQuit(60000), 0);
        probe.stop();

        const qint64 closeMs = closing.elapsed();
        qInfo("close took %lld ms; the window's thread was held at most %lld ms", closeMs, longest);
        QVERIFY(commandLine(driver).isEmpty());
        QCOMPARE(shown, QStringLiteral("Closing…"));
        QVERIFY(closeMs >= 3000); // the fixture held the close: SIGTERM went unheard
        // A window that waited for the driver's end would be held for the whole close; a busy
        // machine (sanitizers, a build beside) may hold it a while anyway, but never for half.
        QVERIFY2(longest * 2 < closeMs, qPrintable(QStringLiteral("%1 of %2 ms").arg(longest).arg(closeMs)));
    }
};

QTEST_MAIN(TestHungDriver)
#include "test_hung_driver.moc"
