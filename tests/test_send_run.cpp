#include "FakeWebClient.h"
#include "OpenWindow.h"
#include "TestSupport.h"

#include "automation/page/MessageSender.h"

#include <QtTest>
#include <QtWidgets>

#include <csignal>
#include <regex>
#include <thread>

using namespace testsupport;
using Chat = FakeWebClient::Chat;

namespace {

QStringList pauseLines(const std::string &output)
{
    return QString::fromStdString(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The pause lengths of the lines; fails the test on any line of another form.
QList<double> pauseLengths(const std::string &output)
{
    static const QRegularExpression form(QStringLiteral("^waiting for (\\d+\\.\\d+) sec$"));
    QList<double> lengths;
    for (const QString &line : pauseLines(output)) {
        const auto match = form.match(line);
        if (!match.hasMatch())
            return {-1};
        lengths << match.captured(1).toDouble();
    }
    return lengths;
}

} // namespace

class TestSendRun : public QObject {
    Q_OBJECT

    FakeWebClient web;
    QTemporaryDir files;
    std::unique_ptr<OpenWindow> window;

    Ui_Form &ui() { return *window->ui; }

    void setList(const QStringList &entries)
    {
        ui().clearlist();
        addNumbers(ui(), entries);
    }

    std::string send()
    {
        CoutCapture capture;
        if (!clickAndWait(ui(), ui().pushButton_2))
            QTest::qFail("the send run did not end", __FILE__, __LINE__);
        return capture.text();
    }

private slots:
    void init()
    {
        web.clear();
        sharedWindow(window, OpenWindow::quickSettings(web));
    }

    void pauseLineFormat_data()
    {
        // clang-format off
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("line");
        QTest::addRow("lower bound") << 3.32 << "waiting for 3.32 sec";
        QTest::addRow("whole number keeps a decimal") << 5.0 << "waiting for 5.0 sec";
        QTest::addRow("shortest round trip") << 0.1 + 0.2 << "waiting for 0.30000000000000004 sec";
        QTest::addRow("long fraction") << 8.319999999999999 << "waiting for 8.319999999999999 sec";
        QTest::addRow("upper bound") << 8.32 << "waiting for 8.32 sec";
        // clang-format on
    }

    void pauseLineFormat()
    {
        QFETCH(double, seconds);
        QFETCH(QString, line);
        QCOMPARE(QString::fromStdString(pauseLine(seconds)), line);
    }

    void emptyListDoesNothing()
    {
        setList({});
        QCOMPARE(send(), std::string());
        for (const auto &request : web.requests())
            QVERIFY(request.target.rfind("/send", 0) != 0);
        QVERIFY(!ui().error_dialog->isVisible());
    }

    void sendsInOrderAndReportsTheSkipped()
    {
        web.setChat("6282", Chat{-1});
        web.setChat("6283", Chat{1500});
        setList({"6281", "6282", "6283"});
        const std::string output = send();
        QCOMPARE(phonesOf(web.events("message")), (QStringList{"6281", "6283"}));
        for (const auto &event : web.events("message"))
            QCOMPARE(event.text, std::string("Hello"));
        QCOMPARE(pauseLengths(output).size(), 2); // none for the skipped number
        const QStringList lines = dialogText(ui()).split(QLatin1Char('\n'));
        QCOMPARE(lines.mid(0, 3),
                 (QStringList{"The send run is done: 2 sent, 1 skipped.",
                              "WhatsApp took each message sent: 2 with one tick, 0 delivered, 0 read "
                              "so far. Check Delivery looks again later and tells who got them.",
                              "Skipped, not ready within 3 s (1): 6282"}));
    }

    void runWithoutSkipsSaysAllSent()
    {
        setList({"6281"});
        const QList<double> lengths = pauseLengths(send());
        QCOMPARE(lengths.size(), 1);
        QVERIFY(lengths[0] >= 0.05 && lengths[0] <= 0.1);
        QVERIFY2(dialogText(ui()).startsWith(QStringLiteral("All 1 sent.\nWhatsApp took each message sent: 1 with one "
                                                            "tick, 0 delivered, 0 read so far.")),
                 qPrintable(dialogText(ui())));
    }

    void fileGoesFirstForEveryNumber()
    {
        const QString path = files.filePath(QString::fromUtf8("price list ë.bin"));
        QByteArray bytes;
        for (int i = 0; i < 3000; ++i)
            bytes.append(char(i * 7));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        ui().setAttachments({path});
        setList({"6281", "6282"});

        const std::string output = send();
        QCOMPARE(pauseLengths(output).size(), 4);
        const auto events = web.events();
        QStringList order;
        for (const auto &event : events)
            order << QString::fromStdString(event.kind + " " + event.phone);
        QCOMPARE(order, (QStringList{"file 6281", "message 6281", "file 6282", "message 6282"}));
        for (const auto &event : web.events("file")) {
            QCOMPARE(QString::fromStdString(event.fileName), QString::fromUtf8("price list ë.bin"));
            QCOMPARE(QByteArray::fromStdString(event.fileBytes), bytes);
            QCOMPARE(event.text, std::string()); // no caption: the message goes as its own
        }
    }

    // A file missing at Send sends nothing; one that goes missing during the run stops it there.
    void vanishedAttachmentStopsTheRun()
    {
        const QString path = files.filePath(QStringLiteral("gone.pdf"));
        ui().setAttachments({path});
        setList({"6281", "6282"});
        QCOMPARE(send(), std::string());
        QVERIFY(web.events().empty());
        QVERIFY2(dialogText(ui()).contains(QStringLiteral("gone.pdf cannot be sent: it does not exist")),
                 qPrintable(dialogText(ui())));

        ui().error_dialog->clear();
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("%PDF") == 4);
        file.close();
        DoWhen remove([&] { return web.events("message").size() == 1; }, [&] { QFile::remove(path); });
        send();
        const QString report = dialogText(ui());
        QVERIFY2(report.contains(QStringLiteral("stopped at entry 2 of 2 (6282)")), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("gone.pdf")), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("Before it: 1 sent, 0 skipped.")), qPrintable(report));
    }

    void textArrivesIntact_data()
    {
        // clang-format off
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("phoneReceived");
        QTest::addRow("blanks, line breaks, letters, emoji, signs")
            << "6281" << QString::fromUtf8("Hi there,\nline two é ü 中文 😀 & + # % 100%25 a=b?c/d") << "6281";
        QTest::addRow("entry with plus and blanks goes in unchanged") << "+62 812-34" << "x y" << "+62 812-34";
        QTest::addRow("ampersand in an entry cannot change the message")
            << "6281&text=evil" << "the message" << "6281&text=evil";
        QTest::addRow("hash in an entry cannot cut the address") << "6281#x" << "after the hash" << "6281#x";
        // The entry goes in as it is: a percent sequence in it reaches the page decoded.
        QTest::addRow("percent in an entry") << "6281%41" << "hi" << "6281A";
        // (A "?" goes in unchanged too, see the address table; this fake server refuses it.)
        QTest::addRow("slash in an entry") << "6281/2" << "hi" << "6281/2";
        // clang-format on
    }

    void textArrivesIntact()
    {
        QFETCH(QString, entry);
        QFETCH(QString, message);
        QFETCH(QString, phoneReceived);
        web.setChat(phoneReceived.toStdString(), Chat{});
        ui().textEdit->setPlainText(message);
        setList({entry});
        send();
        const auto sent = web.events("message");
        QVERIFY2(sent.size() == 1, qPrintable(dialogText(ui())));
        QCOMPARE(QString::fromStdString(sent[0].phone), phoneReceived);
        QCOMPARE(QString::fromStdString(sent[0].text), message);
    }

    void leavePageHandlerDoesNotBlockTheNextNumber()
    {
        // Without the before-unload script the handler runs when the page is left.
        web.setDefaultChat(Chat{0, -1, true});
        ui().driver->navigate(web.baseAddress() + "/send?phone=1&text=x");
        ui().driver->navigate(web.baseAddress());
        QTRY_COMPARE(web.events("beforeunload").size(), size_t(1));

        web.clear();
        web.setDefaultChat(Chat{0, -1, true});
        setList({"6281", "6282"});
        send();
        // A beacon of our own as the page is left comes after any the leave handler would send.
        ui().driver->runScript(
            "window.addEventListener('pagehide', () => navigator.sendBeacon('/log', '{\"event\": \"left\"}'));");
        ui().driver->navigate(web.baseAddress());
        QCOMPARE(phonesOf(web.events("message")), (QStringList{"6281", "6282"}));
        QTRY_COMPARE(web.events("left").size(), size_t(1));
        QCOMPARE(web.events("beforeunload").size(), size_t(0));
    }

    void probeEndsAPauseEarly()
    {
        Pacing slow;
        slow.pauseMinSeconds = slow.pauseMaxSeconds = 120.0;
        ui().setPacing(slow);
        web.setChat("6281", Chat{0, 200});
        setList({"6281"});
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(QString::fromStdString(send()), QStringLiteral("waiting for 120.0 sec\n"));
        QVERIFY2(timer.elapsed() < 60000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(phonesOf(web.events("message")), (QStringList{"6281"}));
    }

    // The program's own constants: a pause of 3.32 to 8.32 s, drawn anew for each click and
    // spent between the chat's opening and its send click; a settle second; a 10-second chat wait.
    void realConstants()
    {
        OpenWindow real(OpenWindow::realSettings(web));
        web.setChat("6289", Chat{-1});
        addNumbers(*real.ui, {"6281", "6282", "6289"});
        real.ui->textEdit->setPlainText(QStringLiteral("real pacing"));
        QElapsedTimer timer;
        timer.start();
        CoutCapture capture;
        QVERIFY(clickAndWait(*real.ui, real.ui->pushButton_2));
        const qint64 elapsed = timer.elapsed();
        const QList<double> lengths = pauseLengths(capture.text());
        QCOMPARE(lengths.size(), 2);
        for (double length : lengths)
            QVERIFY(length >= 3.32 && length <= 8.32);
        QVERIFY2(lengths[0] != lengths[1], "the same pause twice: the pauses are not drawn anew");
        const auto messages = web.events("message");
        QCOMPARE(phonesOf(messages), (QStringList{"6281", "6282"}));
        for (int index = 0; index < 2; ++index) {
            // Each pause lies between its chat's opening and the click that sent its message.
            const auto opened = chatOpenedAt(web, messages[size_t(index)].phone);
            QVERIFY(opened);
            QVERIFY(messages[size_t(index)].at - *opened >= std::chrono::duration_cast<FakeWebClient::Clock::duration>(
                        std::chrono::duration<double>(lengths[index])));
        }
        // The pauses, a settle second each, and the full 10-second wait for the skipped number.
        QVERIFY2(elapsed >= qint64((lengths[0] + lengths[1] + 2 + 10) * 1000), qPrintable(QString::number(elapsed)));
        QVERIFY2(dialogText(*real.ui).contains(QStringLiteral("Skipped, not ready within 10 s (1): 6289")),
                 qPrintable(dialogText(*real.ui)));
    }

    void browserClosedMidRun()
    {
        // A window of its own, whose chat wait outlasts anything the closer may take.
        Settings settings = OpenWindow::quickSettings(web);
        settings.chatTimeout = 120.0;
        OpenWindow own(settings);
        Ui_Form &ui = *own.ui;
        addNumbers(ui, {"6281", "6282", "6283"});
        const qint64 driverPid = ui.driver->driverProcessId();
        // Close the browser while the second chat opens, as an operator might. That chat never
        // becomes ready, so nothing can have gone to it before the browser is gone.
        web.setChat("6282", Chat{-1});
        const auto secondChatRequested = [this] {
            for (const auto &request : web.requests())
                if (request.target.find("phone=6282") != std::string::npos)
                    return true;
            return false;
        };
        std::thread closer([&] {
            for (int i = 0; i < 60000 && !secondChatRequested(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            for (qint64 pid : childProcesses(driverPid))
                ::kill(pid_t(pid), SIGTERM);
        });
        QVERIFY(clickAndWait(ui, ui.pushButton_2));
        closer.join();
        QCOMPARE(phonesOf(web.events("message")), (QStringList{"6281"}));
        const QString report = dialogText(ui);
        QVERIFY2(report.contains(QStringLiteral("stopped at entry 2 of 3 (6282)")), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("Before it: 1 sent, 0 skipped.")), qPrintable(report));

        // The window stays usable, and Close Application still ends everything.
        ui.pushButton_5->click();
        QCOMPARE(ui.listView->count(), 0);
        ui.quit->click();
        QTRY_VERIFY(commandLine(driverPid).isEmpty()); // ended off the window's thread
        QVERIFY(waitUntilGone(own.profile.path()).isEmpty());
    }
};

QTEST_MAIN(TestSendRun)
#include "test_send_run.moc"
