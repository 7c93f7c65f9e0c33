#include "automation/AutomationErrors.h"
#include "automation/driver/DriverFetch.h"
#include "automation/driver/InstalledBrowser.h"

#include <QSettings>
#include <QtTest>

// The Windows build knows the browser's version from chrome.exe's version resource (or Chrome's
// own note in the registry), and fetches the driver over HTTPS into its cache. Under Wine the
// browser is a stand-in chrome.exe and the index a stand-in served from Linux on loopback
// (QUENVARA_TEST_DRIVER_INDEX, "<address> <authority file>"); its driver is the Windows-built
// stand-in driver, which names version 120.0.6099.109.
namespace {

const char *const kBeacon = "HKEY_CURRENT_USER\\Software\\Google\\Chrome\\BLBeacon";

QString besideTests(const QString &name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

} // namespace

class TestDriverFetchWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folders;

    // Puts `program` as Chrome under the folder that `variable` names, the others empty.
    void installChrome(const QString &variable, const QString &program)
    {
        for (const char *name : {"PROGRAMFILES", "PROGRAMFILES(X86)", "LOCALAPPDATA"}) {
            const QString folder = folders->filePath(name);
            QVERIFY(QDir().mkpath(folder));
            qputenv(name, QDir::toNativeSeparators(folder).toLocal8Bit());
        }
        const QString target = folders->filePath(variable + "/Google/Chrome/Application");
        QVERIFY(QDir().mkpath(target));
        QVERIFY(QFile::copy(besideTests(program), target + "/chrome.exe"));
    }

private slots:
    void init()
    {
        folders = std::make_unique<QTemporaryDir>();
        QSettings(kBeacon, QSettings::NativeFormat).remove("version");
    }

    void browserVersion_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("beacon");
        QTest::addColumn<QString>("version");
        QTest::addRow("version resource, per-user install") << "LOCALAPPDATA"
                                                            << "stand_in_chrome.exe"
                                                            << ""
                                                            << "120.0.6099.109";
        QTest::addRow("version resource, wins over the beacon") << "PROGRAMFILES"
                                                                << "stand_in_chrome.exe"
                                                                << "119.0.6045.200"
                                                                << "120.0.6099.109";
        QTest::addRow("no version resource: the beacon") << "PROGRAMFILES(X86)"
                                                         << "stand_in_driver_windows.exe"
                                                         << "121.0.6167.85"
                                                         << "121.0.6167.85";
        QTest::addRow("neither") << "PROGRAMFILES"
                                 << "stand_in_driver_windows.exe"
                                 << ""
                                 << "";
    }

    void browserVersion()
    {
        QFETCH(QString, folder);
        QFETCH(QString, program);
        QFETCH(QString, beacon);
        QFETCH(QString, version);
        installChrome(folder, program);
        if (!beacon.isEmpty())
            QSettings(kBeacon, QSettings::NativeFormat).setValue("version", beacon);

        const QString found = QString::fromStdString(installedbrowser::find());
        QCOMPARE(QDir::fromNativeSeparators(found),
                 folders->filePath(folder + "/Google/Chrome/Application/chrome.exe"));
        QCOMPARE(QString::fromStdString(installedbrowser::readVersion(found.toStdString())), version);
    }

    void fetchedOverHttpsAndCached()
    {
        const QStringList index = qEnvironmentVariable("QUENVARA_TEST_DRIVER_INDEX").split(' ');
        if (index.size() != 2)
            QSKIP("no driver index stand-in (QUENVARA_TEST_DRIVER_INDEX)");
        installChrome("LOCALAPPDATA", "stand_in_chrome.exe");
        QTemporaryDir cache;
        BrowserSettings settings;
        settings.driverIndexAddress = index.at(0).toStdString();
        // No authority file: the build's own trust, Windows' certificate store, decides. Under
        // Wine its Schannel accepts any certificate (the stand-in's too); with a file named,
        // libcurl's own check against it refused the stand-in's certificate under Wine.
        settings.driverCacheFolder = cache.path().toStdString();

        const QString expected = cache.filePath("win64/120.0.6099.109/chromedriver.exe");
        try {
            QCOMPARE(QDir::fromNativeSeparators(QString::fromStdString(provideDriver(settings))), expected);
            QVERIFY(QFileInfo(expected).size() > 0);

            // Again with nothing listening at the index: the cached driver, without the network.
            settings.driverIndexAddress = "https://127.0.0.1:1/";
            QCOMPARE(QDir::fromNativeSeparators(QString::fromStdString(provideDriver(settings))), expected);
        } catch (const WebDriverError &error) {
            QFAIL(error.what());
        }
    }
};

QTEST_MAIN(TestDriverFetchWindows)
#include "test_driver_fetch_windows.moc"
