#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// Before a run to numbers written without a country code that are valid numbers both ways,
// differently (81234567890: Japan's +81 234567890, or Indonesia's 0812-3456-7890), which the list
// did not settle: send them as numbers of the default country, as written with a country code,
// or leave them out (the default). Tests queue the answer, as for the other questions.
class TwoWayNumbersQuestion {
public:
    enum class Answer { DefaultCountry, AsWritten, LeaveOut };

    // `entries`: each number with both its readings, as the operator reads them.
    static Answer ask(QWidget *parent, const QStringList &entries, const QString &country);
    static QString text(const QStringList &entries, const QString &country);

    static void setNextAnswer(std::optional<Answer> answer) { nextAnswer_ = answer; }
    static QString lastText() { return lastText_; }

private:
    static std::optional<Answer> nextAnswer_;
    static QString lastText_;
};
