// The send run and the group import against both pages the fake serves (the classic page and
// today's), the chat's states on today's page, and a page whose controls no locator knows.
#include "FakeWebClient.h"
#include "TestSupport.h"

#include "automation/AutomationErrors.h"
#include "automation/driver/BrowserArguments.h"
#include "automation/driver/DriverChoice.h"
#include "automation/page/GroupImport.h"
#include "automation/page/MessageSender.h"
#include "automation/page/PageElements.h"
#include "automation/webdriver/BrowserSession.h"

#include <QtTest>

#include <sstream>

using namespace testsupport;
using Chat = FakeWebClient::Chat;
using Page = FakeWebClient::Page;

Q_DECLARE_METATYPE(FakeWebClient::Page)
Q_DECLARE_METATYPE(FakeWebClient::Chat)

namespace {

// An override that names the unknown page's controls.
const char *const kUnknownPageContract = R"({
  "sendControl": [{"css": "span[data-icon='paper-plane-2027']", "up": 1}],
  "attachControl": [{"css": "span[data-icon='paperclip-2027']", "up": 1}],
  "documentItem": [{"css": "li span[data-icon='file-2027']", "up": 1}],
  "attachmentSendControl": [{"css": "#preview span[data-icon='paper-plane-2027']", "up": 1}]
})";

Chat notOnWhatsApp()
{
    Chat chat;
    chat.notOnWhatsApp = true;
    return chat;
}

// What the pages logged, as "kind phone" in order.
QStringList logOf(const FakeWebClient &web)
{
    QStringList lines;
    for (const auto &event : web.events())
        lines << QString::fromStdString(event.kind + " " + event.phone);
    return lines;
}

QStringList reasonsOf(const SendReport &report)
{
    QStringList reasons;
    for (const SkippedEntry &skip : report.skipped)
        reasons << QString::fromStdString(skip.entry + ": " + skip.reason);
    return reasons;
}

// Windows of the system's file dialog on the display.
bool fileDialogOpen()
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Open File$")});
    search.waitForFinished();
    return !search.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

class TestPageStates : public QObject {
    Q_OBJECT

    FakeWebClient web;
    QTemporaryDir profile;
    QTemporaryDir files;
    Settings settings;
    std::unique_ptr<BrowserSession> session;
    QString attachment;

