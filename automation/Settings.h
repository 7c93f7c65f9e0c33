#pragma once

#include "automation/PageContract.h"

#include <string>

// The program's built-in values. Production always uses the defaults; only code (the tests)
// can build other values, to point at a local web client or shorten the waits.
struct Settings {
    std::string baseAddress = page::kBaseAddress;
    page::Contract contract = page::builtInContract();
    std::string profileFolder; // empty: the default profile place
    // Where the run journal and the run reports go; empty: "runs" in the per-user data folder.
    std::string runsFolder;
    // A command still unanswered this long after a stop or close was asked is abandoned.
    double abandonSeconds = 1.5;
    double chatTimeout = 10.0; // the first wait for the send control of a number
    double controlTimeout = 10.0; // every other wait for a send or attach control
    double pauseMin = 3.32;
    double pauseMax = 8.32;
    double settleSeconds = 1.0;
    double groupHeaderTimeout = 1.0;
    // Where a missing ChromeDriver is looked up and downloaded from (HTTPS only).
    std::string driverIndexAddress = "https://googlechromelabs.github.io/chrome-for-testing/";
    std::string driverIndexCaFile; // empty: the system's trusted certificate authorities
    std::string driverCacheFolder; // empty: "drivers" in the per-user data folder
};
