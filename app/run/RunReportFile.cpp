#include "app/run/RunReportFile.h"

#include <QDateTime>
#include <QDir>
#include <QSaveFile>

namespace {

QByteArray field(QString text)
{
    // A spreadsheet runs a cell that starts like a formula; the reasons carry the page's words.
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (!text.isEmpty() && formulaStarts.contains(text.front()))
        text.prepend(QLatin1Char('\''));
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n'))
        || text.contains(QLatin1Char('\r')))
        text = QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return text.toUtf8();
}

} // namespace

QString newRunReportPath(const QString &folder, const QDateTime &now)
{
    const QString stamp = now.toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    const QDir dir(folder);
    QString path = dir.filePath(QStringLiteral("run-%1.csv").arg(stamp));
    for (int n = 2; QFile::exists(path); ++n)
        path = dir.filePath(QStringLiteral("run-%1-%2.csv").arg(stamp).arg(n));
    return path;
}

QString writeRunReport(const QString &path, const QVector<JournalEntry> &entries)
{
    // UTF-8 with a byte order mark, which spreadsheets on Windows need to read it as UTF-8.
    QByteArray text = "\xEF\xBB\xBFnumber,outcome,reason,time\r\n";
    for (const JournalEntry &entry : entries) {
        const EntryMark outcome = entry.mark == EntryMark::None ? EntryMark::NotReached : entry.mark;
        text += field(entry.number) + ',' + field(markName(outcome)) + ',' + field(entry.reason) + ','
            + field(entry.time) + "\r\n";
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        return file.errorString();
    return QString();
}
