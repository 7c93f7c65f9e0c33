#include "FakeWebClient.h"

#include "FakeChatPages.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace {

const char *const kStartPage = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>Fake web client</title></head>
<body><h1>Fake web client</h1></body></html>
)HTML";

std::string htmlEscape(const std::string &text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string rawQuery(const httplib::Request &request)
{
    const auto mark = request.target.find('?');
    return mark == std::string::npos ? std::string() : request.target.substr(mark);
}

} // namespace

FakeWebClient::FakeWebClient(int port)
    : server_(std::make_unique<httplib::Server>())
{
    auto &server = *server_;
    server.set_logger([this](const httplib::Request &request, const httplib::Response &) {
        if (request.method == "GET") {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back({request.target, Clock::now()});
        }
    });
    server.Get("/", [](const httplib::Request &, httplib::Response &response) {
        response.set_content(kStartPage, "text/html; charset=utf-8");
    });
    server.Get("/send", [this](const httplib::Request &request, httplib::Response &response) {
        const std::string phone = queryValue(rawQuery(request), "phone");
        const Chat chat = chatOf(phone);
        if (chat.servedAfterMs > 0) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                events_.push_back(Event{"held", phone, "", "", ""});
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(chat.servedAfterMs));
        }
        response.set_content(chatPageHtml(chat, page(), historyOf(phone)), "text/html; charset=utf-8");
    });
    // A group chat: the header shows the "header" value; without one there is no header. On
    // today's page the members replace a placeholder in the header's second span[title] a
    // moment after load.
    server.Get("/group", [this](const httplib::Request &request, httplib::Response &response) {
        const std::string query = rawQuery(request);
        const bool today = page() != Page::Classic;
        std::string body = "<!doctype html><html><head><meta charset=\"utf-8\"><title>Group</title></head><body>";
        if (query.find("header=") == std::string::npos)
            body += today ? "<div id=\"pane-side\"></div><div id=\"main\"></div>" : "";
        else if (!today)
            body += "<header><span class=\"_315-i\" title=\"members\">" + htmlEscape(queryValue(query, "header"))
                + "</span></header>";
        else
            body += "<div id=\"pane-side\"></div><div id=\"main\"><header><div><span title=\"Toko Maju\">Toko "
                    "Maju</span></div><div><span id=\"members\" title=\"click here for group info\">click here for "
                    "group info</span></div></header></div><script>setTimeout(() => { const m = "
                    "document.getElementById('members'); m.title = m.textContent = "
                + nlohmann::json(queryValue(query, "header")).dump() + "; }, 300);</script>";
        response.set_content(body + "</body></html>", "text/html; charset=utf-8");
    });
    server.Get(R"(/page/(.+))", [this](const httplib::Request &request, httplib::Response &response) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto page = pages_.find(request.matches[1]);
        if (page == pages_.end()) {
            response.status = 404;
            return;
        }
        response.set_content(page->second, "text/html; charset=utf-8");
    });
    server.Post("/log", [this](const httplib::Request &request, httplib::Response &) { record(request.body); });
    // The server takes a message: from now on the chat shows it with one tick or more.
    server.Post("/taken", [this](const httplib::Request &request, httplib::Response &) {
        const std::string phone = queryValue(rawQuery(request), "phone");
        const std::string fileName = queryValue(rawQuery(request), "name");
        const Chat chat = chatOf(phone);
        Event event{"taken", phone, request.body, fileName, ""};
        event.asMedia = queryValue(rawQuery(request), "media") == "1";
        std::lock_guard<std::mutex> lock(mutex_);
        conversations_[phone].push_back(
            {event.text, fileName, event.asMedia, event.at, chat.deliveredAfterMs, chat.readAfterMs});
        taken_.push_back(std::move(event));
    });
    // A file, with its caption in a header of its own.
    server.Post("/log-file", [this](const httplib::Request &request, httplib::Response &) {
        Event event{"file", queryValue(rawQuery(request), "phone"),
                    percentDecode(request.get_header_value("X-Caption")), queryValue(rawQuery(request), "name"),
                    request.body};
        event.asMedia = request.get_header_value("X-Kind") == "media";
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(std::move(event));
    });

    port_ = port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
    if (port_ <= 0)
        throw std::runtime_error("the fake web client cannot bind a loopback port");
    thread_ = std::thread([&server] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeWebClient::~FakeWebClient()
{
    server_->stop();
    thread_.join();
}

std::string FakeWebClient::baseAddress() const
{
    return "http://127.0.0.1:" + std::to_string(port_);
}

void FakeWebClient::setPage(Page page)
{
    std::lock_guard<std::mutex> lock(mutex_);
    page_ = page;
}

FakeWebClient::Page FakeWebClient::page() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return page_;
}

