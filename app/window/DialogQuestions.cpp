#include "app/window/DialogQuestions.h"

#include "app/window/MissingValuesQuestion.h"
#include "app/window/RepeatQuestion.h"
#include "app/window/ResumeQuestion.h"
#include "app/window/SendQuestion.h"
#include "app/window/StartTimeQuestion.h"
#include "app/window/TwoWayNumbersQuestion.h"
#include "app/window/UnusableFilesQuestion.h"

DialogQuestions::DialogQuestions(QWidget *parent, Tell tell)
    : parent_(parent)
    , tell_(std::move(tell))
{
}

SendPlan::Choice DialogQuestions::resume(const SendPlan &plan)
{
    return ResumeQuestion::ask(parent_, plan);
}

SendQuestions::TwoWays DialogQuestions::twoWayNumbers(const QVector<TwoWayEntry> &entries)
{
    switch (TwoWayNumbersQuestion::ask(parent_, entries)) {
    case TwoWayNumbersQuestion::Answer::DefaultCountry: return TwoWays::Home;
    case TwoWayNumbersQuestion::Answer::AsWritten: return TwoWays::Abroad;
    case TwoWayNumbersQuestion::Answer::LeaveOut: break;
    }
    return TwoWays::LeaveOut;
}

SendQuestions::Repeat DialogQuestions::alreadySent(const QList<PastSend> &sends)
{
    switch (RepeatQuestion::ask(parent_, sends)) {
    case RepeatQuestion::Answer::LeaveOut: return Repeat::LeaveOut;
    case RepeatQuestion::Answer::SendAgain: return Repeat::SendAgain;
    case RepeatQuestion::Answer::Cancel: break;
    }
    return Repeat::Cancel;
}

SendQuestions::Missing DialogQuestions::missingValues(const QStringList &entries)
{
    switch (MissingValuesQuestion::ask(parent_, entries)) {
    case MissingValuesQuestion::Answer::LeaveOut: return Missing::LeaveOut;
    case MissingValuesQuestion::Answer::SendEmpty: return Missing::SendEmpty;
    case MissingValuesQuestion::Answer::Cancel: break;
    }
    return Missing::Cancel;
}

SendQuestions::Files DialogQuestions::unusableFiles(const QVector<UnusableFile> &files)
{
    return UnusableFilesQuestion::ask(parent_, files) == UnusableFilesQuestion::Answer::LeaveOut ? Files::LeaveOut
                                                                                                 : Files::Cancel;
}

std::optional<QDateTime> DialogQuestions::confirm(const RunSummary &summary)
{
    switch (SendQuestion::ask(parent_, summary)) {
    case SendQuestion::Answer::Send: return QDateTime();
    case SendQuestion::Answer::Later: return StartTimeQuestion::ask(parent_);
    case SendQuestion::Answer::Cancel: break;
    }
    return std::nullopt;
}

void DialogQuestions::tell(const QString &text)
{
    tell_(text);
}
