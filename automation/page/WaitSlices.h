#pragma once

#include <algorithm>
#include <chrono>

// How often a wait that a stop may end looks at the stop: a stop ends it within this time.
constexpr double kStopCheckSeconds = 0.25;

// Calls look(slice, last) in slices of at most kStopCheckSeconds until it returns true or
// `seconds` have passed, `last` being true for the slice that reaches the end; between two
// slices calls between(), which may throw to end the wait. Returns whether look returned true.
template <typename Look, typename Between> bool lookInSlices(double seconds, Look look, Between between)
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(seconds));
    for (;;) {
        const double left = duration<double>(deadline - steady_clock::now()).count();
        const bool last = left <= kStopCheckSeconds;
        if (look(std::clamp(left, 0.0, kStopCheckSeconds), last))
            return true;
        if (last)
            return false;
        between();
    }
}
