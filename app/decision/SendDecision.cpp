#include "app/decision/SendDecision.h"

#include "app/decision/OnAllCores.h"
#include "app/recipients/PhoneNumber.h"
#include "app/records/SendHistory.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <algorithm>

bool markedByHistory(const ListEntry &entry)
{
    return entry.mark == EntryMark::Sent && entry.reason == ListEntries::sentBefore();
}

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Form", text);
}

} // namespace

SendDecision::SendDecision(const QVector<ListEntry> &entries, const QStringList &headers, const QString &message,
                           const QStringList &attachments, const QString &country)
    : entries_(entries)
    , messages_(message, headers, attachments)
    , message_(message)
    , attachments_(attachments)
    , country_(country)
    , outgoing_(entries.size())
{
}

SendDecision::SendDecision(const QVector<ListEntry> &entries, const QStringList &headers, const QString &message,
                           const QString &attachment, const QString &country)
    : SendDecision(entries, headers, message, attachment.isEmpty() ? QStringList() : QStringList{attachment}, country)
{
}

void SendDecision::setFileChoices(bool messageAsCaption, bool picturesAsMedia)
{
    messageAsCaption_ = messageAsCaption;
    picturesAsMedia_ = picturesAsMedia;
}

std::optional<Outbox> SendDecision::decide(SendQuestions &questions, const SendHistory &history)
{
    // Once a run left marks, the operator says what to send next.
    const SendPlan marks = plan();
    choose(marks.needsQuestion() ? marks.rows(questions.resume(marks)) : marks.all());
    if (rows_.isEmpty())
        return std::nullopt;
    for (const QString &why : {problem(), unknownPlaceholders()})
        if (!why.isEmpty()) {
            questions.tell(why);
            return std::nullopt;
        }
    for (const QString &attachment : attachments_)
        if (const QString why = whyUnusable(attachment); !why.isEmpty()) {
            questions.tell(tr("The file %1 cannot be sent: %2. Nothing was sent.").arg(attachment, why));
            return std::nullopt;
        }
    if (!askFiles(questions) || !askTwoWays(questions) || !askRepeats(questions, history) || !askMissing(questions))
        return std::nullopt;
    // A message that comes out empty sends nothing: those entries are left out, and named.
    if (const QList<int> blank = leaveOutBlankMessages(); !blank.isEmpty()) {
        QStringList named;
        for (int row : blank)
            named << shown(row);
        questions.tell(tr("The message comes out empty for %1 entries, so they were left out:\n%2")
                           .arg(blank.size())
                           .arg(named.join(QLatin1Char('\n'))));
    }
    if (const int longest = tooLong()) {
        questions.tell(tr("The message is %1 characters long, and WhatsApp takes at most %2, so nothing was sent.")
                           .arg(QLocale().toString(longest), QLocale().toString(MessageTemplate::kLongestMessage)));
        return std::nullopt;
    }
    if (rows_.isEmpty())
        return std::nullopt;
    if (const QString larger = largerThanMedia(); !larger.isEmpty())
        questions.tell(larger);
    Outbox planned = outbox();
    const std::optional<QDateTime> start = questions.confirm(summaryOf(planned));
    if (!start)
        return std::nullopt;
    planned.startAt = *start;
    return planned;
}

RunSummary SendDecision::summaryOf(const Outbox &outbox)
{
    RunSummary summary;
    summary.people = outbox.sends.size();
    for (const QString &path : outbox.attachments)
        summary.files << QFileInfo(path).fileName();
    summary.messageAsCaption = outbox.messageAsCaption;
    // Texts counted by their hash: a long list of filled-in texts is not held twice for a count.
    QSet<uint> texts;
    QSet<QString> media;
    for (const PlannedSend &send : outbox.sends) {
        if (send.files.size() > outbox.attachments.size())
            ++summary.ownFiles;
        for (const PlannedFile &file : send.files)
            if (file.asMedia)
                media.insert(file.path);
        if (!send.message.text.trimmed().isEmpty()) {
            summary.hasText = true;
            texts.insert(qHash(send.message.text));
        }
    }
    summary.mediaFiles = media.size();
    summary.texts = texts.size();
    return summary;
}

bool SendDecision::askFiles(SendQuestions &questions)
{
    // Nothing goes to a person whose own file cannot go.
    QVector<UnusableFile> unusable;
    QList<int> rows;
    for (int row : qAsConst(rows_)) {
        const QString &file = entries_[row].person.file;
        if (file.isEmpty())
            continue;
        if (const QString why = whyUnusable(file); !why.isEmpty()) {
            unusable.push_back({shown(row), file, why});
            rows << row;
        }
    }
    if (unusable.isEmpty())
        return true;
    if (questions.unusableFiles(unusable) == SendQuestions::Files::Cancel)
        return false;
    leaveOut(rows);
    return true;
}

const SendDecision::FileFacts &SendDecision::factsOf(const QString &path) const
{
    auto found = files_.find(path);
    if (found == files_.end())
        found = files_.insert(path, {fileKindOf(path), QFileInfo(path).size()});
    return *found;
}

QVector<PlannedFile> SendDecision::filesOf(int row) const
{
    QStringList paths = attachments_;
    if (!entries_[row].person.file.isEmpty())
        paths.prepend(entries_[row].person.file);
    QVector<PlannedFile> files;
    for (const QString &path : qAsConst(paths)) {
        const FileFacts &facts = factsOf(path);
        files.push_back({path, picturesAsMedia_ && facts.kind != FileKind::Document && facts.size <= kLargestMedia});
    }
    return files;
}

