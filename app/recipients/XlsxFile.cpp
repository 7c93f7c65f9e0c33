#include "app/recipients/XlsxFile.h"

#include "app/recipients/NumbersFile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <QtGui/private/qzipreader_p.h>

#include <cmath>

namespace {

// A workbook's parts are inflated whole into memory; beyond these a file is refused rather than
// allowed to exhaust it.
constexpr qint64 maxPartSize = 256 * 1024 * 1024;
constexpr int maxColumns = 16384; // XFD, Excel's own last column
// Empty cells added to keep columns aligned: a sheet of a few kilobytes with one cell per row in
// column XFD would otherwise take gigabytes.
constexpr qint64 maxGapCells = 1 << 22;

const QString relationshipsNamespaceEnd = QStringLiteral("relationships");

[[noreturn]] void refuse(const QString &path, const QString &cause)
{
    throw NumbersFileError(QStringLiteral("\"%1\" is not a workbook Quenvara can read: %2.")
                               .arg(QDir::toNativeSeparators(path), cause)
                               .toStdString());
}

class Workbook {
public:
    Workbook(QFile &file, const QString &name)
        : name(name)
        , zip(&file)
    {
        // Part names are case-insensitive in a package.
        for (const QZipReader::FileInfo &info : zip.fileInfoList()) {
            if (info.isFile)
                parts.insert(info.filePath.toLower(), info);
        }
    }

    [[noreturn]] void refuse(const QString &cause) const { ::refuse(name, cause); }

    bool has(const QString &part) const { return parts.contains(part.toLower()); }

    QByteArray read(const QString &part) const
    {
        const QZipReader::FileInfo info = parts.value(part.toLower());
        if (info.size > maxPartSize)
            refuse(QStringLiteral("its part %1 unpacks to %2 MB, more than the %3 MB Quenvara reads")
                       .arg(part)
                       .arg(info.size / (1024 * 1024))
                       .arg(maxPartSize / (1024 * 1024)));
        QByteArray bytes = zip.fileData(info.filePath);
        // Also what a part that does not unpack (damaged, encrypted, an unknown method) gives.
        if (bytes.size() != info.size)
            refuse(QStringLiteral("its part %1 is damaged").arg(part));
        return bytes;
    }

    void checkXml(const QXmlStreamReader &xml, const QString &part) const
    {
        if (xml.hasError())
            refuse(QStringLiteral("its part %1 is damaged (%2, line %3)")
                       .arg(part, xml.errorString())
                       .arg(xml.lineNumber()));
    }

private:
    QString name;
    QZipReader zip;
    QHash<QString, QZipReader::FileInfo> parts;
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
    QXmlStreamReader xml(workbook.read(relsPart));
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("Relationships"))
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == QLatin1String("Relationship")
            && attributes.value(QLatin1String("TargetMode")) != QLatin1String("External")) {
            // A target is relative to the source's folder, or absolute from the package's root.
            const QString target = attributes.value(QLatin1String("Target")).toString();
            relationships.append(
                {attributes.value(QLatin1String("Id")).toString(), attributes.value(QLatin1String("Type")).toString(),
                 target.startsWith(QLatin1Char('/'))
                     ? target.mid(1)
                     : QDir::cleanPath(folder.isEmpty() ? target : folder + QLatin1Char('/') + target)});
        }
        xml.skipCurrentElement();
    }
    workbook.checkXml(xml, relsPart);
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

// The relationship id of the workbook's first sheet, the first tab.
QString firstSheetId(const Workbook &workbook, const QString &part)
{
    QXmlStreamReader xml(workbook.read(part));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("sheet"))
            continue;
        // r:id, whatever the prefix; sheetId is another attribute, without a namespace.
        for (const QXmlStreamAttribute &attribute : xml.attributes()) {
            if (attribute.name() == QLatin1String("id") && attribute.namespaceUri().endsWith(relationshipsNamespaceEnd))
                return attribute.value().toString();
        }
        return QString();
    }
    workbook.checkXml(xml, part);
    return QString();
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
    return text;
}

QStringList readSharedStrings(const Workbook &workbook, const QString &part)
{
    QStringList strings;
    if (part.isEmpty() || !workbook.has(part))
        return strings;
    QXmlStreamReader xml(workbook.read(part));
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
            strings.append(readText(xml));
    }
    workbook.checkXml(xml, part);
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

