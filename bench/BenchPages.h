#pragma once

#include <string>

namespace bench {

// The benchmark's own page. arm(ms) hides the target and shows it again after ms, noting the
// moment of the change on the wall clock (timeOrigin + now: sub-millisecond, and the clock the
// C++ side reads as system_clock). The clicker counts clicks; the file input takes paths.
inline constexpr const char *kBenchPage = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>Bench</title>
<style>span { display: inline-block; padding: 6px; border: 1px solid #888; }</style></head>
<body>
<div id="box" hidden><button id="target"><span data-icon="target">target</span></button></div>
<div><button id="clicker"><span data-icon="clicker">clicker</span></button></div>
<input type="file" id="file" style="display:none">
<script>
window.clicks = 0;
document.getElementById('clicker').addEventListener('click', () => { ++window.clicks; });
window.arm = (ms) => {
  const box = document.getElementById('box');
  box.hidden = true;
  window.appearedAt = null;
  setTimeout(() => {
    window.appearedAt = performance.timeOrigin + performance.now();
    box.hidden = false;
  }, ms);
};
</script>
</body></html>
)HTML";

inline constexpr const char *kTarget = "span[data-icon='target']";
inline constexpr const char *kClicker = "span[data-icon='clicker']";
inline constexpr const char *kNever = "span[data-icon='never-shown']";

// A group header as the web client shows it: "+62 812-0000-0001, ..., You".
inline std::string groupHeader(int members)
{
    std::string header;
    header.reserve(size_t(members) * 20);
    for (int i = 1; i <= members; ++i) {
        std::string digits = std::to_string(i);
        digits.insert(0, 8 - digits.size(), '0');
        header += "+62 812-" + digits.substr(0, 4) + "-" + digits.substr(4) + ", ";
    }
    return header + "You";
}

inline std::string groupPage(int members)
{
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>Group</title></head><body>"
           "<header><span class=\"_315-i\" title=\"members\">"
        + groupHeader(members) + "</span></header></body></html>";
}

} // namespace bench
