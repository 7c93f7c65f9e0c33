#pragma once

#include <QMessageBox>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

class QWidget;

// One question to the operator, built alike for every question the window asks: its plain text,
// buttons that each stand for an answer, the answer Enter gives and the one Escape gives, and
// details behind Show Details. A question is named (its class's kName), so that tests answer it
// through one seam instead of a dialog, and read what it said.
class QuestionBox {
public:
    QuestionBox(const char *question, const QString &text, QMessageBox::Icon icon = QMessageBox::Question);

    void addAnswer(const QString &label, int answer, QMessageBox::ButtonRole role = QMessageBox::AcceptRole);
    // The desktop's own button (Cancel, Retry) for `answer`.
    void addAnswer(QMessageBox::StandardButton button, int answer);
    void setDefault(int answer) { default_ = answer; }
    void setEscape(int answer) { escape_ = answer; }
    void setDetails(const QString &details) { details_ = details; }

    // The operator's answer: one the seam holds for this question, else the dialog's.
    int ask(QWidget *parent);

    // The seam. The answer the next question of that name gives without showing itself, after
    // `whenAsked` ran with its details; nullopt takes it back.
    static void answerNext(const char *question, std::optional<int> answer,
                           const std::function<void(const QString &)> &whenAsked = {});
    // The answer every question of that name gives while none is queued; nullopt takes it back.
    static void answerAlways(const char *question, std::optional<int> answer);
    // No answer queued or standing, for any question.
    static void forgetAnswers();
    // What the last question of that name said, shown or not.
    static QString lastText(const char *question);

private:
    struct Button {
        QString label;
        QMessageBox::StandardButton standard = QMessageBox::NoButton;
        QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
        int answer = 0;
    };

    const char *question_;
    QString text_;
    QMessageBox::Icon icon_;
    QVector<Button> buttons_;
    std::optional<int> default_;
    std::optional<int> escape_;
    QString details_;
};

// The seam in a question's own terms: answerNext<RepeatQuestion>(RepeatQuestion::Answer::LeaveOut).
template <typename Question> void answerNext(typename Question::Answer answer)
{
    QuestionBox::answerNext(Question::kName, int(answer));
}
template <typename Question> void answerAlways(std::optional<typename Question::Answer> answer)
{
    QuestionBox::answerAlways(Question::kName, answer ? std::optional<int>(int(*answer)) : std::nullopt);
}
template <typename Question> QString lastQuestionText()
{
    return QuestionBox::lastText(Question::kName);
}
