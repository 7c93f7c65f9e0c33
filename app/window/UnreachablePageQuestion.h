#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// At start-up, when WhatsApp Web cannot be reached: says so, with the browser's own words behind
// Show Details, and asks whether to try again in the same browser or quit.
// Tests queue the answer the next question gives, so that none ever blocks on the dialog.
class UnreachablePageQuestion {
public:
    enum class Answer { Retry, Quit };

    static Answer ask(QWidget *parent, const QString &problem);

    // The answer the next question gives without showing itself, after `whenAsked` ran with the
    // question's text; nullopt takes it back.
    static void setNextAnswer(std::optional<Answer> answer, std::function<void(const QString &)> whenAsked = {});

    static QString text();

private:
    static std::optional<Answer> nextAnswer_;
    static std::function<void(const QString &)> whenAsked_;
};
