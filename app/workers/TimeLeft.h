#pragma once

#include "automation/page/Pacing.h"

#include <optional>

// Where a send run stands, for the estimate of the time it has left.
struct RunStanding {
    int entriesLeft = 0; // counting the entry under way
    int sentInRun = 0; // messages the run has sent so far (what its breaks count)
    bool withFile = false; // each entry then takes two pauses
    // The time an entry took so far, pauses included and breaks not; nullopt before the first.
    std::optional<double> secondsPerEntry;
    // Messages the daily limit still allows today; nullopt: no limit.
    std::optional<int> dailyAllowance;
};

// The seconds a run will still take: each entry it will reach at its measured pace (before the
// first, its pauses, the settle time and a usual page load), and the mean length of each break
// still ahead. Entries past the daily limit are not reached.
double secondsLeft(const Pacing &pacing, const RunStanding &standing, double settleSeconds);
