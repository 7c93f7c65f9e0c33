#include "app/recipients/RecipientTable.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <thread>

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

bool namesPhone(const QString &header)
{
    static const QSet<QString> names{
        QStringLiteral("phone"),       QStringLiteral("mobile"),       QStringLiteral("whatsapp"),
        QStringLiteral("wa"),          QStringLiteral("nomor"),        QStringLiteral("nohp"),
        QStringLiteral("hp"),          QStringLiteral("telepon"),      QStringLiteral("telp"),
        QStringLiteral("phonenumber"), QStringLiteral("mobilenumber"), QStringLiteral("nomorhp"),
        QStringLiteral("nomorwa"),     QStringLiteral("nowa"),         QStringLiteral("nomortelepon"),
        QStringLiteral("notelp")};
    return names.contains(bare(header));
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

// Rows looked at to tell which column holds numbers or names.
constexpr int kSampleRows = 50;

// The first column where most of the sampled non-blank cells read as phone numbers, or -1.
int phoneColumnByCells(const QVector<QStringList> &rows, int first, int columns, const QString &country)
{
    const int last = std::min(int(rows.size()), first + kSampleRows);
    for (int column = 0; column < columns; ++column) {
        int filled = 0;
        int phones = 0;
        for (int row = first; row < last; ++row) {
            const QString cell = rows[row].value(column);
            if (cell.trimmed().isEmpty())
                continue;
            ++filled;
            phones += readsAsPhone(cell, country);
        }
        if (filled > 0 && phones * 2 > filled)
            return column;
    }
    return -1;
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

// Reads every entry's number, on all cores: a list of 100,000 is mostly this.
void readNumbers(QVector<Recipient> &entries, const QString &country)
{
    const int count = entries.size();
    const int threads = count < 2000 ? 1 : int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    auto readPart = [&](int part) {
        for (int index = part; index < count; index += threads)
            entries[index].phone = readPhoneNumber(entries[index].written, country);
    };
    std::vector<std::thread> helpers;
    for (int part = 1; part < threads; ++part)
        helpers.emplace_back(readPart, part);
    readPart(0);
    for (std::thread &helper : helpers)
        helper.join();
}

// Merges entries of one number into the first, and counts what the load did.
void mergeAndCount(RecipientList &list)
{
    QSet<QString> seen;
    seen.reserve(list.entries.size());
    QVector<Recipient> kept;
    kept.reserve(list.entries.size());
    for (Recipient &entry : list.entries) {
        if (!entry.phone.refused()) {
            if (seen.contains(entry.phone.digits)) {
                ++list.duplicates;
                continue;
            }
            seen.insert(entry.phone.digits);
        }
        list.refused += entry.phone.refused();
        list.warned += !entry.phone.warning.isEmpty();
        kept.push_back(std::move(entry));
    }
    list.entries = std::move(kept);
}

} // namespace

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
    text += QLatin1Char('.');
    for (const QString &note : notes)
        text += QLatin1Char('\n') + note.left(1).toUpper() + note.mid(1) + QLatin1Char('.');
    return text;
}

RecipientList recipientsOfTable(const QVector<QStringList> &rows, const QString &country)
{
    RecipientList list;
    if (rows.isEmpty())
        return list;
    int columns = 0;
    for (const QStringList &row : rows)
        columns = std::max(columns, int(row.size()));
    const QStringList &first = rows.first();
    const bool header = std::none_of(first.begin(), first.end(),
                                     [&](const QString &cell) { return readsAsPhone(cell, country); });
    const int firstEntry = header ? 1 : 0;
    int phoneColumn = -1;
    if (header) {
        const auto named = std::find_if(first.begin(), first.end(), namesPhone);
        if (named != first.end())
            phoneColumn = int(named - first.begin());
    }
    if (phoneColumn < 0)
        phoneColumn = phoneColumnByCells(rows, firstEntry, columns, country);
    if (phoneColumn < 0)
        phoneColumn = 0; // nothing reads as a number: each entry is refused, visibly
    if (header) {
        list.headers = first;
        while (list.headers.size() < columns)
            list.headers << QString();
    }
    const int nameColumn = header ? nameColumnOf(rows, list.headers, phoneColumn, country) : -1;
    list.entries.resize(rows.size() - firstEntry);
    for (int row = firstEntry; row < rows.size(); ++row) {
        Recipient &entry = list.entries[row - firstEntry];
        entry.written = rows[row].value(phoneColumn).trimmed();
        if (header) {
            entry.fields = rows[row];
            entry.name = rows[row].value(nameColumn).trimmed();
        }
    }
    // A row without a number (a blank cell) is no entry.
    list.entries.erase(std::remove_if(list.entries.begin(), list.entries.end(),
                                      [](const Recipient &entry) { return entry.written.isEmpty(); }),
                       list.entries.end());
    readNumbers(list.entries, country);
    mergeAndCount(list);
    return list;
}

RecipientList recipientsOfLines(const QStringList &lines, const QString &country)
{
    RecipientList list;
    list.entries.resize(lines.size());
    for (int index = 0; index < lines.size(); ++index)
        list.entries[index].written = lines[index];
    readNumbers(list.entries, country);
    mergeAndCount(list);
    return list;
}

int appendNewNumbers(RecipientList &list, const RecipientList &more)
{
    QSet<QString> numbers;
    for (const Recipient &entry : list.entries)
        if (!entry.phone.refused())
            numbers.insert(entry.phone.digits);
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
