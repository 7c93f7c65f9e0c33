#include "app/list/ListEntries.h"

#include "app/recipients/RecipientTable.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <algorithm>

#include <algorithm>

namespace {

// The strings of the people appended, as the list keeps them: made afresh on the list's own thread,
// so that a reader's buffers can go back to the system whole, and a value that a column repeats
// (a town) kept once. A column of values of their own (names, numbers) is not pooled: a pool of
// 100,000 names, freed once the list is in, would leave holes between the strings it keeps.
class StringStore {
public:
    explicit StringStore(const QVector<Recipient> &people)
    {
        // A sample tells the columns apart.
        constexpr int kSample = 2000;
        const int sampled = std::min<int>(people.size(), kSample);
        for (int column = 0; sampled > 0 && column < people.front().fields.size(); ++column) {
            QSet<QString> values;
            for (int row = 0; row < sampled; ++row)
                values.insert(people[row].fields.value(column));
            repeats_ << (values.size() * 2 <= sampled);
        }
    }

    Recipient keep(const Recipient &person)
    {
        Recipient kept;
        kept.fields.reserve(person.fields.size());
        for (int column = 0; column < person.fields.size(); ++column)
            kept.fields << (repeats_.value(column) ? shared(person.fields[column]) : own(person.fields[column]));
        // The number as written and the name are fields of a table's row: kept once with them.
        kept.written = fieldOr(person, kept, person.written);
        kept.name = fieldOr(person, kept, person.name);
        kept.file = own(person.file);
        kept.phone = person.phone;
        PhoneReading &phone = kept.phone;
        phone.digits = phone.digits == kept.written ? kept.written : own(phone.digits);
        phone.region = shared(phone.region);
        for (QString *rare : {&phone.refusal, &phone.warning, &phone.abroad, &phone.home})
            *rare = own(*rare);
        phone.abroadRegion = shared(phone.abroadRegion);
        phone.homeRegion = shared(phone.homeRegion);
        return kept;
    }

private:
    static QString own(const QString &text) { return text.isEmpty() ? text : QString(text.constData(), text.size()); }
    QString shared(const QString &text)
    {
        if (text.isEmpty())
            return text;
        const auto found = kept_.constFind(text);
        if (found != kept_.constEnd())
            return *found;
        QString copy = own(text);
        kept_.insert(copy, copy);
        return copy;
    }
    // `text` as the kept field it is one of, else a copy of its own.
    static QString fieldOr(const Recipient &person, const Recipient &kept, const QString &text)
    {
        for (int column = 0; column < person.fields.size(); ++column)
            if (text.isSharedWith(person.fields[column]) || text == person.fields[column])
                return kept.fields[column];
        return own(text);
    }

    QVector<bool> repeats_;
    QHash<QString, QString> kept_;
};

// Whether the number goes to another country than `country`'s.
bool abroad(const PhoneReading &phone, const QString &country)
{
    return phone.code != 0 && !country.isEmpty() && phone.code != callingCode(country);
}

} // namespace

QVector<Recipient> ListEntries::people() const
{
    QVector<Recipient> people;
    people.reserve(entries_.size());
    for (const ListEntry &entry : entries_)
        people << entry.person;
    return people;
}

QString ListEntries::numberAt(int row) const
{
    return row >= 0 && row < entries_.size() ? entries_[row].person.phone.digits : QString();
}

bool ListEntries::anyMark() const
{
    return std::any_of(entries_.begin(), entries_.end(),
                       [](const ListEntry &entry) { return entry.mark != EntryMark::None; });
}

QString ListEntries::sentBefore()
{
    return QCoreApplication::translate("Form", "got this message before");
}

QString ListEntries::shownText(const Recipient &person, const QString &country)
{
    const PhoneReading &phone = person.phone;
    if (phone.refused())
        return QCoreApplication::translate("Form", "%1 (refused)").arg(person.written);
    QString number;
    // Two readings: the countries they name, as the list was read, whatever the default is now.
    if (phone.unsettled() && phone.abroadCode != phone.homeCode)
        number = QCoreApplication::translate("Form", "%1 (+%2 or +%3?)")
                     .arg(person.written)
                     .arg(phone.abroadCode)
                     .arg(phone.homeCode);
    else if (phone.unsettled())
        number
            = QCoreApplication::translate("Form", "%1 (two numbers of +%2?)").arg(person.written).arg(phone.homeCode);
    else if (abroad(phone, country))
        number = QStringLiteral("+%1 %2").arg(phone.code).arg(phone.digits.mid(QString::number(phone.code).size()));
    else
        number = phone.digits;
    return person.name.isEmpty() ? number : number + QStringLiteral("  ") + person.name;
}

void ListEntries::setCountry(const QString &country)
{
    if (country == country_)
        return;
    country_ = country;
    emit textsChanged();
}

void ListEntries::append(const QVector<Recipient> &people)
{
    const int first = entries_.size();
    entries_.reserve(entries_.size() + people.size());
    StringStore strings(people);
    for (const Recipient &person : people) {
        ListEntry entry;
        entry.person = strings.keep(person);
        entries_.push_back(std::move(entry));
    }
    if (!people.isEmpty())
        emit appended(first, people.size());
}

void ListEntries::replace(QVector<ListEntry> entries)
{
    entries_ = std::move(entries);
    emit reset();
}

void ListEntries::remove(int row)
{
    if (row < 0 || row >= entries_.size())
        return;
    entries_.remove(row);
    emit removed(row);
}

void ListEntries::setMark(int row, EntryMark mark, const QString &reason, const QString &time)
{
    if (row < 0 || row >= entries_.size())
        return;
    ListEntry &entry = entries_[row];
    if (entry.mark == mark && reason.isEmpty() && time.isEmpty())
        return;
    entry.mark = mark;
    entry.reason = reason;
    const bool timed = mark != EntryMark::None && mark != EntryMark::NotReached;
    entry.time = !timed ? QString() : time.isEmpty() ? currentTimeText() : time;
    emit changed(row);
}

void ListEntries::clearMarks()
{
    for (int row = 0; row < entries_.size(); ++row) {
        entries_[row].delivery = MessageStatus::Unknown;
        if (entries_[row].mark != EntryMark::None)
            setMark(row, EntryMark::None);
    }
}

void ListEntries::setDelivery(int row, MessageStatus status)
{
    if (row >= 0 && row < entries_.size())
        entries_[row].delivery = status;
}

int ListEntries::readAgain(const QString &from)
{
    QVector<Recipient> people = this->people();
    const QList<int> changed = readAgainWithCountry(people, from, country_);
    for (int row = 0; row < entries_.size(); ++row)
        entries_[row].person = people[row];
    for (int row : changed) {
        entries_[row].delivery = MessageStatus::Unknown;
        entries_[row].mark = EntryMark::None;
        entries_[row].reason.clear();
        entries_[row].time.clear();
    }
    if (!changed.isEmpty())
        emit reset();
    return changed.size();
}

void ListEntries::settle(int row, bool asAbroad)
{
    if (row < 0 || row >= entries_.size() || !entries_[row].person.phone.unsettled())
        return;
    entries_[row].person.phone.settle(asAbroad);
    emit changed(row);
}
