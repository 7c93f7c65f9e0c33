#pragma once

#include "app/list/EntryMark.h"

#include <QList>
#include <QVector>

// Which entries the next send run goes to, from the marks the earlier runs left. An entry
// that got the message, or may have got something, goes again only when the operator starts
// over; a skipped one, or one WhatsApp could not send to, only when the operator asks for it.
class SendPlan {
public:
    // What the operator chose to send, when asked.
    enum class Choice { Continue, RetrySkipped, StartOver, Cancel };

    explicit SendPlan(const QVector<EntryMark> &marks);

    // Whether an earlier run left marks, so that the operator is asked what to send; without
    // marks, every entry goes.
    bool needsQuestion() const { return marked_; }

    int sent() const { return sent_; }
    int skipped() const { return int(skipped_.size()); }
    int failed() const { return int(failed_.size()); }
    int maybeSent() const { return maybeSent_; }
    // Entries no run has reached yet, new ones included.
    int notReached() const { return int(notReached_.size()); }

    // The rows to send for the operator's answer, in list order; empty for Cancel.
    QList<int> rows(Choice choice) const;
    QList<int> all() const;

private:
    int count_ = 0;
    bool marked_ = false;
    int sent_ = 0;
    int maybeSent_ = 0;
    QList<int> skipped_;
    QList<int> failed_;
    QList<int> notReached_;
};
