#include "FakeWebClient.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace {

const char *const kStartPage = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>Fake web client</title></head>
<body><h1>Fake web client</h1></body></html>
)HTML";

// What both chat pages do alike: log a send to the server (synchronously, so that it is on
// record before the click that caused it returns to the driver) and to the page, and act later.
const char *const kPageFunctions = R"JS(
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
)JS";

// The chat's outgoing messages, as both pages show them (config.bubbles: "classic" for the
// 2023-24 form, "today", or "unknown" for a form no locator knows). A sent message shows its
// clock until the server took it; the page tells the server so, which a page left before then
// never does.
const char *const kMessageFunctions = R"JS(
const chatParams = new URLSearchParams(query);
function escapeHtml(text) {
  return text.replace(/[&<>"]/g, (c) => ({'&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;'})[c]);
}
// Today's page draws an emoji as an image and *this* in bold, as WhatsApp does.
function richText(text) {
  return escapeHtml(text).replace(/\*([^*\n]+)\*/g, '<strong>$1</strong>')
      .replace(/\p{Extended_Pictographic}/gu, (e) => '<img class="emoji" alt="' + e + '">')
      .replace(/\n/g, '<br>');
}
function statusIcon(status) {
  const labels = config.indonesian
      ? {pending: ' Tertunda ', sent: ' Terkirim ', delivered: ' Diterima ', read: ' Dibaca '}
      : {pending: ' Pending ', sent: ' Sent ', delivered: ' Delivered ', read: ' Read '};
  const svg = (title) => '<svg width="16" height="11" viewBox="0 0 16 11">' + (title ? '<title>' + title + '</title>' : '')
      + '<path fill="currentColor" d="M0 0h16v11H0z"></path></svg>';
  const grey = 'rgb(134, 150, 160)';
  if (config.unknownTicks)
    return '<span data-icon="tick-2027" aria-label="' + labels[status] + '">' + svg('tick-' + status + '-2027') + '</span>';
  if (config.bubbles === 'classic') {
    const icons = {pending: 'msg-time', sent: 'msg-check', delivered: 'msg-dblcheck', read: 'msg-dblcheck'};
    return '<span data-icon="' + icons[status] + '" style="color: ' + (status === 'read' ? 'rgb(83, 189, 235)' : grey)
        + '">' + svg('') + '</span>';
  }
  const titles = {pending: 'wds-ic-status-pending', sent: 'wds-ic-delivered', delivered: 'wds-ic-read', read: 'wds-ic-read'};
  return '<span aria-label="' + labels[status] + '" style="color: ' + (status === 'read' ? 'rgb(0, 123, 252)' : grey)
      + '">' + svg(titles[status]) + '</span>';
}
let messagesShown = 0;
function addBubble(message, status) {
  const list = document.getElementById('messages');
  const chat = config.bubbles === 'classic' ? chatParams.get('phone') + '@c.us' : '20417' + chatParams.get('phone') + '@lid';
  const id = 'true_' + chat + '_3EB0' + (++messagesShown) + Date.now();
  const body = message.fileName
      ? '<div class="document"><span class="name" title="' + escapeHtml(message.fileName) + '">'
          + escapeHtml(message.fileName) + '</span> <span class="size">PDF</span></div>'
      : '<div class="copyable-text" data-pre-plain-text="[10:00, 06/11/2026] Toko: "><span class="selectable-text copyable-text" dir="ltr"><span>'
          + (config.bubbles === 'classic' ? escapeHtml(message.text) : richText(message.text)) + '</span></span></div>';
  const meta = '<span class="meta"> 10:00 <span class="status">' + statusIcon(status) + '</span></span>';
  let html;
  if (config.unknownBubbles)
    html = '<div class="msg-2027 out"><p>' + body + meta + '</p></div>';
  else if (config.bubbles === 'classic')
    html = '<div role="row"><div class="message-out focusable-list-item" data-id="' + id + '">' + body + meta + '</div></div>';
  else
    html = '<div role="row"><div data-id="' + id + '"><div class="message-out">' + body + meta + '</div></div></div>';
  const holder = document.createElement('div');
  holder.innerHTML = html;
  const row = holder.firstChild;
  list.appendChild(row);
  return row;
}
function setStatus(row, status) { row.querySelector('.status').innerHTML = statusIcon(status); }
// The ticks after the one tick, `ageMs` after the server took the message.
function follow(row, message, ageMs) {
  const deliveredAt = message.deliveredAfterMs;
  const readAt = deliveredAt >= 0 && message.readAfterMs >= 0 ? deliveredAt + message.readAfterMs : -1;
  setStatus(row, readAt >= 0 && ageMs >= readAt ? 'read' : deliveredAt >= 0 && ageMs >= deliveredAt ? 'delivered' : 'sent');
  if (deliveredAt >= 0 && ageMs < deliveredAt) setTimeout(() => setStatus(row, 'delivered'), deliveredAt - ageMs);
  if (readAt >= 0 && ageMs < readAt) setTimeout(() => setStatus(row, 'read'), readAt - ageMs);
}
function showHistory() {
  for (const message of config.history) follow(addBubble(message, 'sent'), message, message.ageMs);
}
function sendOut(text, fileName) {
  const row = addBubble({text: text, fileName: fileName}, 'pending');
  const takes = config.takenAfterMs < 0 ? -1 : config.takenAfterMs + (fileName ? config.uploadMs : 0);
  later(takes, () => {
    post('/taken?query=' + encodeURIComponent(query) + '&name=' + encodeURIComponent(fileName), '', 'text/plain');
    follow(row, config, 0);
  });
}
)JS";

// The chat. Sends are logged with synchronous requests, so that a send is on record before
// the click that caused it returns to the driver.
const char *const kChatPage = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>Chat</title>
<style>
  #compose span, #preview span, #probe span { display: inline-block; padding: 6px; border: 1px solid #888; }
</style></head>
<body>
<div id="main"><div id="messages" style="white-space: pre-wrap"></div></div>
<footer id="compose" hidden>
  <div id="attach-menu-button"><div id="attach-parent"><span data-icon="clip">clip</span></div></div>
  <div id="attach-menu" hidden><input type="file" style="display:none"></div>
  <div contenteditable="true" role="textbox" data-tab="10">composer</div>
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

__PAGE_FUNCTIONS__
__MESSAGE_FUNCTIONS__
showHistory();

// As WhatsApp: an empty composer shows a microphone, not the send control.
const hasText = !!new URLSearchParams(query).get('text');
sendButton.hidden = !hasText;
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
  sendOut('', chosen.name);
  preview.hidden = true;
  sendButton.hidden = !hasText;
});
sendButton.addEventListener('click', () => {
  log('message');
  sendOut(chatParams.get('text'), '');
  sendButton.hidden = true;
});
</script>
</body></html>
)HTML";

