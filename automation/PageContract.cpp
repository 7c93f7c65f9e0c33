#include "automation/PageContract.h"

namespace page {

std::string startAddress(const std::string &base)
{
    return base;
}

std::string sendAddress(const std::string &base, const std::string &entry, const std::string &encodedMessage)
{
    std::string address = base + "/send?phone=";
    for (char c : entry) {
        if (c == '&')
            address += "%26";
        else if (c == '#')
            address += "%23";
        else
            address += c;
    }
    return address + "&text=" + encodedMessage;
}

std::string percentEncode(const std::string &utf8)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(utf8.size() * 3);
    for (unsigned char c : utf8) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
            || c == '.' || c == '_' || c == '~' || c == '/';
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

} // namespace page
