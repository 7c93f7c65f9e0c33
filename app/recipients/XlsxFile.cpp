#include "app/recipients/XlsxFile.h"

#include "app/recipients/NumberFormat.h"
#include "app/recipients/NumbersFile.h"
#include "automation/system/ZipArchive.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QXmlStreamReader>

#include <algorithm>
#include <functional>
#include <future>
#include <memory>
#include <optional>

namespace {

// A workbook's parts are unpacked whole into memory; beyond this a part is refused rather than
// allowed to exhaust it. Counted as it unpacks: the size a zip declares may be a lie.
constexpr std::size_t maxPartSize = 256 * 1024 * 1024;
constexpr int maxColumns = 16384; // XFD, Excel's own last column
// Empty cells added to keep columns aligned: a sheet of a few kilobytes with one cell per row in
// column XFD would otherwise take gigabytes.
constexpr qint64 maxGapCells = 1 << 22;
// Rows named one by one in a note; beyond, they are counted.
constexpr int maxNamedRows = 10;

const QString relationshipsNamespaceEnd = QStringLiteral("relationships");

[[noreturn]] void refuse(const QString &path, const QString &cause)
{
    throw NumbersFileError(QStringLiteral("\"%1\" is not a workbook Quenvara can read: %2.")
                               .arg(QDir::toNativeSeparators(path), cause)
                               .toStdString());
}

class Workbook {
public:
    Workbook(std::string bytes, const QString &name)
        : name(name)
        , zip(open(std::move(bytes), name))
    {
        // Part names are case-insensitive in a package.
        for (const std::string &file : zip->fileNames())
            parts.insert(QString::fromStdString(file).toLower(), file);
    }

    [[noreturn]] void refuse(const QString &cause) const { ::refuse(name, cause); }

    bool has(const QString &part) const { return parts.contains(part.toLower()); }

    // A part's bytes, unpacked. Not to be called from two threads at once: libzip's archive is not.
    std::string bytesOf(const QString &part) const
    {
        std::optional<std::string> bytes;
        try {
            bytes = zip->read(parts.value(part.toLower()), maxPartSize);
        } catch (const ZipError &error) {
            refuse(QString::fromStdString(error.what()));
        }
        if (!bytes)
            refuse(QStringLiteral("its part %1 unpacks to more than the %2 MB Quenvara reads")
                       .arg(part)
                       .arg(maxPartSize / (1024 * 1024)));
        return std::move(*bytes);
    }

    // Reads a part's XML with `read`, then refuses the workbook if the XML is not well formed.
    void parse(const QString &part, const std::function<void(QXmlStreamReader &)> &read) const
    {
        parse(part, bytesOf(part), read);
    }

    // The same, of a part unpacked already; safe on another thread.
    void parse(const QString &part, const std::string &bytes, const std::function<void(QXmlStreamReader &)> &read) const
    {
        // Read in place, through a device: given the bytes themselves, Qt's reader decodes them
        // whole into UTF-16 first, twice their size again (a part may be hundreds of megabytes);
        // from a device it takes them 8 KB at a time.
        QBuffer device;
        device.setData(QByteArray::fromRawData(bytes.data(), int(bytes.size())));
        device.open(QIODevice::ReadOnly);
        QXmlStreamReader xml(&device);
        read(xml);
        if (xml.hasError())
            refuse(QStringLiteral("its part %1 is damaged (%2, line %3)")
                       .arg(part, xml.errorString())
                       .arg(xml.lineNumber()));
    }

private:
    static std::unique_ptr<ZipArchive> open(std::string bytes, const QString &name)
    {
        try {
            return std::make_unique<ZipArchive>(std::move(bytes));
        } catch (const ZipError &error) {
            ::refuse(name, QString::fromStdString(error.what()));
        }
    }

    QString name;
    std::unique_ptr<ZipArchive> zip;
    QHash<QString, std::string> parts;
};

struct Relationship {
    QString id;
    QString type;
    QString target; // a part name, resolved
};

QString folderOf(const QString &part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash);
}

