#include "FolderAccess.h"

#include "automation/AutomationErrors.h"
#include "automation/driver/BrowserArguments.h"
#include "automation/system/ProfileFolder.h"

#include <QtTest>

#ifndef Q_OS_WIN
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A Unix socket listening at `path`, as a running browser's in its temporary folder. close()
// leaves the socket's file behind with no one listening, as a browser that was killed does.
class Listener {
public:
    explicit Listener(const QString &path)
        : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path);
        listening_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0
            && ::listen(fd_, 4) == 0;
    }
    ~Listener() { close(); }
    Listener(const Listener &) = delete;
    Listener &operator=(const Listener &) = delete;

    bool listening() const { return listening_; }
    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
    bool listening_ = false;
};

} // namespace
#endif

// The profile holds the signed-in session: a folder the program creates for it admits only the
// operator, and one that already exists is used only when it admits only the operator.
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

    // A folder that is there already is used only when it is the operator's alone. Otherwise the
    // operator is told what was found, and the folder is left as it is.
    void existingFolderMustBeTheOperatorsAlone_data()
    {
        QTest::addColumn<QString>("made");
        QTest::addColumn<QString>("said"); // in the message; empty when the folder is used
#ifdef Q_OS_WIN
        const QString open = QStringLiteral("can be opened by other users (Everyone");
#else
        const QString open = QStringLiteral("can be opened by other users (mode 0755)");
#endif
        QTest::addRow("the operator's own") << "own"
                                            << "";
        QTest::addRow("open to others") << "open" << open;
        QTest::addRow("another user's") << "another user's"
                                        << "belongs to another user (";
        QTest::addRow("a link to a folder of the operator's") << "link"
                                                              << "is a symbolic link";
        QTest::addRow("a file") << "file"
                                << "is a file, not a folder";
    }

    void existingFolderMustBeTheOperatorsAlone()
    {
        QFETCH(QString, made);
        QFETCH(QString, said);
        const QString folder = QDir::toNativeSeparators(parent.filePath(QTest::currentDataTag()));
        if (made == QLatin1String("own")) {
            createPrivateFolder(folder.toStdString());
        } else if (made == QLatin1String("open")) {
            QVERIFY(folderaccess::createOpenFolder(folder));
        } else if (made == QLatin1String("another user's")) {
            createPrivateFolder(folder.toStdString());
            const QString notHere = folderaccess::giveToAnotherUser(folder);
            if (!notHere.isEmpty())
                QSKIP(qPrintable(notHere));
        } else if (made == QLatin1String("link")) {
            const QString target = folder + QStringLiteral(" target");
            createPrivateFolder(target.toStdString());
            const QString notHere = folderaccess::linkToFolder(target, folder);
            if (!notHere.isEmpty())
                QSKIP(qPrintable(notHere));
        } else {
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString before = folderaccess::othersWithAccess(folder);
        try {
            QCOMPARE(QString::fromStdString(profileArgumentFor(folder.toStdString())),
                     QStringLiteral("user-data-dir=") + folder);
            QVERIFY2(said.isEmpty(), "the folder was used");
        } catch (const PrivateFolderError &error) {
            const QString text = QString::fromStdString(error.what());
            QVERIFY2(!said.isEmpty(), qPrintable(text));
            QVERIFY2(text.startsWith(folder + QLatin1Char(' ')), qPrintable(text));
            QVERIFY2(text.contains(said), qPrintable(text));
        }
        QCOMPARE(folderaccess::othersWithAccess(folder), before);
    }

    // An own folder that only others' bits keep from being private is made private by one command.
    void openFolderNamesTheCommandThatMakesItPrivate()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows has no mode bits");
#else
        const QString folder = parent.filePath(QStringLiteral("group's too"));
        QVERIFY(folderaccess::createOpenFolder(folder));
        QVERIFY(::chmod(folder.toLocal8Bit().constData(), 0750) == 0);
        try {
            createPrivateFolder(folder.toStdString());
            QFAIL("no error");
        } catch (const PrivateFolderError &error) {
            const QString text = QString::fromStdString(error.what());
            QVERIFY2(text.contains(QStringLiteral("(mode 0750)")), qPrintable(text));
            const QString quoted = QLatin1Char('\'')
                + QString(folder).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
            QVERIFY2(text.contains(QStringLiteral("chmod 700 ") + quoted), qPrintable(text));
        }
#endif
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
    // "<host>-<pid>", beside a link to the socket it listens on in a temporary folder. Only a
    // browser on this host that answers there holds the profile. The process the lock names
    // proves nothing: after a crash or a power cut its number may be any process's, a browser's
    // too ("browser": a program named as the browser's own process is).
    void lockOfARunningBrowser_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("process");
        QTest::addColumn<QString>("socket");
        QTest::addColumn<bool>("held");
        // clang-format off
        QTest::addRow("no lock") << "" << "" << "none" << false;
        QTest::addRow("a running browser here") << "this" << "browser" << "listening" << true;
        QTest::addRow("a browser on another host") << "other" << "browser" << "listening" << false;
        QTest::addRow("a process that has ended") << "this" << "ended" << "dangling" << false;
        QTest::addRow("its number now another program's") << "this" << "other program" << "refused" << false;
        QTest::addRow("its number now a browser's, no one listening") << "this" << "browser" << "refused" << false;
        QTest::addRow("its number now a browser's, its socket's folder gone") << "this" << "browser" << "dangling"
                                                                              << false;
        QTest::addRow("its number now a browser's, no socket") << "this" << "browser" << "none" << false;
        QTest::addRow("answering, whatever has its number") << "this" << "other program" << "listening" << true;
        // clang-format on
    }

    void lockOfARunningBrowser()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows' browser locks its profile by an open file");
#else
        QFETCH(QString, host);
        QFETCH(QString, process);
        QFETCH(QString, socket);
        QFETCH(bool, held);
        QTemporaryDir profile;
        QTemporaryDir programs;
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

        QTemporaryDir socketFolder;
        const QString socketPath = socketFolder.filePath(QStringLiteral("SingletonSocket"));
        Listener listener(socketPath);
        QVERIFY(listener.listening());
        if (socket == QLatin1String("refused"))
            listener.close();
        if (socket == QLatin1String("dangling"))
            QVERIFY(socketFolder.remove());
        if (socket != QLatin1String("none"))
            QVERIFY(QFile::link(socketPath, profile.filePath(QStringLiteral("SingletonSocket"))));

        const QString holder = QString::fromStdString(profileHolder(profile.path().toStdString()));
        QCOMPARE(holder, held ? QStringLiteral("process %1").arg(pid) : QString());
        running.kill();
        running.waitForFinished();
#endif
    }
};

QTEST_APPLESS_MAIN(TestProfileFolder)
#include "test_profile_folder.moc"
