// The send run and the group import against both pages the fake serves (the classic page and
// today's), the chat's states on today's page, and a page whose controls no locator knows.
#include "FakeWebClient.h"
#include "TestSupport.h"

#include "automation/AutomationErrors.h"
#include "automation/driver/BrowserArguments.h"
#include "automation/driver/DriverChoice.h"
#include "automation/page/DeliveryCheck.h"
#include "automation/page/GroupImport.h"
#include "automation/page/MessageSender.h"
#include "automation/page/PageElements.h"
#include "automation/webdriver/BrowserSession.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>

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
  "documentItem": [{"css": "#attach-menu span[data-icon='file-2027']", "up": 1}],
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

// What the stand-in server took, as "kind phone" in order.
QStringList takenOf(const FakeWebClient &web)
{
    QStringList lines;
    for (const auto &event : web.taken())
        lines << QString::fromStdString((event.fileName.empty() ? "message " : "file ") + event.phone);
    return lines;
}

// The "phone" of every chat asked for, in order.
QStringList chatsOpened(const FakeWebClient &web)
{
    QStringList phones;
    for (const auto &request : web.requests())
        if (request.target.rfind("/send?", 0) == 0)
            phones << QString::fromStdString(FakeWebClient::queryValue(request.target.substr(5), "phone"));
    return phones;
}

// When the chat of `phone` was first asked for; nullopt while it never was.
std::optional<FakeWebClient::Clock::time_point> chatOpenedAt(const FakeWebClient &web, const std::string &phone)
{
    for (const auto &request : web.requests())
        if (request.target.rfind("/send?phone=" + phone + "&", 0) == 0)
            return request.at;
    return std::nullopt;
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

// Short pauses, so that a run takes a fraction of a second per number.
Pacing testPacing()
{
    Pacing pacing;
    pacing.pauseMinSeconds = 0.05;
    pacing.pauseMaxSeconds = 0.1;
    return pacing;
}

} // namespace

