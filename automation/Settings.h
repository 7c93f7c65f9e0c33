#pragma once

#include "automation/driver/BrowserSettings.h"
#include "automation/page/Pacing.h"
#include "automation/page/PageContract.h"
#include "automation/system/Clock.h"

#include <string>

// Everything a run of the program can be told: the browser's settings, the page it works, and
// how long it waits and pauses. The program takes the defaults, with the page contract
// replaced where a page-contract.json says so (see PageContractFile) and the pacing where the
// operator's settings file does (see SettingsFile); tests build other values to point at a
// local web client or shorten the waits.
struct Settings : BrowserSettings {
    std::string baseAddress = page::kBaseAddress;
    page::Contract contract = page::builtInContract();
    // Where the run journal and the run reports go; empty: "runs" in the per-user data folder.
    std::string runsFolder;
    // A command still unanswered this long after Close was asked is abandoned.
    double abandonSeconds = 1.5;
    // Stop lets the command in flight finish (a chat's page may take long to load); one still
    // unanswered this long after Stop hangs, past a page load's own limit of 300 s, and is
    // abandoned.
    double stopGraceSeconds = 330.0;
    double chatTimeout = 10.0; // the first wait for the send control of a number
    double controlTimeout = 10.0; // every other wait for a send or attach control
    // Pauses, breaks and the daily limit: the settings file's, or the defaults.
    Pacing pacing;
    double settleSeconds = 1.0; // the least wait after the last send click of an entry
    // After each send click: how long its message's bubble is looked for (it shows at once on
    // the click), and how long WhatsApp has to take the message (one tick) before the run stops;
    // a file has its size at uploadBytesPerSecond more.
    double bubbleTimeout = 5.0;
    double takenTimeout = 60.0;
    double uploadBytesPerSecond = 50000;
    double groupHeaderTimeout = 1.0;
    // The clock a run's waits for a later moment read (sending hours, the next day, a start
    // time), and the times its records carry; tests give one they move.
    Clock *clock = &wallClock();
};
