#pragma once

// Scripts that find the page's elements by the contract's locators, in the page itself, so that
// a control with several locators costs one command, not one per locator.

// Functions the other scripts build on. A locator arrives as {css | className, up, nth,
// contains, texts, words, colors}; a control as a list of locators, tried in order.
inline constexpr const char *kLocateFunctions = R"JS(
const shown = (el) => {
    if (!el.isConnected) return false;
    const style = getComputedStyle(el);
    if (style.visibility === 'hidden' || style.visibility === 'collapse') return false;
    let hasArea = false;
    for (const r of el.getClientRects()) if (r.width > 0 && r.height > 0) { hasArea = true; break; }
    if (!hasArea) return false;
    for (let e = el; e; e = e.parentElement) if (getComputedStyle(e).opacity === '0') return false;
    return true;
};
const clickable = (el) => shown(el) && !el.matches(':disabled');
const labelsOf = (el) => [(el.textContent || '').trim(), el.getAttribute('aria-label'), el.getAttribute('title')];
// Words as a dialog's are compared: blanks as one, any apostrophe as ', case aside.
const plainWords = (text) => (text || '').replace(/[\u2018\u2019\u02BC]/g, "'").replace(/\s+/g, ' ').trim().toLowerCase();
// The innermost elements whose words hold one of `words`; none at all when the page does not.
const saying = (found, words, root) => {
    const wanted = words.map(plainWords);
    const all = plainWords((root === document ? document.body : root || document.body || {}).textContent);
    if (!wanted.some((w) => all.includes(w))) return [];
    const hits = found.filter((el) => { const own = plainWords(el.textContent); return wanted.some((w) => own.includes(w)); });
    return hits.filter((el) => !hits.some((other) => other !== el && el.contains(other)));
};
const matchesOf = (locator, root) => {
    root = root || document;
    let found = Array.from(locator.className ? root.getElementsByClassName(locator.className)
                                             : root.querySelectorAll(locator.css));
    if (locator.nth >= 0) found = found.slice(locator.nth, locator.nth + 1);
    if (locator.contains) found = found.filter((el) => (el.textContent || '').includes(locator.contains));
    if (locator.texts && locator.texts.length)
        found = found.filter((el) => labelsOf(el).some((text) => text && locator.texts.includes(text.trim())));
    if (locator.words && locator.words.length) found = saying(found, locator.words, root);
    if (locator.colors && locator.colors.length)
        found = found.filter((el) => locator.colors.includes(getComputedStyle(el).color));
    return found;
};
// The first match of a control: the first clickable one when asked, in locator order.
const firstOf = (control, clickableOnly, root) => {
    for (const locator of control)
        for (const el of matchesOf(locator, root))
            if (!clickableOnly || clickable(el)) return {el, locator};
    return null;
};
const clickTarget = (found) => {
    let el = found.el;
    for (let i = 0; i < (found.locator.up || 0) && el.parentElement; ++i) el = el.parentElement;
    return el;
};
const wordsOf = (el, leaveOut) => {
    let text = el.innerText || el.textContent || '';
    for (const other of leaveOut) text = text.replace(other.innerText || other.textContent || '', ' ');
    return text.replace(/\s+/g, ' ').trim();
};
// The text a box shows: an emoji drawn as an image is its alt text, a <br> or a block a line
// break; a button inside ("Read more") is none of it.
const shownText = (el) => {
    let text = '';
    const walk = (node) => {
        if (node.nodeType === Node.TEXT_NODE) { text += node.nodeValue; return; }
        if (node.nodeType !== Node.ELEMENT_NODE) return;
        if (node.nodeName === 'IMG') { text += node.getAttribute('alt') || ''; return; }
        if (node.nodeName === 'BR') { text += '\n'; return; }
        if (node.nodeName === 'BUTTON' || node.getAttribute('role') === 'button') return;
        const block = node !== el && /^(DIV|P|LI|UL|OL|BLOCKQUOTE|PRE)$/.test(node.nodeName);
        if (block && text && !text.endsWith('\n')) text += '\n';
        for (const child of node.childNodes) walk(child);
        if (block && !text.endsWith('\n')) text += '\n';
    };
    walk(el);
    return text;
};
// A text as WhatsApp shows it, for comparing: without its formatting signs, list and quote marks
// at line starts, and emoji variation marks; blanks of any kind as one.
const plainText = (text) => text.replace(/\uFE0F/g, '')
    .split('\n').map((line) => line.replace(/^\s*(?:[-*\u2022]|\d+\.|>)\s+/, '')).join('\n')
    .replace(/[*_~`]/g, '').replace(/\s+/g, ' ').trim();
// The buttons of a dialog, by the contract's locators.
const buttonsIn = (box, modalButton) => {
    const buttons = [];
    for (const locator of modalButton)
        for (const el of matchesOf(locator, box)) if (!buttons.includes(el)) buttons.push(el);
    return buttons;
};
// Where a restriction's words are read from: its dialog, else its bar or banner as a whole.
const restrictionBox = (el) => {
    const dialog = el.closest('[role=dialog]');
    if (dialog) return dialog;
    let box = el;
    while (box.parentElement && box.parentElement !== document.body
           && !box.parentElement.matches('#app, #side, #main, footer, #pane-side')
           && (box.parentElement.textContent || '').length <= 300)
        box = box.parentElement;
    return box;
};
)JS";

// Ends an asynchronous script that defined check() (a result once its condition holds, else
// null) and finalLook() (the result when time is up). It resolves {done, value} as soon as
// check() holds, watching the page for changes (MutationObserver) rather than being polled from
// outside, so it reacts within milliseconds and idles in between; a slow interval catches
// changes no mutation announces, such as a style sheet arriving. The time-out in ms is the
// last argument before the callback.
inline constexpr const char *kAwaitTail = R"JS(
const done = arguments[arguments.length - 1];
const timeoutMs = arguments[arguments.length - 2];
const first = check();
if (first !== null) { done({done: true, value: first}); return; }
let finished = false;
const finish = (value) => {
    if (finished) return;
    finished = true;
    observer.disconnect();
    clearInterval(interval);
    clearTimeout(timer);
    done(value !== null ? {done: true, value} : {done: false, value: finalLook()});
};
const observer = new MutationObserver(() => { const value = check(); if (value !== null) finish(value); });
const interval = setInterval(() => { const value = check(); if (value !== null) finish(value); }, 100);
const timer = setTimeout(() => finish(check()), timeoutMs);
observer.observe(document, {subtree: true, childList: true, attributes: true});
)JS";

// Arguments: the control, "present" or "clickable".
inline constexpr const char *kAwaitControlCheck = R"JS(
const [control, condition] = arguments;
const check = () => firstOf(control, condition === 'clickable') ? true : null;
const finalLook = () => firstOf(control, false) !== null;
)JS";

// Argument: an element. Holds once it has left the page or is no longer shown.
inline constexpr const char *kAwaitGoneCheck = R"JS(
const [element] = arguments;
const check = () => !element.isConnected || !shown(element) ? true : null;
const finalLook = () => false;
)JS";

// Argument: the contract's controls for a chat. Resolves the chat's state as soon as it is
// known, dialogs and restrictions before the send control, so that a control behind a dialog is
// never ready: "restricted" (WhatsApp lets the account start no new chat: its compose bar, banner
// or modal, with their words), "openElsewhere" (a "Use here" button), "notOnWhatsApp" (the dialog
// that says so, known by its words; they come along), "ready" (the send control can be clicked),
// "signedOut" (the sign-in code and no chat list). "Starting chat" is waited out, and its button
// never touched; so is any other dialog, of which the last look tells, with its words.
inline constexpr const char *kAwaitChatCheck = R"JS(
const [c] = arguments;
const check = () => {
    const restriction = firstOf(c.timelock, true);
    if (restriction) {
        const box = restrictionBox(restriction.el);
        return {state: 'restricted', words: wordsOf(box, buttonsIn(box, c.modalButton))};
    }
    if (firstOf(c.useHere, true)) return {state: 'openElsewhere'};
    const modal = firstOf(c.modal, true);
    if (modal) {
        if (firstOf(c.notOnWhatsApp, true) && !firstOf(c.startingChat, true))
            return {state: 'notOnWhatsApp', words: wordsOf(modal.el, buttonsIn(modal.el, c.modalButton))};
        return null;
    }
    if (firstOf(c.sendControl, true)) return {state: 'ready'};
    if (firstOf(c.signInCode, false) && !firstOf(c.chatList, false)) return {state: 'signedOut'};
    return null;
};
const finalLook = () => {
    const modal = firstOf(c.modal, true);
    const starting = modal && firstOf(c.startingChat, true);
    return {state: null, composer: firstOf(c.composer, false) !== null,
            sendControl: firstOf(c.sendControl, false) !== null,
            dialog: modal && !starting ? wordsOf(modal.el, buttonsIn(modal.el, c.modalButton)) : null};
};
)JS";

// Argument: the restriction control. Returns the words of a restriction shown outside any chat
// and dialog (the banner above the chat list), or null.
inline constexpr const char *kRestrictionShownScript = R"JS(
const [restriction] = arguments;
for (const locator of restriction)
    for (const el of matchesOf(locator))
        if (shown(el) && !el.closest('[role=dialog]') && !el.closest('#main')) return wordsOf(restrictionBox(el), []);
return null;
)JS";

// Arguments: the caption box control, and whether to empty it. Returns what the file preview's
// caption box holds (after emptying it, when asked), or null when the preview has none. It is
// emptied as the operator would, by selecting all and deleting, so that the page's editor sees it.
inline constexpr const char *kCaptionScript = R"JS(
const [control, empty] = arguments;
const found = firstOf(control, false);
if (!found) return null;
const box = found.el;
if (empty) emptyBox(box);
return shownText(box).trim();
)JS";

// Functions that put a text into a message box as the operator would type it, before a script
// that uses them.
inline constexpr const char *kTypeFunctions = R"JS(
// Selects what the box holds, and deletes it.
const emptyBox = (box) => {
    box.focus();
    const range = document.createRange();
    range.selectNodeContents(box);
    const selection = getSelection();
    selection.removeAllRanges();
    selection.addRange(range);
    if (plainText(shownText(box))) document.execCommand('delete');
};
// The text in place of what the box held, its line breaks as line breaks (never Enter, which
// would send what is there so far).
const typeInto = (box, text) => {
    emptyBox(box);
    text.split('\n').forEach((line, i) => {
        if (i > 0) document.execCommand('insertLineBreak');
        if (line) document.execCommand('insertText', false, line);
    });
};
)JS";

// Arguments: the caption box control and a caption. Puts the caption in place of what the
// preview's caption box holds; returns what the box holds then, which a page that takes captions
// only so long may have cut; null when the preview has no caption box.
inline constexpr const char *kSetCaptionScript = R"JS(
const [control, caption] = arguments;
const found = firstOf(control, false);
if (!found) return null;
typeInto(found.el, caption);
return shownText(found.el).replace(/\s+$/, '');
)JS";

// Arguments: the composer control and a message. Makes the chat's message box hold the message:
// "held" when it holds it already, "put" once it was put there, as text with its line breaks as
// line breaks (never Enter, which would send what is there so far), "refused" when the box would
// not take it, null when there is no message box.
inline constexpr const char *kPutMessageScript = R"JS(
const [control, message] = arguments;
const found = firstOf(control, false);
if (!found) return null;
const box = found.el;
if (plainText(shownText(box)) === plainText(message)) return 'held';
typeInto(box, message);
return plainText(shownText(box)) === plainText(message) ? 'put' : 'refused';
)JS";

// Argument: a control. Returns the element to click for it (a clickable match first, else any
// match, then `up` parents above), or null.
inline constexpr const char *kFindScript = R"JS(
const [control] = arguments;
const found = firstOf(control, true) || firstOf(control, false);
return found ? clickTarget(found) : null;
)JS";

// Arguments: the modal's controls. Returns the shown dialog's button, or null.
inline constexpr const char *kModalButtonScript = R"JS(
const [modal, modalButton] = arguments;
const found = firstOf(modal, true);
const button = found && firstOf(modalButton, false, found.el);
return button ? button.el : null;
)JS";

// Argument: true or false. While true, a page's click() on a file input opens no file dialog of
// the system, so that none is left open over the browser; the input stays for the path.
inline constexpr const char *kQuietFileDialogsScript = R"JS(
const [quiet] = arguments;
const proto = HTMLInputElement.prototype;
const key = Symbol.for('quenvara.click');
if (quiet && !(key in proto)) {
    const own = Object.getOwnPropertyDescriptor(proto, 'click');
    const original = proto.click;
    Object.defineProperty(proto, key, {value: own || null, configurable: true});
    proto.click = function () { if (this.type !== 'file') original.call(this); };
} else if (!quiet && key in proto) {
    const own = proto[key];
    delete proto[key];
    if (own) Object.defineProperty(proto, 'click', own); else delete proto.click;
}
)JS";

#include <string>

// An asynchronous script made of the locate functions, a check and the waiting tail.
inline std::string awaitScript(const char *check)
{
    return std::string(kLocateFunctions) + check + kAwaitTail;
}
