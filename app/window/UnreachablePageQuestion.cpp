#include "app/window/UnreachablePageQuestion.h"

#include "app/window/FormText.h"

#include <QMessageBox>
#include <QPushButton>

std::optional<UnreachablePageQuestion::Answer> UnreachablePageQuestion::nextAnswer_;
std::function<void(const QString &)> UnreachablePageQuestion::whenAsked_;

QString UnreachablePageQuestion::text()
{
    return formText("WhatsApp Web cannot be reached. Check the internet connection, then press Retry.");
}

UnreachablePageQuestion::Answer UnreachablePageQuestion::ask(QWidget *parent, const QString &problem)
{
    if (nextAnswer_) {
        const Answer answer = *nextAnswer_;
        nextAnswer_.reset();
        if (whenAsked_)
            std::exchange(whenAsked_, nullptr)(problem);
        return answer;
    }
    QMessageBox box(QMessageBox::Warning, formText("Quenvara"), text(), QMessageBox::NoButton, parent);
    box.setDetailedText(problem);
    QPushButton *retry = box.addButton(QMessageBox::Retry);
    QPushButton *quit = box.addButton(formText("Quit"), QMessageBox::RejectRole);
    box.setDefaultButton(retry);
    box.setEscapeButton(quit);
    box.exec();
    return box.clickedButton() == retry ? Answer::Retry : Answer::Quit;
}

void UnreachablePageQuestion::setNextAnswer(std::optional<Answer> answer,
                                            std::function<void(const QString &)> whenAsked)
{
    nextAnswer_ = answer;
    whenAsked_ = std::move(whenAsked);
}
