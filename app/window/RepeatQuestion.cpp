#include "app/window/RepeatQuestion.h"

#include "app/window/FormText.h"
#include "app/window/QuestionBox.h"

#include <QLocale>

#include <algorithm>

namespace {

// The question names so many numbers, then counts the rest.
constexpr int kNamed = 10;

} // namespace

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
    QuestionBox box(kName, text(sends));
    box.addAnswer(formText("Leave them out"), int(Answer::LeaveOut));
    box.addAnswer(formText("Send to them again"), int(Answer::SendAgain), QMessageBox::DestructiveRole);
    box.addAnswer(QMessageBox::Cancel, int(Answer::Cancel));
    box.setDefault(int(Answer::LeaveOut));
    box.setEscape(int(Answer::Cancel));
    return Answer(box.ask(parent));
}
