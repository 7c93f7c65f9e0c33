#include "app/window/MissingValuesQuestion.h"

#include "app/window/FormText.h"
#include "app/window/QuestionBox.h"

namespace {

// The question names so many entries, then counts the rest.
constexpr int kNamed = 10;

} // namespace

QString MissingValuesQuestion::text(const QStringList &entries)
{
    QString named = entries.mid(0, kNamed).join(QStringLiteral(", "));
    if (entries.size() > kNamed)
        named += QLatin1Char(' ') + formText("and %1 more").arg(entries.size() - kNamed);
    return formText("The message names columns that %1 entries leave empty:\n%2").arg(entries.size()).arg(named);
}

MissingValuesQuestion::Answer MissingValuesQuestion::ask(QWidget *parent, const QStringList &entries)
{
    QuestionBox box(kName, text(entries));
    box.addAnswer(formText("Leave them out"), int(Answer::LeaveOut));
    box.addAnswer(formText("Send with the field empty"), int(Answer::SendEmpty), QMessageBox::DestructiveRole);
    box.addAnswer(QMessageBox::Cancel, int(Answer::Cancel));
    box.setDefault(int(Answer::LeaveOut));
    box.setEscape(int(Answer::Cancel));
    return Answer(box.ask(parent));
}
