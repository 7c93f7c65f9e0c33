#pragma once

#include "automation/driver/BrowserSettings.h"
#include "automation/driver/ChromeVersion.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class QLockFile;

// Quenvara's own drivers, one folder per version under the per-user data folder:
// drivers/<platform>/<version>/chromedriver. A folder appears whole or not at all (written under
// a temporary name, then renamed), so a driver found here was checked when it was installed.
class DriverCache {
public:
    struct Entry {
        ChromeVersion version;
        std::string program;
    };

    explicit DriverCache(const BrowserSettings &settings);

    // drivers/<platform>
    const std::string &folder() const { return folder_; }
    // The version record of the browser and the drivers found elsewhere.
    std::string recordFile() const;
    // The installed drivers, newest first.
    std::vector<Entry> entries() const;

    // Held while a driver is fetched and installed, so that two Quenvaras starting at once
    // fetch once. Waits for another holder; throws WebDriverError("cancelled") when
    // `cancelled` becomes true meanwhile.
    class Lock {
    public:
        Lock(const DriverCache &cache, const std::atomic<bool> &cancelled);
        ~Lock();
        Lock(const Lock &) = delete;
        Lock &operator=(const Lock &) = delete;

    private:
        std::unique_ptr<QLockFile> file_;
    };

    // Writes `driver` (the program's bytes) as the driver of `version`, checks that it runs
    // and names that version, and returns its path. Throws WebDriverError when it does not;
    // nothing stays in the cache then. Call with the lock held.
    std::string install(const ChromeVersion &version, const std::string &driver) const;

private:
    std::string folder_;
    std::string base_;
};
