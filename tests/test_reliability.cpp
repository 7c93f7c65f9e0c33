#include "FakeWebClient.h"
#include "OpenWindow.h"
#include "TestSupport.h"

#include "app/Application.h"
#include "app/window/QuestionBox.h"
#include "app/window/UnreachablePageQuestion.h"
#include "automation/AutomationErrors.h"
#include "automation/driver/BrowserArguments.h"
#include "automation/driver/DriverChoice.h"
#include "automation/system/LoopbackPort.h"

#include <QtTest>
#include <QtWidgets>

#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace testsupport;

namespace {

// Everything written to file descriptors 1 and 2 while it lives, by anyone in this process.
class OutputCapture {
public:
    OutputCapture()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        file_.open();
        savedOut_ = dup(1);
        savedErr_ = dup(2);
        dup2(file_.handle(), 1);
        dup2(file_.handle(), 2);
    }
    ~OutputCapture() { restore(); }

    QString text()
    {
        restore();
        QFile file(file_.fileName());
        file.open(QIODevice::ReadOnly);
        return QString::fromLocal8Bit(file.readAll());
    }

private:
    void restore()
    {
        if (savedOut_ < 0)
            return;
        std::cout.flush();
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(savedOut_, 1);
        dup2(savedErr_, 2);
        close(savedOut_);
        close(savedErr_);
        savedOut_ = savedErr_ = -1;
    }

    QTemporaryFile file_;
    int savedOut_ = -1;
    int savedErr_ = -1;
};

// The local addresses on which a process listens for TCP connections (Linux /proc).
QStringList listeningAddresses(qint64 pid)
{
    QSet<QString> inodes;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo &fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = fd.symLinkTarget().isEmpty() ? QFile::symLinkTarget(fd.filePath()) : fd.symLinkTarget();
        const QString name = QFileInfo(target).fileName();
        if (name.startsWith(QLatin1String("socket:[")))
            inodes << name.mid(8, name.size() - 9);
    }
    QStringList addresses;
    for (const QString &table : {QStringLiteral("/proc/net/tcp"), QStringLiteral("/proc/net/tcp6")}) {
        QFile file(table);
        file.open(QIODevice::ReadOnly);
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() > 9 && fields[3] == "0A" && inodes.contains(QString::fromLatin1(fields[9])))
                addresses << QString::fromLatin1(fields[1]);
        }
    }
    return addresses;
}

} // namespace

class TestReliability : public QObject {
    Q_OBJECT

    FakeWebClient web;
    // For the cases that neither end the browser nor quit: one with the fake web client, one
    // whose base address is a chat page itself.
    std::unique_ptr<OpenWindow> quick;
    std::unique_ptr<OpenWindow> dataPage;

private slots:
    void init() { web.clear(); }

    void startupFailures_data()
    {
        // clang-format off
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("message");
        QTest::addRow("no chromedriver on PATH") << "no driver" << "chromedriver was not found beside Quenvara or on PATH";
        QTest::addRow("old driver passed over, none fetched") << "old driver" << "which reports version 1.0.0.1";
        QTest::addRow("no browser the driver can start") << "no display" << "session not created";
        QTest::addRow("profile held by another Quenvara") << "profile in use" << "most likely another Quenvara";
        // clang-format on
    }

    void startupFailures()
    {
        QFETCH(QString, situation);
        QFETCH(QString, message);
        const QByteArray path = qgetenv("PATH");
        const QByteArray display = qgetenv("DISPLAY");
        QTemporaryDir driverFolder;
        std::unique_ptr<OpenWindow> first;
        Settings settings = OpenWindow::quickSettings(web);
        QTemporaryDir profile;
        settings.profileFolder = profile.path().toStdString();
        QTemporaryDir runs;
        settings.runsFolder = runs.path().toStdString();
        QTemporaryDir noDrivers; // no driver kept by an earlier test
        settings.driverCacheFolder = noDrivers.path().toStdString();

        if (situation == QLatin1String("no driver")) {
            qputenv("PATH", pathWithoutChromedriver());
        } else if (situation == QLatin1String("old driver")) {
            QFile::link(QStringLiteral(FAKE_CHROMEDRIVER), driverFolder.filePath(QStringLiteral("chromedriver")));
            qputenv("PATH", driverFolder.path().toLocal8Bit() + ':' + path);
        } else if (situation == QLatin1String("no display")) {
            qunsetenv("DISPLAY"); // the browser inherits it through the driver
        } else {
            first = std::make_unique<OpenWindow>(OpenWindow::quickSettings(web));
            settings.profileFolder = first->profile.path().toStdString();
        }
        const QList<qint64> before = childProcesses(QCoreApplication::applicationPid());

        const StartupFailureCatcher failure;
        const int status = runQuenvara(settings);
        const QString shown = failure.text();
        qputenv("PATH", path);
        qputenv("DISPLAY", display);

        QCOMPARE(status, 1);
        QVERIFY2(shown.contains(message), qPrintable(shown));
        QVERIFY(childProcesses(QCoreApplication::applicationPid()) == before);
        if (first) {
            // The first program keeps its browser and works on.
            first->ui->driver->navigate(web.baseAddress() + "/group?header=6281211110009");
            QVERIFY(clickAndWait(*first->ui, first->ui->pushButton_4));
            QCOMPARE(first->ui->listView->count(), 1);
        } else {
            QVERIFY(waitUntilGone(profile.path()).isEmpty());
        }
    }

