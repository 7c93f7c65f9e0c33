#include "FakeWebClient.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace {

const char *const kStartPage = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>Fake web client</title></head>
<body><h1>Fake web client</h1></body></html>
)HTML";

// The chat. Sends are logged with synchronous requests, so that a send is on record before
// the click that caused it returns to the driver.
const char *const kChatPage = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>Chat</title>
<style>
  #compose span, #preview span, #probe span { display: inline-block; padding: 6px; border: 1px solid #888; }
</style></head>
<body>
<footer id="compose" hidden>
  <div id="attach-menu-button"><div id="attach-parent"><span data-icon="clip">clip</span></div></div>
  <div id="attach-menu" hidden><input type="file" style="display:none"></div>
  <button id="send-button"><span data-icon="send">send</span></button>
</footer>
<div id="preview" hidden><div id="preview-send"><span data-icon="send-light">send file</span></div></div>
<div id="probe"></div>
<script>
const config = __CONFIG__;
// A data: address has no search part of its own; the send address follows the page there.
const query = location.search || location.href.slice(location.href.lastIndexOf('/send?') + 5);
const compose = document.getElementById('compose');
const sendButton = document.getElementById('send-button');
const menu = document.getElementById('attach-menu');
const fileInput = menu.querySelector('input');
const preview = document.getElementById('preview');
let chosen = null;

window.sent = [];  // also kept in the page, for pages opened without the server (data:)
function post(path, body, contentType) {
  try {
    const request = new XMLHttpRequest();
    request.open('POST', path, false);
    request.setRequestHeader('Content-Type', contentType);
    request.send(body);
  } catch (e) {}
}
function log(event) {
  window.sent.push({event: event, query: query});
  post('/log', JSON.stringify({event: event, query: query}), 'application/json');
}
function later(ms, action) { if (ms >= 0) setTimeout(action, ms); }

later(config.readyAfterMs, () => { compose.hidden = false; });
later(config.probeAfterMs, () => {
  document.getElementById('probe').innerHTML = '<span data-icon="ff">ff</span>';
});
if (config.leavePrompt) {
  window.onbeforeunload = () => {
    navigator.sendBeacon('/log', JSON.stringify({event: 'beforeunload', query: query}));
    return 'Leave this chat?';
  };
}
document.getElementById('attach-menu-button').addEventListener('click', () => { menu.hidden = false; });
fileInput.addEventListener('change', async () => {
  chosen = fileInput.files[0];
  chosen.bytes = await chosen.arrayBuffer();
  menu.hidden = true;
  sendButton.hidden = true;
  preview.hidden = false;
});
document.getElementById('preview-send').addEventListener('click', () => {
  post('/log-file?name=' + encodeURIComponent(chosen.name) + '&query=' + encodeURIComponent(query),
       chosen.bytes, 'application/octet-stream');
  preview.hidden = true;
  sendButton.hidden = false;
});
sendButton.addEventListener('click', () => {
  log('message');
  sendButton.hidden = true;
});
</script>
</body></html>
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

FakeWebClient::FakeWebClient()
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
        response.set_content(chatPage(queryValue(rawQuery(request), "phone")), "text/html; charset=utf-8");
    });
    // A group chat: the header shows the "header" value; without one there is no header.
    server.Get("/group", [](const httplib::Request &request, httplib::Response &response) {
        const std::string query = rawQuery(request);
        std::string body = "<!doctype html><html><head><meta charset=\"utf-8\"><title>Group</title></head><body>";
        if (query.find("header=") != std::string::npos)
            body += "<header><span class=\"_315-i\" title=\"members\">" + htmlEscape(queryValue(query, "header"))
                + "</span></header>";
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
    server.Post("/log-file", [this](const httplib::Request &request, httplib::Response &) {
        const std::string query = queryValue(rawQuery(request), "query");
        Event event{"file",
                    queryValue(query, "phone"),
                    queryValue(query, "text"),
                    queryValue(rawQuery(request), "name"),
                    request.body,
                    Clock::now()};
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(std::move(event));
    });

    port_ = server.bind_to_any_port("127.0.0.1");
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

std::vector<FakeWebClient::Request> FakeWebClient::requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void FakeWebClient::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
    requests_.clear();
    chats_.clear();
    defaultChat_ = Chat();
}

std::string FakeWebClient::chatPage(const std::string &phone) const
{
    Chat chat;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = chats_.find(phone);
        chat = found == chats_.end() ? defaultChat_ : found->second;
    }
    return chatPageHtml(chat);
}

std::string FakeWebClient::chatPageHtml(const Chat &chat)
{
    const nlohmann::json config = {
        {"readyAfterMs", chat.readyAfterMs}, {"probeAfterMs", chat.probeAfterMs}, {"leavePrompt", chat.leavePrompt}};
    std::string page = kChatPage;
    page.replace(page.find("__CONFIG__"), 10, config.dump());
    return page;
}

void FakeWebClient::record(const std::string &body)
{
    const auto message = nlohmann::json::parse(body, nullptr, false);
    if (message.is_discarded())
        return;
    const std::string query = message.value("query", "");
    Event event{
        message.value("event", ""), queryValue(query, "phone"), queryValue(query, "text"), "", "", Clock::now()};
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
