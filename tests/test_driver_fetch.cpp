#include "DriverIndexStandIn.h"
#include "FakeWebClient.h"
#include "OpenWindow.h"
#include "TestSupport.h"

#include "app/Application.h"
#include "automation/AutomationErrors.h"
#include "automation/driver/BrowserStart.h"
#include "automation/driver/DriverCache.h"
#include "automation/driver/DriverFetch.h"
#include "automation/system/ProgramOutput.h"

#include <QLockFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QtTest>

#include <future>

// The driver that fits the browser is found, or fetched from a local stand-in for the Chrome
// for Testing index over HTTPS, checked, cached and started with the real browser. PATH holds
// only a folder of the test's own: the browser, and what else a case puts there.
class TestDriverFetch : public QObject {
    Q_OBJECT

    FakeWebClient web;
    QString version; // the real driver's, which the browser's matches
    QByteArray path;
    std::unique_ptr<DriverIndexStandIn> index;
    std::unique_ptr<QTemporaryDir> bin;
    std::unique_ptr<QTemporaryDir> cache;
    std::unique_ptr<QTemporaryDir> profile;

    Settings settings() const
    {
        Settings values;
        values.baseAddress = web.baseAddress();
        values.profileFolder = profile->path().toStdString();
        values.driverIndexAddress = index->address().toStdString();
        values.driverIndexCaFile = index->caFile().toStdString();
        values.driverCacheFolder = cache->path().toStdString();
        return values;
    }

    void putScript(const QString &name, const QByteArray &body)
    {
        QFile script(bin->filePath(name));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n" + body + "\n");
        script.close();
        script.setPermissions(script.permissions() | QFile::ExeOwner);
    }

    // An old driver that says so when asked.
    void putStaleDriver() { putScript("chromedriver", "echo 'ChromeDriver 100.0.4896.60 (stale)'"); }

    QString cachedDriver() const { return cache->filePath("linux64/" + version + "/chromedriver"); }

    // Everything in the cache's platform folder but the install lock.
    QStringList cacheContents() const
    {
        QStringList names
            = QDir(cache->filePath("linux64")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeAll(".install.lock");
        return names;
    }

    // The browser starts through `driver` and shows the start page.
    void startsWith(const QString &driver)
    {
        Settings values = settings();
        std::unique_ptr<BrowserSession> session = startBrowser(values, page::startAddress(values.baseAddress));
        QCOMPARE(session->runScript("return location.origin;").get<std::string>(), web.baseAddress());
        QCOMPARE(QString::fromStdString(session->capabilities().value("browserVersion", std::string())), version);
        QCOMPARE(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(session->driverProcessId())),
                 QFileInfo(driver).canonicalFilePath());
    }

private slots:
    void initTestCase()
    {
        version = QString::fromStdString(
            ChromeVersion::parse(programOutput("/usr/bin/chromedriver", {"--version"})).text());
        QVERIFY(!version.startsWith('0'));
        path = qgetenv("PATH");
    }

    void init()
    {
        index = std::make_unique<DriverIndexStandIn>("/usr/bin/chromedriver", version);
        bin = std::make_unique<QTemporaryDir>();
        cache = std::make_unique<QTemporaryDir>();
        profile = std::make_unique<QTemporaryDir>();
        // Debian's chromium is a script that needs the usual tools; it keeps its own PATH.
        putScript("chromium", "PATH=/usr/bin:/bin exec /usr/bin/chromium \"$@\"");
        qputenv("PATH", bin->path().toLocal8Bit());
    }

    void cleanup()
    {
        qputenv("PATH", path);
        index.reset();
    }

    void fetchedCachedAndStarted_data()
    {
        QTest::addColumn<bool>("stale");
        QTest::addColumn<int>("serve");
        QTest::addColumn<int>("requests");
        QTest::addRow("no driver on PATH") << false << int(DriverIndexStandIn::Serve::Zip) << 2;
        QTest::addRow("stale driver on PATH, passed over") << true << int(DriverIndexStandIn::Serve::Zip) << 2;
        QTest::addRow("build not listed, found by major version")
            << false << int(DriverIndexStandIn::Serve::MilestoneOnly) << 3;
    }

    void fetchedCachedAndStarted()
    {
        QFETCH(bool, stale);
        QFETCH(int, serve);
        QFETCH(int, requests);
        if (stale)
            putStaleDriver();
        index->serve(DriverIndexStandIn::Serve(serve));

        QCOMPARE(QString::fromStdString(provideDriver(settings())), cachedDriver());
        QCOMPARE(index->requests(), requests);
        QCOMPARE(cacheContents(), QStringList{version});
        startsWith(cachedDriver());

        // A second start: no network at all.
        QCOMPARE(QString::fromStdString(provideDriver(settings())), cachedDriver());
        startsWith(cachedDriver());
        QCOMPARE(index->requests(), requests);
    }

