#pragma once

#include "automation/driver/BrowserSettings.h"
#include "automation/driver/ChromeVersion.h"

#include <string>
#include <vector>

// A ChromeDriver found on this machine, and where.
struct DriverCandidate {
    std::string program;
    std::string place; // "beside Quenvara", "on PATH", "in Quenvara's driver folder"
    ChromeVersion version; // empty when it did not say
};

// Which driver fits the installed browser. A driver fits when it reports the browser's major
// version; one of the same MAJOR.MINOR.BUILD is preferred. Candidates, in order: beside the
// program, on PATH, Quenvara's own cache.
struct DriverChoice {
    std::string browser; // the browser's program; empty when none was found
    ChromeVersion browserVersion; // empty when unknown
    std::string driver; // the driver to start; empty when none fits
    std::vector<DriverCandidate> passedOver; // found, but for another version

    // Nothing here fits a browser of known version: a driver can be fetched for it.
    bool needsFetch() const { return driver.empty() && !browserVersion.empty(); }
};

// Looks without any network. `browser` replaces the installed browser's version when known
// otherwise (from the driver's own complaint); `skip` is a driver already found not to fit.
// Without a browser version, the first driver found is chosen, as before: the driver finds
// its browser itself, and a mismatch is then reported when the session starts.
// The drivers installed beside this program (where Windows users put it), then on PATH, in that
// order, without `skip`. Their versions are not read.
std::vector<DriverCandidate> installedDrivers(const std::string &skip = {});
// The first of them; empty when there is none.
std::string installedDriver();

DriverChoice chooseDriver(const BrowserSettings &settings, const ChromeVersion &browser = {},
                          const std::string &skip = {});

// The start-up failure when nothing fits: the browser's version, which driver to get and from
// where, where to put it; `why` says why Quenvara did not fetch it itself.
std::string noFittingDriverMessage(const DriverChoice &choice, const BrowserSettings &settings, const std::string &why);
