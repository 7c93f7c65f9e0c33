#include "app/workers/TimeLeft.h"

#include <algorithm>

namespace {

// What loading a chat and finding its send control usually takes, before a run has measured it.
constexpr double kUsualLoadSeconds = 3.0;

// Breaks that follow the messages after `sent` up to the one before the last of `entries`:
// none follows the last entry.
int breaksAhead(const Pacing &pacing, int sent, int entries)
{
    if (!pacing.takesBreaks() || entries < 2)
        return 0;
    return (sent + entries - 1) / pacing.breakAfter - sent / pacing.breakAfter;
}

} // namespace

double secondsLeft(const Pacing &pacing, const RunStanding &standing, double settleSeconds)
{
    int entries = std::max(standing.entriesLeft, 0);
    if (standing.dailyAllowance)
        entries = std::min(entries, std::max(*standing.dailyAllowance, 0));
    const double perEntry = standing.secondsPerEntry.value_or(pacing.meanPauseSeconds() * (standing.withFile ? 2 : 1)
                                                              + settleSeconds + kUsualLoadSeconds);
    return entries * perEntry + breaksAhead(pacing, standing.sentInRun, entries) * pacing.meanBreakSeconds();
}
