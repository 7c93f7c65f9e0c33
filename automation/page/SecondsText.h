#pragma once

#include <sstream>
#include <string>

// Seconds as messages give them: "10", "0.5".
inline std::string secondsText(double seconds)
{
    std::ostringstream text;
    text << seconds;
    return text.str();
}
