#include "app/recipients/ListFile.h"

#include "app/recipients/CsvFile.h"
#include "app/recipients/NumbersFile.h"
#include "app/recipients/RecipientTable.h"
#include "app/recipients/XlsxFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Why a table gave no entries.
QString whyNoEntries(const CellRows &rows, const RecipientList &list)
{
    if (rows.isEmpty())
        return QStringLiteral("it is empty");
    if (!list.headers.isEmpty() && rows.size() == 1)
        return QStringLiteral("it holds only a header row (%1)").arg(rows.first().join(QStringLiteral(", ")));
    return QStringLiteral("none of its rows holds a number");
}

} // namespace

RecipientList readListFile(const QString &path, const QString &country)
{
    // A load replaces the list: one that would leave it empty is refused instead, and the list
    // stays as it was.
    const QString suffix = QFileInfo(path).suffix().toLower();
    RecipientList list;
    if (suffix == QLatin1String("csv") || suffix == QLatin1String("xlsx")) {
        // A workbook's text cells are its shared strings: the numbers among them are read on the
        // second core while the sheet is read on this one.
        ReadAhead known;
        const CellTable table = suffix == QLatin1String("csv")
            ? CellTable{readCsvFile(path), {}}
            : readXlsxFile(path, [&](const QStringList &strings, const std::atomic<bool> &sheetRead) {
                  known = readAhead(strings, country, sheetRead);
              });
        list = recipientsOfTable(table.rows, country, known);
        list.notes = table.notes;
        // A person's own file, as the list names it: relative to the list's own folder.
        const QDir folder = QFileInfo(path).absoluteDir();
        for (Recipient &entry : list.entries)
            if (!entry.file.isEmpty())
                entry.file = QDir::cleanPath(folder.absoluteFilePath(entry.file));
        if (list.entries.isEmpty())
            throw nothingToLoad(path, whyNoEntries(table.rows, list));
    } else {
        list = recipientsOfLines(readNumbersFile(path), country);
        if (list.entries.isEmpty())
            throw nothingToLoad(path, QStringLiteral("it is empty"));
    }
    return list;
}

QString listFileFilter()
{
    return QCoreApplication::translate("Form", "Numbers (*.txt *.csv *.xlsx);;All files (*)");
}
