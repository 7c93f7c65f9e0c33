#include "app/records/HistoryLine.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::string_view kMaybe = "maybe";
constexpr std::string_view kCaption = "caption";

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f');
}

// "2026-12-16T09:00:00Z", the one form the history writes.
bool isTime(std::string_view text)
{
    constexpr std::string_view form = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != form.size())
        return false;
    for (size_t i = 0; i < form.size(); ++i)
        if (form[i] == 'd' ? !isDigit(text[i]) : text[i] != form[i])
            return false;
    return true;
}

bool isFingerprint(std::string_view text)
{
    return text.size() == 64 && std::all_of(text.begin(), text.end(), isHexDigit);
}

} // namespace

std::optional<HistoryLine> readHistoryLine(std::string_view text)
{
    std::array<std::string_view, 5> fields;
    size_t count = 0;
    for (;;) {
        const size_t tab = text.find('\t');
        if (count == fields.size())
            return std::nullopt;
        fields[count++] = text.substr(0, tab);
        if (tab == std::string_view::npos)
            break;
        text.remove_prefix(tab + 1);
    }
    if (count < 3)
        return std::nullopt;
    HistoryLine line;
    for (size_t mark = 2; mark + 1 < count; ++mark) {
        bool *set = fields[mark] == kMaybe ? &line.maybe : fields[mark] == kCaption ? &line.caption : nullptr;
        // A mark this version does not know, or one twice: not a line it can read.
        if (!set || *set)
            return std::nullopt;
        *set = true;
    }
    line.time = fields[0];
    line.number = fields[1];
    line.fingerprint = fields[count - 1];
    if (!isTime(line.time) || line.number.empty() || !isFingerprint(line.fingerprint))
        return std::nullopt;
    return line;
}

QByteArray historyLineText(const QByteArray &time, const QByteArray &number, const QByteArray &fingerprint, bool maybe,
                           bool caption)
{
    QByteArray line;
    line.reserve(time.size() + number.size() + fingerprint.size() + int(kMaybe.size() + kCaption.size()) + 5);
    line += time + '\t' + number + '\t';
    if (maybe)
        line.append(kMaybe.data(), int(kMaybe.size())).append('\t');
    if (caption)
        line.append(kCaption.data(), int(kCaption.size())).append('\t');
    line += fingerprint + '\n';
    return line;
}
