#include "app/window/ListCountryQuestion.h"

#include "app/recipients/PhoneNumber.h"
#include "app/window/FormText.h"

#include <QMessageBox>
#include <QPushButton>

std::optional<bool> ListCountryQuestion::nextAnswer_;
QString ListCountryQuestion::lastText_;

QString ListCountryQuestion::text(const QString &listCountry, const QString &country)
{
    return formText("Most numbers of this list with a country code are numbers of %1 (+%2), and those written "
                    "without one are valid numbers there. Read them as numbers of %1, rather than of %3?")
        .arg(countryName(listCountry))
        .arg(callingCode(listCountry))
        .arg(country.isEmpty() ? formText("no country") : countryName(country));
}

bool ListCountryQuestion::ask(QWidget *parent, const QString &listCountry, const QString &country)
{
    lastText_ = text(listCountry, country);
    if (nextAnswer_) {
        const bool answer = *nextAnswer_;
        nextAnswer_.reset();
        return answer;
    }
    QMessageBox box(QMessageBox::Question, formText("Quenvara"), lastText_, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    QPushButton *theirs = box.addButton(formText("Numbers of %1").arg(countryName(listCountry)), QMessageBox::YesRole);
    QPushButton *ours = box.addButton(country.isEmpty() ? formText("Leave them as they are")
                                                        : formText("Numbers of %1").arg(countryName(country)),
                                      QMessageBox::NoRole);
    box.setDefaultButton(theirs);
    box.setEscapeButton(ours);
    box.exec();
    return box.clickedButton() == theirs;
}
