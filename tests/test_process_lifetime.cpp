#include "TestSupport.h"

#include <QtTest>

#include <csignal>

using namespace testsupport;

namespace {

// What is left of the program's processes, one a line, for a failure's message.
QString described(const QList<qint64> &processes)
{
    QStringList lines;
    for (qint64 pid : processes)
        lines << QStringLiteral("%1 %2").arg(pid).arg(commandLine(pid).join(QLatin1Char(' ')).left(160));
    return QStringLiteral("%1 processes left:\n").arg(processes.size()) + lines.join(QLatin1Char('\n'));
}

} // namespace

// However the program ends, its chromedriver and every browser process of its session end too.
// What the program started is told from another program's browser on the same machine by
// ancestry: whatever Chromium re-parents comes back to this process.
class TestProcessLifetime : public QObject {
    Q_OBJECT

    Subreaper subreaper;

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
        QCOMPARE(childProcesses(pid).size(), 2); // chromedriver and its watchdog
        QVERIFY(!descendants(profile.path()).isEmpty());
        // The crash handlers carry no trace of the profile and start sessions of their own.
        QVERIFY(!descendants(QStringLiteral("chrome_crashpad_handler")).isEmpty());

        ::kill(pid_t(pid), signal);
        QVERIFY(program.waitForFinished(10000));

        const QList<qint64> left = subreaper.waitUntilNoneLeft();
        QVERIFY2(left.isEmpty(), qPrintable(described(left)));
    }
};

QTEST_GUILESS_MAIN(TestProcessLifetime)
#include "test_process_lifetime.moc"
