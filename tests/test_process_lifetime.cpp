#include "TestSupport.h"

#include <QtTest>

#include <csignal>

using namespace testsupport;

// However the program ends, its chromedriver and every browser process of its session end too.
class TestProcessLifetime : public QObject {
    Q_OBJECT

private slots:
    void nothingIsLeftRunning_data()
    {
        // clang-format off
        QTest::addColumn<int>("signal");
        QTest::addRow("SIGTERM") << SIGTERM;
        QTest::addRow("SIGINT") << SIGINT;
        QTest::addRow("SIGHUP") << SIGHUP;
        QTest::addRow("SIGKILL") << SIGKILL;
        QTest::addRow("crash (SIGSEGV)") << SIGSEGV;
        QTest::addRow("abort (SIGABRT)") << SIGABRT;
        // clang-format on
    }

    void nothingIsLeftRunning()
    {
        QFETCH(int, signal);
        // The browser's crash handlers carry no trace of the profile; tell ours apart by time.
        const QList<qint64> otherCrashHandlers = processesMatching(QStringLiteral("chrome_crashpad_handler"));
        QTemporaryDir profile;
        QProcess program;
        program.setProgram(QStringLiteral(QUENVARA_WITH_FAKE_WEB_CLIENT));
        program.setArguments({QStringLiteral("--profile"), profile.path()});
        program.start();
        QVERIFY(program.waitForStarted());
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT((output += program.readAllStandardOutput()).contains("ready"), 30000);

        const qint64 pid = program.processId();
        QVERIFY(pid > 0);
        const QList<qint64> helpers = childProcesses(pid);
        QCOMPARE(helpers.size(), 2); // chromedriver and its watchdog
        QVERIFY(!processesMatching(profile.path()).isEmpty());
        QList<qint64> crashHandlers;
        for (qint64 handler : processesMatching(QStringLiteral("chrome_crashpad_handler")))
            if (!otherCrashHandlers.contains(handler))
                crashHandlers << handler;

        ::kill(pid_t(pid), signal);
        QVERIFY(program.waitForFinished(10000));

        const QList<qint64> left = waitUntilGone(profile.path(), 10000);
        QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("%1 browser processes left").arg(left.size())));
        for (qint64 helper : helpers + crashHandlers)
            QTRY_VERIFY_WITH_TIMEOUT(commandLine(helper).isEmpty(), 10000);
    }
};

QTEST_GUILESS_MAIN(TestProcessLifetime)
#include "test_process_lifetime.moc"
