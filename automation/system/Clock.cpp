#include "automation/system/Clock.h"

#include <algorithm>
#include <thread>

namespace {

class WallClock : public Clock {
public:
    TimePoint now() const override { return std::chrono::system_clock::now(); }
    void sleepUntil(TimePoint until, std::chrono::milliseconds atMost) override
    {
        // In short sleeps, each measured on the wall clock again: a sleep of the steady clock
        // does not count the time a machine was suspended.
        const auto left = until - now();
        if (left > TimePoint::duration::zero())
            std::this_thread::sleep_for(std::min<TimePoint::duration>(left, atMost));
    }
};

} // namespace

Clock &wallClock()
{
    static WallClock clock;
    return clock;
}

void MovableClock::sleepUntil(TimePoint until, std::chrono::milliseconds atMost)
{
    if (held_) {
        std::this_thread::sleep_for(std::min(atMost, std::chrono::milliseconds(10)));
        return;
    }
    const TimePoint from = now();
    if (until > from)
        moveTo(std::min<TimePoint>(until, from + atMost));
    // Lets other threads see the moved clock and the run's stop flag.
    std::this_thread::yield();
}