QString SendDecision::largerThanMedia() const
{
    if (!picturesAsMedia_)
        return QString();
    QStringList larger;
    QSet<QString> seen;
    for (int row : rows_) {
        QStringList paths = attachments_;
        paths.prepend(entries_[row].person.file);
        for (const QString &path : qAsConst(paths)) {
            if (path.isEmpty() || seen.contains(path))
                continue;
            seen.insert(path);
            const FileFacts &facts = factsOf(path);
            if (facts.kind != FileKind::Document && facts.size > kLargestMedia)
                larger << QFileInfo(path).fileName();
        }
    }
    if (larger.isEmpty())
        return QString();
    return tr("%1 pictures or videos are larger than WhatsApp sends as such (%2), so they go as documents: %3")
        .arg(larger.size())
        .arg(QLocale().formattedDataSize(kLargestMedia), larger.join(QStringLiteral(", ")));
}

bool SendDecision::askTwoWays(SendQuestions &questions)
{
    // Numbers the list could not settle go only as the operator says.
    const QList<int> twoWays = unsettled();
    if (twoWays.isEmpty())
        return true;
    QVector<TwoWayEntry> entries;
    for (int row : twoWays) {
        const Recipient &person = entries_[row].person;
        const PhoneReading &phone = person.phone;
        entries.push_back(
            {person.name, person.written, phone.abroad, phone.abroadRegion, phone.home, phone.homeRegion});
    }
    const SendQuestions::TwoWays answer = questions.twoWayNumbers(entries);
    if (answer == SendQuestions::TwoWays::LeaveOut) {
        leaveOut(twoWays);
        return true;
    }
    const bool asAbroad = answer == SendQuestions::TwoWays::Abroad;
    for (int row : twoWays)
        settled_.append({row, asAbroad});
    settle(asAbroad);
    return true;
}

bool SendDecision::askRepeats(SendQuestions &questions, const SendHistory &history)
{
    // Numbers that got this very message before, in any list on any day, get it again only when
    // the operator says so.
    const QList<PastSend> before = alreadySent(history);
    if (before.isEmpty())
        return true;
    switch (questions.alreadySent(before)) {
    case SendQuestions::Repeat::LeaveOut: {
        QList<int> rows;
        for (const PastSend &send : before)
            rows << send.row;
        leaveOut(rows);
        sentBefore_ = before;
        return true;
    }
    case SendQuestions::Repeat::SendAgain: return true;
    case SendQuestions::Repeat::Cancel: break;
    }
    return false;
}

bool SendDecision::askMissing(SendQuestions &questions)
{
    const QList<int> lacking = lackingValues();
    if (lacking.isEmpty())
        return true;
    QStringList named;
    for (int row : lacking)
        named << shown(row);
    switch (questions.missingValues(named)) {
    case SendQuestions::Missing::LeaveOut: leaveOut(lacking); return true;
    case SendQuestions::Missing::SendEmpty: return true;
    case SendQuestions::Missing::Cancel: break;
    }
    return false;
}

QString SendDecision::unknownPlaceholders() const
{
    const QStringList &headers = messages_.headers();
    const QStringList unknown = messages_.message().unknownNames(headers);
    if (unknown.isEmpty())
        return QString();
    return tr("The message names {%1}, but the list has no such column, so nothing was sent. %2 Write {{ and }} for "
              "a brace itself.")
        .arg(unknown.join(QStringLiteral("}, {")),
             headers.isEmpty() ? tr("This list has no columns.")
                               : tr("Its columns: %1.").arg(headers.join(QStringLiteral(", "))));
}

QString SendDecision::shown(int row) const
{
    return ListEntries::shownText(entries_[row].person, country_);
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
    dropRepeatedNumbers();
}

QList<int> SendDecision::unsettled() const
{
    QList<int> rows;
    for (int row : rows_)
        if (entries_[row].person.phone.unsettled())
            rows << row;
    return rows;
}

void SendDecision::settle(bool asAbroad)
{
    for (int row : unsettled())
        entries_[row].person.phone.settle(asAbroad);
    dropRepeatedNumbers();
}

QString SendDecision::problem() const
{
    const bool ownFiles = std::any_of(rows_.begin(), rows_.end(),
                                      [this](int row) { return !entries_[row].person.file.isEmpty(); });
    if (messages_.message().isBlank() && !messages_.withFile() && !ownFiles)
        return tr("There is nothing to send: write a message or choose a file.");
    if (const QString braces = messages_.message().problem(); !braces.isEmpty())
        return tr("%1 Nothing was sent.").arg(braces);
    return QString();
}

QList<int> SendDecision::lackingValues() const
{
    QList<int> rows;
    if (!messages_.message().hasPlaceholders())
        return rows;
    const bool variants = messages_.message().hasVariants();
    for (int row : rows_) {
        const Recipient &person = entries_[row].person;
        // With choices, only the parts this person gets need their values.
        if (!(variants ? messages_.templateFor(person) : messages_.message())
                 .hasValuesIn(messages_.headers(), person.fields))
            rows << row;
    }
    return rows;
}

QList<int> SendDecision::leaveOutBlankMessages()
{
    QList<int> blank;
    if (messages_.withFile())
        return blank; // the file goes alone
    for (int row : rows_)
        if (entries_[row].person.file.isEmpty() && outgoingAt(row).text.isEmpty())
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

Outbox SendDecision::outbox() const
{
    Outbox outbox{message_, attachments_, messageAsCaption_, messages_.headers(), {}};
    outbox.sends.reserve(rows_.size());
    for (int row : rows_)
        outbox.sends.push_back({row, entries_[row].person.phone.digits, outgoingAt(row), filesOf(row)});
    return outbox;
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
    // The people's own files are read here, once each, before the cores share the work.
    QStringList files;
    for (int row : rows)
        if (!entries_[row].person.file.isEmpty())
            files << entries_[row].person.file;
    messages_.digestFiles(files);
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
    seen.reserve(rows_.size());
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
