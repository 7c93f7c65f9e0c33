#pragma once

#include "app/decision/SendQuestions.h"

#include <QString>
#include <QVector>

class QWidget;

// Before a run to numbers written without a country code that are valid numbers both ways,
// differently (81234567890: Japan's +81 234567890, or Indonesia's 0812-3456-7890), which the list
// did not settle: send them as numbers of the country the list was read with, as written with a
// country code, or leave them out (the default). Each entry is named, by its name where the list
// has one, with both its readings and their countries.
class TwoWayNumbersQuestion {
public:
    static constexpr const char *kName = "two ways";
    enum class Answer { DefaultCountry, AsWritten, LeaveOut };

    static Answer ask(QWidget *parent, const QVector<TwoWayEntry> &entries);
    static QString text(const QVector<TwoWayEntry> &entries);
};
