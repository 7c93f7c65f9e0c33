#include "app/window/LeaveOutQuestion.h"

#include "app/window/FormText.h"

#include <QMessageBox>
#include <QPushButton>

LeaveOutAnswer askLeaveOutOr(QWidget *parent, const QString &text, const QString &otherAnswer)
{
    QMessageBox box(QMessageBox::Question, formText("Quenvara"), text, QMessageBox::NoButton, parent);
    QPushButton *leaveOut = box.addButton(formText("Leave them out"), QMessageBox::AcceptRole);
    QPushButton *other = box.addButton(otherAnswer, QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(leaveOut);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == leaveOut)
        return LeaveOutAnswer::LeaveOut;
    if (box.clickedButton() == other)
        return LeaveOutAnswer::Other;
    return LeaveOutAnswer::Cancel;
}