// The relationships of a part, from its .rels part beside it; none when there is no such part.
QVector<Relationship> readRelationships(const Workbook &workbook, const QString &source)
{
    const QString folder = folderOf(source);
    const QString relsPart = (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + QStringLiteral("_rels/")
        + source.mid(source.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral(".rels");
    QVector<Relationship> relationships;
    if (!workbook.has(relsPart))
        return relationships;
    workbook.parse(relsPart, [&](QXmlStreamReader &xml) {
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("Relationships"))
                continue;
            const QXmlStreamAttributes attributes = xml.attributes();
            if (xml.name() == QLatin1String("Relationship")
                && attributes.value(QLatin1String("TargetMode")) != QLatin1String("External")) {
                // A target is relative to the source's folder, or absolute from the package's root.
                const QString target = attributes.value(QLatin1String("Target")).toString();
                relationships.append(
                    {attributes.value(QLatin1String("Id")).toString(),
                     attributes.value(QLatin1String("Type")).toString(),
                     target.startsWith(QLatin1Char('/'))
                         ? target.mid(1)
                         : QDir::cleanPath(folder.isEmpty() ? target : folder + QLatin1Char('/') + target)});
            }
            xml.skipCurrentElement();
        }
    });
    return relationships;
}

QString targetOfType(const QVector<Relationship> &relationships, QLatin1String typeEnd)
{
    for (const Relationship &relationship : relationships) {
        if (relationship.type.endsWith(QLatin1Char('/') + typeEnd))
            return relationship.target;
    }
    return QString();
}

// What workbook.xml says of its sheets and dates.
struct WorkbookFacts {
    bool anySheet = false;
    bool anyVisible = false;
    QString sheetId; // the relationship id of the first visible sheet, the first tab shown
    QString sheetName;
    bool date1904 = false; // Excel for Mac's date system
};

WorkbookFacts readWorkbookFacts(const Workbook &workbook, const QString &part)
{
    WorkbookFacts facts;
    workbook.parse(part, [&](QXmlStreamReader &xml) {
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes attributes = xml.attributes();
            if (xml.name() == QLatin1String("workbookPr")) {
                const QStringRef date1904 = attributes.value(QLatin1String("date1904"));
                facts.date1904 = date1904 == QLatin1String("1") || date1904 == QLatin1String("true");
            }
            if (xml.name() != QLatin1String("sheet"))
                continue;
            facts.anySheet = true;
            const QStringRef state = attributes.value(QLatin1String("state"));
            if (state == QLatin1String("hidden") || state == QLatin1String("veryHidden") || facts.anyVisible)
                continue;
            facts.anyVisible = true;
            // r:id, whatever the prefix; sheetId is another attribute, without a namespace.
            for (const QXmlStreamAttribute &attribute : attributes) {
                if (attribute.name() == QLatin1String("id")
                    && attribute.namespaceUri().endsWith(relationshipsNamespaceEnd))
                    facts.sheetId = attribute.value().toString();
            }
            facts.sheetName = attributes.value(QLatin1String("name")).toString();
        }
    });
    return facts;
}

// The number format of each cell style (cellXfs), by the style's index, from styles.xml: the
// built-in formats by their id, the workbook's own by their code (numFmts).
QVector<NumberFormat> readCellFormats(const Workbook &workbook, const QString &part)
{
    QVector<NumberFormat> formats;
    if (part.isEmpty() || !workbook.has(part))
        return formats;
    workbook.parse(part, [&](QXmlStreamReader &xml) {
        QHash<int, QString> codes;
        bool inCellXfs = false;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs"))
                inCellXfs = false;
            if (token != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes attributes = xml.attributes();
            const int id = attributes.value(QLatin1String("numFmtId")).toInt();
            if (xml.name() == QLatin1String("numFmt"))
                codes.insert(id, attributes.value(QLatin1String("formatCode")).toString());
            else if (xml.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (inCellXfs && xml.name() == QLatin1String("xf"))
                formats.append(NumberFormat::of(id, codes.value(id)));
        }
    });
    return formats;
}

bool isHexDigit(QChar c)
{
    return c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'));
}

// Decodes the _xHHHH_ escapes of a string: Excel writes characters XML cannot hold (a carriage
// return, control characters) so, and a literal "_x" as _x005F_x.
QString unescaped(const QString &text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString plain;
    plain.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('_') && i + 6 < text.size() && text[i + 1] == QLatin1Char('x')
            && text[i + 6] == QLatin1Char('_') && std::all_of(text.begin() + i + 2, text.begin() + i + 6, isHexDigit)) {
            plain += QChar(text.midRef(i + 2, 4).toUShort(nullptr, 16));
            i += 6;
            continue;
        }
        plain += text[i];
    }
    return plain;
}