// Stops a run once the page logged its first event of `kind`, from a thread of its own, as the
// operator's Stop comes from the window's thread.
class StopWhenLogged {
public:
    StopWhenLogged(MessageSender &run, const FakeWebClient &web, const char *kind)
        : watcher_([this, &web, kind] {
            while (!ended_ && web.events(kind).empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            stop_ = true;
        })
    {
        run.setStopFlag(&stop_);
    }
    ~StopWhenLogged()
    {
        ended_ = true;
        watcher_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> ended_{false};
    std::thread watcher_;
};

class TestPageStates : public QObject {
    Q_OBJECT

    FakeWebClient web;
    QTemporaryDir profile;
    QTemporaryDir files;
    Settings settings;
    std::unique_ptr<BrowserSession> session;
    QString attachment;
    QStringList maybeSent; // the reasons the last run gave, "6281: why"

    SendReport run(const std::vector<std::string> &entries, bool withFile = false, int stopAtIndex = -1,
                   const std::string &message = "Halo, apa kabar?")
    {
        std::ostringstream out;
        std::atomic<bool> stop{false};
        MessageSender sendRun(*session, settings, out);
        sendRun.setStopFlag(&stop);
        maybeSent.clear();
        sendRun.setListener([&](int index, SendEvent outcome, const std::string &reason) {
            if (index == stopAtIndex && outcome == SendEvent::Sending)
                stop = true;
            if (outcome == SendEvent::MaybeSent)
                maybeSent << QString::fromStdString(entries[size_t(index)] + ": " + reason);
        });
        return sendRun.run(entries, message,
                           withFile ? std::optional<std::string>(attachment.toStdString()) : std::nullopt);
    }

    // A file of `kilobytes` in the test's folder; its path.
    QString fileOf(int kilobytes)
    {
        QString path = files.filePath(QStringLiteral("brosur-%1kB.pdf").arg(kilobytes));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(kilobytes * 1000, 'b')) != kilobytes * 1000)
            QTest::qFail("cannot write the file", __FILE__, __LINE__);
        return path;
    }

private slots:
    void initTestCase()
    {
        settings.baseAddress = web.baseAddress();
        settings.chatTimeout = 2.0;
        settings.controlTimeout = 3.0;
        settings.pacing = testPacing();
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
        // A run first looks at the page it finds: the last row's is none of this one's.
        session->navigate(web.baseAddress());
        web.clearLog();
        settings.contract = page::builtInContract();
        settings.pacing = testPacing();
        settings.controlTimeout = 3.0;
        settings.takenTimeout = Settings().takenTimeout;
        settings.uploadBytesPerSecond = Settings().uploadBytesPerSecond;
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
        const QString notOn = QStringLiteral("not on WhatsApp: Phone number shared via url is invalid.");
        QTest::addRow("not on WhatsApp: skipped with the page's words, its dialog dismissed")
            << QList<Chat>{notOnWhatsApp(), Chat{}}
            << QStringList{"dismissed 6281", "message 6282"}
            << QStringList{"6281: " + notOn} << -1 << "";
        QTest::addRow("the same in Indonesian")
            << QList<Chat>{indonesianNot, Chat{}}
            << QStringList{"dismissed 6281", "message 6282"}
            << QStringList{"6281: not on WhatsApp: Nomor telepon yang dibagikan melalui URL tidak valid."} << -1 << "";
        QTest::addRow("starting chat, then ready: sent, its Cancel never clicked")
            << QList<Chat>{starting} << QStringList{"message 6281"} << QStringList{} << -1 << "";
        QTest::addRow("starting chat, then not on WhatsApp")
            << QList<Chat>{startingThenNot} << QStringList{"dismissed 6281"}
            << QStringList{"6281: " + notOn} << -1 << "";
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
            << QStringList{"6281: " + notOn, "6282: " + notOn, "6284: " + notOn}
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

    // WhatsApp takes a message some time after its click; the chat is left only after that, so
    // nothing is lost, on either page's form.
    void aChatIsLeftOnceWhatsAppTookItsMessages_data()
    {
        QTest::addColumn<Page>("page");
        QTest::addColumn<bool>("withFile");
        QTest::addRow("classic") << Page::Classic << false;
        QTest::addRow("today") << Page::Today << false;
        QTest::addRow("today, a file and its message") << Page::Today << true;
    }

    void aChatIsLeftOnceWhatsAppTookItsMessages()
    {
        QFETCH(Page, page);
        QFETCH(bool, withFile);
        web.setPage(page);
        Chat slow;
        slow.takenAfterMs = 4000;
        web.setChat("6281", slow);
        const SendReport report = run({"6281", "6282"}, withFile);
        QVERIFY2(!report.stoppedAt, report.failure.c_str());
        const QStringList each = withFile ? QStringList{"file %1", "message %1"} : QStringList{"message %1"};
        QStringList expected;
        for (const char *phone : {"6281", "6282"})
            for (const QString &line : each)
                expected << line.arg(phone);
        QCOMPARE(takenOf(web), expected);
        // The first chat's last message was taken before the second chat was asked for.
        const auto opened = chatOpenedAt(web, "6282");
        QVERIFY(opened);
        QVERIFY(web.taken()[size_t(each.size() - 1)].at <= *opened);
        QCOMPARE(report.statuses.sent, 2); // one tick each: that is all the page showed
    }

    // A message WhatsApp never takes stops the run at its entry, maybe sent; the next chat is never
    // opened, so nothing else goes out. An older bubble of the same text, with its ticks, is no
    // answer for the new one.
    void aMessageNeverTakenStopsTheRun_data()
    {
        // clang-format off
        QTest::addColumn<Page>("page");
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<bool>("olderBubble");
        QTest::addColumn<QString>("failure");
        const QString message = QStringLiteral("WhatsApp had not taken its message after 2 s, so nothing more was sent.");
        QTest::addRow("classic") << Page::Classic << false << false << message;
        QTest::addRow("today") << Page::Today << false << false << message;
        QTest::addRow("today, the same text delivered before") << Page::Today << false << true << message;
        QTest::addRow("classic, the same text delivered before") << Page::Classic << false << true << message;
        // Two seconds, and one for the 2 kB file.
        QTest::addRow("today, a file") << Page::Today << true << false
            << "WhatsApp had not taken its file after 3 s, so nothing more was sent.";
        // clang-format on
    }

    void aMessageNeverTakenStopsTheRun()
    {
        QFETCH(Page, page);
        QFETCH(bool, withFile);
        QFETCH(bool, olderBubble);
        QFETCH(QString, failure);
        web.setPage(page);
        if (olderBubble) {
            Chat delivered;
            delivered.deliveredAfterMs = 0;
            web.setChat("6281", delivered);
            QVERIFY(!run({"6281"}).stoppedAt);
        }
        Chat never;
        never.takenAfterMs = -1;
        web.setChat("6281", never);
        settings.takenTimeout = 2;
        const size_t takenBefore = web.taken().size();
        const SendReport report = run({"6281", "6282"}, withFile);
        QCOMPARE(report.stoppedAt.value_or(-1), 0);
        QVERIFY(report.stoppedEntryMaybeSent);
        QCOMPARE(report.sent, 0);
        const QString told = QString::fromStdString(report.failure);
        QVERIFY2(told.startsWith(failure), qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("connection")) && told.contains(QStringLiteral("account")),
                 qPrintable(told));
        QCOMPARE(maybeSent,
                 QStringList{QStringLiteral("6281: WhatsApp had not taken it after %1 s").arg(withFile ? 3 : 2)});
        QVERIFY(!chatOpenedAt(web, "6282"));
        QCOMPARE(web.taken().size(), takenBefore);
    }

