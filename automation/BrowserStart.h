#pragma once

#include "automation/BrowserSession.h"
#include "automation/Settings.h"

#include <memory>

// Starts the browser with its arguments and profile, on the web client's start address.
// Throws WebDriverError when it cannot; nothing is left running then.
std::unique_ptr<BrowserSession> startBrowser(const Settings &settings);

// Starts a new session on the same profile (so the operator stays signed in) when the
// browser of `driver` was closed by hand or crashed, or its driver is gone; returns whether
// it did. Throws WebDriverError when no new session can start; `driver` is empty then.
bool reopenIfGone(std::unique_ptr<BrowserSession> &driver, const Settings &settings);