    void anUnreachablePageAsksToRetry_data()
    {
        QTest::addColumn<bool>("retry");
        QTest::addRow("Retry, once the page is back") << true;
        QTest::addRow("Quit") << false;
    }

    // Nothing listens where WhatsApp Web should be: the operator is asked, not told the browser
    // failed; Retry loads the page in the browser already open.
    void anUnreachablePageAsksToRetry()
    {
        QFETCH(bool, retry);
        const int port = freeLoopbackPort();
        Settings settings = OpenWindow::quickSettings(web);
        settings.baseAddress = "http://127.0.0.1:" + std::to_string(port);
        QTemporaryDir profile;
        settings.profileFolder = profile.path().toStdString();
        QTemporaryDir runs;
        settings.runsFolder = runs.path().toStdString();

        std::unique_ptr<FakeWebClient> back;
        QString problem;
        QList<qint64> helpersWhenAsked;
        QuestionBox::answerNext(
            UnreachablePageQuestion::kName,
            int(retry ? UnreachablePageQuestion::Answer::Retry : UnreachablePageQuestion::Answer::Quit),
            [&](const QString &asked) {
                problem = asked;
                helpersWhenAsked = childProcesses(QCoreApplication::applicationPid());
                if (retry)
                    back = std::make_unique<FakeWebClient>(port);
            });
        const StartupFailureCatcher failure;
        if (retry) {
            QWidget Form;
            Ui_Form ui(settings);
            prepareWindow(Form, ui);
            QVERIFY2(problem.contains(QStringLiteral("net::ERR_CONNECTION_REFUSED")), qPrintable(problem));
            QVERIFY(helpersWhenAsked.contains(ui.driver->driverProcessId())); // no new browser
            QVERIFY(!back->requests().empty());
            QVERIFY(ui.driver->isAlive());
        } else {
            QCOMPARE(runQuenvara(settings), 1);
            QVERIFY2(problem.contains(QStringLiteral("net::ERR_CONNECTION_REFUSED")), qPrintable(problem));
            QCOMPARE(failure.text(), QString()); // the question said why
            QVERIFY(waitUntilGone(profile.path()).isEmpty());
        }
    }

    void browserClosedWhileIdleComesBack_data()
    {
        // clang-format off
        QTest::addColumn<QString>("gone");
        QTest::addRow("browser closed by hand") << "browser";
        QTest::addRow("chromedriver killed") << "driver";
        // clang-format on
    }

    void browserClosedWhileIdleComesBack()
    {
        QFETCH(QString, gone);
        OpenWindow window(OpenWindow::quickSettings(web));
        Ui_Form &ui = *window.ui;
        const qint64 oldDriver = ui.driver->driverProcessId();
        if (gone == QLatin1String("browser")) {
            killBrowser(ui);
        } else {
            ::kill(pid_t(oldDriver), SIGKILL);
            QTRY_VERIFY(commandLine(oldDriver).isEmpty());
        }
        addNumbers(ui, {"6281", "6282"});
        ui.textEdit->setPlainText(QStringLiteral("after the restart"));
        ui.setAttachments({});

        QVERIFY(clickAndWait(ui, ui.pushButton_2));
        QCOMPARE(web.events("message").size(), size_t(2));
        QVERIFY2(dialogText(ui).startsWith(QStringLiteral("All 2 sent.")), qPrintable(dialogText(ui)));
        const qint64 newDriver = ui.driver->driverProcessId();
        QVERIFY(newDriver != oldDriver);
        QVERIFY(commandLine(oldDriver).isEmpty());
        // The same profile, so the operator stays signed in; the list and message are kept.
        QCOMPARE(QString::fromStdString(ui.driver->capabilities()["chrome"].value("userDataDir", "")),
                 window.profile.path());
        QCOMPARE(entriesOf(ui.listView), (QStringList{"6281", "6282"}));

        ui.quit->click();
        QTRY_VERIFY(commandLine(newDriver).isEmpty()); // ended off the window's thread
        QVERIFY(waitUntilGone(window.profile.path()).isEmpty());
    }

