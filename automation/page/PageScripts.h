#pragma once

// Scripts that find the page's elements by the contract's locators, in the page itself, so that
// a control with several locators costs one command, not one per locator.

// Functions the other scripts build on. A locator arrives as {css | className, up, nth,
// contains, texts, colors}; a control as a list of locators, tried in order.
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
const matchesOf = (locator, root) => {
    root = root || document;
    let found = Array.from(locator.className ? root.getElementsByClassName(locator.className)
                                             : root.querySelectorAll(locator.css));
    if (locator.nth >= 0) found = found.slice(locator.nth, locator.nth + 1);
    if (locator.contains) found = found.filter((el) => (el.textContent || '').includes(locator.contains));
    if (locator.texts && locator.texts.length)
        found = found.filter((el) => labelsOf(el).some((text) => text && locator.texts.includes(text.trim())));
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
// known: "restricted" (the reach-out timelock, with its dialog's words), "ready" (the send
// control can be clicked), "notOnWhatsApp" (a dialog with one button, no busy sign, and no
// message box; its words come along), "openElsewhere" (a "Use here" button), "signedOut" (the
// sign-in code and no chat list). A dialog with a busy sign is the chat still starting: it is
// waited out, and its button is never touched. The last look tells of any other dialog that
// stands in place of the chat, with its words.
inline constexpr const char *kAwaitChatCheck = R"JS(
const [c] = arguments;
const buttonsOf = (modal) => {
    const buttons = [];
    for (const locator of c.modalButton)
        for (const el of matchesOf(locator, modal.el)) if (!buttons.includes(el)) buttons.push(el);
    return buttons;
};
// A dialog in place of the chat that is neither busy nor known: its words, without its buttons'.
const otherDialog = (modal) => modal && !firstOf(c.modalSpinner, false, modal.el) && !firstOf(c.composer, false)
    ? wordsOf(modal.el, buttonsOf(modal)) : null;
const check = () => {
    const modal = firstOf(c.modal, true);
    const starting = modal && firstOf(c.modalSpinner, false, modal.el);
    if (starting) return null;
    const timelock = firstOf(c.timelock, true);
    if (timelock) {
        const box = timelock.el.closest('[role=dialog]') || (modal ? modal.el : timelock.el);
        return {state: 'restricted', words: wordsOf(box, buttonsOf({el: box}))};
    }
    if (firstOf(c.sendControl, true)) return {state: 'ready'};
    if (firstOf(c.useHere, true)) return {state: 'openElsewhere'};
    if (modal) {
        const buttons = buttonsOf(modal);
        if (buttons.length === 1 && !firstOf(c.composer, false))
            return {state: 'notOnWhatsApp', words: wordsOf(modal.el, buttons)};
    }
    if (firstOf(c.signInCode, false) && !firstOf(c.chatList, false)) return {state: 'signedOut'};
    return null;
};
const finalLook = () => ({state: null, composer: firstOf(c.composer, false) !== null,
                          sendControl: firstOf(c.sendControl, false) !== null,
                          dialog: otherDialog(firstOf(c.modal, true))});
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
