#pragma once

#include "automation/driver/BrowserSettings.h"
#include "automation/webdriver/BrowserSession.h"

#include <memory>

// Starts the browser with its arguments and profile, with the driver that fits it, on
// `startAddress`. Throws WebDriverError when it cannot; nothing is left running then.
std::unique_ptr<BrowserSession> startBrowser(const BrowserSettings &settings, const std::string &startAddress);

// Starts a new session on the same profile (so the operator stays signed in) when the
// browser of `driver` was closed by hand or crashed, or its driver is gone; returns whether
// it did. Throws WebDriverError when no new session can start; `driver` is empty then.
bool reopenIfGone(std::unique_ptr<BrowserSession> &driver, const BrowserSettings &settings,
                  const std::string &startAddress);
