#include "automation/page/GroupImport.h"

#include "automation/page/PageElements.h"

#include <algorithm>

namespace {

bool isUnicodeSpace(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The code point of the UTF-8 sequence that starts at `at`, and its length in bytes.
char32_t decodeAt(const std::string &text, size_t at, size_t &length)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (at + length > text.size())
        return length = 1, lead;
    char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (size_t i = 1; i < length; ++i)
        c = (c << 6) | (byte(at + i) & 0x3F);
    return c;
}

std::string trimUnicodeSpace(const std::string &text)
{
    size_t begin = 0, length = 0;
    while (begin < text.size() && isUnicodeSpace(decodeAt(text, begin, length)))
        begin += length;
    size_t end = text.size();
    while (end > begin) {
        size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        if (!isUnicodeSpace(decodeAt(text, start, length)))
            break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

bool hasAsciiLetter(const std::string &text)
{
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

} // namespace

std::vector<std::string> parseGroupHeader(const std::string &text)
{
    std::string compact;
    compact.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '+' && c != '-')
            compact += c;

    static const std::string you = ",You";
    std::string withoutYou;
    withoutYou.reserve(compact.size());
    for (size_t at = 0; at < compact.size();) {
        if (compact.compare(at, you.size(), you) == 0) {
            at += you.size();
        } else {
            withoutYou += compact[at];
            ++at;
        }
    }

    std::vector<std::string> entries;
    size_t start = 0;
    for (;;) {
        const size_t comma = withoutYou.find(',', start);
        const std::string piece = withoutYou.substr(start,
                                                    comma == std::string::npos ? std::string::npos : comma - start);
        if (!hasAsciiLetter(piece))
            entries.push_back(trimUnicodeSpace(piece));
        if (comma == std::string::npos)
            return entries;
        start = comma + 1;
    }
}

std::vector<std::string> importGroupMembers(BrowserSession &session, const page::Contract &contract, double timeout)
{
    PageElements elements(session, contract);
    // Today's header holds a placeholder until the members are loaded: its locator waits for
    // the comma.
    elements.waitUntilPresent(contract.groupHeader, timeout);
    return parseGroupHeader(session.textOf(elements.find(contract.groupHeader)));
}
