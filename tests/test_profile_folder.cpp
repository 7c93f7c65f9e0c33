#include "FolderAccess.h"

#include "automation/AutomationErrors.h"
#include "automation/driver/BrowserArguments.h"

#include <QtTest>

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
};

QTEST_APPLESS_MAIN(TestProfileFolder)
#include "test_profile_folder.moc"