    // A stop while WhatsApp has not yet taken the message ends that wait at once: the entry is
    // maybe sent (its click went out), and no other chat is opened. WhatsApp's limit is long
    // here: a wait that the stop did not end would run into the test's own time-out.
    void aStopEndsTheTickWait()
    {
        Chat never;
        never.takenAfterMs = -1;
        web.setChat("6281", never);
        settings.takenTimeout = 600;
        std::ostringstream out;
        MessageSender sendRun(*session, settings, out);
        QStringList maybe;
        sendRun.setListener([&](int, SendEvent outcome, const std::string &reason) {
            if (outcome == SendEvent::MaybeSent)
                maybe << QString::fromStdString(reason);
        });
        // Stopped once the page told of the click: the run waits for the tick then.
        StopWhenLogged stop(sendRun, web, "message");
        const SendReport report = sendRun.run({"6281", "6282"}, "Halo, berhenti", std::nullopt);
        QCOMPARE(report.stoppedAt.value_or(-1), 0);
        QVERIFY(report.stoppedByOperator());
        QVERIFY(report.stoppedEntryMaybeSent);
        QCOMPARE(maybe, QStringList{QStringLiteral("the run was stopped before WhatsApp took it")});
        QCOMPARE(web.events("message").size(), size_t(1));
        QVERIFY(!chatOpenedAt(web, "6282"));
    }

    // A file's limit is WhatsApp's time to take anything plus its upload at 50 kB/s.
    void aFileHasItsUploadTimeMore_data()
    {
        QTest::addColumn<int>("kilobytes");
        QTest::addColumn<bool>("taken");
        // An upload of 3 s, with 1 s for WhatsApp to take anything.
        QTest::addRow("200 kB: 5 s, time enough") << 200 << true;
        QTest::addRow("40 kB: 2 s, too little") << 40 << false;
    }

    void aFileHasItsUploadTimeMore()
    {
        QFETCH(int, kilobytes);
        QFETCH(bool, taken);
        web.setPage(Page::Today);
        Chat uploading;
        uploading.uploadMs = 3000;
        web.setDefaultChat(uploading);
        settings.takenTimeout = 1;
        const QString before = attachment;
        attachment = fileOf(kilobytes);
        const SendReport report = run({"6281", "6282"}, true);
        attachment = before;
        if (taken) {
            QVERIFY2(!report.stoppedAt, report.failure.c_str());
            QCOMPARE(takenOf(web), (QStringList{"message 6281", "file 6281", "message 6282", "file 6282"}));
        } else {
            QCOMPARE(report.stoppedAt.value_or(-1), 0);
            QVERIFY2(report.failure.find("had not taken its file after 2 s") != std::string::npos,
                     report.failure.c_str());
            QVERIFY(!chatOpenedAt(web, "6282"));
        }
    }

