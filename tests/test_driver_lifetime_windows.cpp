#include "automation/system/ChildProcess.h"

#include <QtTest>

#include <windows.h>

// chromedriver.exe is found beside the program and on PATH, and the job object ends the driver
// and every process it started however the program ends. The driver is a stand-in built for
// Windows that starts a child, since Wine cannot put a Linux driver into a job.
namespace {

QString besideTests(const QString &name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

bool hasEnded(DWORD pid, int ms)
{
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!process)
        return true;
    const bool ended = WaitForSingleObject(process, DWORD(ms)) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

QString imagePath(DWORD pid)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return {};
    wchar_t path[MAX_PATH];
    DWORD size = MAX_PATH;
    const bool read = QueryFullProcessImageNameW(process, 0, path, &size);
    CloseHandle(process);
    return read ? QDir::fromNativeSeparators(QString::fromWCharArray(path, int(size))) : QString();
}

// The driver's id and its child's, once the stand-in has written them.
QList<DWORD> standInIds(const QString &file)
{
    QList<DWORD> ids;
    QElapsedTimer timer;
    timer.start();
    while (QFileInfo(file).size() == 0 && timer.elapsed() < 10000)
        QThread::msleep(20);
    QFile pids(file);
    if (pids.open(QIODevice::ReadOnly))
        for (const QByteArray &id : pids.readAll().simplified().split(' '))
            ids << DWORD(id.toULong());
    return ids;
}

} // namespace

class TestDriverLifetime : public QObject {
    Q_OBJECT

    QTemporaryDir work;
    QString pidsFile;
    int run = 0;

    // A folder holding `programs` (name in the folder -> file beside the tests).
    QString folderWith(const QString &name, const QMap<QString, QString> &programs)
    {
        const QString folder = work.filePath(name);
        QDir().mkpath(folder);
        for (auto at = programs.begin(); at != programs.end(); ++at)
            if (!QFile::exists(folder + QLatin1Char('/') + at.key()))
                QFile::copy(besideTests(at.value()), folder + QLatin1Char('/') + at.key());
        return folder;
    }

    // driver_host started from `hostFolder`, with `pathFolder` first on PATH.
    void startHost(QProcess &host, const QString &hostFolder, const QString &pathFolder, const QString &how,
                   const QByteArray &mode = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PATH"),
                           QDir::toNativeSeparators(pathFolder) + QLatin1Char(';')
                               + environment.value(QStringLiteral("PATH")));
        environment.insert(QStringLiteral("STAND_IN_PIDS"), QDir::toNativeSeparators(pidsFile));
        environment.insert(QStringLiteral("STAND_IN_MODE"), QString::fromLatin1(mode));
        host.setProcessEnvironment(environment);
        host.start(hostFolder + QStringLiteral("/driver_host.exe"), {how});
        QVERIFY(host.waitForStarted());
    }

