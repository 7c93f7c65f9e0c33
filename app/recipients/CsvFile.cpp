#include "app/recipients/CsvFile.h"

#include "app/recipients/NumbersFile.h"

#include <QStringView>

#include <algorithm>
#include <array>

namespace {

const std::array<QChar, 3> separators{QLatin1Char('\t'), QLatin1Char(';'), QLatin1Char(',')};

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// Counts each candidate outside quotes, line by line, over the first lines, and picks the one
// whose commonest count is shared by the most lines: a title line or a comma inside a name does
// not mislead it. On a tie the earlier candidate wins; a tab or semicolon on every line is less
// likely to be text than a comma is.
QChar sniffSeparator(const QString &text)
{
    constexpr int sampleLines = 32;
    QVector<std::array<int, 3>> lines;
    std::array<int, 3> counts{};
    bool quoted = false, content = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (!quoted && isLineEnd(c)) {
            if (content)
                lines.append(counts);
            if (lines.size() == sampleLines)
                break;
            counts = {};
            content = false;
            continue;
        } else if (!quoted) {
            for (std::size_t k = 0; k < separators.size(); ++k)
                counts[k] += c == separators[k];
        }
        content = content || !c.isSpace();
    }
    if (content && lines.size() < sampleLines)
        lines.append(counts);

    QChar best = QLatin1Char(',');
    int bestLines = 0;
    for (std::size_t k = 0; k < separators.size(); ++k) {
        int modeLines = 0;
        for (const auto &line : lines) {
            if (line[k] == 0)
                continue;
            int same = 0;
            for (const auto &other : lines)
                same += other[k] == line[k];
            modeLines = std::max(modeLines, same);
        }
        if (modeLines > bestLines) {
            best = separators[k];
            bestLines = modeLines;
        }
    }
    return best;
}

} // namespace

CellRows parseCsv(const QString &text)
{
    const QChar separator = sniffSeparator(text);
    const QChar *const p = text.constData();
    const int size = text.size();
    const auto endsCell = [&](int i) { return p[i] == separator || isLineEnd(p[i]); };

    CellRows rows;
    rows.reserve(std::min(text.count(QLatin1Char('\n')) + 1, maxListRows));
    QStringList cells;
    int record = 1; // as a spreadsheet numbers its rows, blank ones too
    int literalQuote = -1; // an opening quote found never to close
    int i = 0;
    for (;;) {
        int start = i;
        while (start < size && (p[start] == QLatin1Char(' ') || p[start] == QLatin1Char('\t')) && p[start] != separator)
            ++start;
        QString cell;
        if (start < size && p[start] == QLatin1Char('"') && start != literalQuote) {
            int from = start + 1;
            bool closed = false;
            for (;;) {
                const int quote = text.indexOf(QLatin1Char('"'), from);
                if (quote < 0)
                    break;
                cell.append(p + from, quote - from);
                if (quote + 1 < size && p[quote + 1] == QLatin1Char('"')) {
                    cell.append(QLatin1Char('"'));
                    from = quote + 2;
                    continue;
                }
                closed = true;
                from = quote + 1;
                break;
            }
            if (!closed) {
                // Read the cell again with the quote as a character. Every quote after it then
                // pairs up, so this happens at most once.
                literalQuote = start;
                continue;
            }
            // Text between the closing quote and the separator is not RFC 4180, but it is data.
            int end = from;
            while (end < size && !endsCell(end))
                ++end;
            int restEnd = end;
            while (restEnd > from && p[restEnd - 1].isSpace())
                --restEnd;
            cell.append(p + from, restEnd - from);
            i = end;
        } else {
            int end = start;
            while (end < size && !endsCell(end))
                ++end;
            cell = QStringView(p + start, end - start).trimmed().toString();
            i = end;
        }
        cells.append(cell);
        checkRowCells(int(cells.size()), record);

        if (i < size && p[i] == separator) {
            ++i;
            continue;
        }
        if (!isBlankRow(cells)) {
            checkRoomForRow(int(rows.size()));
            rows.append(cells);
        }
        cells.clear();
        ++record;
        if (i < size && p[i] == QLatin1Char('\r') && i + 1 < size && p[i + 1] == QLatin1Char('\n'))
            ++i;
        if (++i >= size)
            break;
    }
    return rows;
}

CellRows readCsvFile(const QString &path)
{
    try {
        return parseCsv(readNumbersText(path));
    } catch (const ListTooLarge &tooLarge) {
        throw tooLarge.named(path);
    }
}
