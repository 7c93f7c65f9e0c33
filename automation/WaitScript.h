#pragma once

// An asynchronous script that resolves true as soon as its condition holds, and false once
// its time-out passes. It watches the page for changes (MutationObserver) instead of being
// polled from outside, so a wait reacts within milliseconds and idles in between; a slow
// in-page interval catches changes no mutation announces, such as a style sheet arriving.
// Arguments: "present" (class name) or "clickable" (CSS selector), the target, the time-out in ms.
inline constexpr const char *kWaitScript = R"JS(
const [condition, target, timeoutMs] = arguments;
const done = arguments[arguments.length - 1];
const first = () => condition === 'present'
    ? document.getElementsByClassName(target)[0]
    : document.querySelector(target);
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
const holds = () => {
    const el = first();
    if (!el) return false;
    return condition === 'present' || (shown(el) && !el.matches(':disabled'));
};
if (holds()) { done(true); return; }
let finished = false;
const observer = new MutationObserver(() => { if (holds()) finish(true); });
const interval = setInterval(() => { if (holds()) finish(true); }, 100);
const timer = setTimeout(() => finish(holds()), timeoutMs);
function finish(result) {
    if (finished) return;
    finished = true;
    observer.disconnect();
    clearInterval(interval);
    clearTimeout(timer);
    done(result);
}
observer.observe(document, {subtree: true, childList: true, attributes: true});
)JS";