    // A restriction on new chats, in any of its forms, or any dialog the contract does not know,
    // in place of a new chat stops the run there with nothing clicked: WhatsApp would say the
    // same of every number after it. Dialogs are known by their words, so a one-button dialog in
    // a language the contract does not know is no skip either.
    void restrictionsStopTheRun_data()
    {
        // clang-format off
        QTest::addColumn<Chat>("chat");
        QTest::addColumn<QStringList>("failure"); // parts of it
        using Restriction = FakeWebClient::Restriction;
        const QString restricted = QStringLiteral("WhatsApp does not let this account start new chats for now");
        Chat bar, banner, modal, indonesianModal, capped, unknown;
        bar.restriction = Restriction::ComposeBar;
        banner.restriction = Restriction::Banner;
        modal.restriction = indonesianModal.restriction = Restriction::Modal;
        indonesianModal.indonesian = true;
        capped.dialog = "You've reached your monthly limit of new chat messages. Try again later.";
        unknown.notOnWhatsApp = true;
        unknown.notOnWhatsAppText = "O n\u00famero de telefone compartilhado por URL \u00e9 inv\u00e1lido.";
        QTest::addRow("the compose bar in place of the message box") << bar << QStringList{
            restricted + ".", "WhatsApp says: \"Your account on linked devices is restricted. You can't start new chats"};
        QTest::addRow("the banner above the chat list, the chat ready behind it") << banner << QStringList{
            restricted + ".", "WhatsApp says: \"Your WhatsApp Web is restricted You can't start new chats right now.\""};
        QTest::addRow("the modal, its title without a test id") << modal << QStringList{
            restricted + ": 23 h 59 min left.", "WhatsApp Web is restricted for your account right now"};
        QTest::addRow("the modal in words the contract does not know: its countdown names it") << indonesianModal
            << QStringList{restricted + ": 23 h 59 min left.", "WhatsApp Web dibatasi untuk akun Anda"};
        QTest::addRow("the monthly cap on new chats") << capped << QStringList{
            restricted + ".", "monthly limit of new chat messages"};
        QTest::addRow("a one-button dialog in a language the contract does not know") << unknown << QStringList{
            "WhatsApp showed a dialog in place of the chat, so nothing was clicked",
            QString::fromUtf8("WhatsApp says: \"O n\u00famero de telefone compartilhado por URL \u00e9 inv\u00e1lido.\""),
            "\"notOnWhatsAppDialog\" in a page-contract.json"};
        // clang-format on
    }

    void restrictionsStopTheRun()
    {
        QFETCH(Chat, chat);
        QFETCH(QStringList, failure);
        web.setPage(Page::Today);
        web.setChat("6281", chat);
        const SendReport report = run({"6281", "6282", "6283"});
        QCOMPARE(report.stoppedAt.value_or(-1), 0);
        QVERIFY(!report.stoppedEntryMaybeSent);
        QVERIFY(report.skipped.empty());
        for (const QString &part : failure)
            QVERIFY2(QString::fromStdString(report.failure).contains(part), report.failure.c_str());
        QCOMPARE(chatsOpened(web), QStringList{"6281"});
        QCOMPARE(logOf(web), QStringList{}); // not a click: no dialog's button, no "Show details"
    }

    // The banner shown already when the run starts: no chat is opened at all.
    void aRestrictionShownBeforeTheRunOpensNoChat()
    {
        web.setPage(Page::Today);
        Chat banner;
        banner.restriction = FakeWebClient::Restriction::Banner;
        banner.readyAfterMs = -1;
        web.setChat("6280", banner);
        session->navigate(web.baseAddress() + "/send?phone=6280&text=");
        web.clearLog();
        const SendReport report = run({"6281", "6282"});
        QCOMPARE(report.stoppedAt.value_or(-1), 0);
        QVERIFY2(report.failure.find("WhatsApp does not let this account start new chats for now") != std::string::npos,
                 report.failure.c_str());
        QCOMPARE(chatsOpened(web), QStringList{});
        QCOMPARE(logOf(web), QStringList{});
    }

    // The file's preview starts its caption with what the message box holds, and then keeps or
    // empties that box: either way the file goes without a caption, and the text once, after it.
    void theFileAndItsTextWhateverThePreviewDoes_data()
    {
        QTest::addColumn<bool>("emptied");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("taken"); // "file name: caption" or "message: text", in order
        const QString text = QStringLiteral("Halo Budi,\nkatalog terlampir.");
        const QStringList both{"file katalog.pdf: ", "message: " + text};
        QTest::addRow("the message box kept, a file with text") << false << text << both;
        QTest::addRow("the message box emptied, a file with text") << true << text << both;
        QTest::addRow("the message box kept, the file alone")
            << false << QString() << QStringList{"file katalog.pdf: "};
        QTest::addRow("the message box emptied, the file alone")
            << true << QString() << QStringList{"file katalog.pdf: "};
    }

    void theFileAndItsTextWhateverThePreviewDoes()
    {
        QFETCH(bool, emptied);
        QFETCH(QString, message);
        web.setPage(Page::Today);
        Chat chat;
        chat.composerEmptied = emptied;
        web.setDefaultChat(chat);
        const SendReport report = run({"6281", "6282"}, true, -1, message.toStdString());
        QVERIFY2(!report.stoppedAt, report.failure.c_str());
        QCOMPARE(report.sent, 2);
        QFETCH(QStringList, taken);
        for (const char *phone : {"6281", "6282"}) {
            QStringList got;
            for (const auto &event : web.taken())
                if (event.phone == phone)
                    got << QString::fromStdString(event.fileName.empty()
                                                      ? "message: " + event.text
                                                      : "file " + event.fileName + ": " + event.text);
            QCOMPARE(got, taken);
        }
        QCOMPARE(web.events("file dialog").size(), size_t(0));
    }

