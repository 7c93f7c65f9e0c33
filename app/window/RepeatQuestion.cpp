#include "app/window/RepeatQuestion.h"

#include "app/window/FormText.h"
#include "app/window/LeaveOutQuestion.h"

#include <QLocale>

#include <algorithm>

namespace {

// The question names so many numbers, then counts the rest.
constexpr int kNamed = 10;

} // namespace

std::optional<RepeatQuestion::Answer> RepeatQuestion::nextAnswer_;
std::optional<RepeatQuestion::Answer> RepeatQuestion::standingAnswer_;
QString RepeatQuestion::lastText_;

QString RepeatQuestion::text(const QList<PastSend> &sends)
{
    QDateTime last;
    QStringList numbers;
    for (const PastSend &send : sends) {
        last = std::max(last, send.at);
        if (numbers.size() < kNamed)
            numbers << send.number;
    }
    QString named = numbers.join(QStringLiteral(", "));
    if (sends.size() > kNamed)
        named += QLatin1Char(' ') + formText("and %1 more").arg(sends.size() - kNamed);
    return formText("%1 of these numbers already got this message (last on %2):\n%3")
        .arg(sends.size())
        .arg(QLocale().toString(last.toLocalTime(), QLocale::ShortFormat), named);
}

RepeatQuestion::Answer RepeatQuestion::ask(QWidget *parent, const QList<PastSend> &sends)
{
    lastText_ = text(sends);
    if (nextAnswer_) {
        const Answer answer = *nextAnswer_;
        nextAnswer_.reset();
        return answer;
    }
    if (standingAnswer_)
        return *standingAnswer_;
    switch (askLeaveOutOr(parent, lastText_, formText("Send to them again"))) {
    case LeaveOutAnswer::LeaveOut: return Answer::LeaveOut;
    case LeaveOutAnswer::Other: return Answer::SendAgain;
    case LeaveOutAnswer::Cancel: break;
    }
    return Answer::Cancel;
}

void RepeatQuestion::setNextAnswer(std::optional<Answer> answer)
{
    nextAnswer_ = answer;
}
