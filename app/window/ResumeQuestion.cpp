#include "app/window/ResumeQuestion.h"

#include "app/window/FormText.h"

#include <QMessageBox>
#include <QPushButton>

std::optional<ResumeQuestion::Answer> ResumeQuestion::nextAnswer_;

ResumeQuestion::Answer ResumeQuestion::ask(QWidget *parent, const SendPlan &plan)
{
    const int notReached = plan.notReached();
    const int skipped = plan.skipped();
    const int failed = plan.failed();
    const int sent = plan.sent();
    const int maybeSent = plan.maybeSent();
    if (nextAnswer_) {
        const Answer answer = *nextAnswer_;
        nextAnswer_.reset();
        return answer;
    }
    QString text = formText("Earlier sends reached %1 of these numbers: %2 sent, %3 skipped, %4 not reached.")
                       .arg(sent + skipped + maybeSent + failed)
                       .arg(sent)
                       .arg(skipped)
                       .arg(notReached);
    if (maybeSent > 0)
        text += QLatin1Char('\n')
            + formText("%1 may have got the file or the message already (marked maybe sent); they get it again only "
                       "on start over.")
                  .arg(maybeSent);
    if (failed > 0)
        text += QLatin1Char('\n')
            + formText("WhatsApp could not send to %1 (marked failed); they are tried again with the skipped ones.")
                  .arg(failed);
    QMessageBox box(QMessageBox::Question, formText("Quenvara"), text, QMessageBox::NoButton, parent);
    QPushButton *resume = notReached > 0
        ? box.addButton(formText("Continue with the %1 not reached").arg(notReached), QMessageBox::AcceptRole)
        : nullptr;
    const int retried = skipped + failed;
    const QString retryText = failed == 0
        ? (notReached > 0 ? formText("Continue, and retry the %1 skipped") : formText("Retry the %1 skipped"))
        : (notReached > 0 ? formText("Continue, and retry the %1 skipped or failed")
                          : formText("Retry the %1 skipped or failed"));
    QPushButton *retry = retried > 0 ? box.addButton(retryText.arg(retried), QMessageBox::AcceptRole) : nullptr;
    QPushButton *again = box.addButton(formText("Start over with all"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(resume ? resume : retry ? retry : cancel);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == resume)
        return Answer::Continue;
    if (box.clickedButton() == retry)
        return Answer::RetrySkipped;
    if (box.clickedButton() == again)
        return Answer::StartOver;
    return Answer::Cancel;
}

void ResumeQuestion::setNextAnswer(std::optional<Answer> answer)
{
    nextAnswer_ = answer;
}