    SendReport run(const std::vector<std::string> &entries, bool withFile = false, int stopAtIndex = -1,
                   const std::string &message = "Halo, apa kabar?")
    {
        std::ostringstream out;
        std::atomic<bool> stop{false};
        MessageSender sendRun(*session, settings, out);
        sendRun.setStopFlag(&stop);
        sendRun.setListener([&stop, stopAtIndex](int index, SendEvent outcome, const std::string &) {
            if (index == stopAtIndex && outcome == SendEvent::Sending)
                stop = true;
        });
        return sendRun.run(entries, message,
                           withFile ? std::optional<std::string>(attachment.toStdString()) : std::nullopt);
    }

private slots:
    void initTestCase()
    {
        settings.baseAddress = web.baseAddress();
        settings.chatTimeout = 2.0;
        settings.controlTimeout = 3.0;
        settings.pacing.pauseMinSeconds = 0.05;
        settings.pacing.pauseMaxSeconds = 0.1;
        settings.settleSeconds = 0.05;
        session = std::make_unique<BrowserSession>(browserArguments(profileArgumentFor(profile.path().toStdString())),
                                                   web.baseAddress(), installedDriver());
        attachment = files.filePath(QStringLiteral("katalog.pdf"));
        QFile file(attachment);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(2000, 'k'));
    }

    void init()
    {
        web.clear();
        settings.contract = page::builtInContract();
    }

    void cleanupTestCase() { session.reset(); }

    // The same runs give the same result on the classic page and on today's, in either language.
    void sendRunOnEachPage_data()
    {
        // clang-format off
        QTest::addColumn<Page>("page");
        QTest::addColumn<Chat>("chat");
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<int>("stopAt");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QStringList>("skipped");
        QTest::addColumn<int>("stoppedAt");
        Chat indonesian;
        indonesian.indonesian = true;
        indonesian.sendInDiv = true;
        const QStringList plain{"message 6281", "message 6282", "message 6283"};
        const QStringList withFile{"file 6281", "message 6281", "file 6282", "message 6282", "file 6283", "message 6283"};
        const QStringList skip{"message 6281", "message 6283"};
        const QStringList skipped{"6282: not ready within 2 s"};
        for (const Page page : {Page::Classic, Page::Today}) {
            const char *name = page == Page::Classic ? "classic" : "today";
            QTest::addRow("%s: plain", name) << page << Chat{} << false << -1 << plain << QStringList{} << -1;
            QTest::addRow("%s: with a file", name) << page << Chat{} << true << -1 << withFile << QStringList{} << -1;
            QTest::addRow("%s: skip", name) << page << Chat{-1} << false << -1 << skip << skipped << -1;
            QTest::addRow("%s: stop", name) << page << Chat{} << false << 1 << QStringList{"message 6281"} << QStringList{} << 1;
        }
        QTest::addRow("today in Indonesian, send in a div: plain") << Page::Today << indonesian << false << -1 << plain << QStringList{} << -1;
        QTest::addRow("today in Indonesian, send in a div: with a file") << Page::Today << indonesian << true << -1 << withFile << QStringList{} << -1;
        // clang-format on
    }

    void sendRunOnEachPage()
    {
        QFETCH(Page, page);
        QFETCH(Chat, chat);
        QFETCH(bool, withFile);
        QFETCH(int, stopAt);
        web.setPage(page);
        web.setDefaultChat(chat.readyAfterMs < 0 ? Chat{} : chat);
        if (chat.readyAfterMs < 0)
            web.setChat("6282", chat);
        const SendReport report = run({"6281", "6282", "6283"}, withFile, stopAt);
        QTEST(logOf(web), "log");
        QTEST(reasonsOf(report), "skipped");
        QTEST(report.stoppedAt.value_or(-1), "stoppedAt");
        QVERIFY2(report.failure.empty(), report.failure.c_str());
        for (const auto &event : web.events("message"))
            QCOMPARE(event.text, std::string("Halo, apa kabar?"));
        for (const auto &event : web.events("file"))
            QCOMPARE(event.fileBytes, std::string(2000, 'k'));
        // The page clicked its file input each time, kept quiet: the log above holds no "file
        // dialog", which the page writes as it clicks, before any dialog could show.
    }

    // Without a message the chat shows no send control: the file goes alone, on either page.
    void theFileAloneOnEachPage_data()
    {
        QTest::addColumn<Page>("page");
        QTest::addColumn<Chat>("chat");
        Chat indonesian;
        indonesian.indonesian = true;
        QTest::addRow("classic") << Page::Classic << Chat{};
        QTest::addRow("today") << Page::Today << Chat{};
        QTest::addRow("today in Indonesian") << Page::Today << indonesian;
    }

    void theFileAloneOnEachPage()
    {
        QFETCH(Page, page);
        QFETCH(Chat, chat);
        web.setPage(page);
        web.setDefaultChat(chat);
        const SendReport report = run({"6281", "6282"}, true, -1, "");
        QVERIFY2(report.failure.empty(), report.failure.c_str());
        QCOMPARE(report.sent, 2);
        QCOMPARE(logOf(web), (QStringList{"file 6281", "file 6282"}));

        // Neither a message nor a file: no chat is opened, and nothing is reported sent.
        web.clear();
        const SendReport nothing = run({"6281"}, false, -1, "");
        QCOMPARE(nothing.sent, 0);
        QCOMPARE(nothing.stoppedAt.value_or(-1), 0);
        QVERIFY2(nothing.failure.find("nothing to send") != std::string::npos, nothing.failure.c_str());
        QVERIFY(web.requests().empty());
    }

    // On today's page the chat tells why it cannot be sent to, and the run acts on that at once.
    void chatStates_data()
    {
        // clang-format off
        QTest::addColumn<QList<Chat>>("chats"); // for 6281, 6282, ...
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QStringList>("skipped");
        QTest::addColumn<int>("stoppedAt");
        QTest::addColumn<QString>("failure"); // a part of it
        Chat starting;
        starting.startingChatMs = 1500;
        Chat startingThenNot = notOnWhatsApp();
        startingThenNot.startingChatMs = 1500;
        Chat signedOut;
        signedOut.signedOut = true;
        Chat elsewhere;
        elsewhere.openElsewhere = true;
        Chat indonesianNot = notOnWhatsApp();
        indonesianNot.indonesian = true;
        const QString notOn = QString::fromUtf8("not on WhatsApp: The number +%1 isn\u2019t on WhatsApp.");
        QTest::addRow("not on WhatsApp: skipped with the page's words, its dialog dismissed")
            << QList<Chat>{notOnWhatsApp(), Chat{}}
            << QStringList{"dismissed 6281", "message 6282"}
            << QStringList{"6281: " + notOn.arg("6281")} << -1 << "";
        QTest::addRow("the same in Indonesian")
            << QList<Chat>{indonesianNot, Chat{}}
            << QStringList{"dismissed 6281", "message 6282"}
            << QStringList{"6281: not on WhatsApp: Nomor +6281 tidak terdaftar di WhatsApp."} << -1 << "";
        QTest::addRow("starting chat, then ready: sent, its Cancel never clicked")
            << QList<Chat>{starting} << QStringList{"message 6281"} << QStringList{} << -1 << "";
        QTest::addRow("starting chat, then not on WhatsApp")
            << QList<Chat>{startingThenNot} << QStringList{"dismissed 6281"}
            << QStringList{"6281: " + notOn.arg("6281")} << -1 << "";
        QTest::addRow("signed out in the middle: the run stops there")
            << QList<Chat>{Chat{}, signedOut, Chat{}} << QStringList{"message 6281"} << QStringList{} << 1
            << "WhatsApp Web is signed out in the browser";
        QTest::addRow("open in another window: the run stops, Use here is the operator's")
            << QList<Chat>{elsewhere, Chat{}} << QStringList{} << QStringList{} << 0 << "Choose \"Use here\"";
        QTest::addRow("three not on WhatsApp in a row: stopped at the first, none marked skipped")
            << QList<Chat>{Chat{}, notOnWhatsApp(), notOnWhatsApp(), notOnWhatsApp(), Chat{}}
            << QStringList{"message 6281", "dismissed 6282", "dismissed 6283", "dismissed 6284"} << QStringList{} << 1
            << "may be limiting how many new chats are opened";
        QTest::addRow("two in a row, then a sent one: the count starts again")
            << QList<Chat>{notOnWhatsApp(), notOnWhatsApp(), Chat{}, notOnWhatsApp(), Chat{}}
            << QStringList{"dismissed 6281", "dismissed 6282", "message 6283", "dismissed 6284", "message 6285"}
            << QStringList{"6281: " + notOn.arg("6281"), "6282: " + notOn.arg("6282"), "6284: " + notOn.arg("6284")}
            << -1 << "";
        // clang-format on
    }

    void chatStates()
    {
        QFETCH(QList<Chat>, chats);
        web.setPage(Page::Today);
        std::vector<std::string> entries;
        for (int i = 0; i < chats.size(); ++i) {
            entries.push_back("628" + std::to_string(i + 1));
            web.setChat(entries.back(), chats[i]);
        }
        // A wait that ran to its end would take a minute: the run reads each state at once.
        settings.chatTimeout = 60;
        const SendReport report = run(entries);
        settings.chatTimeout = 2.0;
        QTEST(logOf(web), "log");
        QTEST(reasonsOf(report), "skipped");
        QTEST(report.stoppedAt.value_or(-1), "stoppedAt");
        QFETCH(QString, failure);
        QVERIFY2(QString::fromStdString(report.failure).contains(failure), report.failure.c_str());
        QVERIFY(!report.stoppedEntryMaybeSent);
    }

    // A page whose controls no locator finds is named, not taken for bad numbers; an override
    // file that names its controls mends it.
    void unknownPage_data()
    {
        QTest::addColumn<bool>("withFile");
        QTest::addRow("plain") << false;
        QTest::addRow("with a file") << true;
    }

    void unknownPage()
    {
        QFETCH(bool, withFile);
        web.setPage(Page::Unknown);
        const SendReport report = run({"6281", "6282"}, withFile);
        QCOMPARE(report.stoppedAt.value_or(-1), 0);
        QVERIFY(report.skipped.empty());
        const QString failure = QString::fromStdString(report.failure);
        QVERIFY2(failure.contains(QStringLiteral("page has changed: nothing finds its send control")),
                 qPrintable(failure));
        QVERIFY2(failure.contains(QStringLiteral("span[data-icon='wds-ic-send-filled']")), qPrintable(failure));
        QVERIFY2(failure.contains(QStringLiteral("page-contract.json")), qPrintable(failure));
        QCOMPARE(logOf(web), QStringList{});

        settings.contract = page::withOverride(page::builtInContract(), kUnknownPageContract, "page-contract.json");
        web.clear();
        web.setPage(Page::Unknown);
        const SendReport mended = run({"6281", "6282"}, withFile);
        QVERIFY2(!mended.stoppedAt, mended.failure.c_str());
        QCOMPARE(logOf(web),
                 withFile ? (QStringList{"file 6281", "message 6281", "file 6282", "message 6282"})
                          : (QStringList{"message 6281", "message 6282"}));
    }

    // Today's chat that opened with the send control but an attach control no locator finds:
    // the run stops with the attach control named, before anything went out.
    void unknownAttachControl()
    {
        web.setPage(Page::Unknown);
        settings.contract = page::withOverride(
            page::builtInContract(), R"({"sendControl": [{"css": "span[data-icon='paper-plane-2027']", "up": 1}]})",
            "page-contract.json");
        const SendReport report = run({"6281"}, true);
        QCOMPARE(report.stoppedAt.value_or(-1), 0);
        QVERIFY(!report.stoppedEntryMaybeSent);
        QVERIFY2(report.failure.find("nothing finds its attach control") != std::string::npos, report.failure.c_str());
        QCOMPARE(logOf(web), QStringList{});
    }

    void groupImport_data()
    {
        QTest::addColumn<Page>("page");
        QTest::addRow("classic") << Page::Classic;
        QTest::addRow("today: the members replace a placeholder") << Page::Today;
    }

    void groupImport()
    {
        QFETCH(Page, page);
        web.setPage(page);
        session->navigate(web.baseAddress()
                          + "/group?header=" + QUrl::toPercentEncoding("+62 811-1, Budi, +62 822, You").toStdString());
        const auto members = importGroupMembers(*session, settings.contract, 1.0);
        QCOMPARE(members, (std::vector<std::string>{"628111", "62822"}));

        // No group open: no header, or today's header whose members never come.
        session->navigate(web.baseAddress() + (page == Page::Today ? "/group?header=" : "/group"));
        QVERIFY_EXCEPTION_THROWN(importGroupMembers(*session, settings.contract, 1.0), TimeoutError);
    }

    // What the log's "file dialog" stands for: a real click on Document, without the page's click
    // kept quiet, opens the system's file dialog, which then stays over the browser.
    void fileDialogOpensWithoutQuiet()
    {
        web.setPage(Page::Today);
        session->navigate(web.baseAddress() + "/send?phone=6281&text=x");
        PageElements elements(*session, settings.contract);
        elements.waitUntilClickable(settings.contract.attachControl, 5);
        session->click(elements.find(settings.contract.attachControl));
        elements.waitUntilClickable(settings.contract.documentItem, 5);
        session->click(elements.find(settings.contract.documentItem));
        QCOMPARE(logOf(web), QStringList{"file dialog 6281"});
        QTRY_VERIFY_WITH_TIMEOUT(fileDialogOpen(), 10000);
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Open File$"),
                           QStringLiteral("windowfocus"), QStringLiteral("--sync"), QStringLiteral("%1"),
                           QStringLiteral("key"), QStringLiteral("Escape")});
        QTRY_VERIFY_WITH_TIMEOUT(!fileDialogOpen(), 10000);
    }
};

QTEST_MAIN(TestPageStates)
#include "test_page_states.moc"
