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
//   Today    today's page as WhatsApp's own client code draws it: wds-ic-send-filled in a button
//            (or a div role=button), an attach button titled "Attach" with a plus icon, a menu
//            whose Document item (a div with an aria-label) makes a body > input[type=file] and
//            clicks it, a preview whose caption box starts with the message box's text and which
//            sends with the same icon, a search box in the chat list, the not-on-WhatsApp dialog,
//            a "Starting chat" dialog, the restriction as a compose bar, a banner or a modal with
//            a countdown, a failed message's red button, the sign-in code when signed out, "Use
//            here" when open elsewhere, and the group's members in the header's second
//            span[title] once loaded; in English or Indonesian;
//   Unknown  a page like Today whose controls carry icons and words no locator knows.
// Each page shows the chat's outgoing messages as WhatsApp does: the classic page in the 2023-24
// form (div.message-out, span[data-icon=msg-check]), today's in today's (a row's data-id naming the
// chat by @lid, a status span with an aria-label and an svg whose title names the icon; a text
// formatted, its emoji as images, a link's preview above it, a long one cut short with "Read
// more"; a long file name shortened). A sent message's status goes from the clock to one tick once
// the stand-in "server" took it, then to two grey ticks and two blue ones, after delays each chat
// sets; leaving the page while it shows its clock loses it. The server keeps what it took, and a
// chat opened again shows it. What a send carries is what the page's boxes held when it went: the
// message box's text, the caption box's with a file.
// Everything the pages report (sends, files, leave-page handlers, dismissed dialogs) is logged
// for the tests.
class FakeWebClient {
public:
    using Clock = std::chrono::steady_clock;

    enum class Page { Classic, Today, Unknown };
    enum class Restriction { None, ComposeBar, Banner, Modal };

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
        // Today's page only: WhatsApp does not let the account start new chats, shown this way.
        Restriction restriction = Restriction::None;
        // Today's page only: a dialog no one has described, with these words, an icon drawn as a
        // circle and one OK button, in place of the chat.
        std::string dialog = {};
        // Today's page only: the file's preview empties the message box once it took its text as
        // the caption; else the box keeps it.
        bool composerEmptied = false;
        // Today's page only: the preview's caption box takes so many characters; negative: any.
        int captionLimit = -1;
        // Today's page only: the attach menu's items make no file input, as a page of another form;
        // a click on one is logged as "menu item".
        bool menuMakesNoInput = false;
        // The not-on-WhatsApp dialog says this instead, as in a language the contract does not know.
        std::string notOnWhatsAppText = {};
        // Today's page only: a sent message shows WhatsApp's failed sign this long after its
        // click, never taken; negative: never.
        int failAfterMs = -1;
        bool unknownBubbles = false; // outgoing messages in a form no locator knows
        bool unknownTicks = false; // status icons no locator knows
    };

    struct Event {
        // "message", "file", "beforeunload", "use here", "dismissed", "cancelled", "file dialog"
        // (today's page clicked a file input, which opens the system's file dialog unless kept
        // quiet), "menu item" (an attach menu item clicked), "show details" (a restriction's), "failure details" (a
        // failed message's red button); "held" when the server starts holding a chat's page
        std::string kind;
        std::string phone; // the "phone" value of the address, percent-decoded
        // What was sent: a message's text, a file's caption; else the address's "text" value
        std::string text;
        std::string fileName;
        std::string fileBytes;
        bool asMedia = false; // a file sent through Photos & videos: the chat shows it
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
    // and the file's name for a file (its caption as the text).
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
        bool asMedia = false;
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
