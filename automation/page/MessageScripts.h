#pragma once

#include "automation/page/PageScripts.h"

// Scripts that find an outgoing message's bubble in the chat and read its status icon. The
// controls arrive as {rows, text, pending, sent, delivered, read}; a message sought as {text,
// fileName}. What one script learns for a later one (the rows a chat showed before a send click,
// the bubble that click made) is kept in the page under a token.

// Functions the message scripts build on, after kLocateFunctions.
inline constexpr const char *kMessageFunctions = R"JS(
const kept = window[Symbol.for('quenvara.messages')]
    || (window[Symbol.for('quenvara.messages')] = {before: {}, found: {}});
// The rows of the first locator that finds any, in the chat's order.
const rowsOf = (control) => {
    for (const locator of control) {
        const found = matchesOf(locator);
        if (found.length) return found;
    }
    return [];
};
// The message's id, whichever way the chat is named in it.
const idOf = (row) => {
    const el = row.closest('[data-id]') || row.querySelector('[data-id]');
    return el ? el.getAttribute('data-id') : null;
};
// The text as the page shows it: an emoji drawn as an image is its alt text.
const shownText = (el) => {
    let text = '';
    const walk = (node) => {
        if (node.nodeType === Node.TEXT_NODE) text += node.nodeValue;
        else if (node.nodeName === 'IMG') text += node.getAttribute('alt') || '';
        else if (node.nodeName === 'BR') text += '\n';
        else for (const child of node.childNodes) walk(child);
    };
    walk(el);
    return text;
};
// Blanks of any kind as one, and WhatsApp's formatting signs left out: the page shows *this* bold.
const plain = (text) => text.replace(/[*_~`]/g, '').replace(/\s+/g, ' ').trim();
const shows = (row, c, sought) => {
    if (sought.fileName) {
        for (const el of row.querySelectorAll('[title]')) if (el.getAttribute('title') === sought.fileName) return true;
        return (row.textContent || '').includes(sought.fileName);
    }
    const text = firstOf(c.text, false, row);
    if (!text) return false;
    const shown = plain(shownText(text.el));
    const wanted = plain(sought.text);
    // A long message shows its start, cut off, with "Read more".
    const start = shown.replace(/(…|\.\.\.)$/, '').trim();
    return shown === wanted || (start.length >= 100 && wanted.startsWith(start));
};
const statusOf = (row, c) => {
    if (firstOf(c.read, false, row)) return 'read';
    if (firstOf(c.delivered, false, row)) return 'delivered';
    if (firstOf(c.sent, false, row)) return 'sent';
    if (firstOf(c.pending, false, row)) return 'pending';
    return null;
};
// The newest row that shows the message, among those that pass.
const newestShowing = (c, sought, passes) => {
    const rows = rowsOf(c.rows);
    for (let i = rows.length - 1; i >= 0; --i) if (passes(rows[i]) && shows(rows[i], c, sought)) return rows[i];
    return null;
};
)JS";

// Arguments: the controls and a token. Keeps the rows the chat shows now under the token.
inline constexpr const char *kNoteRowsScript = R"JS(
const [c, token] = arguments;
const rows = rowsOf(c.rows);
kept.before[token] = {rows: new Set(rows), ids: new Set(rows.map(idOf).filter((id) => id))};
)JS";

// Arguments: the controls, a token and the message sought. Holds once the newest row that came
// after the token's rows and shows the message has a status icon; keeps that row under the token.
inline constexpr const char *kAwaitBubbleCheck = R"JS(
const [c, token, sought] = arguments;
const before = kept.before[token] || {rows: new Set(), ids: new Set()};
const isNew = (row) => !before.rows.has(row) && !before.ids.has(idOf(row));
const check = () => {
    const row = newestShowing(c, sought, isNew);
    const status = row && statusOf(row, c);
    if (!status) return null;
    kept.found[token] = {row, id: idOf(row)};
    return {bubble: true, status};
};
const finalLook = () => ({bubble: newestShowing(c, sought, isNew) !== null, status: null});
)JS";

// Arguments: the controls and a token. Holds once the token's row shows more than its clock.
inline constexpr const char *kAwaitTakenCheck = R"JS(
const [c, token] = arguments;
const rowNow = () => {
    const found = kept.found[token];
    if (!found) return null;
    if (!found.row.isConnected && found.id) {
        // Drawn anew: the same message by its id.
        const again = rowsOf(c.rows).find((row) => idOf(row) === found.id);
        if (again) found.row = again;
    }
    return found.row.isConnected ? found.row : null;
};
const check = () => {
    const row = rowNow();
    const status = row && statusOf(row, c);
    return status && status !== 'pending' ? {bubble: true, status} : null;
};
const finalLook = () => {
    const row = rowNow();
    return {bubble: row !== null, status: row ? statusOf(row, c) : null};
};
)JS";

// Arguments: the controls and the message sought. Holds once the newest row of the chat that
// shows the message has a status icon.
inline constexpr const char *kAwaitLatestCheck = R"JS(
const [c, sought] = arguments;
const check = () => {
    const row = newestShowing(c, sought, () => true);
    const status = row && statusOf(row, c);
    return status ? {bubble: true, status} : null;
};
const finalLook = () => ({bubble: newestShowing(c, sought, () => true) !== null, status: null});
)JS";

#include <string>

// A message script: the locate and message functions, then `script`.
inline std::string messageScript(const char *script)
{
    return std::string(kLocateFunctions) + kMessageFunctions + script;
}

// An asynchronous message script: the locate and message functions, a check and the waiting tail.
inline std::string awaitMessageScript(const char *check)
{
    return std::string(kLocateFunctions) + kMessageFunctions + check + kAwaitTail;
}
