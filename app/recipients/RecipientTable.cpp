#include "app/recipients/RecipientTable.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

#include <phonenumbers/phonenumberutil.h>

namespace {

// A header without case, blanks and punctuation: "No. HP" is "nohp".
QString bare(const QString &header)
{
    QString letters;
    for (const QChar c : header)
        if (c.isLetterOrNumber())
            letters += c.toCaseFolded();
    return letters;
}

// The words that name a phone number's column, as they are written in the operator's sheets.
bool namesPhone(const QString &header)
{
    // Long enough to stand inside other words: "No. WhatsApp", "Nomor WhatsApp", "NoTelp".
    static const QStringList anywhere{QStringLiteral("whatsapp"), QStringLiteral("phone"),   QStringLiteral("mobile"),
                                      QStringLiteral("nomor"),    QStringLiteral("telepon"), QStringLiteral("telp")};
    // Too short for that ("Jawa", "Swasta"): a word of their own, or after "no".
    static const QStringList alone{QStringLiteral("wa"), QStringLiteral("hp")};
    const QString name = bare(header);
    for (const QString &word : anywhere)
        if (name.contains(word))
            return true;
    const QStringList words = header.toCaseFolded().split(QRegularExpression(QStringLiteral("[^\\w]+|_")),
                                                          Qt::SkipEmptyParts);
    for (const QString &word : alone)
        if (words.contains(word) || name == QStringLiteral("no") + word)
            return true;
    return false;
}

// The words that name a column of files, one for each row: a word of its own in the header.
bool namesFile(const QString &header)
{
    static const QStringList names{QStringLiteral("file"), QStringLiteral("attachment"), QStringLiteral("lampiran"),
                                   QStringLiteral("berkas"), QStringLiteral("dokumen")};
    const QStringList words = header.toCaseFolded().split(QRegularExpression(QStringLiteral("[^\\w]+|_")),
                                                          Qt::SkipEmptyParts);
    for (const QString &name : names)
        if (words.contains(name) || bare(header) == name)
            return true;
    return false;
}

bool namesName(const QString &header)
{
    const QString name = bare(header);
    return name == QLatin1String("name") || name == QLatin1String("nama");
}

bool readsAsPhone(const QString &cell, const QString &country)
{
    return !cell.trimmed().isEmpty() && !readPhoneNumber(cell, country).refused();
}

bool readsAsValidPhone(const QString &cell, const QString &country)
{
    if (cell.trimmed().isEmpty())
        return false;
    const PhoneReading reading = readPhoneNumber(cell, country);
    return !reading.refused() && reading.warning.isEmpty();
}

// Rows looked at to tell which column holds numbers or names.
constexpr int kSampleRows = 50;

// Of `candidates`, the column where most of the sampled cells are valid phone numbers; failing
// that, where most are possible ones. -1 when none holds any.
int phoneColumnByCells(const QVector<QStringList> &rows, int first, const QList<int> &candidates,
                       const QString &country)
{
    const int last = std::min(int(rows.size()), first + kSampleRows);
    int best = -1;
    std::pair<int, int> bestCount{0, 0}; // valid, then possible
    for (int column : candidates) {
        std::pair<int, int> count{0, 0};
        for (int row = first; row < last; ++row) {
            const QString cell = rows[row].value(column);
            count.first += readsAsValidPhone(cell, country);
            count.second += readsAsPhone(cell, country);
        }
        if (count > bestCount) {
            best = column;
            bestCount = count;
        }
    }
    return best;
}

// A cell of a plain number (a count, a price) holds no name.
bool holdsNumber(const QString &cell)
{
    bool number = false;
    const double value = cell.toDouble(&number);
    return number && std::isfinite(value);
}

int nameColumnOf(const QVector<QStringList> &rows, const QStringList &headers, int phoneColumn, const QString &country)
{
    for (int column = 0; column < headers.size(); ++column)
        if (column != phoneColumn && namesName(headers[column]))
            return column;
    // Else the first column of text: a cell that is no number.
    const int last = std::min(int(rows.size()), 1 + kSampleRows);
    for (int column = 0; column < headers.size(); ++column) {
        if (column == phoneColumn)
            continue;
        for (int row = 1; row < last; ++row) {
            const QString cell = rows[row].value(column).trimmed();
            if (cell.isEmpty())
                continue;
            if (!holdsNumber(cell) && !readsAsPhone(cell, country))
                return column;
            break;
        }
    }
    return -1;
}

// Reads every entry's number that was not read ahead: a list of 100,000 is mostly this. On one
// thread: libphonenumber takes one lock for each pattern it looks up, so a second thread mostly
// waits for the first, and makes the whole read slower.
void readNumbers(QVector<Recipient> &entries, const QString &country, const ReadAhead &known)
{
    for (Recipient &entry : entries) {
        const auto ahead = known.constFind(entry.written);
        entry.phone = ahead != known.cend() ? *ahead : readPhoneNumber(entry.written, country);
    }
}

// The calling code most of `entries` go to, by `counts` of each, when it holds at least three
// quarters of `all` and at least 3; else 0.
int commonCode(const QHash<int, int> &counts, int all)
{
    for (auto code = counts.cbegin(); code != counts.cend(); ++code)
        if (code.value() >= 3 && code.value() * 4 >= all * 3)
            return code.key();
    return 0;
}

// Settles the entries that read as two different numbers by the list's other entries: when at
// least three quarters of its settled entries (and at least 3) go to one country, each takes its
// reading in that country. The others wait for the operator, and so do those whose two readings
// are both numbers of one country.
void settleByTheList(QVector<Recipient> &entries)
{
    QHash<int, int> codes;
    int settled = 0;
    for (const Recipient &entry : entries) {
        if (entry.phone.refused() || entry.phone.unsettled())
            continue;
        ++codes[entry.phone.code];
        ++settled;
    }
    const int common = commonCode(codes, settled);
    if (common == 0)
        return;
    for (Recipient &entry : entries) {
        // Both readings numbers of one country: a count of countries cannot choose.
        if (!entry.phone.unsettled() || entry.phone.abroadCode == entry.phone.homeCode)
            continue;
        if (common == entry.phone.homeCode)
            entry.phone.settle(false);
        else if (common == entry.phone.abroadCode)
            entry.phone.settle(true);
    }
}

// The country that most of the list's entries with a country code name, when it is not the
// default one and the entries written without one are valid numbers there too: the list was
// most likely written in it. Empty otherwise.
QString countryOfTheList(const QVector<Recipient> &entries, const QString &country)
{
    QHash<int, int> codes;
    int withCode = 0;
    QVector<const Recipient *> national;
    for (const Recipient &entry : entries) {
        // Written without a country code: read with the default country, or refused by it.
        const QString written = entry.written.trimmed();
        const bool withoutCode = !written.startsWith(QLatin1Char('+')) && !written.startsWith(QLatin1String("00"));
        if (entry.phone.national || entry.phone.unsettled() || (entry.phone.refused() && withoutCode)) {
            national << &entry;
            continue;
        }
        if (entry.phone.refused())
            continue;
        ++codes[entry.phone.code];
        ++withCode;
    }
    const int common = commonCode(codes, withCode);
    if (national.isEmpty() || common == 0 || common == callingCode(country))
        return QString();
    // The main country of its code: +1 is the United States, whichever the entries' own.
    std::string main;
    i18n::phonenumbers::PhoneNumberUtil::GetInstance()->GetRegionCodeForCountryCode(common, &main);
    const QString there = QString::fromStdString(main);
    int validThere = 0;
    for (const Recipient *entry : national) {
        const PhoneReading reading = readPhoneNumber(entry->written, there);
        validThere += !reading.refused() && !reading.unsettled() && reading.warning.isEmpty();
    }
    return validThere * 4 >= national.size() * 3 ? there : QString();
}

// Merges entries of one number into the first, and counts what the load did.
void mergeAndCount(RecipientList &list)
{
    QSet<QString> seen;
    seen.reserve(list.entries.size());
    QVector<Recipient> kept;
    kept.reserve(list.entries.size());
    for (Recipient &entry : list.entries) {
        if (!entry.phone.refused() && !entry.phone.unsettled()) {
            if (seen.contains(entry.phone.digits)) {
                ++list.duplicates;
                continue;
            }
            seen.insert(entry.phone.digits);
        }
        list.refused += entry.phone.refused();
        list.unsettled += entry.phone.unsettled();
        list.national += entry.phone.national && !entry.phone.refused();
        list.warned += !entry.phone.warning.isEmpty();
        kept.push_back(std::move(entry));
    }
    list.entries = std::move(kept);
    list.countAbroad(list.country);
}

// Reads, settles, merges and counts the entries whose `written` is set.
void readList(RecipientList &list, const QString &country, const ReadAhead &known = {})
{
    list.country = country.toUpper();
    readNumbers(list.entries, list.country, known);
    settleByTheList(list.entries);
    list.suggestedCountry = countryOfTheList(list.entries, list.country);
    mergeAndCount(list);
}

} // namespace

