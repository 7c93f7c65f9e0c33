#include "app/decision/HistoryMarks.h"

#include "app/records/SendHistory.h"

HistoryMarks::HistoryMarks(ListEntries &list)
    : list_(list)
{
}

bool HistoryMarks::follow(const SendDecision &decision, const SendHistory &history)
{
    return refresh(decision, history, true);
}

bool HistoryMarks::forgetOthers(const SendDecision &decision, const SendHistory &history)
{
    return refresh(decision, history, false);
}

bool HistoryMarks::refresh(const SendDecision &decision, const SendHistory &history, bool markNew)
{
    bool changed = false;
    // The rows to look up, and among them those whose number the history knows: only theirs
    // need their message filled in for its fingerprint.
    QList<int> rows;
    QList<int> known;
    for (int row = 0; row < list_.size(); ++row) {
        const ListEntry &entry = list_.at(row);
        const bool open = entry.mark == EntryMark::None || entry.mark == EntryMark::NotReached
            || entry.mark == EntryMark::Skipped;
        if (!markedByHistory(entry) && !(markNew && open))
            continue;
        rows << row;
        if (!history.isEmpty() && history.knows(entry.person.phone.digits))
            known << row;
    }
    decision.fillIn(known);
    QList<PastSend> sends;
    int next = 0; // in `known`
    for (int row : qAsConst(rows)) {
        const bool isKnown = next < known.size() && known[next] == row;
        next += isKnown;
        const QString &number = list_.at(row).person.phone.digits;
        const std::optional<SendHistory::Delivery> last = isKnown
            ? history.lastSent(number, decision.outgoingAt(row).fingerprint)
            : std::nullopt;
        if (last) {
            sends.append({row, number, last->at});
        } else if (markedByHistory(list_.at(row))) {
            list_.setMark(row, EntryMark::None);
            changed = true;
        }
    }
    // Only the new ones: a mark the history set for this very message stays as it is.
    QList<PastSend> newOnes;
    for (const PastSend &send : qAsConst(sends))
        if (!markedByHistory(list_.at(send.row)))
            newOnes << send;
    if (markNew)
        mark(newOnes);
    return changed || (markNew && !newOnes.isEmpty());
}

void HistoryMarks::mark(const QList<PastSend> &sends)
{
    for (const PastSend &send : sends) {
        const QDateTime at = send.at.toOffsetFromUtc(send.at.offsetFromUtc());
        list_.setMark(send.row, EntryMark::Sent, ListEntries::sentBefore(), at.toString(Qt::ISODate));
    }
}
