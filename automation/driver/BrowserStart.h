#pragma once

#include "automation/driver/BrowserSettings.h"
#include "automation/webdriver/BrowserSession.h"

#include <memory>

// Starts the browser with its arguments and profile, with the driver that fits it, on
// `startAddress`. Throws WebDriverError when it cannot; nothing is left running then.
// `abandon`, when given, watches the session's commands from its driver's start on.
std::unique_ptr<BrowserSession> startBrowser(const BrowserSettings &settings, const std::string &startAddress,
                                             CommandAbandon *abandon = nullptr);