    void noNewBrowserIsExplainedAndTheWindowStays()
    {
        OpenWindow window(OpenWindow::quickSettings(web));
        Ui_Form &ui = *window.ui;
        killBrowser(ui);
        addNumbers(ui, {"6281"});
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", pathWithoutChromedriver());
        const bool ended = clickAndWait(ui, ui.pushButton_2);
        qputenv("PATH", path);
        QVERIFY(ended);
        QVERIFY2(dialogText(ui).contains(QStringLiteral("could not open the browser again")),
                 qPrintable(dialogText(ui)));
        QVERIFY2(dialogText(ui).contains(QStringLiteral("chromedriver was not found")), qPrintable(dialogText(ui)));
        QVERIFY(web.events("message").empty());
        QCOMPARE(entriesOf(ui.listView), QStringList{"6281"});
        QVERIFY(window.Form.isVisible());

        // With the driver back, the next Send Message goes through.
        ui.error_dialog->hide();
        QVERIFY(clickAndWait(ui, ui.pushButton_2));
        QCOMPARE(web.events("message").size(), size_t(1));
        ui.quit->click();
        QVERIFY(waitUntilGone(window.profile.path()).isEmpty());
    }

    void chromedriverKilledDuringARun()
    {
        OpenWindow window(OpenWindow::quickSettings(web));
        Ui_Form &ui = *window.ui;
        addNumbers(ui, {"6281", "6282", "6283"});
        const qint64 driver = ui.driver->driverProcessId();
        {
            DoWhen killer([&] { return !web.events("message").empty(); }, [&] { ::kill(pid_t(driver), SIGKILL); });
            QVERIFY(clickAndWait(ui, ui.pushButton_2));
        }
        const QString report = dialogText(ui);
        QVERIFY2(report.contains(QStringLiteral("chromedriver is no longer running")), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("of 3")), qPrintable(report));
        QVERIFY2(!report.contains(QStringLiteral("http://")), qPrintable(report));
        // The browser outlived its driver; Close Application still ends it.
        QVERIFY(!processesMatching(window.profile.path()).isEmpty());
        ui.quit->click();
        QVERIFY(waitUntilGone(window.profile.path()).isEmpty());
    }

    void driverThatStopsAnsweringIsNamedPlainly()
    {
        QTemporaryDir driverFolder;
        QFile::link(QStringLiteral(FAKE_CHROMEDRIVER), driverFolder.filePath(QStringLiteral("chromedriver")));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", driverFolder.path().toLocal8Bit() + ':' + path);
        qputenv("FAKE_DRIVER_MODE", "deaf");
        auto session = std::make_unique<BrowserSession>(browserArguments("user-data-dir=/nowhere"), web.baseAddress(),
                                                        installedDriver());
        qputenv("PATH", path);
        qunsetenv("FAKE_DRIVER_MODE");

        try {
            session->runScript("return 1;");
            QFAIL("a driver that does not listen answered");
        } catch (const WebDriverError &error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                     QStringLiteral("chromedriver did not answer: Couldn't connect to server"));
        }
        const qint64 driver = session->driverProcessId();
        QVERIFY(!commandLine(driver).isEmpty()); // it was not mistaken for a driver that ended
        session.reset();
        QVERIFY(commandLine(driver).isEmpty());
    }

    void browserClosedDuringAnImport()
    {
        Settings settings = OpenWindow::quickSettings(web);
        settings.groupHeaderTimeout = 120;
        OpenWindow window(settings);
        Ui_Form &ui = *window.ui;
        ui.driver->navigate(web.baseAddress() + "/group");
        QElapsedTimer timer;
        timer.start();
        {
            const qint64 driver = ui.driver->driverProcessId();
            DoWhen closer([&] { return timer.elapsed() > 500; },
                          [&] {
                              for (qint64 pid : childProcesses(driver))
                                  ::kill(pid_t(pid), SIGTERM);
                          });
            QVERIFY(clickAndWait(ui, ui.pushButton_4));
        }
        QVERIFY(timer.elapsed() < 60000); // ended by the failure, not by the wait's time-out
        QVERIFY2(dialogText(ui).contains(QStringLiteral("Load GroupNumber stopped")), qPrintable(dialogText(ui)));
        QCOMPARE(ui.listView->count(), 0);
    }

    void longMessages_data()
    {
        // clang-format off
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("sent");
        // The most WhatsApp takes, one character in eight encoded to six bytes: well within an
        // address.
        QTest::addRow("65,536 characters") << 65536 << true;
        QTest::addRow("one more") << 65537 << false;
        // clang-format on
    }

    void longMessages()
    {
        QFETCH(int, length);
        QFETCH(bool, sent);
        // The chat is the base address itself, since the fake server takes no address this long.
        Settings settings = OpenWindow::quickSettings(web);
        settings.baseAddress = "data:text/html;charset=utf-8," + page::percentEncode(FakeWebClient::chatPageHtml({}));
        Ui_Form &ui = *sharedWindow(dataPage, settings).ui;
        ui.driver->navigate(settings.baseAddress); // a fresh page: nothing the row before sent

        // Ending in a letter: what goes out is trimmed of blanks at its ends.
        const QString message = QString::fromUtf8("ab cd é\n").repeated(length / 8 + 1).left(length - 1) + 'x';
        ui.textEdit->setPlainText(message);
        addNumbers(ui, {"6281", "6282"});
        CoutCapture capture;
        QVERIFY(clickAndWait(ui, ui.pushButton_2));

        const nlohmann::json log = ui.driver->runScript("return window.sent || [];");
        if (sent) {
            QVERIFY2(log.size() == 1, log.dump().substr(0, 300).c_str()); // the last chat's page is still open
            const std::string text = FakeWebClient::queryValue(log[0]["query"].get<std::string>(), "text");
            QCOMPARE(QString::fromStdString(text), message);
            QVERIFY2(dialogText(ui).startsWith(QStringLiteral("All 2 sent.")), qPrintable(dialogText(ui)));
        } else {
            QCOMPARE(capture.text(), std::string()); // refused before the run: no pause, no chat
            QVERIFY2(log.empty(), log.dump().substr(0, 400).c_str());
            QCOMPARE(dialogText(ui),
                     QStringLiteral("The message is 65,537 characters long, and WhatsApp takes at "
                                    "most 65,536, so nothing was sent."));
        }
    }

    void driverListensOnLoopbackOnlyAndNoShellStartsIt()
    {
        OpenWindow &window = sharedWindow(quick, OpenWindow::quickSettings(web));
        const qint64 driver = window.ui->driver->driverProcessId();
        const QStringList addresses = listeningAddresses(driver);
        QVERIFY(!addresses.isEmpty());
        for (const QString &address : addresses) {
            const QString host = address.section(QLatin1Char(':'), 0, 0);
            const bool loopback = host == QLatin1String("0100007F") // 127.0.0.1
                || host == QLatin1String("00000000000000000000000001000000"); // ::1
            QVERIFY2(loopback, qPrintable(address));
        }
        // Started directly, not through a shell: our child, and the driver's own executable.
        QCOMPARE(parentProcess(driver), QCoreApplication::applicationPid());
        QCOMPARE(QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(driver))).fileName(),
                 QStringLiteral("chromedriver"));
    }

    void aRunWritesNothingButPauseLines()
    {
        OpenWindow &window = sharedWindow(quick, OpenWindow::quickSettings(web));
        Ui_Form &ui = *window.ui;
        web.setChat("6289", FakeWebClient::Chat{-1});
        addNumbers(ui, {"6281555", "6289"});
        ui.textEdit->setPlainText(QStringLiteral("secret words"));
        QTemporaryDir files;
        const QString attachment = files.filePath(QStringLiteral("secret-file.txt"));
        QFile file(attachment);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("secret") == 6);
        file.close();
        ui.setAttachments({attachment});

        OutputCapture capture;
        QVERIFY(clickAndWait(ui, ui.pushButton_2));
        const QString output = capture.text();

        QCOMPARE(web.events("message").size(), size_t(1));
        static const QRegularExpression pauseLine(QStringLiteral("^waiting for \\d+\\.\\d+ sec$"));
        const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        for (const QString &line : lines)
            QVERIFY2(pauseLine.match(line).hasMatch(), qPrintable(line));
        for (const QString &logFile : QDir(window.profile.path()).entryList({QStringLiteral("*.log")}))
            QFAIL(qPrintable(QStringLiteral("the browser writes a log: ") + logFile));
    }
};

QTEST_MAIN(TestReliability)
#include "test_reliability.moc"
