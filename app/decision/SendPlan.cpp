#include "app/decision/SendPlan.h"

#include <algorithm>

SendPlan::SendPlan(const QVector<EntryMark> &marks)
    : count_(marks.size())
{
    for (int row = 0; row < marks.size(); ++row) {
        switch (marks[row]) {
        case EntryMark::None:
        case EntryMark::NotReached: notReached_ << row; break;
        case EntryMark::Sent: ++sent_; break;
        case EntryMark::Skipped: skipped_ << row; break;
        case EntryMark::Failed: failed_ << row; break;
        // An entry left "sending" was in flight when its run ended unseen: it may have got something.
        case EntryMark::Sending:
        case EntryMark::MaybeSent: ++maybeSent_; break;
        }
        marked_ = marked_ || marks[row] != EntryMark::None;
    }
}

QList<int> SendPlan::rows(Choice choice) const
{
    switch (choice) {
    case Choice::Continue: return notReached_;
    case Choice::RetrySkipped: {
        QList<int> rows = notReached_ + skipped_ + failed_;
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    case Choice::StartOver: return all();
    case Choice::Cancel: break;
    }
    return {};
}

QList<int> SendPlan::all() const
{
    QList<int> rows;
    rows.reserve(count_);
    for (int row = 0; row < count_; ++row)
        rows << row;
    return rows;
}
