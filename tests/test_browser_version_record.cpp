#include "automation/driver/DriverChoice.h"

#include <QtTest>

// The browser's version is asked once per update: the driver choice at every start reads it
// from the record, and asks the browser again only when its program changed. PATH holds only a
// stand-in browser that counts how often it is asked.
class TestBrowserVersionRecord : public QObject {
    Q_OBJECT

    QByteArray path;
    std::unique_ptr<QTemporaryDir> bin;
    std::unique_ptr<QTemporaryDir> cache;

    QString browser() const { return bin->filePath(QStringLiteral("chromium")); }
    QString runs() const { return bin->filePath(QStringLiteral("runs")); }

    // A browser that says `version` and adds a line to the runs file each time it is started.
    void putBrowser(const QByteArray &version)
    {
        QFile script(browser());
        QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write("#!/bin/sh\necho run >> '" + runs().toLocal8Bit() + "'\necho 'Chromium " + version + "'\n");
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));
    }

    int timesAsked() const
    {
        QFile file(runs());
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
    }

    QString chosenVersion() const
    {
        BrowserSettings settings;
        settings.driverCacheFolder = cache->path().toStdString();
        settings.driverIndexAddress = "https://127.0.0.1:1/"; // never asked: choosing is offline
        const DriverChoice choice = chooseDriver(settings);
        return QString::fromStdString(choice.browserVersion.text());
    }

private slots:
    void initTestCase() { path = qgetenv("PATH"); }

    void init()
    {
        bin = std::make_unique<QTemporaryDir>();
        cache = std::make_unique<QTemporaryDir>();
        qputenv("PATH", bin->path().toLocal8Bit());
    }

    void cleanup() { qputenv("PATH", path); }

    void askedOnceUntilTheBrowserChanges_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addRow("updated: another size") << "size";
        QTest::addRow("updated: same size, another time") << "time";
    }

    void askedOnceUntilTheBrowserChanges()
    {
        QFETCH(QString, change);
        putBrowser("120.0.6099.109");
        QCOMPARE(chosenVersion(), QStringLiteral("120.0.6099.109"));
        QCOMPARE(timesAsked(), 1);
        QCOMPARE(chosenVersion(), QStringLiteral("120.0.6099.109"));
        QCOMPARE(timesAsked(), 1); // the second start read the record

        QFileInfo before(browser());
        const QDateTime modified = before.lastModified();
        if (change == QLatin1String("size")) {
            putBrowser("121.0.6167.85");
        } else {
            putBrowser("121.0.6099.109"); // as long as before
            QCOMPARE(QFileInfo(browser()).size(), before.size());
        }
        // The same time to the millisecond as before, except where the time is the change.
        QFile file(browser());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(change == QLatin1String("time") ? modified.addSecs(-3600) : modified,
                                 QFileDevice::FileModificationTime));
        file.close();

        const QString updated = change == QLatin1String("size") ? "121.0.6167.85" : "121.0.6099.109";
        QCOMPARE(chosenVersion(), updated);
        QCOMPARE(timesAsked(), 2);
        QCOMPARE(chosenVersion(), updated);
        QCOMPARE(timesAsked(), 2);
    }
};

QTEST_APPLESS_MAIN(TestBrowserVersionRecord)
#include "test_browser_version_record.moc"