    // A message WhatsApp could not send is known at once by its red sign: the entry is failed, the
    // run stops, the next chat is never opened, and nothing is clicked or sent again. WhatsApp's
    // own limit is long here: a run that waited for it would run into the test's time-out.
    void aFailedMessageStopsTheRun_data()
    {
        QTest::addColumn<bool>("indonesian"); // the red button's words are not in the contract
        QTest::addColumn<bool>("withFile");
        QTest::addRow("known by its words") << false << false;
        QTest::addRow("known as a button where the status icon was") << true << false;
        // Its bubble showed the clock, and then the failed sign during the pause before the text.
        QTest::addRow("the file failed: its text does not follow") << false << true;
    }

    void aFailedMessageStopsTheRun()
    {
        QFETCH(bool, indonesian);
        QFETCH(bool, withFile);
        web.setPage(Page::Today);
        Chat failing;
        failing.indonesian = indonesian;
        failing.failAfterMs = 300;
        web.setChat("6281", failing);
        settings.takenTimeout = 600;
        settings.pacing.pauseMinSeconds = settings.pacing.pauseMaxSeconds = 1;
        std::ostringstream out;
        MessageSender sendRun(*session, settings, out);
        QStringList told;
        sendRun.setListener([&](int index, SendEvent outcome, const std::string &reason) {
            if (outcome == SendEvent::Failed || outcome == SendEvent::MaybeSent || outcome == SendEvent::Sent)
                told << QStringLiteral("%1 %2").arg(index).arg(QString::fromStdString(reason));
        });
        const SendReport report = sendRun.run(
            {"6281", "6282"}, "Halo", withFile ? std::optional<std::string>(attachment.toStdString()) : std::nullopt);
        QCOMPARE(report.stoppedAt.value_or(-1), 0);
        QVERIFY(report.stoppedEntryFailed);
        QVERIFY(!report.stoppedEntryMaybeSent);
        QVERIFY2(report.failure.find("WhatsApp could not send " + std::string(withFile ? "its file" : "its message")
                                     + " to 6281")
                     != std::string::npos,
                 report.failure.c_str());
        QCOMPARE(
            told,
            QStringList{withFile ? "0 WhatsApp could not send its file" : "0 WhatsApp could not send its message"});
        QVERIFY(!chatOpenedAt(web, "6282"));
        QCOMPARE(web.events("message").size(), size_t(withFile ? 0 : 1));
        QCOMPARE(web.events("failure details").size(), size_t(0));
    }

    // A chat that never opens is not taken for ready by the chat list's search box, a message box
    // of its own: it is skipped as not ready, not taken for a changed page.
    void aChatThatNeverOpensIsNotReady_data()
    {
        QTest::addColumn<bool>("withText");
        QTest::addRow("with text") << true;
        QTest::addRow("the file alone: ready would be its message box") << false;
    }

    void aChatThatNeverOpensIsNotReady()
    {
        QFETCH(bool, withText);
        web.setPage(Page::Today);
        web.setChat("6281", Chat{-1});
        const SendReport report = run({"6281", "6282"}, !withText, -1, withText ? "Halo" : "");
        QVERIFY2(!report.stoppedAt, report.failure.c_str());
        QCOMPARE(reasonsOf(report), QStringList{"6281: not ready within 2 s"});
        QCOMPARE(report.sent, 1);
    }

