#include "app/recipients/ListFile.h"

#include "app/recipients/CsvFile.h"
#include "app/recipients/NumbersFile.h"
#include "app/recipients/RecipientTable.h"
#include "app/recipients/XlsxFile.h"

#include <QCoreApplication>
#include <QFileInfo>

RecipientList readListFile(const QString &path, const QString &country)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv"))
        return recipientsOfTable(readCsvFile(path), country);
    if (suffix == QLatin1String("xlsx")) {
        const Table table = readXlsxFile(path);
        RecipientList list = recipientsOfTable(table.rows, country);
        list.notes = table.notes;
        return list;
    }
    return recipientsOfLines(readNumbersFile(path), country);
}

QString listFileFilter()
{
    return QCoreApplication::translate("Form", "Numbers (*.txt *.csv *.xlsx);;All files (*)");
}