// Today's page. Its chat opens after the configured delay, or shows what stands in its way;
// the controls carry the icons and words of the config, so that the same page serves as the
// unknown page too. The file input exists only between a click on Document and the file's
// choice, as on the real page, and the page clicks it, which opens the system's file dialog
// unless that click is kept quiet.
const char *const kTodayChatPage = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>WhatsApp</title>
<style>
  button, [role=button], li { display: inline-block; padding: 6px; border: 1px solid #888; cursor: pointer; }
  footer div[contenteditable] { display: inline-block; min-width: 200px; border: 1px solid #ccc; }
  div[role=dialog] { position: fixed; top: 40px; left: 40px; background: #fff; border: 1px solid #000; padding: 10px; }
</style></head>
<body>
<div id="app"></div>
<script>
const config = __CONFIG__;
const words = config.words, icons = config.icons;
const query = location.search || location.href.slice(location.href.lastIndexOf('/send?') + 5);
const params = new URLSearchParams(query);
const app = document.getElementById('app');
__PAGE_FUNCTIONS__
__MESSAGE_FUNCTIONS__
// The page's own clicks on a file input are logged as they are made, before the system's file
// dialog they open: one the program did not keep quiet shows in the log at once.
const nativeClick = HTMLInputElement.prototype.click;
HTMLInputElement.prototype.click = function () {
  if (this.type === 'file') log('file dialog');
  return nativeClick.call(this);
};
function element(html) { const t = document.createElement('template'); t.innerHTML = html.trim(); return t.content.firstChild; }
function button(label, icon, inDiv) {
  const inner = icon ? '<span data-icon="' + icon + '">' + label + '</span>' : label;
  return inDiv ? '<div role="button" tabindex="0" aria-label="' + label + '">' + inner + '</div>'
               : '<button aria-label="' + label + '">' + inner + '</button>';
}
function dialog(text, buttons, spinner) {
  const box = element('<div role="dialog"><div data-animate-modal-popup="true"><div data-animate-modal-body="true">'
      + '<div class="text">' + text + '</div>'
      + (spinner ? '<div><svg width="44" height="44" viewBox="0 0 44 44"><circle cx="22" cy="22" r="20" fill="none" stroke="#0a0" stroke-width="4"></circle></svg></div>' : '')
      + '<div class="buttons">' + buttons.map((b) => '<button>' + b + '</button>').join('') + '</div>'
      + '</div></div></div>');
  app.appendChild(box);
  return box;
}

if (config.signedOut) {
  app.innerHTML = '<div class="landing"><h1>' + words.linkDevice + '</h1>'
      + '<div data-ref="1"><canvas aria-label="' + words.scanCode + '" width="264" height="264"></canvas></div></div>';
} else {
  app.innerHTML = '<div id="side"><div id="pane-side">' + words.chats + '</div></div><div id="main-root"></div>';
  if (config.leavePrompt) {
    window.onbeforeunload = () => {
      navigator.sendBeacon('/log', JSON.stringify({event: 'beforeunload', query: query}));
      return 'Leave this chat?';
    };
  }
  const open = () => {
    if (config.openElsewhere) {
      const box = dialog(words.elsewhere, [words.close, words.useHere]);
      box.querySelectorAll('button')[1].addEventListener('click', () => { log('use here'); box.remove(); });
    } else if (config.notOnWhatsApp) {
      const box = dialog(words.notOnWhatsApp.replace('{}', '+' + params.get('phone')), [words.ok]);
      box.querySelector('button').addEventListener('click', () => { log('dismissed'); box.remove(); });
    } else if (config.timelock) {
      const box = dialog('<span class="countdown"></span>', [words.ok]);
      box.setAttribute('aria-modal', 'true');
      const text = box.querySelector('.text');
      text.insertAdjacentHTML('beforebegin', '<h1 data-testid="reachout-timelock-restricted-modal-title">'
          + words.timelockTitle + '</h1>');
      text.insertAdjacentText('afterbegin', words.timelockText + ' ');
      let left = 23 * 3600 + 59 * 60 + 12;
      const two = (n) => String(n).padStart(2, '0');
      const tick = () => {
        box.querySelector('.countdown').textContent = Math.floor(left / 3600) + ':' + two(Math.floor(left / 60) % 60) + ':' + two(left % 60);
        --left;
      };
      tick();
      setInterval(tick, 1000);
      box.querySelector('button').addEventListener('click', () => { log('dismissed'); box.remove(); });
    } else if (config.unknownDialog) {
      const box = dialog(words.capped, [words.learnMore, words.ok]);
      box.setAttribute('aria-modal', 'true');
      box.querySelectorAll('button').forEach((b) => b.addEventListener('click', () => log('dismissed')));
    } else {
      later(config.readyAfterMs, openChat);
    }
  };
  if (config.startingChatMs > 0) {
    const box = dialog(words.startingChat, [words.cancel], true);
    box.querySelector('button').addEventListener('click', () => log('cancelled'));
    setTimeout(() => { box.remove(); open(); }, config.startingChatMs);
  } else {
    open();
  }
}
later(config.probeAfterMs, () => {
  document.body.appendChild(element('<div id="probe"><span data-icon="ff">ff</span></div>'));
});

function openChat() {
  const main = element('<div id="main"><header><span title="' + params.get('phone') + '">' + params.get('phone') + '</span></header>'
      + '<footer><span class="attach">' + button(words.attach, icons.attach).replace('<button', '<button title="' + words.attach + '"') + '</span>'
      + '<div contenteditable="true" role="textbox" data-tab="10"></div>'
      + '<span class="send">' + button(words.send, icons.send, config.sendInDiv) + '</span></footer></div>');
  main.querySelector('header').insertAdjacentHTML('afterend', '<div id="messages"></div>');
  main.querySelector('[contenteditable]').textContent = params.get('text') || '';
  // As WhatsApp: an empty composer shows a microphone, not the send control.
  if (!params.get('text')) main.querySelector('.send').hidden = true;
  document.getElementById('main-root').appendChild(main);
  showHistory();
  const menu = element('<ul id="attach-menu" hidden>'
      + '<li role="button"><span data-icon="' + icons.document + '">&#9636;</span><span>' + words.document + '</span></li>'
      + '<li role="button"><span data-icon="' + icons.media + '">&#9635;</span><span>' + words.media + '</span></li></ul>');
  document.body.appendChild(menu);
  const preview = element('<div id="preview" hidden>' + button(words.send, icons.send, true) + '</div>');
  document.body.appendChild(preview);
  let chosen = null;
  main.querySelector('.attach button').addEventListener('click', () => { menu.hidden = false; });
  const choose = (accept) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = accept;
    input.style.display = 'none';
    document.body.appendChild(input);
    input.addEventListener('change', async () => {
      chosen = input.files[0];
      chosen.bytes = await chosen.arrayBuffer();
      input.remove();
      menu.hidden = true;
      main.hidden = true;
      preview.hidden = false;
    });
    input.addEventListener('cancel', () => input.remove());
    input.click();
  };
  menu.children[0].addEventListener('click', () => choose('*'));
  menu.children[1].addEventListener('click', () => choose('image/*,video/mp4,video/3gpp,video/quicktime'));
  preview.firstChild.addEventListener('click', () => {
    post('/log-file?name=' + encodeURIComponent(chosen.name) + '&query=' + encodeURIComponent(query),
         chosen.bytes, 'application/octet-stream');
    preview.remove();
    main.hidden = false;
    sendOut('', chosen.name);
  });
  main.querySelector('.send').firstChild.addEventListener('click', () => {
    log('message');
    sendOut(params.get('text'), '');
    main.querySelector('[contenteditable]').textContent = '';
    main.querySelector('.send').hidden = true;
  });
}
</script>
</body></html>
)HTML";

nlohmann::json todaysWords(bool indonesian)
{
    if (indonesian)
        return {{"send", "Kirim"},
                {"attach", "Lampirkan"},
                {"document", "Dokumen"},
                {"media", "Foto & video"},
                {"chats", "Chat"},
                {"ok", "OK"},
                {"cancel", "Batal"},
                {"close", "Tutup"},
                {"useHere", "Gunakan di sini"},
                {"startingChat", "Memulai chat"},
                {"notOnWhatsApp", "Nomor {} tidak terdaftar di WhatsApp."},
                {"elsewhere",
                 "WhatsApp terbuka di jendela lain. Klik \"Gunakan di sini\" untuk menggunakan WhatsApp "
                 "di jendela ini."},
                {"linkDevice", "Langkah-langkah masuk"},
                {"scanCode", "Pindai kode QR ini untuk menautkan perangkat!"},
                {"timelockTitle", "Anda tidak dapat memulai chat baru untuk saat ini"},
                {"timelockText", "Akun ini tidak dapat mengirim pesan ke orang baru untuk sementara. Coba lagi dalam"},
                {"capped", "Anda telah mencapai batas chat baru untuk bulan ini."},
                {"learnMore", "Pelajari"}};
    return {{"send", "Send"},
            {"attach", "Attach"},
            {"document", "Document"},
            {"media", "Photos & videos"},
            {"chats", "Chats"},
            {"ok", "OK"},
            {"cancel", "Cancel"},
            {"close", "Close"},
            {"useHere", "Use here"},
            {"startingChat", "Starting chat"},
            {"notOnWhatsApp", "The number {} isn\u2019t on WhatsApp."},
            {"elsewhere", "WhatsApp is open in another window. Click \"Use here\" to use WhatsApp in this window."},
            {"linkDevice", "Steps to log in"},
            {"scanCode", "Scan this QR code to link a device!"},
            {"timelockTitle", "You can\u2019t start new chats right now"},
            {"timelockText", "This account can\u2019t message new people for a while. Try again in"},
            {"capped", "You\u2019ve reached your limit of new chats for this month."},
            {"learnMore", "Learn more"}};
}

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
        const std::string query = queryValue(rawQuery(request), "query");
        const std::string phone = queryValue(query, "phone");
        const std::string fileName = queryValue(rawQuery(request), "name");
        const Chat chat = chatOf(phone);
        Event event{"taken", phone, fileName.empty() ? queryValue(query, "text") : "", fileName, ""};
        std::lock_guard<std::mutex> lock(mutex_);
        conversations_[phone].push_back({event.text, fileName, event.at, chat.deliveredAfterMs, chat.readAfterMs});
        taken_.push_back(std::move(event));
    });
    server.Post("/log-file", [this](const httplib::Request &request, httplib::Response &) {
        const std::string query = queryValue(rawQuery(request), "query");
        Event event{"file", queryValue(query, "phone"), queryValue(query, "text"),
                    queryValue(rawQuery(request), "name"), request.body};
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
    nlohmann::json config = {{"readyAfterMs", chat.readyAfterMs},
                             {"probeAfterMs", chat.probeAfterMs},
                             {"leavePrompt", chat.leavePrompt},
                             {"takenAfterMs", chat.takenAfterMs},
                             {"uploadMs", chat.uploadMs},
                             {"deliveredAfterMs", chat.deliveredAfterMs},
                             {"readAfterMs", chat.readAfterMs},
                             {"bubbles", page == Page::Classic ? "classic" : "today"},
                             {"unknownBubbles", chat.unknownBubbles},
                             {"unknownTicks", chat.unknownTicks},
                             {"indonesian", chat.indonesian},
                             {"history", nlohmann::json::parse(history)}};
    std::string html = kChatPage;
    if (page != Page::Classic) {
        html = kTodayChatPage;
        config.update({{"notOnWhatsApp", chat.notOnWhatsApp},
                       {"startingChatMs", chat.startingChatMs},
                       {"signedOut", chat.signedOut},
                       {"openElsewhere", chat.openElsewhere},
                       {"timelock", chat.timelock},
                       {"unknownDialog", chat.unknownDialog},
                       {"sendInDiv", chat.sendInDiv},
                       {"words", todaysWords(chat.indonesian)}});
        config["icons"] = page == Page::Today ? nlohmann::json{{"send", "wds-ic-send-filled"},
                                                               {"attach", "plus-rounded"},
                                                               {"document", "document-filled-refreshed"},
                                                               {"media", "media-filled-refreshed"}}
                                              : nlohmann::json{{"send", "paper-plane-2027"},
                                                               {"attach", "paperclip-2027"},
                                                               {"document", "file-2027"},
                                                               {"media", "gallery-2027"}};
        if (page == Page::Unknown)
            config["words"]["document"] = "File";
    }
    html.replace(html.find("__PAGE_FUNCTIONS__"), 18, kPageFunctions);
    html.replace(html.find("__MESSAGE_FUNCTIONS__"), 21, kMessageFunctions);
    html.replace(html.find("__CONFIG__"), 10, config.dump());
    return html;
}

void FakeWebClient::record(const std::string &body)
{
    const auto message = nlohmann::json::parse(body, nullptr, false);
    if (message.is_discarded())
        return;
    const std::string query = message.value("query", "");
    Event event{message.value("event", ""), queryValue(query, "phone"), queryValue(query, "text"), "", ""};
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
