#include "FakeWebClient.h"
#include "OpenWindow.h"

#include "automation/driver/BrowserArguments.h"
#include "automation/driver/DriverChoice.h"
#include "automation/page/MessageSender.h"

#include <QtTest>

#include <sstream>

Q_DECLARE_METATYPE(FakeWebClient::Page)

// A send run of the Windows build through whatever chromedriver.exe it finds (under Wine: the
// Linux driver and browser) against the fake web client. QUENVARA_TEST_PROFILE names the
// browser's profile folder, for a browser that cannot read this program's own paths.
class TestSendRunWindows : public QObject {
    Q_OBJECT

    FakeWebClient web;
    QTemporaryDir files;
    std::unique_ptr<BrowserSession> session;
    Settings settings;

private slots:
    void initTestCase()
    {
        settings.baseAddress = web.baseAddress();
        settings.chatTimeout = 3.0;
        settings.controlTimeout = 3.0;
        settings.pacing.pauseMinSeconds = 0.05;
        settings.pacing.pauseMaxSeconds = 0.1;
        settings.settleSeconds = 0.05;
        const QByteArray profile = qgetenv("QUENVARA_TEST_PROFILE");
        const std::string folder = profile.isEmpty() ? files.filePath(QStringLiteral("profile")).toStdString()
                                                     : profile.toStdString();
        session = std::make_unique<BrowserSession>(browserArguments(profileArgumentFor(folder)),
                                                   page::startAddress(settings.baseAddress), installedDriver());
    }

    void cleanupTestCase() { session.reset(); }

    void deliversInOrder()
    {
        web.clear();
        web.setChat("6282", FakeWebClient::Chat{-1}); // never ready: skipped
        const std::string message = "Hello Zoë, 50% off & more: café ☕";
        std::ostringstream out;
        MessageSender run(*session, settings, out);
        const SendReport report = run.run({"6281", "6282", "6283", "6284"}, message, std::nullopt);
        QCOMPARE(report.sent, 3);
        QCOMPARE(report.skipped.size(), size_t(1));
        QCOMPARE(report.skipped[0].entry, std::string("6282"));
        QVERIFY(!report.stoppedAt);
        QCOMPARE(phonesOf(web.events("message")), (QStringList{"6281", "6283", "6284"}));
        for (const auto &event : web.events("message"))
            QCOMPARE(QString::fromStdString(event.text), QString::fromStdString(message));
    }

    // The file is named by a path the browser can open: under Wine a Unix path, which the
    // Windows side reads through Wine's drive Z:. On today's page its preview starts the caption
    // with the message box's text, and keeps or empties that box: the file goes without a
    // caption, the text once after it.
    void fileGoesFirst_data()
    {
        QTest::addColumn<FakeWebClient::Page>("page");
        QTest::addColumn<bool>("emptied");
        QTest::addRow("classic") << FakeWebClient::Page::Classic << false;
        QTest::addRow("today, the message box kept") << FakeWebClient::Page::Today << false;
        QTest::addRow("today, the message box emptied") << FakeWebClient::Page::Today << true;
    }

    void fileGoesFirst()
    {
        QFETCH(FakeWebClient::Page, page);
        QFETCH(bool, emptied);
        const QByteArray folder = qgetenv("QUENVARA_TEST_FILES");
        if (folder.isEmpty())
            QSKIP("QUENVARA_TEST_FILES names no folder that both sides can read");
        const std::string path = folder.toStdString() + "/price list.bin";
        QByteArray bytes;
        for (int i = 0; i < 3000; ++i)
            bytes.append(char(i * 7));
        QFile file(QString::fromStdString(path));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();

        web.clear();
        web.setPage(page);
        FakeWebClient::Chat chat;
        chat.composerEmptied = emptied;
        web.setDefaultChat(chat);
        std::ostringstream out;
        MessageSender run(*session, settings, out);
        const SendReport report = run.run({"6281", "6282"}, "See the list\nZo\u00eb", path);
        QCOMPARE(report.sent, 2);
        QStringList order;
        for (const auto &event : web.events())
            if (event.kind == "file" || event.kind == "message")
                order << QString::fromStdString(event.kind + " " + event.phone + ": " + event.text);
        const QString text = QString::fromUtf8("See the list\nZo\u00eb");
        QCOMPARE(order, (QStringList{"file 6281: ", "message 6281: " + text, "file 6282: ", "message 6282: " + text}));
        for (const auto &event : web.events("file"))
            QCOMPARE(QByteArray::fromStdString(event.fileBytes), bytes);
    }

