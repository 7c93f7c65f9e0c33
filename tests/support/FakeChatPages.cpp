#include "FakeChatPages.h"

#include <nlohmann/json.hpp>

namespace {

// What both chat pages do alike: log a send to the server (synchronously, so that it is on
// record before the click that caused it returns to the driver) and to the page, act later, and
// read and write a message box as WhatsApp does, a line break as a <br>.
const char *const kPageFunctions = R"JS(
window.sent = [];  // also kept in the page, for pages opened without the server (data:)
function post(path, body, contentType, headers) {
  try {
    const request = new XMLHttpRequest();
    request.open('POST', path, false);
    request.setRequestHeader('Content-Type', contentType);
    for (const [name, value] of Object.entries(headers || {})) request.setRequestHeader(name, value);
    request.send(body);
  } catch (e) {}
}
function log(event, text) {
  window.sent.push({event: event, query: query, text: text});
  post('/log', JSON.stringify({event: event, query: query, text: text}), 'application/json');
}
function later(ms, action) { if (ms >= 0) setTimeout(action, ms); }
function escapeHtml(text) {
  return text.replace(/[&<>"]/g, (c) => ({'&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;'})[c]);
}
function setText(box, text) { box.innerHTML = escapeHtml(text).replace(/\n/g, '<br>'); }
// A box's text whether or not it is shown: a <br> or a block is a line break.
function textOf(box) {
  let text = '';
  const walk = (node) => {
    if (node.nodeType === Node.TEXT_NODE) { text += node.nodeValue; return; }
    if (node.nodeName === 'BR') { text += '\n'; return; }
    const block = /^(DIV|P|LI)$/.test(node.nodeName) && node !== box;
    if (block && text && !text.endsWith('\n')) text += '\n';
    for (const child of node.childNodes) walk(child);
  };
  walk(box);
  return text.replace(/\s+$/, '');
}
// Enter in a message box sends what it holds, as WhatsApp's "Enter is send"; Shift+Enter is a
// line break.
function sendsOnEnter(box, send) {
  box.addEventListener('keydown', (e) => {
    if (e.key === 'Enter' && !e.shiftKey) { e.preventDefault(); send(); }
  });
}
)JS";

// The chat's outgoing messages, as both pages show them (config.bubbles: "classic" for the
// 2023-24 form, "today", or "unknown" for a form no locator knows). A sent message shows its
// clock until the server took it; the page tells the server so, which a page left before then
// never does. Today's page draws a text as WhatsApp does: formatted, an emoji as an image, a link
// with its preview above the text, a long text cut short with "Read more", a long file name
// shortened.
const char *const kMessageFunctions = R"JS(
const chatParams = new URLSearchParams(query);
function inlineFormat(html) {
  return html.replace(/```([^`]+)```/g, '<code>$1</code>')
      .replace(/\*([^*\n]+)\*/g, '<strong>$1</strong>')
      .replace(/(^|\s)_([^_\n]+)_/g, '$1<em>$2</em>')
      .replace(/~([^~\n]+)~/g, '<del>$1</del>')
      .replace(/\p{Extended_Pictographic}\uFE0F?/gu, (e) => '<img class="emoji" alt="' + e.replace('\uFE0F', '') + '" src="data:,">');
}
// Lists ("- ", "1. ") and quotes ("> ") as WhatsApp draws them: the signs are gone.
function richText(text) {
  let html = '', list = null;
  const close = () => { if (list) { html += '</' + list + '>'; list = null; } };
  for (const line of escapeHtml(text).split('\n')) {
    let m;
    if ((m = /^[-*] (.*)$/.exec(line)) || (m = /^\d+\. (.*)$/.exec(line))) {
      const kind = /^\d/.test(line) ? 'ol' : 'ul';
      if (list !== kind) { close(); html += '<' + kind + '>'; list = kind; }
      html += '<li>' + inlineFormat(m[1]) + '</li>';
    } else if ((m = /^&gt; (.*)$/.exec(line))) {
      close();
      html += '<blockquote>' + inlineFormat(m[1]) + '</blockquote>';
    } else {
      close();
      html += '<div>' + inlineFormat(line) + '</div>';
    }
  }
  close();
  return html;
}
const kLongText = 300;
function todaysText(text) {
  const link = /https?:\/\/[^\s]+/.exec(text);
  const preview = link ? '<div class="link-preview"><span class="selectable-text">Toko Maju: katalog baru</span>'
      + '<div class="site">' + escapeHtml(new URL(link[0]).host) + '</div></div>' : '';
  const long = text.length > kLongText;
  const shown = long ? text.slice(0, kLongText - 40) : text;
  return preview + '<div class="copyable-text" data-pre-plain-text="[10:00, 06/11/2026] Toko: "><span class="selectable-text copyable-text" dir="ltr"><span>'
      + richText(shown) + (long ? '\u2026' : '') + '</span></span>'
      + (long ? ' <span role="button" class="read-more">' + config.readMore + '</span>' : '') + '</div>';
}
// A long file name shows its start and its extension.
function shownFileName(name) {
  const dot = name.lastIndexOf('.');
  const stem = dot > 0 ? name.slice(0, dot) : name;
  return config.bubbles !== 'classic' && stem.length > 24 ? stem.slice(0, 20) + '\u2026' + name.slice(stem.length) : name;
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
  const text = config.bubbles === 'classic'
      ? '<div class="copyable-text" data-pre-plain-text="[10:00, 06/11/2026] Toko: "><span class="selectable-text copyable-text" dir="ltr"><span>'
          + escapeHtml(message.text) + '</span></span></div>'
      : todaysText(message.text);
  const name = escapeHtml(shownFileName(message.fileName || ''));
  // A picture or a video shows itself, not its name; a document its name.
  const file = message.media
      ? '<div class="media"><img src="' + message.media + '" width="120" height="90"></div>'
      : '<div class="document"><span class="name"' + (config.bubbles === 'classic' ? ' title="' + name + '"' : '')
          + '>' + name + '</span> <span class="size">PDF</span></div>';
  const body = message.fileName ? file + (message.text ? text : '') : text;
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
// As WhatsApp: the status icon gives way to a round red button.
function showFailed(row) {
  const status = row.querySelector('.status');
  status.innerHTML = '<button class="fail" aria-label="' + config.failedLabel + '" title="' + config.failedLabel
      + '"><span data-icon="error">!</span></button>';
  status.querySelector('button').addEventListener('click', () => log('failure details'));
}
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
function sendOut(text, fileName, media) {
  const row = addBubble({text: text, fileName: fileName, media: media}, 'pending');
  if (config.failAfterMs >= 0) {
    later(config.failAfterMs, () => showFailed(row));
    return;
  }
  const takes = config.takenAfterMs < 0 ? -1 : config.takenAfterMs + (fileName ? config.uploadMs : 0);
  later(takes, () => {
    post('/taken?phone=' + encodeURIComponent(chatParams.get('phone')) + '&name=' + encodeURIComponent(fileName)
         + (media ? '&media=1' : ''), text, 'text/plain;charset=utf-8');
    follow(row, config, 0);
  });
}
// A file and its caption go to the server as one message; one chosen as media shows as a picture.
function sendFile(file, caption, asMedia) {
  post('/log-file?name=' + encodeURIComponent(file.name) + '&phone=' + encodeURIComponent(chatParams.get('phone')),
       file.bytes, 'application/octet-stream',
       {'X-Caption': encodeURIComponent(caption), 'X-Kind': asMedia ? 'media' : 'document'});
  sendOut(caption, file.name, asMedia ? URL.createObjectURL(new Blob([file.bytes])) : '');
}
)JS";

// The classic page: the chat, its message box holding the address's text, the attach menu with
// its file input, and the file's preview with its own send control.
const char *const kChatPage = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>Chat</title>
<style>
  #compose span, #preview span, #probe span { display: inline-block; padding: 6px; border: 1px solid #888; }
</style></head>
<body>
<div id="main"><div id="messages" style="white-space: pre-wrap"></div>
<footer id="compose" hidden>
  <div id="attach-menu-button"><div id="attach-parent"><span data-icon="clip">clip</span></div></div>
  <div id="attach-menu" hidden><input type="file" style="display:none"></div>
  <div contenteditable="true" role="textbox" data-tab="10"></div>
  <button id="send-button"><span data-icon="send">send</span></button>
</footer></div>
<div id="preview" hidden><div id="preview-send"><span data-icon="send-light">send file</span></div></div>
<div id="probe"></div>
<script>
const config = __CONFIG__;
// A data: address has no search part of its own; the send address follows the page there.
const query = location.search || location.href.slice(location.href.lastIndexOf('/send?') + 5);
const compose = document.getElementById('compose');
const composer = compose.querySelector('[contenteditable]');
const sendButton = document.getElementById('send-button');
const menu = document.getElementById('attach-menu');
const fileInput = menu.querySelector('input');
const preview = document.getElementById('preview');
let chosen = null;

__PAGE_FUNCTIONS__
__MESSAGE_FUNCTIONS__
showHistory();

setText(composer, chatParams.get('text') || '');
// As WhatsApp: an empty message box shows a microphone, not the send control.
const update = () => { sendButton.hidden = !textOf(composer); };
update();
composer.addEventListener('input', update);
const sendMessage = () => {
  const text = textOf(composer);
  log('message', text);
  sendOut(text, '');
  composer.innerHTML = '';
  update();
};
sendsOnEnter(composer, sendMessage);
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
  sendFile(chosen, '');
  preview.hidden = true;
  update();
});
sendButton.addEventListener('click', sendMessage);
</script>
</body></html>
)HTML";

// Today's page. Its chat opens after the configured delay, or shows what stands in its way; the
// controls carry the icons and words of the config, so that the same page serves as the unknown
// page too. The file input exists only between a click on an attach menu item and the file's
// choice, as on the real page, and the page clicks it, which opens the system's file dialog
// unless that click is kept quiet. The file's preview starts its caption with what the message box
// holds, and empties that box or keeps it, as the chat's config says.
const char *const kTodayChatPage = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>WhatsApp</title>
<style>
  button, [role=button], [role=menuitem], #attach-menu > div { display: inline-block; padding: 6px; border: 1px solid #888; cursor: pointer; }
  div[contenteditable] { display: inline-block; min-width: 200px; min-height: 1em; border: 1px solid #ccc; }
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
function testid(id) { return config.testids ? ' data-testid="' + id + '"' : ''; }
function button(label, icon, inDiv) {
  const inner = icon ? '<span data-icon="' + icon + '">' + label + '</span>' : label;
  return inDiv ? '<div role="button" tabindex="0" aria-label="' + label + '">' + inner + '</div>'
               : '<button aria-label="' + label + '">' + inner + '</button>';
}
function dialog(html, buttons, icon) {
  const box = element('<div role="dialog"><div data-animate-modal-popup="true"><div data-animate-modal-body="true">'
      + (icon ? '<div><svg width="44" height="44" viewBox="0 0 44 44"><circle cx="22" cy="22" r="20" fill="none" stroke="#0a0" stroke-width="4"></circle></svg></div>' : '')
      + '<div class="text">' + html + '</div>'
      + '<div class="buttons">' + buttons.map((b) => '<button>' + b + '</button>').join('') + '</div>'
      + '</div></div></div>');
  app.appendChild(box);
  return box;
}
// The restriction's own modal: a countdown, a title with no test id, one Close button.
function restrictedModal() {
  const box = dialog('<div class="countdown"></div><h1>' + words.modalTitle + '</h1><div>' + words.modalBody
      + ' <a href="#">' + words.learnMore + '</a></div>', [words.close]);
  box.setAttribute('aria-modal', 'true');
  let left = 23 * 3600 + 59 * 60 + 12;
  const two = (n) => String(n).padStart(2, '0');
  const tick = () => {
    box.querySelector('.countdown').textContent = two(Math.floor(left / 3600)) + ':' + two(Math.floor(left / 60) % 60) + ':' + two(left % 60);
    --left;
  };
  tick();
  setInterval(tick, 1000);
  box.querySelector('button').addEventListener('click', () => { log('dismissed'); box.remove(); });
}
function showDetails(control) {
  control.addEventListener('click', () => { log('show details'); restrictedModal(); });
}

if (config.signedOut) {
  app.innerHTML = '<div class="landing"><h1>' + words.linkDevice + '</h1>'
      + '<div data-ref="1"><canvas aria-label="' + words.scanCode + '" width="264" height="264"></canvas></div></div>';
} else {
  // The chat list, with its search box (a message box of its own) and, on a restricted account,
  // the banner above it.
  app.innerHTML = '<div id="side">'
      + (config.restriction === 'banner'
          ? '<div class="banner"><div><div class="title">' + words.bannerTitle + '</div><div>' + words.bannerBody
              + '</div></div><button class="details">' + words.showDetails + '</button></div>' : '')
      + '<div class="search"><div contenteditable="true" role="textbox" data-tab="3" aria-label="' + words.search
      + '"></div></div><div id="pane-side">' + words.chats + '</div></div><div id="main-root"></div>';
  const details = app.querySelector('.banner .details');
  if (details) showDetails(details);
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
      const box = dialog(words.notOnWhatsApp, [words.ok]);
      box.querySelector('button').addEventListener('click', () => { log('dismissed'); box.remove(); });
    } else if (config.restriction === 'modal') {
      restrictedModal();
    } else if (config.dialog) {
      // A dialog no one has described, with an icon drawn as a circle.
      const box = dialog(escapeHtml(config.dialog), [words.ok], true);
      box.setAttribute('aria-modal', 'true');
      box.querySelector('button').addEventListener('click', () => { log('dismissed'); box.remove(); });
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
  const restricted = config.restriction === 'composeBar';
  const footer = restricted
      ? '<footer><div' + testid('block-message') + '><div' + testid('reachout-timelock-compose-bar') + '><span>'
          + words.composeBar + ' <span role="button" class="details">' + words.showDetails + '</span></span></div></div></footer>'
      : '<footer><span class="attach"><button title="' + words.attach + '" aria-label="' + words.attach + '"'
          + testid('conversation-clip') + '><span data-icon="' + icons.attach + '">+</span></button></span>'
          + '<div contenteditable="true" role="textbox" data-tab="10" aria-label="' + words.typeMessage + '"></div>'
          + '<span class="send">' + button(words.send, icons.send, config.sendInDiv) + '</span></footer>';
  const main = element('<div id="main"><header><span title="' + params.get('phone') + '">' + params.get('phone')
      + '</span></header><div id="messages"></div>' + footer + '</div>');
  document.getElementById('main-root').appendChild(main);
  showHistory();
  if (restricted) {
    showDetails(main.querySelector('.details'));
    return;
  }
  const composer = main.querySelector('[contenteditable]');
  const send = main.querySelector('.send');
  setText(composer, params.get('text') || '');
  // As WhatsApp: an empty message box shows a microphone, not the send control.
  const update = () => { send.hidden = !textOf(composer); };
  update();
  composer.addEventListener('input', update);
  const sendMessage = () => {
    const text = textOf(composer);
    log('message', text);
    sendOut(text, '');
    composer.innerHTML = '';
    update();
  };
  sendsOnEnter(composer, sendMessage);
  send.firstChild.addEventListener('click', sendMessage);

  const menu = element('<div id="attach-menu" hidden>'
      + '<div aria-label="' + words.document + '" tabindex="0"' + testid('mi-attach-document') + '><span data-icon="'
      + icons.document + '">&#9636;</span><span>' + words.document + '</span></div>'
      + '<div aria-label="' + words.media + '" tabindex="0"' + testid('mi-attach-media') + '><span data-icon="'
      + icons.media + '">&#9635;</span><span>' + words.media + '</span></div></div>');
  document.body.appendChild(menu);
  main.querySelector('.attach button').addEventListener('click', () => { menu.hidden = false; });
  const choose = (accept, asMedia) => {
    if (config.menuMakesNoInput) { log('menu item'); return; }
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = accept;
    input.style.display = 'none';
    document.body.appendChild(input);
    input.addEventListener('change', async () => {
      const chosen = input.files[0];
      chosen.bytes = await chosen.arrayBuffer();
      input.remove();
      menu.hidden = true;
      openPreview(chosen, asMedia);
    });
    input.addEventListener('cancel', () => input.remove());
    input.click();
  };
  menu.children[0].addEventListener('click', () => choose('*', false));
  menu.children[1].addEventListener('click',
      () => choose('image/*,video/mp4,video/3gpp,video/quicktime,video/webm,video/x-matroska', true));

  // The preview takes the chat's place; its caption starts with what the message box holds.
  const openPreview = (chosen, asMedia) => {
    const caption = textOf(composer);
    if (config.composerEmptied) {
      composer.innerHTML = '';
      update();
    }
    const preview = element('<div id="preview"><div class="file-name">' + escapeHtml(chosen.name) + '</div>'
        + '<div' + testid('media-caption-input-container') + '><div contenteditable="true" role="textbox" data-tab="10" aria-label="'
        + words.caption + '"></div></div>' + button(words.send, icons.send, true) + '</div>');
    const captionBox = preview.querySelector('[contenteditable]');
    // As a page that takes captions only so long: the rest is cut off as it is typed.
    const limit = () => {
      if (config.captionLimit >= 0 && textOf(captionBox).length > config.captionLimit)
        setText(captionBox, textOf(captionBox).slice(0, config.captionLimit));
    };
    captionBox.addEventListener('input', limit);
    setText(captionBox, caption);
    limit();
    main.hidden = true;
    document.body.appendChild(preview);
    const sendIt = () => {
      sendFile(chosen, textOf(captionBox), asMedia);
      preview.remove();
      main.hidden = false;
    };
    sendsOnEnter(captionBox, sendIt);
    preview.querySelector('[role=button]').addEventListener('click', sendIt);
  };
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
                {"search", "Cari atau mulai chat baru"},
                {"typeMessage", "Ketik pesan"},
                {"caption", "Tambahkan keterangan"},
                {"ok", "OK"},
                {"cancel", "Batal"},
                {"close", "Tutup"},
                {"useHere", "Gunakan di sini"},
                {"startingChat", "Memulai chat"},
                {"notOnWhatsApp", "Nomor telepon yang dibagikan melalui URL tidak valid."},
                {"elsewhere",
                 "WhatsApp terbuka di jendela lain. Klik \"Gunakan di sini\" untuk menggunakan WhatsApp "
                 "di jendela ini."},
                {"linkDevice", "Langkah-langkah masuk"},
                {"scanCode", "Pindai kode QR ini untuk menautkan perangkat!"},
                // Not known from the page: the restriction's words as the fake's own Indonesian.
                {"composeBar", "Akun Anda di perangkat tertaut dibatasi. Anda tidak dapat memulai chat baru saat ini."},
                {"bannerTitle", "WhatsApp Web Anda dibatasi"},
                {"bannerBody", "Anda tidak dapat memulai chat baru saat ini."},
                {"showDetails", "Lihat detail"},
                {"modalTitle", "WhatsApp Web dibatasi untuk akun Anda saat ini"},
                {"modalBody",
                 "Aktivitas terbaru di akun Anda mungkin merupakan tanda spam, pesan otomatis, atau pesan massal."},
                {"learnMore", "Pelajari"}};
    return {{"send", "Send"},
            {"attach", "Attach"},
            {"document", "Document"},
            {"media", "Photos & videos"},
            {"chats", "Chats"},
            {"search", "Search or start a new chat"},
            {"typeMessage", "Type a message"},
            {"caption", "Add a caption"},
            {"ok", "OK"},
            {"cancel", "Cancel"},
            {"close", "Close"},
            {"useHere", "Use here"},
            {"startingChat", "Starting chat"},
            {"notOnWhatsApp", "Phone number shared via url is invalid."},
            {"elsewhere", "WhatsApp is open in another window. Click \"Use here\" to use WhatsApp in this window."},
            {"linkDevice", "Steps to log in"},
            {"scanCode", "Scan this QR code to link a device!"},
            {"composeBar", "Your account on linked devices is restricted. You can't start new chats right now."},
            {"bannerTitle", "Your WhatsApp Web is restricted"},
            {"bannerBody", "You can't start new chats right now."},
            {"showDetails", "Show details"},
            {"modalTitle", "WhatsApp Web is restricted for your account right now"},
            {"modalBody", "Recent activity on your account may be a sign of spam, automated or bulk messaging."},
            {"learnMore", "Learn more"}};
}

const char *restrictionName(FakeWebClient::Restriction restriction)
{
    switch (restriction) {
    case FakeWebClient::Restriction::None: break;
    case FakeWebClient::Restriction::ComposeBar: return "composeBar";
    case FakeWebClient::Restriction::Banner: return "banner";
    case FakeWebClient::Restriction::Modal: return "modal";
    }
    return "";
}

} // namespace

std::string fakeChatPage(const FakeWebClient::Chat &chat, FakeWebClient::Page page, const std::string &history)
{
    using Page = FakeWebClient::Page;
    nlohmann::json config = {{"readyAfterMs", chat.readyAfterMs},
                             {"probeAfterMs", chat.probeAfterMs},
                             {"leavePrompt", chat.leavePrompt},
                             {"takenAfterMs", chat.takenAfterMs},
                             {"uploadMs", chat.uploadMs},
                             {"deliveredAfterMs", chat.deliveredAfterMs},
                             {"readAfterMs", chat.readAfterMs},
                             {"failAfterMs", chat.failAfterMs},
                             {"failedLabel",
                              chat.indonesian ? "Terjadi kesalahan. Klik untuk mempelajari selengkapnya."
                                              : "Something went wrong. Click to learn more."},
                             {"readMore", chat.indonesian ? "Baca selengkapnya" : "Read more"},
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
                       {"restriction", restrictionName(chat.restriction)},
                       {"dialog", chat.dialog},
                       {"composerEmptied", chat.composerEmptied},
                       {"menuMakesNoInput", chat.menuMakesNoInput},
                       {"captionLimit", chat.captionLimit},
                       {"sendInDiv", chat.sendInDiv},
                       {"testids", page == Page::Today},
                       {"words", todaysWords(chat.indonesian)}});
        config["icons"] = page == Page::Today ? nlohmann::json{{"send", "wds-ic-send-filled"},
                                                               {"attach", "plus-rounded"},
                                                               {"document", "document-filled-refreshed"},
                                                               {"media", "media-filled-refreshed"}}
                                              : nlohmann::json{{"send", "paper-plane-2027"},
                                                               {"attach", "paperclip-2027"},
                                                               {"document", "file-2027"},
                                                               {"media", "gallery-2027"}};
        // The unknown page's controls carry words no locator knows either.
        if (page == Page::Unknown) {
            config["words"]["document"] = "File";
            config["words"]["attach"] = "Clip";
        }
    }
    if (!chat.notOnWhatsAppText.empty())
        config["words"]["notOnWhatsApp"] = chat.notOnWhatsAppText;
    html.replace(html.find("__PAGE_FUNCTIONS__"), 18, kPageFunctions);
    html.replace(html.find("__MESSAGE_FUNCTIONS__"), 21, kMessageFunctions);
    html.replace(html.find("__CONFIG__"), 10, config.dump());
    return html;
}
