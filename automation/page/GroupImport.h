#pragma once

#include "automation/page/PageContract.h"
#include "automation/webdriver/BrowserSession.h"

#include <string>
#include <vector>

// The entries in a group header's text ("+62 812-1, +62 813-2, You"): blanks, "+" and "-"
// removed, ",You" cut out, split at commas; pieces with an ASCII letter are names and are
// skipped, the rest are trimmed and kept, even when nothing is left.
std::vector<std::string> parseGroupHeader(const std::string &text);

// Waits up to `timeout` seconds for the open group's header and returns its entries. Throws
// TimeoutError when no group is open, WebDriverError for any other failure.
std::vector<std::string> importGroupMembers(BrowserSession &session, const page::Contract &contract, double timeout);
