#pragma once

// How a send run spaces its messages: the operator's choice, kept in the settings file.
struct Pacing {
    // No pause before a send click may be shorter: quicker clicks than this are not a person's.
    static constexpr double kShortestPauseSeconds = 3.32;

    // The random pause before every click on a send control is drawn between these.
    double pauseMinSeconds = 3.32;
    double pauseMaxSeconds = 8.32;
    // After every so many messages sent (skips do not count) the run rests; 0: never.
    int breakAfter = 0;
    // A rest lasts between this and 1.5 times this; 0: no rest.
    double breakMinutes = 0;
    // Messages a day, 0: no limit. What was sent today is known only to the caller, which
    // stops or holds the run at the limit (MessageSender::setGate).
    int dailyLimit = 0;

    double meanPauseSeconds() const { return (pauseMinSeconds + pauseMaxSeconds) / 2; }
    double meanBreakSeconds() const { return breakMinutes * 60 * 1.25; }
    bool takesBreaks() const { return breakAfter > 0 && breakMinutes > 0; }
    // Whether the run rests after the message that made `sent` messages of the run, when
    // another entry follows.
    bool breakFollows(int sent) const { return takesBreaks() && sent > 0 && sent % breakAfter == 0; }
};
