#include "app/window/ResumeQuestion.h"

#include "app/window/FormText.h"
#include "app/window/QuestionBox.h"

QString ResumeQuestion::text(const SendPlan &plan)
{
    QString text = formText("Earlier sends reached %1 of these numbers: %2 sent, %3 skipped, %4 not reached.")
                       .arg(plan.sent() + plan.skipped() + plan.maybeSent() + plan.failed())
                       .arg(plan.sent())
                       .arg(plan.skipped())
                       .arg(plan.notReached());
    if (plan.maybeSent() > 0)
        text += QLatin1Char('\n')
            + formText("%1 may have got the file or the message already (marked maybe sent); they get it again only "
                       "on start over.")
                  .arg(plan.maybeSent());
    if (plan.failed() > 0)
        text += QLatin1Char('\n')
            + formText("WhatsApp could not send to %1 (marked failed); they are tried again with the skipped ones.")
                  .arg(plan.failed());
    return text;
}

ResumeQuestion::Answer ResumeQuestion::ask(QWidget *parent, const SendPlan &plan)
{
    const int notReached = plan.notReached();
    const int retried = plan.skipped() + plan.failed();
    QuestionBox box(kName, text(plan));
    if (notReached > 0)
        box.addAnswer(formText("Continue with the %1 not reached").arg(notReached), int(Answer::Continue));
    if (retried > 0) {
        const QString label = plan.failed() == 0
            ? (notReached > 0 ? formText("Continue, and retry the %1 skipped") : formText("Retry the %1 skipped"))
            : (notReached > 0 ? formText("Continue, and retry the %1 skipped or failed")
                              : formText("Retry the %1 skipped or failed"));
        box.addAnswer(label.arg(retried), int(Answer::RetrySkipped));
    }
    box.addAnswer(formText("Start over with all"), int(Answer::StartOver), QMessageBox::DestructiveRole);
    box.addAnswer(QMessageBox::Cancel, int(Answer::Cancel));
    box.setDefault(int(notReached > 0 ? Answer::Continue : retried > 0 ? Answer::RetrySkipped : Answer::Cancel));
    box.setEscape(int(Answer::Cancel));
    return Answer(box.ask(parent));
}
