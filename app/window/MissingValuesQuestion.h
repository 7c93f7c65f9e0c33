#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Before a run whose message names columns that some entries leave empty: leave those entries
// out (the default), or send with the placeholder left empty.
class MissingValuesQuestion {
public:
    static constexpr const char *kName = "missing values";
    enum class Answer { LeaveOut, SendEmpty, Cancel };

    // `entries`: the entries without a value, as the list shows them.
    static Answer ask(QWidget *parent, const QStringList &entries);
    static QString text(const QStringList &entries);
};
