#include "FakeWebClient.h"
#include "TestSupport.h"

#include "automation/AutomationErrors.h"
#include "automation/driver/BrowserArguments.h"
#include "automation/driver/DriverChoice.h"
#include "automation/page/PageElements.h"
#include "automation/webdriver/BrowserSession.h"

#include <QtTest>

#include <unistd.h>

#include <csignal>
#include <fstream>

using namespace testsupport;

namespace {

const char *const kWaitPage = R"HTML(<!doctype html><html><body>
<span id="hidden" class="later" style="display:none">hidden</span>
<button id="disabled" disabled>disabled</button>
<div id="box"><p id="text">Hello <b>there</b></p><input id="field"></div>
<script>
  const after = Number(new URLSearchParams(location.search).get('after') || -1);
  if (after >= 0) setTimeout(() => {
    document.body.insertAdjacentHTML('beforeend', '<span id="late" class="late-class">late</span>');
  }, after);
</script>
</body></html>)HTML";

} // namespace

class TestBrowserSession : public QObject {
    Q_OBJECT

    FakeWebClient web;
    const page::Contract contract = page::builtInContract();
    QTemporaryDir profile;
    std::unique_ptr<BrowserSession> session;

    std::unique_ptr<BrowserSession> startSession()
    {
        return std::make_unique<BrowserSession>(browserArguments(profileArgumentFor(profile.path().toStdString())),
                                                web.baseAddress(), installedDriver());
    }

    // The page's waits, over one locator.
    PageElements elements() { return PageElements(*session, contract); }
    static page::Control control(page::By by, const QString &target)
    {
        return page::Control{"target", {page::Locator(by, target.toStdString())}};
    }

    void openWaitPage(int appearAfterMs = -1)
    {
        session->navigate(web.baseAddress() + "/page/wait?after=" + std::to_string(appearAfterMs));
    }

private slots:
    void initTestCase()
    {
        web.addPage("wait", kWaitPage);
        session = startSession();
    }

    void cleanupTestCase()
    {
        session.reset();
        QVERIFY(waitUntilGone(profile.path()).isEmpty());
    }

    void browserRunsWithItsArguments()
    {
        const qint64 driver = session->driverProcessId();
        const QList<qint64> browsers = childProcesses(driver);
        QVERIFY(!browsers.isEmpty());
        const QStringList arguments = commandLine(browsers.first());
        for (const char *expected :
             {"--silent", "--disable-notifications", "--disable-infobars", "--disable-popup-blocking"})
            QVERIFY2(arguments.contains(QString::fromLatin1(expected)), expected);
        // Without its sandbox only where it cannot have one: as root.
        QCOMPARE(arguments.contains(QStringLiteral("--no-sandbox")), ::geteuid() == 0);
        QVERIFY(arguments.contains(QStringLiteral("--user-data-dir=") + profile.path()));
        QCOMPARE(QString::fromStdString(session->capabilities()["chrome"].value("userDataDir", "")), profile.path());
    }

    void sessionRequestHoldsTheArgumentsInOrder()
    {
        // The browser's own command line is sorted by the driver, so read the order from the request.
        QTemporaryDir folder;
        QFile::link(QStringLiteral(FAKE_CHROMEDRIVER), folder.filePath(QStringLiteral("chromedriver")));
        const QString log = folder.filePath(QStringLiteral("session.json"));
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", folder.path().toLocal8Bit() + ':' + oldPath);
        qputenv("FAKE_DRIVER_LOG", log.toLocal8Bit());
        try {
            BrowserSession refused(browserArguments("user-data-dir=/some/profile"), web.baseAddress(),
                                   installedDriver());
            QFAIL("the stand-in driver refuses every session");
        } catch (const WebDriverError &error) {
            QCOMPARE(QString::fromStdString(error.code()), QStringLiteral("session not created"));
            QVERIFY(QString::fromLatin1(error.what()).contains(QStringLiteral("only supports Chrome version")));
        }
        qputenv("PATH", oldPath);
        // The refused driver ran from the folder's link: nothing started from there is left.
        QTRY_VERIFY(descendants(folder.path()).isEmpty());

        std::ifstream file(log.toStdString());
        const auto request = nlohmann::json::parse(file);
        const auto args = request["capabilities"]["alwaysMatch"]["goog:chromeOptions"]["args"];
        QCOMPARE(args.get<std::vector<std::string>>(), browserArguments("user-data-dir=/some/profile"));
    }

    void theSandboxIsOffOnlyWhenItMustBe_data()
    {
        QTest::addColumn<bool>("sandboxed");
        QTest::addColumn<QStringList>("arguments");
        QTest::addRow("sandboxed") << true
                                   << QStringList{"--silent", "--disable-notifications", "--disable-infobars",
                                                  "--disable-popup-blocking", "user-data-dir=/p"};
        QTest::addRow("as root") << false
                                 << QStringList{"--silent",     "--disable-notifications",  "--disable-infobars",
                                                "--no-sandbox", "--disable-popup-blocking", "user-data-dir=/p"};
    }

    void theSandboxIsOffOnlyWhenItMustBe()
    {
        QFETCH(bool, sandboxed);
        QFETCH(QStringList, arguments);
        QStringList made;
        for (const std::string &argument : browserArguments("user-data-dir=/p", sandboxed))
            made << QString::fromStdString(argument);
        QCOMPARE(made, arguments);
        QCOMPARE(browserArguments("user-data-dir=/p") == browserArguments("user-data-dir=/p", false), ::geteuid() == 0);
    }

