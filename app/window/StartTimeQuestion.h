#pragma once

#include <QDateTime>

#include <optional>

class QWidget;

// Send Message's "Start later…": the day and time the run starts, by the machine's clock. The
// start time lasts as long as the program runs: it is not kept across a restart.
class StartTimeQuestion {
public:
    // The time picked (at least a minute from now), or nullopt when cancelled.
    static std::optional<QDateTime> ask(QWidget *parent);

    // The seam: the next question answers this without showing itself (nullopt: cancelled).
    static void answerNext(const std::optional<QDateTime> &answer);
};
