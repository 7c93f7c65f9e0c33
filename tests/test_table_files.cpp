#include "app/recipients/CsvFile.h"
#include "app/recipients/NumbersFile.h"
#include "app/recipients/XlsxFile.h"

#include <QBuffer>
#include <QMap>
#include <QtGui/private/qzipwriter_p.h>
#include <QtTest>

namespace QTest {
template <> char *toString(const CellRows &t)
{
    QStringList lines;
    for (const QStringList &cells : t)
        lines << QLatin1Char('[') + cells.join(QStringLiteral("|")) + QLatin1Char(']');
    return qstrdup(lines.join(QLatin1Char(' ')).toUtf8().constData());
}
} // namespace QTest

// Phone lists as operators keep them: CSV files from Excel and editors, and .xlsx workbooks,
// read into the same rows of cells.
class TestTableFiles : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    QTextCodec *systemCodec = QTextCodec::codecForLocale();

    QString write(const QString &name, const QByteArray &bytes)
    {
        QString path = folder.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    static QByteArray zip(const QMap<QString, QByteArray> &parts)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QZipWriter writer(&buffer);
        for (auto part = parts.begin(); part != parts.end(); ++part)
            writer.addFile(part.key(), part.value());
        writer.close();
        return buffer.data();
    }

    // Makes the zip's index claim another unpacked size for a part, as a crafted file can.
    static QByteArray claimSize(QByteArray zipBytes, const QByteArray &part, quint32 size)
    {
        for (int at = zipBytes.indexOf("PK\x01\x02"); at >= 0; at = zipBytes.indexOf("PK\x01\x02", at + 4)) {
            if (zipBytes.mid(at + 46, part.size()) == part) {
                for (int i = 0; i < 4; ++i)
                    zipBytes[at + 24 + i] = char(size >> (8 * i));
                return zipBytes;
            }
        }
        qFatal("no %s in the zip", part.constData());
    }

    static QByteArray utf16le(const QString &text)
    {
        QByteArray bytes("\xFF\xFE");
        for (const QChar c : text)
            bytes += QByteArray{} + char(c.unicode() & 0xFF) + char(c.unicode() >> 8);
        return bytes;
    }

    // The parts of a workbook as Excel writes them; its first tab is the sheet rId1 names.
    static QMap<QString, QByteArray> workbook(const QByteArray &firstSheetTarget, const QByteArray &firstSheetData,
                                              const QByteArray &otherSheetData)
    {
        const QByteArray firstPart = firstSheetTarget.mid(firstSheetTarget.lastIndexOf('/') + 1);
        const QByteArray otherPart = firstPart == "sheet1.xml" ? "sheet2.xml" : "sheet1.xml";
        // The parts are written here with ' around attributes, Excel's " once they are filled in.
        const auto xml = [&](QByteArray text) {
            return text.prepend("<?xml version='1.0' encoding='UTF-8' standalone='yes'?>\r\n")
                .replace('\'', '"')
                .replace("$main", "http://schemas.openxmlformats.org/spreadsheetml/2006/main")
                .replace("$rels", "http://schemas.openxmlformats.org/officeDocument/2006/relationships")
                .replace("$package", "http://schemas.openxmlformats.org/package/2006")
                .replace("$type", "application/vnd.openxmlformats-officedocument.spreadsheetml")
                .replace("$first", firstSheetTarget)
                .replace("$other", otherPart);
        };
        const auto sheet = [&](const QByteArray &rows) {
            return xml("<worksheet xmlns='$main' xmlns:r='$rels'><dimension ref='A1:D9'/><sheetViews>"
                       "<sheetView tabSelected='1' workbookViewId='0'/></sheetViews>"
                       "<sheetFormatPr defaultRowHeight='15'/><cols><col min='1' max='1' width='20'/></cols>"
                       "<sheetData>"
                       + rows
                       + "</sheetData><pageMargins left='0.7' right='0.7' top='0.75' bottom='0.75'/></worksheet>");
        };
        return {
            {"[Content_Types].xml",
             xml("<Types xmlns='$package/content-types'>"
                 "<Default Extension='rels' ContentType='application/vnd.openxmlformats-package.relationships+xml'/>"
                 "<Default Extension='xml' ContentType='application/xml'/>"
                 "<Override PartName='/xl/workbook.xml' ContentType='$type.sheet.main+xml'/>"
                 "<Override PartName='/xl/worksheets/sheet1.xml' ContentType='$type.worksheet+xml'/>"
                 "<Override PartName='/xl/worksheets/sheet2.xml' ContentType='$type.worksheet+xml'/>"
                 "<Override PartName='/xl/sharedStrings.xml' ContentType='$type.sharedStrings+xml'/></Types>")},
            {"_rels/.rels",
             xml("<Relationships xmlns='$package/relationships'>"
                 "<Relationship Id='rId3' Type='$rels/extended-properties' Target='docProps/app.xml'/>"
                 "<Relationship Id='rId1' Type='$rels/officeDocument' Target='xl/workbook.xml'/></Relationships>")},
            {"xl/workbook.xml",
             xml("<workbook xmlns='$main' xmlns:r='$rels'><fileVersion appName='xl' lastEdited='7'/>"
                 "<bookViews><workbookView activeTab='0'/></bookViews><sheets>"
                 "<sheet name='Kontak' sheetId='1' r:id='rId1'/><sheet name='Lama' sheetId='2' r:id='rId2'/>"
                 "</sheets><calcPr calcId='191029'/></workbook>")},
            // Excel lists the relationships in no particular order.
            {"xl/_rels/workbook.xml.rels",
             xml("<Relationships xmlns='$package/relationships'>"
                 "<Relationship Id='rId3' Type='$rels/theme' Target='theme/theme1.xml'/>"
                 "<Relationship Id='rId2' Type='$rels/worksheet' Target='worksheets/$other'/>"
                 "<Relationship Id='rId1' Type='$rels/worksheet' Target='$first'/>"
                 "<Relationship Id='rId5' Type='$rels/sharedStrings' Target='sharedStrings.xml'/></Relationships>")},
            {"xl/sharedStrings.xml",
             xml("<sst xmlns='$main' count='6' uniqueCount='5'><si><t>Nama</t></si>"
                 "<si><t>No HP</t></si><si><t>Budi</t></si>"
                 "<si><r><rPr><b/><sz val='11'/></rPr><t>Siti</t></r>"
                 "<r><rPr><sz val='11'/></rPr><t xml:space='preserve'> Rahma</t></r></si>"
                 "<si><t>宮本</t><rPh sb='0' eb='2'><t>ミヤモト</t></rPh><phoneticPr fontId='1'/></si></sst>")},
            {"xl/worksheets/" + firstPart, sheet(firstSheetData)},
            {"xl/worksheets/" + otherPart, sheet(otherSheetData)},
        };
    }

    // The rows of the operator's list, and what they read as.
    static QByteArray listRows()
    {
        return "<row r='1' spans='1:2'><c r='A1' t='s'><v>0</v></c><c r='B1' t='s'><v>1</v></c></row>"
               "<row r='2' spans='1:2'><c r='A2' t='s'><v>2</v></c><c r='B2'><v>6281234567890</v></c></row>"
               "<row r='3' spans='1:2'><c r='B3'><v>6.2898765432099998E+12</v></c></row>"
               "<row r='4' spans='1:2'><c r='A4' t='inlineStr'><is><t>Dewi</t></is></c>"
               "<c r='B4' s='1'><v>6281122334455</v></c></row>"
               "<row r='5'><c r='A5' t='s'><v>3</v></c><c r='B5' t='str'><f>'62'&amp;'811'</f><v>62811</v></c></row>"
               "<row r='6'><c r='A6' t='s'><v>4</v></c><c r='B6'><v>1.5</v></c><c r='C6' t='b'><v>1</v></c></row>"
               "<row r='7' s='2' customFormat='1'><c r='A7' s='2'/><c r='B7' s='2'/></row>"
               "<row r='9'><c r='D9'><v>628999</v></c></row>"
               "<row><c t='inlineStr'><is><t>Eko</t></is></c><c><v>6285</v></c></row>";
    }

    static CellRows listCells()
    {
        return {{"Nama", "No HP"},       {"Budi", "6281234567890"},
                {"", "6289876543210"},   {"Dewi", "6281122334455"},
                {"Siti Rahma", "62811"}, {QString::fromUtf8("宮本"), "1.5", "TRUE"},
                {"", "", "", "628999"},  {"Eko", "6285"}};
    }

    static QByteArray otherRows()
    {
        return "<row r='1'><c r='A1' t='inlineStr'><is><t>not this sheet</t></is></c></row>";
    }

    // A list in one CSV dialect: separator s, record end e, a line break inside a quoted cell b.
    static QString csvText(QChar s, const QString &e, const QString &b)
    {
        return QStringLiteral("Nama{s}No HP{e}"
                              "\"Budi{s} S.Kom\"{s} 6281234567890 {e}"
                              "\"Siti \"\"Ani\"\" Zo\u00EB\"{s}6289876543210{e}"
                              "{e}"
                              "\"Dewi{b}baris dua\"{s}6281122334455{e}")
            .replace(QLatin1String("{s}"), s)
            .replace(QLatin1String("{e}"), e)
            .replace(QLatin1String("{b}"), b);
    }

    static CellRows csvCells(QChar s, const QString &b)
    {
        return {{"Nama", "No HP"},
                {QStringLiteral("Budi%1 S.Kom").arg(s), "6281234567890"},
                {QString::fromUtf8("Siti \"Ani\" Zoë"), "6289876543210"},
                {"Dewi" + b + "baris dua", "6281122334455"}};
    }

