#pragma once

#include <QString>

class QWidget;

// At start-up, when WhatsApp Web cannot be reached: says so, with the browser's own words behind
// Show Details, and asks whether to try again in the same browser or quit.
class UnreachablePageQuestion {
public:
    static constexpr const char *kName = "unreachable page";
    enum class Answer { Retry, Quit };

    static Answer ask(QWidget *parent, const QString &problem);
    static QString text();
};
