#include "app/records/RunReportFile.h"

#include "app/records/DeliveryStates.h"
#include "app/records/RunReportWorkbook.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// A spreadsheet runs a cell that starts like a formula; the reasons carry the page's words.
const QString formulaStarts = QStringLiteral("=+-@\t\r");

QByteArray field(QString text)
{
    if (!text.isEmpty() && formulaStarts.contains(text.front()))
        text.prepend(QLatin1Char('\''));
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n'))
        || text.contains(QLatin1Char('\r')))
        text = QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return text.toUtf8();
}

QByteArray line(const QStringList &cells)
{
    QByteArray bytes;
    for (int at = 0; at < cells.size(); ++at)
        bytes += (at > 0 ? "," : "") + field(cells[at]);
    return bytes + "\r\n";
}

// The text field() wrote.
QString unescaped(const QString &text)
{
    if (text.size() > 1 && text.front() == QLatin1Char('\'') && formulaStarts.contains(text.at(1)))
        return text.mid(1);
    return text;
}

// The rows of CSV text as field() quotes them: fields in double quotes may hold commas, line
// breaks and doubled quotes.
QVector<QStringList> rowsOf(const QString &text)
{
    QVector<QStringList> rows;
    QStringList row;
    QString value;
    bool quoted = false;
    for (int at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (quoted) {
            if (c != QLatin1Char('"'))
                value += c;
            else if (at + 1 < text.size() && text.at(at + 1) == QLatin1Char('"'))
                value += text.at(++at);
            else
                quoted = false;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row << unescaped(value);
            value.clear();
        } else if (c == QLatin1Char('\n')) {
            rows << (row << unescaped(value));
            row.clear();
            value.clear();
        } else if (c != QLatin1Char('\r')) {
            value += c;
        }
    }
    if (!value.isEmpty() || !row.isEmpty())
        rows << (row << unescaped(value));
    return rows;
}

} // namespace

QString newRunReportPath(const QString &folder, const QDateTime &now)
{
    const QString stamp = now.toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    const QDir dir(folder);
    QString path = dir.filePath(QStringLiteral("run-%1.csv").arg(stamp));
    const auto taken = [](const QString &path) {
        return QFile::exists(path) || QFile::exists(runReportWorkbookPath(path));
    };
    for (int n = 2; taken(path); ++n)
        path = dir.filePath(QStringLiteral("run-%1-%2.csv").arg(stamp).arg(n));
    return path;
}

QStringList runReportColumns()
{
    // Later columns last: reports written before them had fewer, read as they are.
    return {QStringLiteral("number"), QStringLiteral("outcome"), QStringLiteral("reason"),
            QStringLiteral("time"),   QStringLiteral("written"), QStringLiteral("name"),
            QStringLiteral("state"),  QStringLiteral("files"),   QStringLiteral("caption")};
}

QStringList runReportCells(const JournalEntry &entry)
{
    const EntryMark outcome = entry.mark == EntryMark::None ? EntryMark::NotReached : entry.mark;
    return {entry.number,
            markName(outcome),
            entry.reason,
            entry.time,
            entry.person.written.isEmpty() ? entry.number : entry.person.written,
            entry.person.name,
            deliverystates::nameOf(entry.delivery),
            entry.files.join(QStringLiteral("; ")),
            entry.caption ? QStringLiteral("yes") : QString()};
}

QString writeRunReport(const QString &path, const QVector<JournalEntry> &entries)
{
    // UTF-8 with a byte order mark, which spreadsheets on Windows need to read it as UTF-8.
    QByteArray text = "\xEF\xBB\xBF" + line(runReportColumns());
    for (const JournalEntry &entry : entries)
        text += line(runReportCells(entry));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        return file.errorString();
    return QString();
}

RunReportFiles writeRunReportFiles(const QString &path, const QVector<JournalEntry> &entries)
{
    RunReportFiles files;
    files.csvProblem = writeRunReport(path, entries);
    if (files.csvProblem.isEmpty())
        files.csv = path;
    const QString workbook = runReportWorkbookPath(path);
    files.workbookProblem = writeRunReportWorkbook(workbook, entries);
    if (files.workbookProblem.isEmpty())
        files.workbook = workbook;
    return files;
}

QVector<JournalEntry> readRunReport(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QVector<JournalEntry> entries;
    const QVector<QStringList> rows = rowsOf(text);
    for (int at = 1; at < rows.size(); ++at) { // the first row names the columns
        const QStringList &row = rows[at];
        if (row.size() < 4)
            continue;
        JournalEntry entry{row[0], markNamed(row[1]).value_or(EntryMark::None), row[2], row[3], {}};
        entry.person.written = row.value(4, row[0]);
        entry.person.name = row.value(5);
        entry.delivery = deliverystates::named(row.value(6));
        entry.files = row.value(7).split(QStringLiteral("; "), Qt::SkipEmptyParts);
        entry.caption = row.value(8) == QLatin1String("yes");
        entries.append(entry);
    }
    return entries;
}

bool isRunReportIn(const QString &folder, const QString &path)
{
    const QFileInfo report(path);
    return !path.isEmpty() && report.isAbsolute()
        && QDir(report.absolutePath()).canonicalPath() == QDir(folder).canonicalPath()
        && report.fileName().startsWith(QLatin1String("run-")) && report.suffix() == QLatin1String("csv")
        && !report.isSymLink() && (!report.exists() || report.isFile());
}