private slots:
    // Files without a byte order mark are read in the system's encoding; these are in UTF-8.
    void initTestCase() { QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8")); }
    void cleanupTestCase() { QTextCodec::setCodecForLocale(systemCodec); }

    void readsCsvDialects_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<CellRows>("rows");
        const QString lf = QStringLiteral("\n"), crlf = QStringLiteral("\r\n");
        const QChar comma = QLatin1Char(','), semicolon = QLatin1Char(';'), tab = QLatin1Char('\t');
        // clang-format off
        QTest::addRow("comma, LF") << csvText(comma, lf, lf).toUtf8() << csvCells(comma, lf);
        QTest::addRow("semicolon, CR LF, as Excel writes under an Indonesian locale")
            << csvText(semicolon, crlf, lf).toUtf8() << csvCells(semicolon, lf);
        QTest::addRow("tab, CR LF inside quotes") << csvText(tab, lf, crlf).toUtf8() << csvCells(tab, crlf);
        QTest::addRow("comma, CR line ends") << csvText(comma, "\r", lf).toUtf8() << csvCells(comma, lf);
        QTest::addRow("UTF-8 with BOM") << "\xEF\xBB\xBF" + csvText(semicolon, crlf, lf).toUtf8()
                                        << csvCells(semicolon, lf);
        QTest::addRow("UTF-16 LE with BOM, tabs (Excel's Unicode Text)") << utf16le(csvText(tab, crlf, lf))
                                                                        << csvCells(tab, lf);
        QTest::addRow("last line without a line end") << csvText(comma, lf, lf).chopped(1).toUtf8()
                                                      << csvCells(comma, lf);
        QTest::addRow("one column, blank lines") << QByteArray("Nomor\r\n6281\r\n\r\n  \r\n 6282 \r\n\r\n")
                                                 << CellRows{{"Nomor"}, {"6281"}, {"6282"}};
        // clang-format on
    }

    void readsCsvDialects()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(CellRows, rows);
        QCOMPARE(readCsvFile(write(QStringLiteral("list.csv"), bytes)), rows);
    }

    void parsesCsvEdges_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<CellRows>("rows");
        // clang-format off
        QTest::addRow("a stray quote is a character; the lines after it are read")
            << "Nama,No\n\"Budi,6281\nSiti,6282\n" << CellRows{{"Nama", "No"}, {"\"Budi", "6281"}, {"Siti", "6282"}};
        QTest::addRow("an unclosed quote in the last cell keeps its text")
            << "Nama,No\nBudi,\"6281" << CellRows{{"Nama", "No"}, {"Budi", "\"6281"}};
        QTest::addRow("title line, then a semicolon table with decimal commas")
            << "Daftar kontak\nNama;Saldo\nBudi;1,5\nSiti;2,5\n"
            << CellRows{{"Daftar kontak"}, {"Nama", "Saldo"}, {"Budi", "1,5"}, {"Siti", "2,5"}};
        QTest::addRow("commas inside quotes do not make the separator")
            << "\"a,b,c\";1\n\"d,e,f\";2\n" << CellRows{{"a,b,c", "1"}, {"d,e,f", "2"}};
        QTest::addRow("rows of empty cells are left out")
            << "a,b\n,\n , \n\"\",\"\"\nc,d" << CellRows{{"a", "b"}, {"c", "d"}};
        QTest::addRow("empty cells keep the columns") << "a,,c\n,b,\n" << CellRows{{"a", "", "c"}, {"", "b", ""}};
        QTest::addRow("text after a closing quote is kept") << "\"Budi\" S.Kom ,628\n"
                                                            << CellRows{{"Budi S.Kom", "628"}};
        QTest::addRow("blanks inside quotes are kept") << "\" 62 \",x\n" << CellRows{{" 62 ", "x"}};
        QTest::addRow("empty") << "" << CellRows{};
        // clang-format on
    }

    void parsesCsvEdges()
    {
        QFETCH(QString, text);
        QFETCH(CellRows, rows);
        QCOMPARE(parseCsv(text), rows);
    }

    void readsWorkbook_data()
    {
        QTest::addColumn<QByteArray>("firstSheetTarget");
        // clang-format off
        QTest::addRow("as Excel writes it") << QByteArray("worksheets/sheet1.xml");
        QTest::addRow("tabs moved: the first is sheet2.xml") << QByteArray("worksheets/sheet2.xml");
        QTest::addRow("target from the package's root") << QByteArray("/xl/worksheets/sheet1.xml");
        // clang-format on
    }

    void readsWorkbook()
    {
        QFETCH(QByteArray, firstSheetTarget);
        const QString path = write(QStringLiteral("list.xlsx"),
                                   zip(workbook(firstSheetTarget, listRows(), otherRows())));
        QCOMPARE(readXlsxFile(path), listCells());
    }

    void refusesWorkbook_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("cause");
        const QByteArray excelBook = zip(workbook("worksheets/sheet1.xml", listRows(), otherRows()));
        auto damaged = workbook("worksheets/sheet1.xml", listRows(), otherRows());
        damaged["xl/worksheets/sheet1.xml"].chop(40);
        auto farColumn = workbook("worksheets/sheet1.xml", "<row r='1'><c r='XFE1'><v>1</v></c></row>", {});
        // One cell a row, in the last column: each row's few bytes of XML would take 128 KB.
        QByteArray wideRows;
        for (int row = 1; row <= 300; ++row)
            wideRows += QByteArray("<row><c r='XFD#'><v>1</v></c></row>").replace("#", QByteArray::number(row));
        auto wide = workbook("worksheets/sheet1.xml", wideRows, {});
        QDir(folder.path()).mkdir(QStringLiteral("folder.xlsx"));

        // clang-format off
        QTest::addRow("missing") << folder.filePath("missing.xlsx") << "Cannot open";
        QTest::addRow("a folder") << folder.filePath("folder.xlsx") << "is a folder";
        QTest::addRow("a CSV named .xlsx") << write("csv.xlsx", "Nama,No\nBudi,6281\n") << "not a zip archive";
        QTest::addRow("an Excel 97-2003 workbook")
            << write("old.xlsx", QByteArray::fromHex("d0cf11e0a1b11ae1000000000000000000")) << ".xls";
        QTest::addRow("a zip without a workbook") << write("photos.xlsx", zip({{"photo.txt", "not a workbook"}}))
                                                  << "holds no xl/workbook.xml";
        QTest::addRow("a damaged sheet") << write("damaged.xlsx", zip(damaged)) << "damaged";
        QTest::addRow("a part claiming 300 MB") << write("huge.xlsx", claimSize(excelBook, "xl/worksheets/sheet1.xml", 300u << 20))
                                                << "more than the 256 MB";
        QTest::addRow("a cell beyond column XFD") << write("far.xlsx", zip(farColumn)) << "XFE1";
        QTest::addRow("cells far apart, in column XFD") << write("wide.xlsx", zip(wide)) << "more than 4194304 empty cells";
        // clang-format on
    }

    void refusesWorkbook()
    {
        QFETCH(QString, path);
        QFETCH(QString, cause);
        try {
            const CellRows rows = readXlsxFile(path);
            QFAIL(qPrintable(QStringLiteral("read %1 rows").arg(rows.size())));
        } catch (const NumbersFileError &error) {
            const QString message = QString::fromStdString(error.what());
            QVERIFY2(message.contains(cause), qPrintable(message));
            QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
        }
    }
};

QTEST_APPLESS_MAIN(TestTableFiles)
#include "test_table_files.moc"
