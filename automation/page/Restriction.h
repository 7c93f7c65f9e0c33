#pragma once

#include <string>

// The time a restriction's countdown shows in `words` (a dialog's text), as "23 h 59 min": read
// from "23:59:12", "23:59", "23h 59m", "23 hours 59 minutes" or "23 jam 59 menit"; empty when the
// words hold none.
std::string countdownIn(const std::string &words);

// What the operator is told when the reach-out timelock stands in place of a chat: the
// restriction, the time its countdown shows, and the dialog's own words.
std::string timelockMessage(const std::string &words);
