#pragma once

#include "app/decision/SendDecision.h"

#include <QList>
#include <QString>

#include <optional>

class QWidget;

// Before a run, when numbers of it already got this very message (text and file): leave them
// out (the default), or send it to them again. Tests queue the answer the next question gives,
// so that none ever blocks on the dialog, and read what it said.
class RepeatQuestion {
public:
    enum class Answer { LeaveOut, SendAgain, Cancel };

    static Answer ask(QWidget *parent, const QList<PastSend> &sends);
    // "3 of these numbers already got this message (last on …)", with up to ten of them.
    static QString text(const QList<PastSend> &sends);

    // The answer the next question gives without showing itself; nullopt takes it back.
    static void setNextAnswer(std::optional<Answer> answer);
    // The answer every question gives while no next answer is queued, for tests that are not
    // about the history; nullopt takes it back.
    static void setStandingAnswer(std::optional<Answer> answer) { standingAnswer_ = answer; }
    // What the last question said, shown or not.
    static QString lastText() { return lastText_; }

private:
    static std::optional<Answer> nextAnswer_;
    static std::optional<Answer> standingAnswer_;
    static QString lastText_;
};
