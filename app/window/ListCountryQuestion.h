#pragma once

#include <QString>

class QWidget;

// After a load, when most of the list's numbers with a country code are of one other country
// and those without one are valid numbers there: read those as that country's (the default),
// or as the default country's.
class ListCountryQuestion {
public:
    static constexpr const char *kName = "list country";
    enum class Answer { ListsCountry, DefaultCountry };

    static Answer ask(QWidget *parent, const QString &listCountry, const QString &country);
    static QString text(const QString &listCountry, const QString &country);
};
