#pragma once

#include "app/decision/SendQuestions.h"

#include <QString>

class QWidget;

// Last before a run: what it sends (to how many, which files and how, how many different texts),
// to start it now, at a later time (StartTimeQuestion), or not.
class SendQuestion {
public:
    static constexpr const char *kName = "send";
    enum class Answer { Send, Later, Cancel };

    static Answer ask(QWidget *parent, const RunSummary &summary);
    static QString text(const RunSummary &summary);
};
