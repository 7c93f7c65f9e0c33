#pragma once

#include "app/decision/SendQuestions.h"

#include <functional>

class QWidget;

// What deciding a run asks the operator, answered with the window's dialogs; what it tells goes
// to the window's message box.
class DialogQuestions : public SendQuestions {
public:
    using Tell = std::function<void(const QString &text)>;
    DialogQuestions(QWidget *parent, Tell tell);

    SendPlan::Choice resume(const SendPlan &plan) override;
    TwoWays twoWayNumbers(const QVector<TwoWayEntry> &entries) override;
    Repeat alreadySent(const QList<PastSend> &sends) override;
    Missing missingValues(const QStringList &entries) override;
    Files unusableFiles(const QVector<UnusableFile> &files) override;
    std::optional<QDateTime> confirm(const RunSummary &summary) override;
    void tell(const QString &text) override;

private:
    QWidget *parent_;
    Tell tell_;
};
