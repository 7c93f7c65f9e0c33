#include "app/decision/SendDecision.h"

#include "app/decision/OnAllCores.h"
#include "app/records/SendHistory.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>

OutgoingMessages::OutgoingMessages(const QString &message, const QStringList &headers, const QString &attachment)
    : template_(message)
    , headers_(headers)
    , columns_(template_.columnsIn(headers))
    , withFile_(!attachment.isEmpty())
    , fileDigest_(SendHistory::fileDigest(attachment))
{
}

Outgoing OutgoingMessages::forPerson(const Recipient &person) const
{
    // As it goes out: WhatsApp itself sends a message without the blanks at its ends.
    const QString text = template_.filledWith(columns_, person.fields).trimmed();
    return {text, SendHistory::fingerprint(text, fileDigest_)};
}

bool markedByHistory(const ListEntry &entry)
{
    return entry.mark == EntryMark::Sent && entry.reason == ListEntries::sentBefore();
}

SendDecision::SendDecision(const QVector<ListEntry> &entries, const QStringList &headers, const QString &message,
                           const QString &attachment)
    : entries_(entries)
    , messages_(message, headers, attachment)
    , outgoing_(entries.size())
{
}

void SendDecision::takeMarks(const ListEntries &list)
{
    // The entries are shared with the list until one is written: only a changed mark copies them.
    for (int row = 0; row < entries_.size() && row < list.size(); ++row) {
        const ListEntry &now = list.at(row);
        if (entries_.at(row).mark == now.mark && entries_.at(row).reason == now.reason)
            continue;
        entries_[row].mark = now.mark;
        entries_[row].reason = now.reason;
    }
}

SendPlan SendDecision::plan() const
{
    QVector<EntryMark> marks;
    marks.reserve(entries_.size());
    for (const ListEntry &entry : entries_)
        marks << entry.mark;
    return SendPlan(marks);
}

void SendDecision::choose(const QList<int> &rows)
{
    rows_.clear();
    for (int row : rows)
        if (row >= 0 && row < entries_.size() && !entries_.at(row).person.phone.refused())
            rows_ << row;
}

QList<int> SendDecision::unsettled() const
{
    QList<int> rows;
    for (int row : rows_)
        if (entries_[row].person.phone.unsettled())
            rows << row;
    return rows;
}

void SendDecision::settle(bool asAbroad, const QString &country)
{
    for (int row : unsettled())
        entries_[row].person.phone.settle(asAbroad, country);
    dropRepeatedNumbers();
}

QString SendDecision::problem() const
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("Form", text); };
    if (messages_.message().isBlank() && !messages_.withFile())
        return tr("There is nothing to send: write a message or choose a file.");
    return QString();
}

QList<int> SendDecision::lackingValues() const
{
    QList<int> rows;
    if (!messages_.message().hasPlaceholders())
        return rows;
    for (int row : rows_)
        if (!messages_.message().hasValuesIn(messages_.headers(), entries_[row].person.fields))
            rows << row;
    return rows;
}

QList<int> SendDecision::leaveOutBlankMessages()
{
    QList<int> blank;
    if (messages_.withFile())
        return blank; // the file goes alone
    for (int row : rows_)
        if (outgoingAt(row).text.isEmpty())
            blank << row;
    leaveOut(blank);
    return blank;
}

int SendDecision::tooLong() const
{
    int longest = 0;
    for (int row : rows_)
        longest = std::max(longest, int(outgoingAt(row).text.toUcs4().size()));
    return longest > MessageTemplate::kLongestMessage ? longest : 0;
}

QList<PastSend> SendDecision::alreadySent(const SendHistory &history) const
{
    QList<PastSend> sends;
    if (history.isEmpty())
        return sends; // nor is any message filled in for its fingerprint
    // Only the numbers it knows get their message filled in for its fingerprint.
    QList<int> known;
    for (int row : rows_)
        if (history.knows(entries_[row].person.phone.digits))
            known << row;
    fillIn(known);
    for (int row : qAsConst(known)) {
        const QString &number = entries_[row].person.phone.digits;
        if (const std::optional<SendHistory::Delivery> last = history.lastSent(number, outgoingAt(row).fingerprint))
            sends.append({row, number, last->at});
    }
    return sends;
}

void SendDecision::leaveOut(const QList<int> &rows)
{
    const QSet<int> out(rows.begin(), rows.end());
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [&](int row) { return out.contains(row); }), rows_.end());
}

QStringList SendDecision::numbers() const
{
    QStringList numbers;
    numbers.reserve(rows_.size());
    for (int row : rows_)
        numbers << entries_[row].person.phone.digits;
    return numbers;
}

QList<Outgoing> SendDecision::outgoing() const
{
    QList<Outgoing> outgoing;
    outgoing.reserve(rows_.size());
    for (int row : rows_)
        outgoing << outgoingAt(row);
    return outgoing;
}

const Outgoing &SendDecision::outgoingAt(int row) const
{
    std::optional<Outgoing> &known = outgoing_[row];
    if (!known)
        known = messages_.forPerson(entries_[row].person);
    return *known;
}

void SendDecision::fillIn(const QList<int> &rows) const
{
    // Each row's slot is its own; the template and the entries are only read.
    onAllCores(rows.size(), [&](int index) {
        std::optional<Outgoing> &known = outgoing_[rows[index]];
        if (!known)
            known = messages_.forPerson(entries_[rows[index]].person);
    });
}

void SendDecision::dropRepeatedNumbers()
{
    QSet<QString> seen;
    QList<int> repeated;
    for (int row : rows_) {
        const QString &number = entries_.at(row).person.phone.digits;
        if (number.isEmpty())
            continue;
        if (seen.contains(number))
            repeated << row;
        seen.insert(number);
    }
    leaveOut(repeated);
}