    // Several files, one of them a picture named beyond ASCII that goes as media with the
    // message as its caption: each path reaches the browser whole, each file in order.
    void filesWithACaption()
    {
        const QByteArray folder = qgetenv("QUENVARA_TEST_FILES");
        if (folder.isEmpty())
            QSKIP("QUENVARA_TEST_FILES names no folder that both sides can read");
        const auto write = [&](const QString &name, const QByteArray &bytes) {
            QFile file(QString::fromLocal8Bit(folder) + QLatin1Char('/') + name);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                return std::string();
            return file.fileName().toStdString();
        };
        const std::string leaflet = write(QStringLiteral("katalog.pdf"), "%PDF katalog");
        const std::string picture = write(QString::fromUtf8("foto Ñandú 日本.jpg"),
                                          QByteArray("\xFF\xD8\xFF\xE0 jpeg", 9));
        QVERIFY(!leaflet.empty() && !picture.empty());
        web.clear();
        web.setPage(FakeWebClient::Page::Today);
        web.setDefaultChat(FakeWebClient::Chat{});
        std::ostringstream out;
        MessageSender run(*session, settings, out);
        const SendReport report = run.run({{"6281", "Harga baru, Zo\u00eb", {{leaflet, false}, {picture, true}}}},
                                          true);
        QVERIFY2(!report.stoppedAt, report.failure.c_str());
        QStringList taken;
        for (const auto &event : web.taken())
            taken << QString::fromStdString((event.asMedia ? "media " : "document ") + event.fileName + ": "
                                            + event.text);
        QCOMPARE(taken,
                 (QStringList{"document katalog.pdf: ",
                              QString::fromUtf8("media foto Ñandú 日本.jpg: Harga baru, Zo\u00eb")}));
    }

    // What stands in place of a chat is read by its words: the restriction's modal stops the run
    // with nothing clicked; a message WhatsApp could not send stops it at once, marked failed.
    void theRunStopsAtWhatThePageSays()
    {
        web.clear();
        web.setPage(FakeWebClient::Page::Today);
        FakeWebClient::Chat restricted;
        restricted.restriction = FakeWebClient::Restriction::Modal;
        web.setChat("6281", restricted);
        std::ostringstream out;
        MessageSender run(*session, settings, out);
        SendReport report = run.run({"6281", "6282"}, "Hello", std::nullopt);
        QCOMPARE(report.stoppedAt.value_or(-1), 0);
        QVERIFY2(report.failure.find("start new chats for now: 23 h 59 min left") != std::string::npos,
                 report.failure.c_str());
        QVERIFY(web.events().empty()); // nothing clicked

        web.clear();
        web.setPage(FakeWebClient::Page::Today);
        FakeWebClient::Chat failing;
        failing.failAfterMs = 100;
        web.setChat("6281", failing);
        session->navigate(web.baseAddress());
        report = run.run({"6281", "6282"}, "Hello", std::nullopt);
        QCOMPARE(report.stoppedAt.value_or(-1), 0);
        QVERIFY(report.stoppedEntryFailed);
        QCOMPARE(phonesOf(web.events("message")), QStringList{"6281"});
    }
};

QTEST_GUILESS_MAIN(TestSendRunWindows)
#include "test_send_run_windows.moc"
