#include "app/window/ResumeQuestion.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

std::optional<ResumeQuestion::Answer> ResumeQuestion::nextAnswer_;

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Form", text);
}

} // namespace

ResumeQuestion::Answer ResumeQuestion::ask(QWidget *parent, int notReached, int skipped, int sent, int maybeSent)
{
    if (nextAnswer_) {
        const Answer answer = *nextAnswer_;
        nextAnswer_.reset();
        return answer;
    }
    QString text = tr("The last send run reached %1 of these numbers: %2 sent, %3 skipped, %4 not reached.")
                       .arg(sent + skipped + maybeSent)
                       .arg(sent)
                       .arg(skipped)
                       .arg(notReached);
    if (maybeSent > 0)
        text += QLatin1Char('\n')
            + tr("%1 may have got the file or the message already (marked maybe sent); they get it again only "
                 "on start over.")
                  .arg(maybeSent);
    QMessageBox box(QMessageBox::Question, tr("Quenvara"), text, QMessageBox::NoButton, parent);
    QPushButton *resume = notReached > 0
        ? box.addButton(tr("Continue with the %1 not reached").arg(notReached), QMessageBox::AcceptRole)
        : nullptr;
    QPushButton *retry = skipped > 0
        ? box.addButton(
            (notReached > 0 ? tr("Continue, and retry the %1 skipped") : tr("Retry the %1 skipped")).arg(skipped),
            QMessageBox::AcceptRole)
        : nullptr;
    QPushButton *again = box.addButton(tr("Start over with all"), QMessageBox::DestructiveRole);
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