void FakeWebClient::setDefaultChat(const Chat &chat)
{
    std::lock_guard<std::mutex> lock(mutex_);
    defaultChat_ = chat;
}

void FakeWebClient::setChat(const std::string &phone, const Chat &chat)
{
    std::lock_guard<std::mutex> lock(mutex_);
    chats_[phone] = chat;
}

void FakeWebClient::addPage(const std::string &path, const std::string &html)
{
    std::lock_guard<std::mutex> lock(mutex_);
    pages_[path] = html;
}

std::vector<FakeWebClient::Event> FakeWebClient::events() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
}

std::vector<FakeWebClient::Event> FakeWebClient::events(const std::string &kind) const
{
    std::vector<Event> matching;
    for (const Event &event : events())
        if (event.kind == kind)
            matching.push_back(event);
    return matching;
}

std::vector<FakeWebClient::Event> FakeWebClient::taken() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return taken_;
}

std::string FakeWebClient::historyOf(const std::string &phone) const
{
    nlohmann::json history = nlohmann::json::array();
    const auto now = Clock::now();
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = conversations_.find(phone);
    if (found != conversations_.end())
        for (const Kept &message : found->second)
            history.push_back(
                {{"text", message.text},
                 {"fileName", message.fileName},
                 // A picture shown again: its thumbnail, as WhatsApp draws one before it loads.
                 {"media", message.asMedia ? "data:image/gif;base64,R0lGODlhAQABAAAAACw=" : ""},
                 {"ageMs", std::chrono::duration_cast<std::chrono::milliseconds>(now - message.takenAt).count()},
                 {"deliveredAfterMs", message.deliveredAfterMs},
                 {"readAfterMs", message.readAfterMs}});
    return history.dump();
}

std::vector<FakeWebClient::Request> FakeWebClient::requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void FakeWebClient::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
    taken_.clear();
    conversations_.clear();
    requests_.clear();
    chats_.clear();
    defaultChat_ = Chat();
    page_ = Page::Classic;
}

void FakeWebClient::clearLog()
{
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
    taken_.clear();
    requests_.clear();
}

FakeWebClient::Chat FakeWebClient::chatOf(const std::string &phone) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = chats_.find(phone);
    return found == chats_.end() ? defaultChat_ : found->second;
}

std::string FakeWebClient::chatPageHtml(const Chat &chat, Page page, const std::string &history)
{
    return fakeChatPage(chat, page, history);
}

void FakeWebClient::record(const std::string &body)
{
    const auto message = nlohmann::json::parse(body, nullptr, false);
    if (message.is_discarded())
        return;
    const std::string query = message.value("query", "");
    // The text the page sent; the address's text for what carries none.
    const nlohmann::json text = message.value("text", nlohmann::json());
    Event event{message.value("event", ""), queryValue(query, "phone"),
                text.is_string() ? text.get<std::string>() : queryValue(query, "text"), "", ""};
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(std::move(event));
}

std::string FakeWebClient::percentDecode(const std::string &text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1]))
            && std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string FakeWebClient::queryValue(const std::string &rawQuery, const std::string &key)
{
    std::string query = rawQuery.empty() || rawQuery[0] != '?' ? rawQuery : rawQuery.substr(1);
    size_t start = 0;
    while (start <= query.size()) {
        const size_t end = std::min(query.find('&', start), query.size());
        const std::string pair = query.substr(start, end - start);
        const size_t equals = pair.find('=');
        if (pair.substr(0, equals) == key)
            return equals == std::string::npos ? std::string() : percentDecode(pair.substr(equals + 1));
        start = end + 1;
    }
    return {};
}