// A number as written in <v>: a whole one as its digits, exactly (Excel may write 6281234567890
// as 6.2812345678899998E+12); others, and whole ones beyond a double's exact integers, as written.
QString numberText(const QString &written)
{
    int digits = written.startsWith(QLatin1Char('-')) ? 1 : 0;
    while (digits < written.size() && written[digits].isDigit())
        ++digits;
    if (digits == written.size())
        return written;
    bool ok = false;
    const double value = written.toDouble(&ok);
    if (ok && std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9007199254740992.0)
        return QString::number(qint64(value));
    return written;
}

enum class CellType { Number, SharedString, InlineString, Boolean, Text };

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

CellRows readSheet(const Workbook &workbook, const QString &part, const QStringList &sharedStrings)
{
    CellRows rows;
    QStringList row;
    qint64 gapCells = 0;
    int nextColumn = 0;
    bool inSheetData = false;
    QXmlStreamReader xml(workbook.read(part));
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == QLatin1String("sheetData")) {
                inSheetData = false;
            } else if (inSheetData && xml.name() == QLatin1String("row")) {
                if (!isBlankRow(row))
                    rows.append(std::move(row));
                row = QStringList();
                nextColumn = 0;
            }
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("sheetData")) {
            inSheetData = true;
            continue;
        }
        if (!inSheetData || xml.name() != QLatin1String("c"))
            continue;

        int column = nextColumn;
        CellType type = CellType::Number;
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
        }
        nextColumn = column + 1;

        QString value;
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("v"))
                value = xml.readElementText();
            else if (xml.name() == QLatin1String("is"))
                value = readText(xml);
            else
                xml.skipCurrentElement(); // the formula, <f>, and extensions
        }

        QString text;
        switch (type) {
        case CellType::SharedString: {
            bool ok = false;
            const int index = value.toInt(&ok);
            if (!ok || index < 0 || index >= sharedStrings.size())
                workbook.refuse(QStringLiteral("a cell names a shared string it does not hold"));
            text = sharedStrings.at(index);
            break;
        }
        case CellType::Boolean:
            text = value.isEmpty()            ? QString()
                : value == QLatin1String("0") ? QStringLiteral("FALSE")
                                              : QStringLiteral("TRUE");
            break;
        case CellType::Number: text = value.isEmpty() ? value : numberText(value); break;
        case CellType::InlineString:
        case CellType::Text: text = value; break;
        }
        // Only a cell with text widens its row, so empty styled cells far out cost nothing.
        if (text.isEmpty())
            continue;
        if (column >= row.size()) {
            gapCells += column - row.size();
            if (gapCells > maxGapCells)
                workbook.refuse(QStringLiteral("its cells lie too far apart (more than %1 empty cells between them)")
                                    .arg(maxGapCells));
            while (row.size() <= column)
                row.append(QString());
        }
        row[column] = text;
    }
    workbook.checkXml(xml, part);
    return rows;
}

} // namespace

CellRows readXlsxFile(const QString &path)
{
    QFile file(path);
    openNumbersFile(file);
    const QByteArray magic = file.peek(8);
    // Checked before the zip reader sees it, which only warns about what is not a zip.
    if (magic.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        refuse(path, QStringLiteral("it is an Excel 97-2003 workbook (.xls); save it as .xlsx or .csv"));
    if (!magic.startsWith("PK\x03\x04"))
        refuse(path, QStringLiteral("it is not an .xlsx workbook (not a zip archive)"));
    const Workbook workbook(file, path);

    QString workbookPart = targetOfType(readRelationships(workbook, QString()), QLatin1String("officeDocument"));
    if (workbookPart.isEmpty() || !workbook.has(workbookPart))
        workbookPart = QStringLiteral("xl/workbook.xml");
    if (!workbook.has(workbookPart))
        workbook.refuse(QStringLiteral("it is not an .xlsx workbook (it holds no %1)").arg(workbookPart));

    const QVector<Relationship> relationships = readRelationships(workbook, workbookPart);
    const QString sheetId = firstSheetId(workbook, workbookPart);
    QString sheetPart;
    for (const Relationship &relationship : relationships) {
        if (!sheetId.isEmpty() && relationship.id == sheetId)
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
    return readSheet(workbook, sheetPart, readSharedStrings(workbook, sharedStringsPart));
}
