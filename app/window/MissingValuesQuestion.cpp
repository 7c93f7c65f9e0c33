#include "app/window/MissingValuesQuestion.h"

#include "app/window/FormText.h"
#include "app/window/LeaveOutQuestion.h"

namespace {

// The question names so many entries, then counts the rest.
constexpr int kNamed = 10;

} // namespace

std::optional<MissingValuesQuestion::Answer> MissingValuesQuestion::nextAnswer_;
QString MissingValuesQuestion::lastText_;

QString MissingValuesQuestion::text(const QStringList &entries)
{
    QString named = entries.mid(0, kNamed).join(QStringLiteral(", "));
    if (entries.size() > kNamed)
        named += QLatin1Char(' ') + formText("and %1 more").arg(entries.size() - kNamed);
    return formText("The message names columns that %1 entries leave empty:\n%2").arg(entries.size()).arg(named);
}

MissingValuesQuestion::Answer MissingValuesQuestion::ask(QWidget *parent, const QStringList &entries)
{
    lastText_ = text(entries);
    if (nextAnswer_) {
        const Answer answer = *nextAnswer_;
        nextAnswer_.reset();
        return answer;
    }
    switch (askLeaveOutOr(parent, lastText_, formText("Send with the field empty"))) {
    case LeaveOutAnswer::LeaveOut: return Answer::LeaveOut;
    case LeaveOutAnswer::Other: return Answer::SendEmpty;
    case LeaveOutAnswer::Cancel: break;
    }
    return Answer::Cancel;
}
