#pragma once

#include <atomic>
#include <chrono>

// The time a run reads to wait for a later moment (the start of its sending hours, the next
// day, the start time the operator picked): the machine's wall clock, or one a test moves.
// The wall clock is read again after every short sleep, so a machine that slept through part of
// a wait goes on as soon as it wakes, if the moment has passed meanwhile.
class Clock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
    // Sleeps until `until`, or for `atMost`, whichever ends first.
    virtual void sleepUntil(TimePoint until, std::chrono::milliseconds atMost) = 0;
};

// The machine's wall clock.
Clock &wallClock();

// A clock that stands still until told, and whose sleeps move it at once: waits of days take no
// time. Held, its sleeps pass a moment of real time and leave it where it is, until it is moved.
// Safe to read, hold and move from any thread.
class MovableClock : public Clock {
public:
    explicit MovableClock(TimePoint start)
        : now_(start.time_since_epoch().count())
    {
    }

    TimePoint now() const override { return TimePoint(TimePoint::duration(now_.load())); }
    void sleepUntil(TimePoint until, std::chrono::milliseconds atMost) override;
    void moveTo(TimePoint at) { now_ = at.time_since_epoch().count(); }
    void hold(bool held) { held_ = held; }

private:
    std::atomic<TimePoint::rep> now_;
    std::atomic<bool> held_{false};
};