ReadAhead readAhead(const QStringList &texts, const QString &country, const std::atomic<bool> &stop)
{
    ReadAhead known;
    for (const QString &text : texts) {
        if (stop)
            break;
        // As a table's entry is written: trimmed.
        const QString written = text.trimmed();
        if (written.isEmpty() || known.contains(written))
            continue;
        const PhoneReading reading = readPhoneNumber(written, country);
        if (!reading.refused())
            known.insert(written, reading);
    }
    return known;
}

void RecipientList::countAbroad(const QString &home)
{
    abroad.clear();
    if (home.isEmpty())
        return;
    const int homeCode = callingCode(home);
    for (const Recipient &entry : qAsConst(entries))
        if (!entry.phone.refused() && !entry.phone.unsettled() && entry.phone.code != homeCode)
            ++abroad[entry.phone.region];
}

QString RecipientList::summary() const
{
    const auto count = [](int n, const char *one, const char *many) {
        return QCoreApplication::translate("RecipientList", n == 1 ? one : many).arg(n);
    };
    QString text = count(int(entries.size()) - refused, "%1 number loaded", "%1 numbers loaded");
    if (duplicates > 0)
        text += count(duplicates, "; %1 duplicate merged", "; %1 duplicates merged");
    if (refused > 0)
        text += count(refused, "; %1 refused (see the list)", "; %1 refused (see the list)");
    if (warned > 0)
        text += count(warned, "; %1 with a warning (see the list)", "; %1 with a warning (see the list)");
    if (!abroad.isEmpty()) {
        // Largest first: "10 to Japan (+81), 2 to South Korea (+82)".
        QList<QPair<int, QString>> byCount;
        int all = 0;
        for (auto region = abroad.cbegin(); region != abroad.cend(); ++region) {
            byCount.append({region.value(), region.key()});
            all += region.value();
        }
        std::sort(byCount.begin(), byCount.end(), [](const auto &a, const auto &b) {
            return a.first != b.first ? a.first > b.first : a.second < b.second;
        });
        QStringList countries;
        for (const auto &[n, region] : byCount)
            countries << QCoreApplication::translate("RecipientList", "%1 to %2 (+%3)")
                             .arg(n)
                             .arg(countryName(region))
                             .arg(callingCode(region));
        text += count(all, "; %1 goes abroad: ", "; %1 go abroad: ") + countries.join(QStringLiteral(", "));
    }
    if (unsettled > 0)
        text += count(unsettled, "; %1 reads as two different numbers, and Send Message asks which (see the list)",
                      "; %1 read as two different numbers, and Send Message asks which (see the list)");
    text += QLatin1Char('.');
    for (const QString &note : notes)
        text += QLatin1Char('\n') + note.left(1).toUpper() + note.mid(1) + QLatin1Char('.');
    return text;
}

