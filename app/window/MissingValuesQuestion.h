#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// Before a run whose message names columns that some entries leave empty: leave those entries
// out (the default), or send with the placeholder left empty. Tests queue the answer, as for
// the other questions, and read what it said.
class MissingValuesQuestion {
public:
    enum class Answer { LeaveOut, SendEmpty, Cancel };

    // `entries`: the entries without a value, as the list shows them.
    static Answer ask(QWidget *parent, const QStringList &entries);
    static QString text(const QStringList &entries);

    static void setNextAnswer(std::optional<Answer> answer) { nextAnswer_ = answer; }
    static QString lastText() { return lastText_; }

private:
    static std::optional<Answer> nextAnswer_;
    static QString lastText_;
};
