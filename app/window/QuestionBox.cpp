#include "app/window/QuestionBox.h"

#include "app/window/FormText.h"

#include <QHash>
#include <QPushButton>

#include <utility>

namespace {

// What the seam holds for each question, by name: the window's thread alone asks.
struct Answers {
    QHash<QString, int> next;
    QHash<QString, std::function<void(const QString &)>> whenAsked;
    QHash<QString, int> always;
    QHash<QString, QString> lastText;
};

Answers &answers()
{
    static Answers held;
    return held;
}

} // namespace

QuestionBox::QuestionBox(const char *question, const QString &text, QMessageBox::Icon icon)
    : question_(question)
    , text_(text)
    , icon_(icon)
{
}

void QuestionBox::addAnswer(const QString &label, int answer, QMessageBox::ButtonRole role)
{
    buttons_.push_back({label, QMessageBox::NoButton, role, answer});
}

void QuestionBox::addAnswer(QMessageBox::StandardButton button, int answer)
{
    buttons_.push_back({QString(), button, QMessageBox::AcceptRole, answer});
}

int QuestionBox::ask(QWidget *parent)
{
    Answers &held = answers();
    const QString name = QString::fromLatin1(question_);
    held.lastText.insert(name, text_);
    if (held.next.contains(name)) {
        const int answer = held.next.take(name);
        if (const auto whenAsked = held.whenAsked.take(name))
            whenAsked(details_);
        return answer;
    }
    if (held.always.contains(name))
        return held.always.value(name);

    QMessageBox box(icon_, formText("Quenvara"), text_, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    if (!details_.isEmpty())
        box.setDetailedText(details_);
    QVector<QPair<QAbstractButton *, int>> shown;
    for (const Button &button : qAsConst(buttons_)) {
        QPushButton *added = button.standard != QMessageBox::NoButton ? box.addButton(button.standard)
                                                                      : box.addButton(button.label, button.role);
        shown.append({added, button.answer});
        if (default_ == button.answer)
            box.setDefaultButton(added);
        if (escape_ == button.answer)
            box.setEscapeButton(added);
    }
    box.exec();
    for (const auto &[button, answer] : qAsConst(shown))
        if (box.clickedButton() == button)
            return answer;
    // Closed some other way: what Escape gives.
    return escape_.value_or(shown.isEmpty() ? 0 : shown.back().second);
}

void QuestionBox::answerNext(const char *question, std::optional<int> answer,
                             const std::function<void(const QString &)> &whenAsked)
{
    Answers &held = answers();
    const QString name = QString::fromLatin1(question);
    held.next.remove(name);
    held.whenAsked.remove(name);
    if (!answer)
        return;
    held.next.insert(name, *answer);
    if (whenAsked)
        held.whenAsked.insert(name, whenAsked);
}

void QuestionBox::answerAlways(const char *question, std::optional<int> answer)
{
    Answers &held = answers();
    const QString name = QString::fromLatin1(question);
    held.always.remove(name);
    if (answer)
        held.always.insert(name, *answer);
}

void QuestionBox::forgetAnswers()
{
    Answers &held = answers();
    held.next.clear();
    held.whenAsked.clear();
    held.always.clear();
}

QString QuestionBox::lastText(const char *question)
{
    return answers().lastText.value(QString::fromLatin1(question));
}
