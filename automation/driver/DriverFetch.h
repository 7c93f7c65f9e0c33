#pragma once

#include "automation/driver/BrowserSettings.h"
#include "automation/driver/Download.h"
#include "automation/driver/DriverChoice.h"

#include <string>

// Downloads the ChromeDriver that fits `choice.browserVersion` from the Chrome for Testing
// index, checks it (a zip, holding a driver that names the expected version) and installs it
// into Quenvara's cache; returns its path. Two callers at once fetch once. Throws
// WebDriverError with the whole start-up failure (code "cancelled" when cancelled);
// nothing half-written stays in the cache. `progress` and `cancelled` of `options` are used;
// the certificate authority comes from the settings.
std::string fetchDriver(const DriverChoice &choice, const BrowserSettings &settings, DownloadOptions options);

// The driver to start: the one that fits, else one fetched. Throws WebDriverError as above,
// or when there is neither a driver nor a browser to fetch one for.
std::string provideDriver(const BrowserSettings &settings, const DownloadOptions &options = {});
