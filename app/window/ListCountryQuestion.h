#pragma once

#include <QString>

#include <optional>

class QWidget;

// After a load, when most of the list's numbers with a country code are of one other country
// and those without one are valid numbers there: read those as that country's (the default),
// or as the default country's. Tests queue the answer, as for the other questions.
class ListCountryQuestion {
public:
    // Whether to read them as `listCountry`'s.
    static bool ask(QWidget *parent, const QString &listCountry, const QString &country);
    static QString text(const QString &listCountry, const QString &country);

    static void setNextAnswer(std::optional<bool> answer) { nextAnswer_ = answer; }
    static QString lastText() { return lastText_; }

private:
    static std::optional<bool> nextAnswer_;
    static QString lastText_;
};
