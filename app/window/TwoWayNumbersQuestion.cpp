#include "app/window/TwoWayNumbersQuestion.h"

#include "app/recipients/PhoneNumber.h"
#include "app/window/FormText.h"
#include "app/window/QuestionBox.h"

#include <QSet>

namespace {

// The country every entry's home reading belongs to; empty when they differ.
QString commonHome(const QVector<TwoWayEntry> &entries)
{
    QSet<QString> homes;
    for (const TwoWayEntry &entry : entries)
        homes.insert(entry.homeRegion);
    return homes.size() == 1 ? *homes.begin() : QString();
}

} // namespace

QString TwoWayNumbersQuestion::text(const QVector<TwoWayEntry> &entries)
{
    constexpr int kNamed = 10;
    const QString home = commonHome(entries);
    QString text = formText("%1 numbers of this run have no country code and are valid numbers two ways, as "
                            "written with a country code or as numbers of %2, and the list does not say which:")
                       .arg(entries.size())
                       .arg(home.isEmpty() ? formText("the country their list was read with") : countryName(home));
    for (const TwoWayEntry &entry : entries.mid(0, kNamed)) {
        const QString who = entry.name.isEmpty() ? entry.written : entry.name + QStringLiteral(", ") + entry.written;
        text += QLatin1Char('\n')
            + formText("%1: +%2 (%3) or +%4 (%5)")
                  .arg(who, entry.abroad, countryName(entry.abroadRegion), entry.home, countryName(entry.homeRegion));
    }
    if (entries.size() > kNamed)
        text += QLatin1Char('\n') + formText("… and %1 more").arg(entries.size() - kNamed);
    return text + QLatin1Char('\n')
        + formText("Left out, they stay on the list; write them with + and their country code to settle them.");
}

TwoWayNumbersQuestion::Answer TwoWayNumbersQuestion::ask(QWidget *parent, const QVector<TwoWayEntry> &entries)
{
    const QString home = commonHome(entries);
    QuestionBox box(kName, text(entries));
    box.addAnswer(home.isEmpty() ? formText("Numbers of their list's country")
                                 : formText("Numbers of %1").arg(countryName(home)),
                  int(Answer::DefaultCountry));
    box.addAnswer(formText("As written, with a country code"), int(Answer::AsWritten));
    box.addAnswer(formText("Leave them out"), int(Answer::LeaveOut), QMessageBox::RejectRole);
    box.setDefault(int(Answer::LeaveOut));
    box.setEscape(int(Answer::LeaveOut));
    return Answer(box.ask(parent));
}
