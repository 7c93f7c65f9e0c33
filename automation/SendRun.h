#pragma once

#include "automation/BrowserSession.h"
#include "automation/Settings.h"

#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

// What a send run did, for the operator.
struct SendReport {
    int total = 0;
    int sent = 0;
    std::vector<std::string> skipped; // the chat was not ready in time
    // Set when a failure ended the run at that entry.
    std::optional<int> stoppedAt;
    std::string stoppedEntry;
    std::string failure;

    // Plain-text lines for the operator; empty when everything was sent.
    std::string summary(double chatTimeout) const;
};

// Sends the message, and the attachment first when there is one, to every entry in order,
// through the web client's send address, pausing before every click on a send control.
class SendRun {
public:
    SendRun(BrowserSession &session, const Settings &settings, std::ostream &out);

    // Never throws for a failure of the browser: a failure ends the run at its entry and is
    // recorded in the report.
    SendReport run(const std::vector<std::string> &entries, const std::string &message,
                   const std::optional<std::string> &attachment);

    // One pause: announces its length on the output, then waits that long for the pacing
    // probe, or less should the probe become clickable.
    void waits();

private:
    // False when the chat was not ready in time.
    bool sendTo(const std::string &entry, const std::string &encodedMessage,
                const std::optional<std::string> &attachment);
    void sendAttachment(const std::string &path);
    void clickAncestor(const page::Locator &locator, int levels);

    BrowserSession &session_;
    const Settings &settings_;
    std::ostream &out_;
    std::mt19937_64 random_;
};

// "waiting for <d> sec", d the shortest decimal that reads back as the same double, always with
// a decimal point and a digit after it.
std::string pauseLine(double seconds);
