#pragma once

#include "automation/page/PageScripts.h"

// Scripts that find an outgoing message's bubble in the chat and read its status icon, or the
// red button WhatsApp puts in its place when it could not send the message. The controls arrive
// as {rows, text, pending, sent, delivered, read, failed, media}; a message sought as {text,
// fileName, media} (a file's caption as its text). What one script learns for a later one (the rows a chat showed
// before a send click, the bubble that click made) is kept in the page under a token.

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
// Whether a text bubble shows the text: any of its text elements, as WhatsApp draws it.
const showsText = (row, c, wanted) => {
    for (const locator of c.text)
        for (const el of matchesOf(locator, row)) {
            const shown = plainText(shownText(el));
            // A long message shows its start, cut off, with "Read more".
            const start = shown.replace(/(\u2026|\.\.\.)$/, '').trim();
            if (shown === wanted || (start.length >= 100 && wanted.startsWith(start))) return true;
        }
    return false;
};
// Whether a bubble shows the file's name: whole, or, a long one, its start and its extension
// around an ellipsis.
const showsName = (row, name) => {
    for (const el of row.querySelectorAll('[title]')) if (el.getAttribute('title') === name) return true;
    const text = row.textContent || '';
    if (text.includes(name)) return true;
    const dot = name.lastIndexOf('.');
    const extension = dot > 0 ? name.slice(dot) : '';
    for (const cut of ['\u2026', '...'])
        for (let at = text.indexOf(cut); at >= 0; at = text.indexOf(cut, at + 1)) {
            if (extension && !text.startsWith(extension, at + cut.length)) continue;
            for (let k = Math.min(at, name.length - extension.length); k >= 8; --k)
                if (text.slice(at - k, at) === name.slice(0, k)) return true;
        }
    return false;
};
const shows = (row, c, sought) => {
    if (sought.media ? !firstOf(c.media, false, row) : sought.fileName && !showsName(row, sought.fileName)) return false;
    if (sought.fileName && !sought.text) return true;
    return showsText(row, c, plainText(sought.text));
};
const statusOf = (row, c) => {
    if (firstOf(c.read, false, row)) return 'read';
    if (firstOf(c.delivered, false, row)) return 'delivered';
    if (firstOf(c.sent, false, row)) return 'sent';
    if (firstOf(c.pending, false, row)) return 'pending';
    return null;
};
// WhatsApp could not send it: its red button, by its words, or a button of no words (an icon)
// where the status icon was.
const failedIn = (row, c) => firstOf(c.failed, false, row) !== null
    || (statusOf(row, c) === null
        && Array.from(row.querySelectorAll('button, [role=button]')).some((b) => !/\p{L}/u.test(b.textContent || '')));
// What a row shows: {status, failed}.
const lookAt = (row, c) => {
    const status = statusOf(row, c);
    return {status, failed: status === null && failedIn(row, c)};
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
// after the token's rows and shows the message has a status icon, or WhatsApp's failed sign;
// keeps that row under the token.
inline constexpr const char *kAwaitBubbleCheck = R"JS(
const [c, token, sought] = arguments;
const before = kept.before[token] || {rows: new Set(), ids: new Set()};
const isNew = (row) => !before.rows.has(row) && !before.ids.has(idOf(row));
const check = () => {
    const row = newestShowing(c, sought, isNew);
    const look = row && lookAt(row, c);
    if (!look || (!look.status && !look.failed)) return null;
    kept.found[token] = {row, id: idOf(row)};
    return {bubble: true, status: look.status, failed: look.failed};
};
const finalLook = () => ({bubble: newestShowing(c, sought, isNew) !== null, status: null});
)JS";

// Arguments: the controls and a token. Holds once the token's row shows more than its clock, or
// WhatsApp's failed sign.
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
    const look = row && lookAt(row, c);
    return look && (look.failed || (look.status && look.status !== 'pending'))
        ? {bubble: true, status: look.status, failed: look.failed} : null;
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