RecipientList recipientsOfTable(const QVector<QStringList> &rows, const QString &country, const ReadAhead &known)
{
    RecipientList list;
    if (rows.isEmpty())
        return list;
    int columns = 0;
    for (const QStringList &row : rows)
        columns = std::max(columns, int(row.size()));
    QList<int> allColumns;
    for (int column = 0; column < columns; ++column)
        allColumns << column;
    const QStringList &first = rows.first();
    QList<int> named;
    for (int column = 0; column < first.size(); ++column)
        if (namesPhone(first[column]))
            named << column;
    // A header names a phone's column; failing that, a first row without any possible number
    // above rows that hold them, whose own cell in that column is not blank: a person without
    // a number is data.
    bool header = !named.isEmpty();
    int phoneColumn = -1;
    if (header) {
        phoneColumn = named.size() == 1 ? named.first() : phoneColumnByCells(rows, 1, named, country);
        if (phoneColumn < 0)
            phoneColumn = named.first();
    } else {
        const bool firstHoldsNumbers = std::any_of(first.begin(), first.end(),
                                                   [&](const QString &cell) { return readsAsPhone(cell, country); });
        const int below = phoneColumnByCells(rows, 1, allColumns, country);
        header = !firstHoldsNumbers && below >= 0 && !first.value(below).trimmed().isEmpty();
        phoneColumn = header ? below : phoneColumnByCells(rows, 0, allColumns, country);
        if (header)
            list.notes << QCoreApplication::translate("RecipientList",
                                                      "the first row (%1) was taken for the names of the columns, "
                                                      "since it holds no phone number and the rows below do")
                              .arg(first.join(QStringLiteral(", ")));
    }
    if (phoneColumn < 0)
        phoneColumn = 0; // nothing reads as a number: each entry is refused, visibly
    const int firstEntry = header ? 1 : 0;
    if (header) {
        list.headers = first;
        while (list.headers.size() < columns)
            list.headers << QString();
    }
    const int nameColumn = header ? nameColumnOf(rows, list.headers, phoneColumn, country) : -1;
    int fileColumn = -1;
    for (int column = 0; header && column < list.headers.size() && fileColumn < 0; ++column)
        if (column != phoneColumn && namesFile(list.headers[column]))
            fileColumn = column;
    list.entries.resize(rows.size() - firstEntry);
    for (int row = firstEntry; row < rows.size(); ++row) {
        Recipient &entry = list.entries[row - firstEntry];
        entry.written = rows[row].value(phoneColumn).trimmed();
        if (header) {
            entry.fields = rows[row];
            entry.name = rows[row].value(nameColumn).trimmed();
            entry.file = rows[row].value(fileColumn).trimmed();
        }
    }
    // A row without a number (a blank cell) is no entry.
    list.entries.erase(std::remove_if(list.entries.begin(), list.entries.end(),
                                      [](const Recipient &entry) { return entry.written.isEmpty(); }),
                       list.entries.end());
    readList(list, country, known);
    return list;
}

