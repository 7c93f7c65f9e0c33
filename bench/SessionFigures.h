#pragma once

#include "Figures.h"

#include <string>

class FakeWebClient;

// How many samples each figure takes; --quick cuts them for a trial run.
struct SampleCounts {
    int roundTrips = 200;
    int clicks = 30;
    int checks = 30;
    int sendKeys = 10;
    int attachClicks = 20; // each, the attach click and the attachment send click
    int reactions = 50; // each, ours and the poll
    int shortTimeouts = 20;
    int longTimeouts = 10;
    double idleSeconds = 5;
    double waitSeconds = 10;
    int numbers = 20;
};

// One send run of MessageSender, taken apart.
struct SendFigures {
    int numbers = 0;
    int sent = 0;
    int logged = 0; // messages the fake web client recorded as sent
    int loggedFiles = 0;
    double wallMs = 0;
    double pausesMs = 0;
    double settleMs = 0;
    double pageLoadsMs = 0;
    // From the whole run: the mean per number.
    double meanOverheadMs() const { return (wallMs - pausesMs - settleMs - pageLoadsMs) / numbers; }
    // Per number, from one chat address request to the next as the fake web client saw them.
    Samples overhead;
};

struct CpuFigures {
    double seconds = 0;
    double client = -1; // percent of one core; negative: unknown
    double process = -1; // the whole benchmark process, the fake web client's threads included
    double driver = -1;
    double browser = -1;
    int browserProcesses = 0;
};

// Everything measured on one browser session against the fake web client.
struct SessionFigures {
    std::string browserVersion;
    std::string driverVersion;

    // The page's clock minus ours, as far as the calibration pins it down (ms).
    double clockOffsetMs = 0;
    double clockLowMs = 0;
    double clockHighMs = 0;

    Samples scriptRoundTrip;
    Samples waitHoldingAtOnce;
    Samples find;
    Samples parent;
    Samples click;
    Samples findParentClick;
    Samples pollCheck; // find + displayed + enabled, raw
    // The clicks of a send run, on the chat page itself: its handlers are part of each click.
    Samples sendClick;
    Samples attachClick;
    Samples attachmentSendClick;
    Samples sendKeys; // a path into a file input
    int clicksCounted = 0;

    Samples reactionOurs;
    Samples reactionPoll;
    Samples overshootShort;
    Samples overshootLong;
    double shortTimeout = 0.5;
    double longTimeout = 3.32;

    CpuFigures idle;
    CpuFigures waiting;

    Samples pageLoad;
    SendFigures plain;
    SendFigures withFile;
    SendFigures withThreeFiles;
    // What waiting for WhatsApp to take each message costs against the settle: per number, from
    // the page's report of the send click to the next chat's address, with the program's settle
    // and the fake's tick this long after the click.
    double tickSettleSeconds = 1.0;
    int tickAfterMs = 300;
    Samples clickToNextChat;
};

// Starts one session on the fake web client and measures the command floors, the reaction of
// the wait against a polling wait, time-out accuracy, CPU while waiting and whole send runs.
SessionFigures measureSession(FakeWebClient &web, const SampleCounts &counts);
