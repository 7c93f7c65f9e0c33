#include "FolderAccess.h"

#include "automation/AutomationErrors.h"
#include "automation/driver/BrowserArguments.h"
#include "automation/system/ProfileFolder.h"

#include <QtTest>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

// The profile holds the signed-in session: a folder the program creates for it admits only the
// operator, and one that already exists is not touched.
class TestProfileFolder : public QObject {
    Q_OBJECT

    QTemporaryDir parent;

private slots:
    void createdForTheOperatorAlone_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addRow("folder") << "profile";
        QTest::addRow("folder with missing parents") << "a/b/profile";
        QTest::addRow("non-ASCII name") << QString::fromUtf8("profil ë");
    }

    void createdForTheOperatorAlone()
    {
        QFETCH(QString, relative);
        const QString folder = QDir::toNativeSeparators(parent.filePath(relative));
        QCOMPARE(QString::fromStdString(profileArgumentFor(folder.toStdString())),
                 QStringLiteral("user-data-dir=") + folder);
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(folderaccess::othersWithAccess(folder), QString());
        // The operator can use it.
        QFile file(QDir(folder).filePath(QStringLiteral("Cookies")));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    // Without a folder named, the profile lives in the operator's home, created the same way.
    void defaultFolderIsInTheHome()
    {
#ifdef Q_OS_WIN
        QSKIP("the default folder is a fixed path on Windows");
#else
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        const std::string argument = defaultProfileArgument();
        qputenv("HOME", oldHome);
        const QString folder = home.filePath(QStringLiteral("tolvarek"));
        QCOMPARE(QString::fromStdString(argument), QStringLiteral("user-data-dir=") + folder);
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(folderaccess::othersWithAccess(folder), QString());
#endif
    }

    void existingFolderStaysAsItIs()
    {
        const QString folder = QDir::toNativeSeparators(parent.filePath(QStringLiteral("shared")));
        QVERIFY(folderaccess::createOpenFolder(folder));
        const QString before = folderaccess::othersWithAccess(folder);
        QVERIFY(!before.isEmpty());
        profileArgumentFor(folder.toStdString());
        QCOMPARE(folderaccess::othersWithAccess(folder), before);
    }

    void uncreatableFolderIsAClearError()
    {
        QFile file(parent.filePath(QStringLiteral("a file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QString folder = QDir::toNativeSeparators(parent.filePath(QStringLiteral("a file/profile")));
        try {
            profileArgumentFor(folder.toStdString());
            QFAIL("no error");
        } catch (const WebDriverError &error) {
            QVERIFY2(QString::fromStdString(error.what()).contains(folder), error.what());
        }
    }

    // The lock a running browser keeps in its profile, as Chromium writes it on POSIX: a link to
    // "<host>-<pid>". Only a browser still running on this host holds the profile.
    void lockOfARunningBrowser_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("process");
        QTest::addColumn<bool>("held");
        QTest::addRow("no lock") << ""
                                 << "" << false;
        QTest::addRow("a running browser here") << "this"
                                                << "browser" << true;
        QTest::addRow("a browser on another host") << "other"
                                                   << "browser" << false;
        QTest::addRow("a process that has ended") << "this"
                                                  << "ended" << false;
        QTest::addRow("its number now another program's") << "this"
                                                          << "other program" << false;
    }

    void lockOfARunningBrowser()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows' browser locks its profile by an open file");
#else
        QFETCH(QString, host);
        QFETCH(QString, process);
        QFETCH(bool, held);
        QTemporaryDir profile;
        QTemporaryDir programs;
        // A program whose name says browser, as the browser's own process name does.
        const QString browser = programs.filePath(QStringLiteral("chromium-stub"));
        QVERIFY(QFile::link(QStringLiteral("/bin/sleep"), browser));
        QProcess running;
        qint64 pid = QCoreApplication::applicationPid();
        if (process != QLatin1String("other program")) {
            running.start(browser, {QStringLiteral("600")});
            QVERIFY(running.waitForStarted());
            pid = running.processId();
            if (process == QLatin1String("ended")) {
                running.kill();
                QVERIFY(running.waitForFinished());
            }
        }
        char name[256] = {};
        QVERIFY(::gethostname(name, sizeof name - 1) == 0);
        const QString lockHost = host == QLatin1String("this") ? QString::fromLocal8Bit(name)
                                                               : QStringLiteral("elsewhere");
        if (!host.isEmpty())
            QVERIFY(QFile::link(QStringLiteral("%1-%2").arg(lockHost).arg(pid),
                                profile.filePath(QStringLiteral("SingletonLock"))));
        const QString holder = QString::fromStdString(profileHolder(profile.path().toStdString()));
        QCOMPARE(holder, held ? QStringLiteral("process %1").arg(pid) : QString());
        running.kill();
        running.waitForFinished();
#endif
    }
};

QTEST_APPLESS_MAIN(TestProfileFolder)
#include "test_profile_folder.moc"
