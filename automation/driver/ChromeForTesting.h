#pragma once

#include "automation/driver/ChromeVersion.h"
#include "automation/driver/Download.h"

#include <string>

// Google's Chrome for Testing index: which ChromeDriver goes with a browser version, and where
// to download it.
class ChromeForTesting {
public:
    struct Driver {
        ChromeVersion version;
        std::string url;
    };

    // `indexAddress` ends with '/'; the two lists are read from there.
    ChromeForTesting(std::string indexAddress, DownloadOptions options);

    // The driver of the same MAJOR.MINOR.BUILD as `browser` for `platform`, else the newest of
    // its major version. Throws WebDriverError when the index cannot be read, lists none, or
    // names an address that is not HTTPS on the index's own host or Google's storage host.
    Driver find(const ChromeVersion &browser, const std::string &platform) const;

private:
    std::string indexAddress_;
    DownloadOptions options_;
};