    // The bubble of a message is found however WhatsApp draws its text: formatted, its emoji as
    // images, a link's preview above it, a long one cut short with "Read more"; and a file by its
    // shortened name.
    void bubblesAsWhatsAppDrawsThem_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("fileName"); // empty: no file
        QTest::addRow("formatting") << QString::fromUtf8(
            "*Promo* _akhir_ ~tahun~ ```KODE42```\n- satu\n- dua\n1. pertama\n2. kedua\n> kutipan")
                                    << QString();
        QTest::addRow("emoji drawn as images")
            << QString::fromUtf8("Halo \U0001F600 terima kasih \u2764\uFE0F") << QString();
        QTest::addRow("a link with its preview")
            << QStringLiteral("Katalog: https://toko.example/katalog baru") << QString();
        QTest::addRow("a long text with Read more")
            << QStringLiteral("Selamat pagi. ").repeated(40).trimmed() << QString();
        QTest::addRow("a long file name, shortened")
            << QStringLiteral("Halo") << QStringLiteral("Laporan penjualan bulan Desember 2026 final.pdf");
    }

    void bubblesAsWhatsAppDrawsThem()
    {
        QFETCH(QString, message);
        QFETCH(QString, fileName);
        web.setPage(Page::Today);
        const QString before = attachment;
        if (!fileName.isEmpty()) {
            attachment = files.filePath(fileName);
            QFile file(attachment);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("laporan");
        }
        const SendReport report = run({"6281"}, !fileName.isEmpty(), -1, message.toStdString());
        attachment = before;
        QVERIFY2(!report.stoppedAt, report.failure.c_str());
        QCOMPARE(report.sent, 1);
    }

    // Files as operators send them: the message as the last file's caption or after the files,
    // several files in order, each person's own file first, a picture as media; whatever the
    // preview does with the message box. Each person gets each thing once, in order.
    void filesAsOperatorsSendThem_data()
    {
        // clang-format off
        QTest::addColumn<bool>("asCaption");
        QTest::addColumn<QString>("files");   // "shared: a,b" and/or "own" (each person's own file first)
        QTest::addColumn<bool>("emptied");    // the preview empties the message box
        QTest::addColumn<QStringList>("got"); // for 6281; 6282's are the same with its own file
        const QString text = QStringLiteral("Halo, terlampir");
        for (const bool emptied : {false, true}) {
            const char *box = emptied ? "box emptied" : "box kept";
            QTest::addRow("one file, then the message; %s", box) << false << "shared: katalog.pdf" << emptied
                << QStringList{"document katalog.pdf: ", "message: " + text};
            QTest::addRow("one file, the message its caption; %s", box) << true << "shared: katalog.pdf" << emptied
                << QStringList{"document katalog.pdf: " + text};
            QTest::addRow("several, then the message; %s", box) << false << "shared: katalog.pdf,harga.pdf,peta.pdf"
                << emptied << QStringList{"document katalog.pdf: ", "document harga.pdf: ", "document peta.pdf: ",
                                          "message: " + text};
            QTest::addRow("several, the last's caption; %s", box) << true << "shared: katalog.pdf,harga.pdf" << emptied
                << QStringList{"document katalog.pdf: ", "document harga.pdf: " + text};
            QTest::addRow("each person's own, then a shared one; %s", box) << false << "own shared: katalog.pdf"
                << emptied << QStringList{"document tagihan-6281.pdf: ", "document katalog.pdf: ", "message: " + text};
            QTest::addRow("each person's own, with its caption; %s", box) << true << "own" << emptied
                << QStringList{"document tagihan-6281.pdf: " + text};
            QTest::addRow("a picture as media; %s", box) << false << "media: foto.jpg" << emptied
                << QStringList{"media foto.jpg: ", "message: " + text};
            QTest::addRow("a picture as media, with its caption; %s", box) << true << "media: foto.jpg" << emptied
                << QStringList{"media foto.jpg: " + text};
        }
        // clang-format on
    }

    void filesAsOperatorsSendThem()
    {
        QFETCH(bool, asCaption);
        QFETCH(QString, files);
        QFETCH(bool, emptied);
        QFETCH(QStringList, got);
        web.setPage(Page::Today);
        Chat chat;
        chat.composerEmptied = emptied;
        web.setDefaultChat(chat);
        const auto write = [&](const QString &name, const QByteArray &bytes) {
            QFile file(this->files.filePath(name));
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                QTest::qFail("cannot write a file", __FILE__, __LINE__);
            return file.fileName().toStdString();
        };
        std::vector<Parcel> parcels;
        for (const std::string phone : {"6281", "6282"}) {
            Parcel parcel{phone, "Halo, terlampir", {}};
            if (files.startsWith(QLatin1String("own")))
                parcel.files.push_back({write(QStringLiteral("tagihan-%1.pdf").arg(QString::fromStdString(phone)),
                                              "%PDF tagihan " + QByteArray::fromStdString(phone)),
                                        false});
            const QString shared = files.section(QStringLiteral("shared: "), 1);
            for (const QString &name : shared.split(QLatin1Char(','), Qt::SkipEmptyParts))
                parcel.files.push_back({write(name, "%PDF " + name.toUtf8()), false});
            if (files.startsWith(QLatin1String("media: ")))
                parcel.files.push_back({write(files.mid(7), QByteArray("\xFF\xD8\xFF\xE0 jpeg", 9)), true});
            parcels.push_back(parcel);
        }
        std::ostringstream out;
        MessageSender sendRun(*session, settings, out);
        const SendReport report = sendRun.run(parcels, asCaption);
        QVERIFY2(!report.stoppedAt, report.failure.c_str());
        QCOMPARE(report.sent, 2);
        for (const char *phone : {"6281", "6282"}) {
            QStringList taken;
            for (const auto &event : web.taken())
                if (event.phone == phone)
                    taken << QString::fromStdString(event.fileName.empty() ? "message: " + event.text
                                                                           : (event.asMedia ? "media " : "document ")
                                                            + event.fileName + ": " + event.text);
            QStringList expected = got;
            expected.replaceInStrings(QStringLiteral("6281"), QString::fromLatin1(phone));
            QCOMPARE(taken, expected);
        }
        // With the message as the caption, none is left in the chat's message box either.
        QCOMPARE(web.events("message").size(), size_t(asCaption ? 0 : 2));
    }

    // A caption box that takes less than the message stops the run at that person, named: a
    // message is never cut short.
    void aCaptionCutShortStopsTheRun()
    {
        web.setPage(Page::Today);
        Chat shortCaptions;
        shortCaptions.captionLimit = 10;
        web.setDefaultChat(shortCaptions);
        std::ostringstream out;
        MessageSender sendRun(*session, settings, out);
        const SendReport report = sendRun.run(
            {{"6281", "Halo, terlampir katalog terbaru kami", {{attachment.toStdString(), false}}}}, true);
        QCOMPARE(report.stoppedAt.value_or(-1), 0);
        QVERIFY2(report.failure.find("WhatsApp's caption box took 10 of the message's 36 characters")
                     != std::string::npos,
                 report.failure.c_str());
        QCOMPARE(web.events("file").size(), size_t(0));
    }

    // A stop after the first of three files: the person still gets the other two and the message,
    // in order; then the run ends before the next chat.
    void aStopAfterTheFirstFileStillSendsTheRest()
    {
        web.setPage(Page::Today);
        std::vector<FileToSend> three;
        for (const char *name : {"satu.pdf", "dua.pdf", "tiga.pdf"}) {
            QFile file(files.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("%PDF");
            three.push_back({file.fileName().toStdString(), false});
        }
        std::ostringstream out;
        MessageSender sendRun(*session, settings, out);
        StopWhenLogged stop(sendRun, web, "file");
        const SendReport report = sendRun.run({{"6281", "Halo", three}, {"6282", "Halo", three}});
        QVERIFY(report.stoppedByOperator());
        QCOMPARE(logOf(web), (QStringList{"file 6281", "file 6281", "file 6281", "message 6281"}));
        QStringList names;
        for (const auto &event : web.events("file"))
            names << QString::fromStdString(event.fileName);
        QCOMPARE(names, (QStringList{"satu.pdf", "dua.pdf", "tiga.pdf"}));
        QVERIFY(!chatOpenedAt(web, "6282"));
    }

    // Every wait ends soon after a stop, today's wait for the file input that the attach menu's
    // Document item makes among them: here none ever comes, and the wait's limit is ten minutes.
    void aStopEndsTheWaitForTheFileInput()
    {
        web.setPage(Page::Today);
        Chat noInput;
        noInput.menuMakesNoInput = true;
        web.setDefaultChat(noInput);
        settings.controlTimeout = 600;
        std::ostringstream out;
        MessageSender sendRun(*session, settings, out);
        StopWhenLogged stop(sendRun, web, "menu item");
        const SendReport report = sendRun.run({"6281", "6282"}, "Halo",
                                              std::optional<std::string>(attachment.toStdString()));
        QVERIFY2(report.stoppedByOperator(), report.failure.c_str());
        QCOMPARE(report.stoppedAt.value_or(-1), 0);
        QVERIFY(!report.stoppedEntryMaybeSent);
        QCOMPARE(logOf(web), QStringList{"menu item 6281"});
    }

    // A stop right after the file's send click: the entry still gets its text, then the run ends
    // before the next chat.
    void aStopAfterTheFileStillSendsTheText_data()
    {
        QTest::addColumn<bool>("emptied");
        QTest::addRow("the message box kept") << false;
        QTest::addRow("the message box emptied") << true;
    }

    void aStopAfterTheFileStillSendsTheText()
    {
        QFETCH(bool, emptied);
        web.setPage(Page::Today);
        Chat chat;
        chat.composerEmptied = emptied;
        chat.takenAfterMs = 500;
        web.setDefaultChat(chat);
        std::ostringstream out;
        MessageSender sendRun(*session, settings, out);
        StopWhenLogged stop(sendRun, web, "file");
        const SendReport report = sendRun.run({"6281", "6282"}, "Halo, katalognya",
                                              std::optional<std::string>(attachment.toStdString()));
        QVERIFY(report.stoppedByOperator());
        QCOMPARE(report.stoppedAt.value_or(-1), report.stoppedEntryMaybeSent ? 0 : 1);
        QCOMPARE(logOf(web), (QStringList{"file 6281", "message 6281"}));
        QCOMPARE(QString::fromStdString(web.events("message").front().text), QStringLiteral("Halo, katalognya"));
        QVERIFY(!chatOpenedAt(web, "6282"));
    }

    // A page whose outgoing messages, or their ticks, no locator reads is a changed page: the run
    // stops at its first number after a few seconds, not after WhatsApp's limit.
    void aBubbleNoOneReadsIsAChangedPage_data()
    {
        QTest::addColumn<Chat>("chat");
        QTest::addColumn<QString>("failure");
        Chat rows;
        rows.unknownBubbles = true;
        Chat ticks;
        ticks.unknownTicks = true;
        QTest::addRow("rows of another form")
            << rows << "nothing finds its outgoing message (tried css #main div.message-out, ";
        QTest::addRow("ticks of another form")
            << ticks << "nothing finds its message's status icon (tried css span[data-icon='msg-time'], ";
    }

    void aBubbleNoOneReadsIsAChangedPage()
    {
        QFETCH(Chat, chat);
        QFETCH(QString, failure);
        web.setPage(Page::Today);
        web.setDefaultChat(chat);
        settings.takenTimeout = 60; // the real limit: a run that waited for it would end with its words
        const SendReport report = run({"6281", "6282"});
        QCOMPARE(report.stoppedAt.value_or(-1), 0);
        QVERIFY(report.stoppedEntryMaybeSent);
        QVERIFY2(QString::fromStdString(report.failure).contains(failure), report.failure.c_str());
        QVERIFY2(report.failure.find("page-contract.json") != std::string::npos, report.failure.c_str());
        QVERIFY(!chatOpenedAt(web, "6282"));
    }

    // The contract reads every status in both forms the fake draws, the 2023-24 page's and
    // today's, in a message WhatsApp shows formatted (bold, an emoji as an image, a line break),
    // and finds a file by its name; a look again opens each chat without text and clicks nothing.
    void statusesInEachForm_data()
    {
        QTest::addColumn<Page>("page");
        QTest::addColumn<bool>("indonesian");
        QTest::addColumn<QString>("message");
        const QString formatted = QString::fromUtf8("Halo *Budi*,  apa kabar? \U0001F600\nSampai besok");
        QTest::addRow("classic") << Page::Classic << false << formatted;
        QTest::addRow("today") << Page::Today << false << formatted;
        QTest::addRow("today in Indonesian") << Page::Today << true << formatted;
        QTest::addRow("today, the file alone") << Page::Today << false << QString();
    }

    void statusesInEachForm()
    {
        QFETCH(Page, page);
        QFETCH(bool, indonesian);
        QFETCH(QString, message);
        web.setPage(page);
        Chat oneTick, delivered, read;
        for (Chat *chat : {&oneTick, &delivered, &read})
            chat->indonesian = indonesian;
        delivered.deliveredAfterMs = 0;
        read.deliveredAfterMs = read.readAfterMs = 0;
        web.setChat("6281", oneTick);
        web.setChat("6282", delivered);
        web.setChat("6283", read);
        web.setChat("6284", oneTick);
        const SendReport report = run({"6281", "6282", "6283"}, message.isEmpty(), -1, message.toStdString());
        QVERIFY2(!report.stoppedAt, report.failure.c_str());
        web.clearLog(); // the chats keep what they were sent

        SoughtMessage sought{message.toStdString(), {}};
        if (message.isEmpty())
            sought.fileName = "katalog.pdf";
        std::vector<SentMessage> messages;
        for (const char *number : {"6281", "6282", "6283", "6284"})
            messages.push_back({number, sought});
        QStringList statuses;
        DeliveryCheck check(*session, settings);
        check.setListener([&](int, std::optional<MessageStatus> status) {
            statuses << (status ? QString::fromStdString(statusName(*status)) : QStringLiteral("not found"));
        });
        const DeliveryCheckReport checked = check.run(messages);
        QVERIFY2(!checked.stoppedAt, checked.failure.c_str());
        QCOMPARE(statuses, (QStringList{"sent", "delivered", "read", "not found"}));
        QCOMPARE(logOf(web), QStringList{});
        QCOMPARE(chatsOpened(web), (QStringList{"6281", "6282", "6283", "6284"}));
        for (const auto &request : web.requests())
            if (request.target.rfind("/send?", 0) == 0)
                QVERIFY2(FakeWebClient::queryValue(request.target.substr(5), "text").empty(), request.target.c_str());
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
