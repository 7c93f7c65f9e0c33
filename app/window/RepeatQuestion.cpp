#include "app/window/RepeatQuestion.h"

#include "app/window/FormText.h"

#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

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
    QMessageBox box(QMessageBox::Question, formText("Quenvara"), lastText_, QMessageBox::NoButton, parent);
    QPushButton *leaveOut = box.addButton(formText("Leave them out"), QMessageBox::AcceptRole);
    QPushButton *again = box.addButton(formText("Send to them again"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(leaveOut);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == leaveOut)
        return Answer::LeaveOut;
    if (box.clickedButton() == again)
        return Answer::SendAgain;
    return Answer::Cancel;
}

void RepeatQuestion::setNextAnswer(std::optional<Answer> answer)
{
    nextAnswer_ = answer;
}
