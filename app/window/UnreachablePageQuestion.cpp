#include "app/window/UnreachablePageQuestion.h"

#include "app/window/FormText.h"
#include "app/window/QuestionBox.h"

QString UnreachablePageQuestion::text()
{
    return formText("WhatsApp Web cannot be reached. Check the internet connection, then press Retry.");
}

UnreachablePageQuestion::Answer UnreachablePageQuestion::ask(QWidget *parent, const QString &problem)
{
    QuestionBox box(kName, text(), QMessageBox::Warning);
    box.setDetails(problem);
    box.addAnswer(QMessageBox::Retry, int(Answer::Retry));
    box.addAnswer(formText("Quit"), int(Answer::Quit), QMessageBox::RejectRole);
    box.setDefault(int(Answer::Retry));
    box.setEscape(int(Answer::Quit));
    return Answer(box.ask(parent));
}
