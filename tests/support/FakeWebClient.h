#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

// A local stand-in for the web client, served on loopback. It serves one of three pages:
//   Classic  the old page the program was first written for: send, attach (clip) and file
//            input in the attach menu, send-light in the file's preview, and a group header
//            by class name;
//   Today    today's page as public projects describe it: wds-ic-send-filled in a button (or a
//            div role=button), plus-rounded to attach, a menu whose Document item makes a
//            body > input[type=file] and clicks it, a preview sending with the same icon, a
//            dialog for a number not on WhatsApp, a "Starting chat" dialog with a spinner, the
//            sign-in code when signed out, "Use here" when open elsewhere, and the group's
//            members in the header's second span[title] once loaded; in English or Indonesian;
//   Unknown  a page like Today whose controls carry icons no locator knows.
// Each page shows the chat's outgoing messages as WhatsApp does: the classic page in the 2023-24
// form (div.message-out, span[data-icon=msg-check]), today's in today's (a row's data-id naming the
// chat by @lid, a status span with an aria-label and an svg whose title names the icon). A sent
// message's status goes from the clock to one tick once the stand-in "server" took it, then to two
// grey ticks and two blue ones, after delays each chat sets; leaving the page while it shows its
// clock loses it. The server keeps what it took, and a chat opened again shows it.
// Everything the pages report (sends, files, leave-page handlers, dismissed dialogs) is logged
// for the tests.
class FakeWebClient {
public:
    using Clock = std::chrono::steady_clock;

    enum class Page { Classic, Today, Unknown };

    // How the chat at a send address behaves.
    struct Chat {
        int readyAfterMs = 0; // the send control appears this long after load; negative: never
        int probeAfterMs = -1; // the pacing probe appears this long after load; negative: never
        bool leavePrompt = false; // the page sets a leave-page handler
        // Today's and the unknown page only:
        bool notOnWhatsApp = false; // a dialog says so instead of opening the chat
        int startingChatMs = 0; // a "Starting chat" dialog shows this long first
        bool signedOut = false; // the sign-in page instead of the chat
        bool openElsewhere = false; // the "Use here" dialog instead of the chat
        bool sendInDiv = false; // the send control sits in a div role=button, not a button
        bool indonesian = false; // the page's words in Indonesian
        int servedAfterMs = 0; // the server holds the page this long, as a slow network would
        // A sent message shows one tick this long after its click (a file's upload takes uploadMs
        // more), two grey ticks deliveredAfterMs after that, and blue ones readAfterMs after
        // those; negative: never.
        int takenAfterMs = 0;
        int uploadMs = 0;
        int deliveredAfterMs = -1;
        int readAfterMs = -1;
        // Today's page only: the reach-out timelock, or a dialog no one has described, in place
        // of the chat.
        bool timelock = false;
        bool unknownDialog = false;
        bool unknownBubbles = false; // outgoing messages in a form no locator knows
        bool unknownTicks = false; // status icons no locator knows
    };

    struct Event {
        // "message", "file", "beforeunload", "use here", "dismissed", "cancelled", "file dialog"
        // (today's page clicked a file input, which opens the system's file dialog unless kept
        // quiet); "held" when the server starts holding a chat's page
        std::string kind;
        std::string phone; // the "phone" value of the address, percent-decoded
        std::string text; // the "text" value, percent-decoded
        std::string fileName;
        std::string fileBytes;
        Clock::time_point at = Clock::now(); // when the page reported it
    };

    struct Request {
        std::string target; // path and raw query
        Clock::time_point at;
    };

    // Serves on `port` of loopback; 0: on one that is free.
    explicit FakeWebClient(int port = 0);
    ~FakeWebClient();

    // "http://127.0.0.1:<port>", the base address to give the program.
    std::string baseAddress() const;

    // The page served from now on; Classic until set.
    void setPage(Page page);
    void setDefaultChat(const Chat &chat);
    void setChat(const std::string &phone, const Chat &chat);
    // Serves fixed HTML at a path, for tests and benchmarks with pages of their own.
    void addPage(const std::string &path, const std::string &html);

    std::vector<Event> events() const;
    std::vector<Event> events(const std::string &kind) const;
    // The messages the stand-in server took (one tick), in order: kind "taken", with the text,
    // or the file's name.
    std::vector<Event> taken() const;
    std::vector<Request> requests() const;
    // Forgets everything: the log, the chats' settings and what the server took.
    void clear();
    // Forgets the log (events, requests, what was taken) only: the chats keep their settings and
    // show what the server took.
    void clearLog();

    // The chat page itself, for serving it some other way (a data: address, for addresses
    // longer than this server takes). `history`: the messages the chat shows already, as JSON.
    static std::string chatPageHtml(const Chat &chat, Page page = Page::Classic, const std::string &history = "[]");

    // "%41+b" -> "A+b": percent-decoding only; a plus stays a plus.
    static std::string percentDecode(const std::string &text);
    // The value of one key in a raw query ("?a=1&b=2"), percent-decoded.
    static std::string queryValue(const std::string &rawQuery, const std::string &key);

private:
    Page page() const;
    Chat chatOf(const std::string &phone) const;
    void record(const std::string &body);
    // The messages the server took for `phone`, as the chat page shows them, as JSON.
    std::string historyOf(const std::string &phone) const;

    // A message the server took, and the delays of its ticks.
    struct Kept {
        std::string text;
        std::string fileName;
        Clock::time_point takenAt;
        int deliveredAfterMs = -1;
        int readAfterMs = -1;
    };

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    Page page_ = Page::Classic;
    Chat defaultChat_;
    std::map<std::string, Chat> chats_;
    std::map<std::string, std::string> pages_;
    std::vector<Event> events_;
    std::vector<Event> taken_;
    std::map<std::string, std::vector<Kept>> conversations_;
    std::vector<Request> requests_;
};
