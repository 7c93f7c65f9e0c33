#pragma once

#include <string>

// Where the browser keeps its profile, and where a driver that fits it is looked up, fetched
// from and kept. The defaults serve the operator; tests point them at folders and stand-ins of
// their own.
struct BrowserSettings {
    std::string profileFolder; // empty: the default profile place
    // Where a missing ChromeDriver is looked up and downloaded from (HTTPS only).
    std::string driverIndexAddress = "https://googlechromelabs.github.io/chrome-for-testing/";
    std::string driverIndexCaFile; // empty: the system's trusted certificate authorities
    std::string driverCacheFolder; // empty: "drivers" in the per-user data folder
};