private slots:
    void init()
    {
        pidsFile = work.filePath(QStringLiteral("pids-%1.txt").arg(++run));
        QFile::remove(pidsFile);
    }

    void stopEndsTheDriverAndItsChild()
    {
        qputenv("STAND_IN_PIDS", QDir::toNativeSeparators(pidsFile).toLocal8Bit());
        ChildProcess driver(besideTests(QStringLiteral("stand_in_driver_windows.exe")).toStdString(), {"--port=0"});
        const QList<DWORD> ids = standInIds(pidsFile);
        QCOMPARE(ids.size(), 2);
        QCOMPARE(ids[0], DWORD(driver.id()));
        QVERIFY(!hasEnded(ids[1], 0));
        QElapsedTimer timer;
        timer.start();
        driver.stop();
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(hasEnded(ids[0], 0));
        QVERIFY(hasEnded(ids[1], 2000));
        qunsetenv("STAND_IN_PIDS");
    }

    void endsWithTheProgram_data()
    {
        // clang-format off
        QTest::addColumn<QString>("where"); // where chromedriver.exe is: beside the program, on PATH, both
        QTest::addColumn<QString>("how");   // how the program ends
        QTest::addRow("beside, returns from main") << "beside" << "return";
        QTest::addRow("beside, exits without cleaning up") << "beside" << "exit";
        QTest::addRow("beside, killed by taskkill /f") << "beside" << "wait";
        QTest::addRow("on PATH, returns from main") << "path" << "return";
        QTest::addRow("on PATH, killed by taskkill /f") << "path" << "wait";
        QTest::addRow("beside wins over PATH, exits without cleaning up") << "both" << "exit";
        // clang-format on
    }

    void endsWithTheProgram()
    {
        QFETCH(QString, where);
        QFETCH(QString, how);
        const QString driver = QStringLiteral("stand_in_driver_windows.exe");
        QMap<QString, QString> hostFiles{{QStringLiteral("driver_host.exe"), QStringLiteral("driver_host.exe")}};
        if (where != QLatin1String("path"))
            hostFiles.insert(QStringLiteral("chromedriver.exe"), driver);
        const QString hostFolder = folderWith(QStringLiteral("host-") + where, hostFiles);
        const QString pathFolder = where == QLatin1String("beside")
            ? folderWith(QStringLiteral("empty"), {})
            : folderWith(QStringLiteral("on-path"), {{QStringLiteral("chromedriver.exe"), driver}});

        QProcess host;
        startHost(host, hostFolder, pathFolder, how);
        QTRY_VERIFY_WITH_TIMEOUT(host.canReadLine(), 15000);
        const QByteArray ready = host.readLine().trimmed();
        QVERIFY2(ready.startsWith("ready "), ready.constData());
        const QList<DWORD> ids = standInIds(pidsFile);
        QCOMPARE(ids.size(), 2);
        QCOMPARE(QByteArray::number(qulonglong(ids[0])), ready.mid(6));
        const QString expectedFolder = where == QLatin1String("path") ? pathFolder : hostFolder;
        QCOMPARE(QFileInfo(imagePath(ids[0])).canonicalPath(), QFileInfo(expectedFolder).canonicalFilePath());
        QVERIFY(!hasEnded(ids[1], 0));

        if (how == QLatin1String("wait")) {
            QCOMPARE(
                QProcess::execute(QStringLiteral("taskkill"),
                                  {QStringLiteral("/f"), QStringLiteral("/pid"), QString::number(host.processId())}),
                0);
        } else {
            host.write("\n");
        }
        QVERIFY(host.waitForFinished(10000));
        QVERIFY2(hasEnded(ids[0], 5000), "the driver is still running");
        QVERIFY2(hasEnded(ids[1], 5000), "the driver's child is still running");
    }

    void startFailuresAreClear_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("message");
        QTest::addRow("no driver") << QByteArray() << false << "chromedriver.exe was not found beside Quenvara or on PATH";
        QTest::addRow("driver exits") << QByteArray("exit") << true << "exited at start-up (status 3)";
        QTest::addRow("driver never answers") << QByteArray("mute") << true << "did not answer on http://127.0.0.1:";
        // clang-format on
    }

    void startFailuresAreClear()
    {
        QFETCH(QByteArray, mode);
        QFETCH(bool, present);
        QFETCH(QString, message);
        QMap<QString, QString> hostFiles{{QStringLiteral("driver_host.exe"), QStringLiteral("driver_host.exe")}};
        if (present)
            hostFiles.insert(QStringLiteral("chromedriver.exe"), QStringLiteral("stand_in_driver_windows.exe"));
        const QString hostFolder = folderWith(QStringLiteral("fails-") + QString::fromLatin1(mode), hostFiles);

        QProcess host;
        startHost(host, hostFolder, folderWith(QStringLiteral("empty"), {}), QStringLiteral("return"), mode);
        QVERIFY(host.waitForFinished(20000));
        QCOMPARE(host.exitCode(), 2);
        const QString error = QString::fromLocal8Bit(host.readAllStandardError());
        QVERIFY2(error.contains(message), qPrintable(error));
        if (mode == "mute") {
            // The driver that never answered is ended with everything it started.
            const QList<DWORD> ids = standInIds(pidsFile);
            QCOMPARE(ids.size(), 2);
            QVERIFY(hasEnded(ids[0], 5000));
            QVERIFY(hasEnded(ids[1], 5000));
        }
    }
};

QTEST_GUILESS_MAIN(TestDriverLifetime)
#include "test_driver_lifetime_windows.moc"
