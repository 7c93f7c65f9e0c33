#include "app/records/RunReportWorkbook.h"

#include "app/records/RunReportFile.h"

#include <QFile>

#include <xlsxwriter.h>

#include <iterator>

namespace {

QString why(const QString &what, lxw_error error)
{
    return QStringLiteral("%1: %2").arg(what, QString::fromUtf8(lxw_strerror(error)));
}

// The report's sheet in `workbook`. Returns an empty string, or why it could not be written.
QString writeSheet(lxw_workbook *workbook, const QVector<JournalEntry> &entries)
{
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "report");
    lxw_format *header = workbook_add_format(workbook);
    if (!sheet || !header)
        return QStringLiteral("the worksheet could not be made");
    format_set_bold(header);
    // Wide enough for a number, a time in ISO 8601 and most reasons and names.
    const double widths[] = {16, 12, 40, 26, 16, 24, 12};
    for (size_t at = 0; at < std::size(widths); ++at) {
        const auto column = lxw_col_t(at);
        if (const lxw_error error = worksheet_set_column(sheet, column, column, widths[at], nullptr))
            return why(QStringLiteral("a column's width"), error);
    }
    const QStringList columns = runReportColumns();
    const auto writeRow = [&](lxw_row_t row, const QStringList &cells, lxw_format *format) {
        for (int column = 0; column < cells.size(); ++column) {
            // Text, always: worksheet_write_string never makes a number or a formula of it.
            const QByteArray text = cells[column].toUtf8();
            if (const lxw_error error = worksheet_write_string(sheet, row, lxw_col_t(column), text.constData(), format))
                return why(QStringLiteral("row %1, %2").arg(row + 1).arg(columns.value(column)), error);
        }
        return QString();
    };
    QString problem = writeRow(0, columns, header);
    for (int at = 0; problem.isEmpty() && at < entries.size(); ++at)
        problem = writeRow(lxw_row_t(at + 1), runReportCells(entries[at]), nullptr);
    worksheet_freeze_panes(sheet, 1, 0);
    return problem;
}

} // namespace

QString runReportWorkbookPath(const QString &reportPath)
{
    const QString csv = QStringLiteral(".csv");
    if (reportPath.endsWith(csv, Qt::CaseInsensitive))
        return reportPath.left(reportPath.size() - csv.size()) + QStringLiteral(".xlsx");
    return reportPath + QStringLiteral(".xlsx");
}

QString writeRunReportWorkbook(const QString &path, const QVector<JournalEntry> &entries)
{
    const QString partial = path + QStringLiteral(".partial");
    // UTF-8 on Windows too: the kit's libxlsxwriter opens the file by its UTF-16 name.
    lxw_workbook *workbook = workbook_new(partial.toUtf8().constData());
    if (!workbook)
        return QStringLiteral("the workbook could not be made");
    QString problem = writeSheet(workbook, entries);
    // Closing writes the file, and frees the workbook whatever happened before.
    const lxw_error closed = workbook_close(workbook);
    if (problem.isEmpty() && closed != LXW_NO_ERROR)
        problem = why(QStringLiteral("writing %1").arg(partial), closed);
    if (problem.isEmpty()) {
        QFile::remove(path);
        QFile file(partial);
        if (!file.rename(path))
            problem = QStringLiteral("renaming %1 to %2: %3").arg(partial, path, file.errorString());
    }
    if (!problem.isEmpty())
        QFile::remove(partial);
    return problem;
}