// The text of a shared string (<si>) or an inline one (<is>): its <t>, or its runs' <t>s
// together; phonetic runs (<rPh>) are a reading aid, not the text.
QString readText(QXmlStreamReader &xml)
{
    QString text;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("t")) {
            text += xml.readElementText();
        } else if (xml.name() == QLatin1String("r")) {
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("t"))
                    text += xml.readElementText();
                else
                    xml.skipCurrentElement();
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    return unescaped(text);
}

// The shared strings of `bytes`, the unpacked part `part`.
QStringList readSharedStrings(const Workbook &workbook, const QString &part, const std::string &bytes)
{
    QStringList strings;
    workbook.parse(part, bytes, [&](QXmlStreamReader &xml) {
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
                strings.append(readText(xml));
        }
    });
    return strings;
}

// The column of a cell reference such as "B3", from 0; -1 when it names none.
int columnOf(const QStringRef &reference)
{
    int column = 0, letters = 0;
    for (const QChar c : reference) {
        const ushort u = c.toUpper().unicode();
        if (u < 'A' || u > 'Z')
            break;
        if (++letters > 3)
            return maxColumns; // beyond XFD, without overflowing
        column = column * 26 + (u - 'A' + 1);
    }
    return letters ? column - 1 : -1;
}

enum class CellType { Number, SharedString, InlineString, Boolean, Text };

QString sharedStringMissing()
{
    return QStringLiteral("a cell names a shared string it does not hold");
}

CellType cellType(const QStringRef &t)
{
    if (t.isEmpty() || t == QLatin1String("n"))
        return CellType::Number;
    if (t == QLatin1String("s"))
        return CellType::SharedString;
    if (t == QLatin1String("inlineStr"))
        return CellType::InlineString;
    if (t == QLatin1String("b"))
        return CellType::Boolean;
    return CellType::Text; // str (a formula's text), e (an error such as #N/A), d (an ISO date)
}

// How to read a sheet's cells: the workbook's styles and date system.
struct SheetContext {
    QVector<NumberFormat> formats;
    bool date1904 = false;
    QLocale locale;
};

