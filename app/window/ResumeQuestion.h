#pragma once

#include "app/decision/SendPlan.h"

#include <optional>

class QWidget;

// After a send run, asks which entries the next run sends to.
// Tests queue the answer the next question gives, so that none ever blocks on the dialog.
class ResumeQuestion {
public:
    using Answer = SendPlan::Choice;

    // Continue (the default) is offered when entries were not reached, RetrySkipped when some
    // were skipped; StartOver and Cancel always. Maybe-sent entries go again only on StartOver.
    static Answer ask(QWidget *parent, const SendPlan &plan);

    // The answer the next question gives without showing itself; nullopt takes it back.
    static void setNextAnswer(std::optional<Answer> answer);

private:
    static std::optional<Answer> nextAnswer_;
};
