#pragma once

#include "app/decision/SendQuestions.h"

#include <QList>
#include <QString>

class QWidget;

// Before a run, when numbers of it already got this very message (text and file): leave them
// out (the default), or send it to them again.
class RepeatQuestion {
public:
    static constexpr const char *kName = "repeat";
    enum class Answer { LeaveOut, SendAgain, Cancel };

    static Answer ask(QWidget *parent, const QList<PastSend> &sends);
    // "3 of these numbers already got this message (last on …)", with up to ten of them.
    static QString text(const QList<PastSend> &sends);
};
