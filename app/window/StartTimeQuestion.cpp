#include "app/window/StartTimeQuestion.h"

#include "app/window/FormText.h"

#include <QDateTimeEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

std::optional<std::optional<QDateTime>> &nextAnswer()
{
    static std::optional<std::optional<QDateTime>> answer;
    return answer;
}

} // namespace

void StartTimeQuestion::answerNext(const std::optional<QDateTime> &answer)
{
    nextAnswer() = answer;
}

std::optional<QDateTime> StartTimeQuestion::ask(QWidget *parent)
{
    if (nextAnswer()) {
        std::optional<QDateTime> answer = *nextAnswer();
        nextAnswer().reset();
        return answer;
    }
    QDialog dialog(parent);
    dialog.setWindowTitle(formText("Start later"));
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(formText("Start the run at (this computer's clock):"), &dialog));
    auto *when = new QDateTimeEdit(&dialog);
    const QDateTime now = QDateTime::currentDateTime();
    // The next whole hour, as an operator most often means "later".
    const QDateTime nextHour(now.date(), QTime(now.time().hour(), 0));
    when->setMinimumDateTime(now.addSecs(60));
    when->setDateTime(nextHour.addSecs(3600));
    when->setCalendarPopup(true);
    when->setDisplayFormat(QStringLiteral("dddd dd/MM/yyyy HH:mm"));
    layout->addWidget(when);
    layout->addWidget(new QLabel(formText("The start time is not kept if Quenvara is closed before it."), &dialog));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return when->dateTime();
}
