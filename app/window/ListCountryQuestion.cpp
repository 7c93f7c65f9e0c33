#include "app/window/ListCountryQuestion.h"

#include "app/recipients/PhoneNumber.h"
#include "app/window/FormText.h"
#include "app/window/QuestionBox.h"

QString ListCountryQuestion::text(const QString &listCountry, const QString &country)
{
    return formText("Most numbers of this list with a country code are numbers of %1 (+%2), and those written "
                    "without one are valid numbers there. Read them as numbers of %1, rather than of %3?")
        .arg(countryName(listCountry))
        .arg(callingCode(listCountry))
        .arg(country.isEmpty() ? formText("no country") : countryName(country));
}

ListCountryQuestion::Answer ListCountryQuestion::ask(QWidget *parent, const QString &listCountry,
                                                     const QString &country)
{
    QuestionBox box(kName, text(listCountry, country));
    box.addAnswer(formText("Numbers of %1").arg(countryName(listCountry)), int(Answer::ListsCountry),
                  QMessageBox::YesRole);
    box.addAnswer(country.isEmpty() ? formText("Leave them as they are")
                                    : formText("Numbers of %1").arg(countryName(country)),
                  int(Answer::DefaultCountry), QMessageBox::NoRole);
    box.setDefault(int(Answer::ListsCountry));
    box.setEscape(int(Answer::DefaultCountry));
    return Answer(box.ask(parent));
}
