#pragma once

#include "app/decision/SendPlan.h"

class QWidget;

// After a send run, asks which entries the next run sends to.
class ResumeQuestion {
public:
    static constexpr const char *kName = "resume";
    using Answer = SendPlan::Choice;

    // Continue (the default) is offered when entries were not reached, RetrySkipped when some
    // were skipped or failed; StartOver and Cancel always. Maybe-sent entries go again only on
    // StartOver.
    static Answer ask(QWidget *parent, const SendPlan &plan);
    static QString text(const SendPlan &plan);
};
