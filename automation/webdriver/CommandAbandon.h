#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>

// Lets another thread give up on the commands of a driver that no longer answers. Once asked,
// a command is abandoned when it is still unanswered `grace` after the ask, or after its own
// start if that came later; from the first abandoned command on, every command fails at once.
class CommandAbandon {
public:
    using Clock = std::chrono::steady_clock;

    void abandonAfter(Clock::duration grace)
    {
        grace_ = grace.count();
        askedAt_ = std::max<Clock::rep>(1, Clock::now().time_since_epoch().count());
    }
    // Commands are awaited in full again.
    void reset()
    {
        askedAt_ = 0;
        givenUp_ = false;
    }

    // Whether a command that started at `start` is to be given up now.
    bool due(Clock::time_point start) const
    {
        const Clock::rep asked = askedAt_;
        if (givenUp_ || asked == 0)
            return givenUp_;
        return Clock::now().time_since_epoch().count() >= std::max(asked, start.time_since_epoch().count()) + grace_;
    }
    void giveUp() { givenUp_ = true; }
    bool givenUp() const { return givenUp_; }

private:
    std::atomic<Clock::rep> askedAt_{0};
    std::atomic<Clock::rep> grace_{0};
    std::atomic<bool> givenUp_{false};
};