// "row 7: a formula Excel has not calculated; ..." for the rows holding formulas saved without
// their value: Excel writes values, other programs sometimes only formulas.
QString uncalculatedNote(const QVector<int> &rows)
{
    QStringList named;
    for (int k = 0; k < rows.size() && k < maxNamedRows; ++k)
        named << QString::number(rows[k]);
    const QString advice = QStringLiteral("open the workbook in Excel and save it again");
    if (rows.size() == 1)
        return QStringLiteral("row %1: a formula Excel has not calculated; %2").arg(named.first(), advice);
    const QString list = rows.size() > maxNamedRows
        ? named.join(QStringLiteral(", ")) + QStringLiteral(" and %1 more").arg(rows.size() - maxNamedRows)
        : QStringList(named.mid(0, named.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" and ")
            + named.last();
    return QStringLiteral("rows %1: formulas Excel has not calculated; %2").arg(list, advice);
}

// A cell that names a shared string, by its place in the sheet's table: the strings are read on
// another core while the sheet is, and filled in after.
struct SharedCell {
    int row;
    int column;
    int index;
};

struct SheetCells {
    CellTable table;
    QVector<SharedCell> shared; // their places hold an empty text until then
};

SheetCells readSheet(const Workbook &workbook, const QString &part, const SheetContext &context)
{
    SheetCells cells;
    CellTable &table = cells.table;
    QVector<int> uncalculated;
    QStringList row;
    qint64 gapCells = 0;
    int nextColumn = 0;
    int rowCells = 0; // that hold something; empty ones between them are the gap's
    int rowNumber = 0;
    bool inSheetData = false;
    bool inRow = false;
    bool rowNamesShared = false;
    workbook.parse(part, [&](QXmlStreamReader &xml) {
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::EndElement) {
                if (xml.name() == QLatin1String("sheetData")) {
                    inSheetData = false;
                } else if (inRow && xml.name() == QLatin1String("row")) {
                    // A row naming shared strings is kept, whatever they turn out to hold: its
                    // cells' places in the table are taken already.
                    if (rowNamesShared || !isBlankRow(row)) {
                        checkRoomForRow(int(table.rows.size()));
                        table.rows.append(std::move(row));
                    }
                    row = QStringList();
                    rowCells = 0;
                    nextColumn = 0;
                    inRow = false;
                    rowNamesShared = false;
                }
                continue;
            }
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("sheetData")) {
                inSheetData = true;
                continue;
            }
            if (inSheetData && xml.name() == QLatin1String("row")) {
                inRow = true;
                const int numbered = xml.attributes().value(QLatin1String("r")).toInt();
                rowNumber = numbered > 0 ? numbered : rowNumber + 1;
                continue;
            }
            if (!inSheetData || xml.name() != QLatin1String("c"))
                continue;
            // Excel writes every cell inside its row; one outside any has no row to go in.
            if (!inRow) {
                const QString reference = xml.attributes().value(QLatin1String("r")).toString();
                workbook.refuse(reference.isEmpty()
                                    ? QStringLiteral("a cell lies outside any row")
                                    : QStringLiteral("its cell %1 lies outside any row").arg(reference));
            }

            int column = nextColumn;
            CellType type = CellType::Number;
            int style = 0;
            {
                // Let go of the attributes before reading on, which would copy them.
                const QXmlStreamAttributes attributes = xml.attributes();
                const QStringRef reference = attributes.value(QLatin1String("r"));
                if (!reference.isEmpty())
                    column = columnOf(reference);
                if (column < 0)
                    column = nextColumn;
                if (column >= maxColumns)
                    workbook.refuse(
                        QStringLiteral("its cell %1 lies beyond Excel's last column, XFD").arg(reference.toString()));
                type = cellType(attributes.value(QLatin1String("t")));
                style = attributes.value(QLatin1String("s")).toInt();
            }
            nextColumn = column + 1;

            QString value;
            bool formula = false, hasValue = false;
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("v")) {
                    value = xml.readElementText();
                    hasValue = true;
                } else if (xml.name() == QLatin1String("is")) {
                    value = readText(xml);
                    hasValue = true;
                } else {
                    formula = formula || xml.name() == QLatin1String("f");
                    xml.skipCurrentElement(); // extensions
                }
            }
            if (formula && !hasValue && (uncalculated.isEmpty() || uncalculated.last() != rowNumber))
                uncalculated.append(rowNumber);

            QString text;
            switch (type) {
            case CellType::SharedString: {
                bool ok = false;
                const int index = value.toInt(&ok);
                if (!ok || index < 0)
                    workbook.refuse(sharedStringMissing());
                cells.shared.append({int(table.rows.size()), column, index});
                rowNamesShared = true;
                break;
            }
            case CellType::Boolean:
                text = value.isEmpty()            ? QString()
                    : value == QLatin1String("0") ? QStringLiteral("FALSE")
                                                  : QStringLiteral("TRUE");
                break;
            case CellType::Number:
                text = value.isEmpty()
                    ? value
                    : shownNumber(value, context.formats.value(style), context.date1904, context.locale);
                break;
            case CellType::InlineString: text = value; break;
            case CellType::Text: text = unescaped(value); break;
            }
            // Only a cell with text widens its row, so empty styled cells far out cost nothing.
            if (text.isEmpty() && type != CellType::SharedString)
                continue;
            checkRowCells(++rowCells, rowNumber);
            if (column >= row.size()) {
                gapCells += column - row.size();
                if (gapCells > maxGapCells)
                    workbook.refuse(
                        QStringLiteral("its cells lie too far apart (more than %1 empty cells between them)")
                            .arg(maxGapCells));
                while (row.size() <= column)
                    row.append(QString());
            }
            row[column] = text;
        }
    });
    if (!uncalculated.isEmpty())
        table.notes << uncalculatedNote(uncalculated);
    return cells;
}

// The sheet's table with its shared strings in their places, and as if they had been there as it
// was read: a row ends at its last cell with text, and a row of blanks is no row.
CellTable withSharedStrings(const Workbook &workbook, SheetCells sheet, const QStringList &strings)
{
    CellRows &rows = sheet.table.rows;
    for (const SharedCell &cell : qAsConst(sheet.shared)) {
        if (cell.index >= strings.size())
            workbook.refuse(sharedStringMissing());
        rows[cell.row][cell.column] = strings.at(cell.index);
    }
    for (const SharedCell &cell : qAsConst(sheet.shared)) {
        QStringList &row = rows[cell.row];
        while (!row.isEmpty() && row.last().isEmpty())
            row.removeLast();
    }
    rows.erase(std::remove_if(rows.begin(), rows.end(), isBlankRow), rows.end());
    return std::move(sheet.table);
}

