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

// A local stand-in for the web client, served on loopback. It keeps the page contract the
// program relies on: the start page, the send address with its chat, send and attach
// controls, file input, attachment send control and pacing probe, and a group header page.
// Everything the pages report (sends, files, leave-page handlers) is logged for the tests.
class FakeWebClient {
public:
    using Clock = std::chrono::steady_clock;

    // How the chat at a send address behaves.
    struct Chat {
        int readyAfterMs = 0; // the send control appears this long after load; negative: never
        int probeAfterMs = -1; // the pacing probe appears this long after load; negative: never
        bool leavePrompt = false; // the page sets a leave-page handler
    };

    struct Event {
        std::string kind; // "message", "file", "beforeunload", "loaded"
        std::string phone; // the "phone" value of the address, percent-decoded
        std::string text; // the "text" value, percent-decoded
        std::string fileName;
        std::string fileBytes;
        Clock::time_point at;
    };

    struct Request {
        std::string target; // path and raw query
        Clock::time_point at;
    };

    FakeWebClient();
    ~FakeWebClient();

    // "http://127.0.0.1:<port>", the base address to give the program.
    std::string baseAddress() const;

    void setDefaultChat(const Chat &chat);
    void setChat(const std::string &phone, const Chat &chat);
    // Serves fixed HTML at a path, for tests and benchmarks with pages of their own.
    void addPage(const std::string &path, const std::string &html);

    std::vector<Event> events() const;
    std::vector<Event> events(const std::string &kind) const;
    std::vector<Request> requests() const;
    void clear();

    // The chat page itself, for serving it some other way (a data: address, for addresses
    // longer than this server takes).
    static std::string chatPageHtml(const Chat &chat);

    // "%41+b" -> "A+b": percent-decoding only; a plus stays a plus.
    static std::string percentDecode(const std::string &text);
    // The value of one key in a raw query ("?a=1&b=2"), percent-decoded.
    static std::string queryValue(const std::string &rawQuery, const std::string &key);

private:
    std::string chatPage(const std::string &phone) const;
    void record(const std::string &body);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    Chat defaultChat_;
    std::map<std::string, Chat> chats_;
    std::map<std::string, std::string> pages_;
    std::vector<Event> events_;
    std::vector<Request> requests_;
};