    void waitsReactToChangesAndTimeOut_data()
    {
        // clang-format off
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("appearAfterMs");
        QTest::addColumn<double>("timeout");
        QTest::addColumn<bool>("found");
        QTest::addRow("present at once") << "present" << "later" << -1 << 0.0 << true;
        QTest::addRow("hidden is present") << "present" << "later" << -1 << 0.5 << true;
        QTest::addRow("hidden is not clickable") << "clickable" << "#hidden" << -1 << 0.3 << false;
        QTest::addRow("disabled is not clickable") << "clickable" << "#disabled" << -1 << 0.3 << false;
        QTest::addRow("clickable once it appears") << "clickable" << "#late" << 400 << 5.0 << true;
        QTest::addRow("present once it appears") << "present" << "late-class" << 400 << 5.0 << true;
        QTest::addRow("never appears") << "clickable" << "#late" << -1 << 0.7 << false;
        QTest::addRow("appears after the time-out") << "present" << "late-class" << 1500 << 0.5 << false;
        QTest::addRow("zero time-out still looks once") << "clickable" << "#text" << -1 << 0.0 << true;
        // clang-format on
    }

    void waitsReactToChangesAndTimeOut()
    {
        QFETCH(QString, condition);
        QFETCH(QString, target);
        QFETCH(int, appearAfterMs);
        QFETCH(double, timeout);
        QFETCH(bool, found);
        QElapsedTimer timer; // started before the page's own timer
        timer.start();
        openWaitPage(appearAfterMs);
        bool timedOut = false;
        try {
            if (condition == QLatin1String("present"))
                elements().waitUntilPresent(control(page::By::ClassName, target), timeout);
            else
                elements().waitUntilClickable(control(page::By::CssSelector, target), timeout);
        } catch (const TimeoutError &) {
            timedOut = true;
        }
        QCOMPARE(!timedOut, found);
        if (timedOut)
            QVERIFY2(timer.elapsed() >= timeout * 1000, qPrintable(QString::number(timer.elapsed())));
        else if (appearAfterMs >= 0)
            QVERIFY2(timer.elapsed() >= appearAfterMs, qPrintable(QString::number(timer.elapsed())));
    }

    void elementOperations()
    {
        openWaitPage();
        const Element text = session->findElement(Selector::css("#text"));
        QCOMPARE(session->textOf(text), std::string("Hello there"));
        const Element box = session->parentOf(text);
        QCOMPARE(session->runScript("return arguments[0].id;", {{{"element-6066-11e4-a52e-4f735466cecf", box.id}}}),
                 nlohmann::json("box"));
        const Element field = session->findElement(Selector::css("#field"));
        session->click(field);
        session->typeInto(field, "typed é");
        QCOMPARE(session->runScript("return document.getElementById('field').value;"), nlohmann::json("typed é"));
        const Element byClass = session->findElement(selectorOf({page::By::ClassName, "later"}));
        QCOMPARE(session->textOf(byClass), std::string()); // hidden: no visible text
    }

    void missingElementIsNotATimeout()
    {
        openWaitPage();
        try {
            session->findElement(Selector::css("#nothing"));
            QFAIL("found an element that does not exist");
        } catch (const WebDriverError &error) {
            QCOMPARE(QString::fromStdString(error.code()), QStringLiteral("no such element"));
        }
    }

    void invalidSelectorEndsAWaitAtOnce()
    {
        openWaitPage();
        // Far below the wait's time: the selector's error ends it, as a time-out would not.
        QElapsedTimer timer;
        timer.start();
        QVERIFY_EXCEPTION_THROWN(elements().waitUntilClickable(control(page::By::CssSelector, "span["), 120.0),
                                 WebDriverError);
        QVERIFY(timer.elapsed() < 60000);
    }

    void profilePersistsFromOneRunToTheNext()
    {
        session->navigate(web.baseAddress());
        session->runScript("localStorage.setItem('kept', 'from the first run');");
        session.reset();
        session = startSession();
        QCOMPARE(session->runScript("return localStorage.getItem('kept');"), nlohmann::json("from the first run"));
    }

    void browserClosedByHand()
    {
        const QList<qint64> browsers = childProcesses(session->driverProcessId());
        QVERIFY(!browsers.isEmpty());
        ::kill(pid_t(browsers.first()), SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(childProcesses(session->driverProcessId()).isEmpty(), 5000);

        // A gone browser fails a wait at once, far below the wait's own time.
        QElapsedTimer timer;
        timer.start();
        QVERIFY_EXCEPTION_THROWN(elements().waitUntilClickable(control(page::By::CssSelector, "#late"), 120.0),
                                 WebDriverError);
        QVERIFY_EXCEPTION_THROWN(session->navigate(web.baseAddress()), WebDriverError);
        QVERIFY(timer.elapsed() < 60000);
        const qint64 driver = session->driverProcessId();
        session->endSession();
        QVERIFY(commandLine(driver).isEmpty());
        QVERIFY(waitUntilGone(profile.path()).isEmpty());
        session = startSession();
    }
};

QTEST_GUILESS_MAIN(TestBrowserSession)
#include "test_browser_session.moc"
