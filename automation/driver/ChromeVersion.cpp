/*
 * Reads a version out of free text with one regular expression and writes it back as dotted
 * numbers; a parsed version survives text() and another parse() unchanged.
 */
#include "automation/driver/ChromeVersion.h"

#include <regex>

ChromeVersion ChromeVersion::parse(const std::string &text)
{
    // The digit limits keep every part at 999999 or below, so std::stoi below cannot overflow.
    static const std::regex pattern(R"((\d{1,5})\.(\d{1,5})\.(\d{1,6})\.(\d{1,6}))");
    std::smatch match;
    if (!std::regex_search(text, match, pattern))
        return {};
    return {std::stoi(match[1]), std::stoi(match[2]), std::stoi(match[3]), std::stoi(match[4])};
}

std::string ChromeVersion::text() const
{
    return buildText() + "." + std::to_string(patch);
}

std::string ChromeVersion::buildText() const
{
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(build);
}

bool ChromeVersion::sameBuild(const ChromeVersion &other) const
{
    return major == other.major && minor == other.minor && build == other.build;
}