    void offlineWithACachedDriverOfTheSameMajor()
    {
        // Cached under an older build of the same major version.
        const QString older = version.section('.', 0, 0) + ".0.1.1";
        QVERIFY(QDir().mkpath(cache->filePath("linux64/" + older)));
        QVERIFY(QFile::copy("/usr/bin/chromedriver", cache->filePath("linux64/" + older + "/chromedriver")));
        index->stop();

        QCOMPARE(QString::fromStdString(provideDriver(settings())),
                 cache->filePath("linux64/" + older + "/chromedriver"));
        startsWith(cache->filePath("linux64/" + older + "/chromedriver"));
    }

    void notFetched_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("cause");
        QTest::addRow("offline") << "offline"
                                 << "Couldn't connect to server";
        QTest::addRow("offline, stale driver on PATH named") << "offline stale"
                                                             << "which reports version 100.0.4896.60";
        QTest::addRow("HTML page instead of the zip") << "html"
                                                      << "not a zip file (an HTML page came instead)";
        QTest::addRow("cut-off zip") << "cut off"
                                     << "incomplete or damaged";
        QTest::addRow("certificate of an untrusted authority") << "untrusted"
                                                               << "SSL peer certificate";
        QTest::addRow("download address on another host") << "foreign"
                                                          << "untrusted download address";
        QTest::addRow("downloaded driver reports another version") << "wrong version"
                                                                   << "does not report version";
        QTest::addRow("index fields of another type") << "numbers for texts"
                                                      << "is not the Chrome for Testing index as it is known";
        QTest::addRow("driver entry too large to unpack") << "oversized"
                                                          << "unpacks to more than 64 MB, larger than any ChromeDriver";
    }

    void notFetched()
    {
        QFETCH(QString, situation);
        QFETCH(QString, cause);
        Settings values = settings();
        if (situation.startsWith("offline"))
            index->stop();
        if (situation == "offline stale")
            putStaleDriver();
        if (situation == "html")
            index->serve(DriverIndexStandIn::Serve::HtmlPage);
        if (situation == "cut off")
            index->serve(DriverIndexStandIn::Serve::CutOffZip);
        if (situation == "untrusted")
            values.driverIndexCaFile = index->otherCaFile().toStdString();
        if (situation == "foreign")
            index->serve(DriverIndexStandIn::Serve::ForeignAddress);
        if (situation == "wrong version")
            index->serve(DriverIndexStandIn::Serve::WrongVersionZip);
        if (situation == "numbers for texts")
            index->serve(DriverIndexStandIn::Serve::NumbersForTexts);
        if (situation == "oversized")
            index->serve(DriverIndexStandIn::Serve::OversizedZip);

        try {
            provideDriver(values);
            QFAIL("a driver was provided");
        } catch (const WebDriverError &error) {
            const QString text = QString::fromUtf8(error.what());
            for (const QString &part :
                 {cause, "is version " + version, "needs ChromeDriver " + version.section('.', 0, 0),
                  "Get ChromeDriver " + version + " for linux64 from " + index->address(),
                  QStringLiteral("put chromedriver beside Quenvara or in a folder on PATH"),
                  cache->filePath("linux64")})
                QVERIFY2(text.contains(part), qPrintable(text + "\nlacks: " + part));
        }
        QCOMPARE(cacheContents(), QStringList());
    }

    void programShowsTheDownloadThenItsWindow()
    {
        index->serve(DriverIndexStandIn::Serve::SlowZip);
        QStringList progress;
        bool windowShown = false;
        QPushButton *quit = nullptr;
        const DoWhen watch(
            [&] {
                for (QWidget *window : QApplication::topLevelWidgets()) {
                    if (!window->isVisible())
                        continue;
                    if (auto *dialog = qobject_cast<QProgressDialog *>(window)) {
                        if (dialog->labelText().contains(" MB"))
                            progress << dialog->labelText();
                    } else if (!quit) {
                        quit = window->findChild<QPushButton *>("quit");
                    }
                }
                return quit != nullptr;
            },
            [&] {
                windowShown = true;
                quit->click();
            });
        QCOMPARE(runQuenvara(settings()), 0);
        QVERIFY(windowShown);
        QVERIFY2(progress.size() >= 2, qPrintable(progress.join('\n')));
        QVERIFY2(progress.first().contains("Downloading ChromeDriver " + version), qPrintable(progress.first()));
        QVERIFY2(progress.first() != progress.last(), qPrintable(progress.last())); // it moved
        QCOMPARE(cacheContents(), QStringList{version});
    }

    void cancelledDownloadIsAStartUpFailure()
    {
        index->serve(DriverIndexStandIn::Serve::SlowZip);
        const StartupFailureCatcher failure;
        QProgressDialog *download = nullptr;
        const DoWhen cancel(
            [&] {
                for (QWidget *window : QApplication::topLevelWidgets()) {
                    auto *dialog = qobject_cast<QProgressDialog *>(window);
                    if (dialog && dialog->isVisible() && dialog->value() > 0)
                        download = dialog;
                }
                return download != nullptr;
            },
            [&] { download->findChild<QPushButton *>()->click(); });
        QCOMPARE(runQuenvara(settings()), 1);
        const QString shown = failure.text();
        QVERIFY2(shown.contains("The ChromeDriver download was cancelled"), qPrintable(shown));
        QCOMPARE(cacheContents(), QStringList());
    }

    void twoStartsAtOnceFetchOnce()
    {
        const Settings values = settings();
        auto first = std::async(std::launch::async, [&] { return provideDriver(values); });
        auto second = std::async(std::launch::async, [&] { return provideDriver(values); });
        QCOMPARE(QString::fromStdString(first.get()), cachedDriver());
        QCOMPARE(QString::fromStdString(second.get()), cachedDriver());
        QCOMPARE(index->requests(), 2);
        QCOMPARE(cacheContents(), QStringList{version});
    }

    // Two Quenvaras started together, each with a browser of its own: one downloads while the
    // other waits for the cache's lock, then finds the driver there.
    void twoProgramsAtOnceFetchOnce()
    {
        index->serve(DriverIndexStandIn::Serve::SlowZip);
        QTemporaryDir profiles;
        std::vector<std::unique_ptr<QProcess>> programs;
        for (const QString name : {"first", "second"}) {
            programs.push_back(std::make_unique<QProcess>());
            programs.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            programs.back()->start(QStringLiteral(QUENVARA_WITH_FAKE_WEB_CLIENT),
                                   {"--profile", profiles.filePath(name), "--driver-index", index->address(),
                                    "--driver-ca", index->caFile(), "--driver-cache", cache->path()});
        }
        for (const auto &program : programs) {
            QByteArray output;
            QTRY_VERIFY_WITH_TIMEOUT((output += program->readAllStandardOutput()).contains("ready"), 60000);
            // Its driver is the cached one.
            QStringList helpers;
            for (qint64 child : testsupport::childProcesses(program->processId()))
                helpers << QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(child));
            QVERIFY2(helpers.contains(cachedDriver()), qPrintable(helpers.join(' ')));
        }
        QCOMPARE(index->requests(), 2);
        QCOMPARE(cacheContents(), QStringList{version});
        for (const auto &program : programs) {
            program->terminate();
            QVERIFY(program->waitForFinished(15000));
        }
    }

    void theCacheLockIsHeldWhileItsHolderLives_data()
    {
        QTest::addColumn<bool>("holderLives");
        QTest::addRow("a live holder, however long it has held it") << true;
        QTest::addRow("a holder that is gone") << false;
    }

    // A download can take longer than any age a lock might be judged stale by: only a holder
    // that is gone gives up the lock.
    void theCacheLockIsHeldWhileItsHolderLives()
    {
        QFETCH(bool, holderLives);
        const DriverCache driverCache(settings());
        QVERIFY(QDir().mkpath(QString::fromStdString(driverCache.folder())));
        const QString path = QString::fromStdString(driverCache.folder()) + QStringLiteral("/.install.lock");
        QLockFile holder(path); // this process, which lives on
        if (holderLives) {
            QVERIFY(holder.tryLock());
        } else {
            QProcess gone;
            gone.start(QStringLiteral("/bin/true"), QStringList());
            QVERIFY(gone.waitForStarted());
            const qint64 pid = gone.processId();
            QVERIFY(gone.waitForFinished());
            QFile lock(path);
            QVERIFY(lock.open(QIODevice::WriteOnly));
            lock.write(QByteArray::number(pid) + "\n\n\n"); // the holder's number, as QLockFile writes it
        }
        {
            QFile lock(path); // held for a day
            QVERIFY(lock.open(QIODevice::ReadWrite));
            QVERIFY(
                lock.setFileTime(QDateTime::currentDateTime().addSecs(-24 * 3600), QFileDevice::FileModificationTime));
        }

        const std::atomic<bool> cancelled{true}; // so that a wait ends at once
        bool taken = false;
        try {
            DriverCache::Lock held(driverCache, cancelled);
            taken = true;
        } catch (const WebDriverError &error) {
            QCOMPARE(error.code(), std::string("cancelled"));
        }
        QCOMPARE(taken, !holderLives);
    }

    void driverRefusingTheBrowserIsReplaced()
    {
        // No browser on PATH, so its version is unknown until the driver names it in its refusal.
        QFile::remove(bin->filePath("chromium"));
        putScript("chromedriver",
                  "case \"$1\" in --version) echo 'ChromeDriver 100.0.4896.60';; *) exec " FAKE_CHROMEDRIVER
                  " \"$@\";; esac");
        qputenv("FAKE_DRIVER_BROWSER", version.toLatin1());
        startsWith(cachedDriver());
        qunsetenv("FAKE_DRIVER_BROWSER");
        QCOMPARE(cacheContents(), QStringList{version});
    }
};

QTEST_MAIN(TestDriverFetch)
#include "test_driver_fetch.moc"