RecipientList recipientsOfLines(const QStringList &lines, const QString &country)
{
    RecipientList list;
    list.entries.resize(lines.size());
    for (int index = 0; index < lines.size(); ++index)
        list.entries[index].written = lines[index];
    readList(list, country);
    return list;
}

QList<int> readAgainWithCountry(QVector<Recipient> &people, const QString &from, const QString &to)
{
    const QString old = from.toUpper();
    QList<int> changed;
    for (int row = 0; row < people.size(); ++row) {
        PhoneReading &phone = people[row].phone;
        const QString written = people[row].written.trimmed();
        const bool withoutCode = !written.startsWith(QLatin1Char('+')) && !written.startsWith(QLatin1String("00"));
        const bool readWithOld = phone.unsettled() ? phone.homeRegion == old
            : phone.refused()                      ? withoutCode
                                                   : phone.national && phone.region == old;
        if (!readWithOld)
            continue;
        const PhoneReading again = readPhoneNumber(people[row].written, to);
        if (again.digits != phone.digits || again.unsettled() != phone.unsettled()
            || again.refused() != phone.refused())
            changed << row;
        phone = again;
    }
    settleByTheList(people);
    return changed;
}

int appendNewNumbers(RecipientList &list, const RecipientList &more)
{
    QSet<QString> numbers;
    for (const Recipient &entry : list.entries) {
        if (entry.phone.refused())
            continue;
        // Not settled yet: it may become either of its numbers, so neither is new.
        if (entry.phone.unsettled()) {
            numbers.insert(entry.phone.abroad);
            numbers.insert(entry.phone.home);
        } else {
            numbers.insert(entry.phone.digits);
        }
    }
    int added = 0;
    for (const Recipient &entry : more.entries) {
        if (entry.phone.refused() || numbers.contains(entry.phone.digits))
            continue;
        numbers.insert(entry.phone.digits);
        list.entries.push_back(entry);
        ++added;
    }
    return added;
}