// Sets its flag as it goes, however the block it is in ends.
struct SetOnExit {
    std::atomic<bool> &flag;
    ~SetOnExit() { flag = true; }
};

// The file's bytes, checked to be a zip before libzip sees them.
std::string readZipFile(const QString &path)
{
    QFile file(path);
    openNumbersFile(file);
    const QByteArray magic = file.peek(8);
    if (magic.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        refuse(path, QStringLiteral("it is an Excel 97-2003 workbook (.xls); save it as .xlsx or .csv"));
    if (!magic.startsWith("PK\x03\x04"))
        refuse(path, QStringLiteral("it is not an .xlsx workbook (not a zip archive)"));
    std::string bytes(std::size_t(file.size()), '\0');
    if (file.read(bytes.data(), file.size()) != file.size())
        throw NumbersFileError(QStringLiteral("Cannot read \"%1\": %2.")
                                   .arg(QDir::toNativeSeparators(path), file.errorString())
                                   .toStdString());
    return bytes;
}

} // namespace

CellTable readXlsxFile(const QString &path, const AlongsideTheSheet &alongside)
{
    const Workbook workbook(readZipFile(path), path);

    QString workbookPart = targetOfType(readRelationships(workbook, QString()), QLatin1String("officeDocument"));
    if (workbookPart.isEmpty() || !workbook.has(workbookPart))
        workbookPart = QStringLiteral("xl/workbook.xml");
    if (!workbook.has(workbookPart))
        workbook.refuse(QStringLiteral("it is not an .xlsx workbook (it holds no %1)").arg(workbookPart));

    const QVector<Relationship> relationships = readRelationships(workbook, workbookPart);
    const WorkbookFacts facts = readWorkbookFacts(workbook, workbookPart);
    if (facts.anySheet && !facts.anyVisible)
        workbook.refuse(QStringLiteral("all its sheets are hidden"));
    QString sheetPart;
    for (const Relationship &relationship : relationships) {
        if (!facts.sheetId.isEmpty() && relationship.id == facts.sheetId)
            sheetPart = relationship.target;
    }
    const QString folder = folderOf(workbookPart) + QLatin1Char('/');
    if (sheetPart.isEmpty() || !workbook.has(sheetPart))
        sheetPart = folder + QStringLiteral("worksheets/sheet1.xml");
    if (!workbook.has(sheetPart))
        workbook.refuse(QStringLiteral("it holds no worksheet"));

    QString sharedStringsPart = targetOfType(relationships, QLatin1String("sharedStrings"));
    if (sharedStringsPart.isEmpty())
        sharedStringsPart = folder + QStringLiteral("sharedStrings.xml");
    QString stylesPart = targetOfType(relationships, QLatin1String("styles"));
    if (stylesPart.isEmpty())
        stylesPart = folder + QStringLiteral("styles.xml");
    // The shared strings are read on another core while this one reads the sheet: a long list's
    // strings take a third of the reading.
    const bool anyShared = workbook.has(sharedStringsPart);
    const std::string sharedBytes = anyShared ? workbook.bytesOf(sharedStringsPart) : std::string();
    std::atomic<bool> sheetRead{false};
    std::future<QStringList> strings = std::async(std::launch::async, [&] {
        QStringList read = anyShared ? readSharedStrings(workbook, sharedStringsPart, sharedBytes) : QStringList();
        if (alongside)
            alongside(read, sheetRead);
        return read;
    });
    SheetCells sheet;
    {
        // Set however the sheet's reading ends, before the strings' thread is waited for.
        const SetOnExit done{sheetRead};
        try {
            sheet = readSheet(workbook, sheetPart,
                              SheetContext{readCellFormats(workbook, stylesPart), facts.date1904, QLocale::system()});
        } catch (const ListTooLarge &tooLarge) {
            throw tooLarge.named(path);
        }
    }
    CellTable table = withSharedStrings(workbook, std::move(sheet), strings.get());
    if (table.rows.isEmpty())
        throw nothingToLoad(path,
                            facts.sheetName.isEmpty()
                                ? QStringLiteral("its first sheet has no rows")
                                : QStringLiteral("its first visible sheet, \"%1\", has no rows").arg(facts.sheetName));
    return table;
}
