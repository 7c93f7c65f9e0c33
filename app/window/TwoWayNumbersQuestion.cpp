#include "app/window/TwoWayNumbersQuestion.h"

#include "app/recipients/PhoneNumber.h"
#include "app/window/FormText.h"

#include <QMessageBox>
#include <QPushButton>

std::optional<TwoWayNumbersQuestion::Answer> TwoWayNumbersQuestion::nextAnswer_;
QString TwoWayNumbersQuestion::lastText_;

QString TwoWayNumbersQuestion::text(const QStringList &entries, const QString &country)
{
    constexpr int kNamed = 10;
    QString text = formText("%1 numbers of this run have no country code and are valid numbers two ways, "
                            "as written with a country code or as numbers of %2, and the list does not say which:")
                       .arg(entries.size())
                       .arg(countryName(country));
    for (const QString &entry : entries.mid(0, kNamed))
        text += QLatin1Char('\n') + entry;
    if (entries.size() > kNamed)
        text += QLatin1Char('\n') + formText("… and %1 more").arg(entries.size() - kNamed);
    return text + QLatin1Char('\n')
        + formText("Left out, they stay on the list; write them with + and their country code to settle them.");
}

TwoWayNumbersQuestion::Answer TwoWayNumbersQuestion::ask(QWidget *parent, const QStringList &entries,
                                                         const QString &country)
{
    lastText_ = text(entries, country);
    if (nextAnswer_) {
        const Answer answer = *nextAnswer_;
        nextAnswer_.reset();
        return answer;
    }
    QMessageBox box(QMessageBox::Question, formText("Quenvara"), lastText_, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    QPushButton *home = box.addButton(formText("Numbers of %1").arg(countryName(country)), QMessageBox::AcceptRole);
    QPushButton *written = box.addButton(formText("As written, with a country code"), QMessageBox::AcceptRole);
    QPushButton *out = box.addButton(formText("Leave them out"), QMessageBox::RejectRole);
    box.setDefaultButton(out);
    box.setEscapeButton(out);
    box.exec();
    if (box.clickedButton() == home)
        return Answer::DefaultCountry;
    if (box.clickedButton() == written)
        return Answer::AsWritten;
    return Answer::LeaveOut;
}
