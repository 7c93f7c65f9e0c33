/*
 * Pulls a countdown out of free text with regular expressions and builds the operator's message
 * around it. A clock reading wins over spelled-out units, and both routes end in joined(), which
 * formats them alike. Text without a countdown gives an empty string, and the message then leaves
 * the time out.
 */
#include "automation/page/Restriction.h"

#include <regex>

namespace {

std::string joined(const std::string &days, const std::string &hours, const std::string &minutes)
{
    std::string text;
    const auto add = [&text](const std::string &value, const char *unit) {
        // An absent part is skipped; stoi drops leading zeros ("05" gives "5") and cannot overflow
        // on the patterns' three digits at most.
        if (!value.empty())
            text += (text.empty() ? "" : " ") + std::to_string(std::stoi(value)) + " " + unit;
    };
    add(days, "d");
    add(hours, "h");
    add(minutes, "min");
    return text;
}

} // namespace

std::string countdownIn(const std::string &words)
{
    std::smatch match;
    // The outer groups refuse neighbouring digits or colons, so "1234:56" does not match; seconds
    // are matched but dropped.
    static const std::regex clock(R"((^|[^\d:])(\d{1,3}):([0-5]\d)(:[0-5]\d)?($|[^\d:]))");
    if (std::regex_search(words, match, clock))
        return joined("", match[2], match[3]);
    // Units as English and Indonesian write them; a lone number means nothing here.
    static const std::regex days(R"((\d{1,3})\s*(days?|d|hari)\b)", std::regex::icase);
    static const std::regex hours(R"((\d{1,3})\s*(hours?|hrs?|h|jam)\b)", std::regex::icase);
    static const std::regex minutes(R"((\d{1,3})\s*(minutes?|mins?|m|menit)\b)", std::regex::icase);
    std::string found[3];
    const std::regex *units[] = {&days, &hours, &minutes};
    for (int unit = 0; unit < 3; ++unit)
        if (std::regex_search(words, match, *units[unit]))
            found[unit] = match[1];
    return joined(found[0], found[1], found[2]);
}

std::string timelockMessage(const std::string &words)
{
    const std::string left = countdownIn(words);
    return "WhatsApp does not let this account start new chats for now" + (left.empty() ? "" : ": " + left + " left")
        + ". Nothing was sent to this number or after it; Send Message continues from it once WhatsApp allows new "
          "chats again. WhatsApp says: \""
        + words + "\"";
}
