#include "ZipBytes.h"

#include "app/recipients/CsvFile.h"
#include "app/recipients/ListFile.h"
#include "app/recipients/NumbersFile.h"
#include "app/recipients/RecipientTable.h"
#include "app/recipients/XlsxFile.h"

#include <QMap>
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
        QVector<QPair<QString, QByteArray>> entries;
        for (auto part = parts.begin(); part != parts.end(); ++part)
            entries.append({part.key(), part.value()});
        return zipOf(entries);
    }

    // Makes the zip claim another unpacked size for a part, in its local header and its index,
    // as a crafted file can.
    static QByteArray claimSize(QByteArray zipBytes, const QByteArray &part, quint32 size)
    {
        const auto claim = [&](const char *signature, int nameAt, int sizeAt) {
            for (int at = zipBytes.indexOf(signature); at >= 0; at = zipBytes.indexOf(signature, at + 4)) {
                if (zipBytes.mid(at + nameAt, part.size()) == part) {
                    for (int i = 0; i < 4; ++i)
                        zipBytes[at + sizeAt + i] = char(size >> (8 * i));
                    return;
                }
            }
            qFatal("no %s in the zip", part.constData());
        };
        claim("PK\x03\x04", 30, 22);
        claim("PK\x01\x02", 46, 24);
        return zipBytes;
    }

    static QByteArray utf16le(const QString &text)
    {
        QByteArray bytes("\xFF\xFE");
        for (const QChar c : text)
            bytes += QByteArray{} + char(c.unicode() & 0xFF) + char(c.unicode() >> 8);
        return bytes;
    }

    // A workbook as Excel writes it, with two tabs: the first (rId1) and another.
    struct Book {
        QByteArray firstRows; // the <sheetData> of the first tab
        QByteArray otherRows;
        QByteArray firstSheetTarget = "worksheets/sheet1.xml";
        QByteArray firstState = "visible"; // hidden, veryHidden
        QByteArray otherState = "visible";
        bool date1904 = false;
    };

    // The cell styles of the workbooks: 0 General, 1 "0" and 2 "@" (which read as General too),
    // then one a number format: built-in ids, then the workbook's own codes (numFmts).
    static QByteArray styles()
    {
        static const QList<QByteArray> custom{
            "[$-421]dd/mm/yyyy;@", "yyyy-mm-dd hh:mm", "mm:ss", "#,##0",     "0.0%", "0.00", "&quot;Rp&quot;#,##0",
            "d\\-mmm\\-yy",        "000000000000",     "00000", "#,##0.000", "0.0",  "0.0#", "#.00"};
        QByteArray numFmts, xfs;
        for (int k = 0; k < custom.size(); ++k)
            numFmts += "<numFmt numFmtId='" + QByteArray::number(164 + k) + "' formatCode='" + custom[k] + "'/>";
        QList<int> ids{0, 1, 49, 14, 22, 20, 9, 10, 3, 4, 2};
        for (int k = 0; k < custom.size(); ++k)
            ids << 164 + k;
        for (const int id : ids)
            xfs += "<xf numFmtId='" + QByteArray::number(id) + "' fontId='0' fillId='0' borderId='0' xfId='0'"
                + (id ? " applyNumberFormat='1'" : "") + "/>";
        return "<styleSheet xmlns='$main'><numFmts count='" + QByteArray::number(custom.size()) + "'>" + numFmts
            + "</numFmts><fonts count='1'><font><sz val='11'/></font></fonts>"
              "<cellStyleXfs count='1'><xf numFmtId='14' fontId='0' fillId='0' borderId='0'/></cellStyleXfs>"
              "<cellXfs count='"
            + QByteArray::number(ids.size()) + "'>" + xfs
            + "</cellXfs><cellStyles count='1'><cellStyle name='Normal' xfId='0' builtinId='0'/></cellStyles>"
              "</styleSheet>";
    }

    static QMap<QString, QByteArray> workbook(const Book &book)
    {
        const QByteArray firstPart = book.firstSheetTarget.mid(book.firstSheetTarget.lastIndexOf('/') + 1);
        const QByteArray otherPart = firstPart == "sheet1.xml" ? "sheet2.xml" : "sheet1.xml";
        // The parts are written here with ' around attributes, Excel's " once they are filled in.
        const auto xml = [&](QByteArray text) {
            return text.prepend("<?xml version='1.0' encoding='UTF-8' standalone='yes'?>\r\n")
                .replace('\'', '"')
                .replace("$main", "http://schemas.openxmlformats.org/spreadsheetml/2006/main")
                .replace("$rels", "http://schemas.openxmlformats.org/officeDocument/2006/relationships")
                .replace("$package", "http://schemas.openxmlformats.org/package/2006")
                .replace("$type", "application/vnd.openxmlformats-officedocument.spreadsheetml")
                .replace("$first", book.firstSheetTarget)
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
        const auto state = [](const QByteArray &value) {
            return value == "visible" ? QByteArray() : " state='" + value + "'";
        };
        return {
            {"[Content_Types].xml",
             xml("<Types xmlns='$package/content-types'>"
                 "<Default Extension='rels' ContentType='application/vnd.openxmlformats-package.relationships+xml'/>"
                 "<Default Extension='xml' ContentType='application/xml'/>"
                 "<Override PartName='/xl/workbook.xml' ContentType='$type.sheet.main+xml'/>"
                 "<Override PartName='/xl/worksheets/sheet1.xml' ContentType='$type.worksheet+xml'/>"
                 "<Override PartName='/xl/worksheets/sheet2.xml' ContentType='$type.worksheet+xml'/>"
                 "<Override PartName='/xl/styles.xml' ContentType='$type.styles+xml'/>"
                 "<Override PartName='/xl/sharedStrings.xml' ContentType='$type.sharedStrings+xml'/></Types>")},
            {"_rels/.rels",
             xml("<Relationships xmlns='$package/relationships'>"
                 "<Relationship Id='rId3' Type='$rels/extended-properties' Target='docProps/app.xml'/>"
                 "<Relationship Id='rId1' Type='$rels/officeDocument' Target='xl/workbook.xml'/></Relationships>")},
            {"xl/workbook.xml",
             xml("<workbook xmlns='$main' xmlns:r='$rels'><fileVersion appName='xl' lastEdited='7'/>"
                 + QByteArray(book.date1904 ? "<workbookPr date1904='1'/>"
                                            : "<workbookPr defaultThemeVersion='166925'/>")
                 + "<bookViews><workbookView activeTab='0'/></bookViews><sheets>"
                   "<sheet name='Kontak' sheetId='1'"
                 + state(book.firstState) + " r:id='rId1'/><sheet name='Lama' sheetId='2'" + state(book.otherState)
                 + " r:id='rId2'/></sheets><calcPr calcId='191029'/></workbook>")},
            // Excel lists the relationships in no particular order.
            {"xl/_rels/workbook.xml.rels",
             xml("<Relationships xmlns='$package/relationships'>"
                 "<Relationship Id='rId3' Type='$rels/theme' Target='theme/theme1.xml'/>"
                 "<Relationship Id='rId2' Type='$rels/worksheet' Target='worksheets/$other'/>"
                 "<Relationship Id='rId4' Type='$rels/styles' Target='styles.xml'/>"
                 "<Relationship Id='rId1' Type='$rels/worksheet' Target='$first'/>"
                 "<Relationship Id='rId5' Type='$rels/sharedStrings' Target='sharedStrings.xml'/></Relationships>")},
            {"xl/styles.xml", xml(styles())},
            {"xl/sharedStrings.xml",
             xml("<sst xmlns='$main' count='9' uniqueCount='8'><si><t>Nama</t></si>"
                 "<si><t>No HP</t></si><si><t>Budi</t></si>"
                 "<si><r><rPr><b/><sz val='11'/></rPr><t>Siti</t></r>"
                 "<r><rPr><sz val='11'/></rPr><t xml:space='preserve'> Rahma</t></r></si>"
                 "<si><t>宮本</t><rPh sb='0' eb='2'><t>ミヤモト</t></rPh><phoneticPr fontId='1'/></si>"
                 "<si><r><t>Jl. Merdeka_x000D_</t></r><r><t>\nBandung</t></r></si>"
                 "<si><t xml:space='preserve'> </t></si><si><t/></si></sst>")},
            {"xl/worksheets/" + firstPart, sheet(book.firstRows)},
            {"xl/worksheets/" + otherPart, sheet(book.otherRows)},
        };
    }

    static QMap<QString, QByteArray> workbook(const QByteArray &firstSheetTarget, const QByteArray &firstRows,
                                              const QByteArray &otherRows)
    {
        Book book;
        book.firstSheetTarget = firstSheetTarget;
        book.firstRows = firstRows;
        book.otherRows = otherRows;
        return workbook(book);
    }

    // The first sheet of a workbook of one row, the given cells.
    static QByteArray oneRowBook(const QByteArray &cells, bool date1904 = false)
    {
        Book book;
        book.firstRows = "<row r='1'>" + cells + "</row>";
        book.date1904 = date1904;
        return zip(workbook(book));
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

    // 1.5 is a General cell's: it reads with the system's decimal point.
    static CellRows listCells()
    {
        const QString fraction = QLatin1Char('1') + QLocale::system().decimalPoint() + QLatin1Char('5');
        return {{"Nama", "No HP"},       {"Budi", "6281234567890"},
                {"", "6289876543210"},   {"Dewi", "6281122334455"},
                {"Siti Rahma", "62811"}, {QString::fromUtf8("宮本"), fraction, "TRUE"},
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

    // A CSV is decoded as a text file is; the rule that matters most for Excel's "CSV UTF-8",
    // which has no byte order mark, under a Windows code page.
    void decodesCsvWithoutMark_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("system");
        // clang-format off
        QTest::addRow("UTF-8, Windows code page") << QByteArray("Nama;No HP\r\nJos\xC3\xA9;6281234567890\r\n")
                                                  << QByteArray("windows-1252");
        QTest::addRow("Windows-1252, not UTF-8") << QByteArray("Nama;No HP\r\nJos\xE9;6281234567890\r\n")
                                                 << QByteArray("windows-1252");
        QTest::addRow("Latin-1, not UTF-8") << QByteArray("Nama;No HP\nJos\xE9;6281234567890\n") << QByteArray("ISO-8859-1");
        // clang-format on
    }

    void decodesCsvWithoutMark()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, system);
        QTextCodec::setCodecForLocale(QTextCodec::codecForName(system));
        const CellRows rows = readCsvFile(write(QStringLiteral("list.csv"), bytes));
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
        QCOMPARE(rows, (CellRows{{"Nama", "No HP"}, {QString::fromUtf8("José"), "6281234567890"}}));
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
        QTest::addColumn<QString>("fileName");
        // clang-format off
        QTest::addRow("as Excel writes it") << QByteArray("worksheets/sheet1.xml") << "list.xlsx";
        QTest::addRow("tabs moved: the first is sheet2.xml") << QByteArray("worksheets/sheet2.xml") << "list.xlsx";
        QTest::addRow("target from the package's root") << QByteArray("/xl/worksheets/sheet1.xml") << "list.xlsx";
        QTest::addRow("a name beyond the code page") << QByteArray("worksheets/sheet1.xml")
                                                     << QString::fromUtf8("Ñandú 日本.xlsx");
        // clang-format on
    }

    void readsWorkbook()
    {
        QFETCH(QByteArray, firstSheetTarget);
        QFETCH(QString, fileName);
        const QString path = write(fileName, zip(workbook(firstSheetTarget, listRows(), otherRows())));
        const CellTable table = readXlsxFile(path);
        QCOMPARE(table.rows, listCells());
        QCOMPARE(table.notes, QStringList());
    }

    // A number cell reads as Excel shows it in the system's locale. The expected texts name the
    // locale's parts: {g} its group separator, {d} its decimal point, {%} its percent sign,
    // {date yyyy-MM-dd} and {time HH:mm} its short forms; underIndonesianLocale() shows them
    // written out. CTest runs this suite under the C locale and under id_ID.
    void showsNumberFormats_data()
    {
        QTest::addColumn<QByteArray>("cell");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<QString>("shown");
        const auto c = [](int style, const char *value) {
            return "<c r='A1' s='" + QByteArray::number(style) + "'><v>" + value + "</v></c>";
        };
        // clang-format off
        QTest::addRow("phone, General") << c(0, "6281234567890") << false << "6281234567890";
        QTest::addRow("phone, as Excel may write it") << c(0, "6.2812345678899998E+12") << false << "6281234567890";
        QTest::addRow("phone, number format 0") << c(1, "6281234567890") << false << "6281234567890";
        QTest::addRow("phone, text format @") << c(2, "6281234567890") << false << "6281234567890";
        QTest::addRow("a fraction, General") << c(0, "1.5") << false << "1{d}5";
        // General shows a fraction in 11 characters at most, rounded: no binary noise.
        QTest::addRow("a formula's saved value, General") << c(0, "0.30000000000000004") << false << "0{d}3";
        QTest::addRow("General has no groups") << c(0, "1500.5") << false << "1500{d}5";
        QTest::addRow("General, a negative fraction") << c(0, "-0.125") << false << "-0{d}125";
        QTest::addRow("General, rounded to 11 characters") << c(0, "3.1415926535897931") << false << "3{d}141592654";
        QTest::addRow("General, rounded up to a whole number") << c(0, "99.999999999000006") << false << "100";
        QTest::addRow("General, 11 digits before the point") << c(0, "62812345678.5") << false << "62812345679";
        QTest::addRow("General, rounded up past 11 digits") << c(0, "99999999999.7") << false << "1E+11";
        QTest::addRow("General, a fraction too large for 11 characters")
            << c(0, "123456789012.5") << false << "1{d}23457E+11";
        QTest::addRow("General, a small fraction") << c(0, "1.2345E-05") << false << "1{d}2345E-05";
        QTest::addRow("a fraction, 0.00") << c(10, "1.5") << false << "1{d}50";
        QTest::addRow("a fraction, own 0.00") << c(16, "1.5") << false << "1{d}50";
        // Rounded as Excel rounds its 15 digits, half away from zero: 1.005 is 1.00499… in binary.
        QTest::addRow("0.00 rounds the number Excel holds") << c(10, "1.005") << false << "1{d}01";
        QTest::addRow("0.0 rounds a negative away from zero") << c(22, "-0.25") << false << "-0{d}3";
        QTest::addRow("number format 0 rounds a fraction") << c(1, "2.5") << false << "3";
        // Excel drops the leading 0 of 0812… typed into a number cell; this format shows it again.
        QTest::addRow("a dropped 0, 000000000000") << c(19, "81234567890") << false << "081234567890";
        QTest::addRow("00000") << c(20, "123") << false << "00123";
        QTest::addRow("#,##0.000") << c(21, "1234.5") << false << "1{g}234{d}500";
        QTest::addRow("0.0#, a second decimal only when it counts") << c(23, "2.5") << false << "2{d}5";
        QTest::addRow("0.0#, rounded to two") << c(23, "2.125") << false << "2{d}13";
        QTest::addRow("#.00 shows no 0 before the point") << c(24, "0.5") << false << "{d}50";
        QTest::addRow("00000 of a number beyond a double's digits: as written")
            << c(20, "62812345678901234567") << false << "62812345678901234567";
        QTest::addRow("a currency: general") << c(17, "1500000") << false << "1500000";
        QTest::addRow("short date, 14") << c(3, "45306") << false << "{date 2024-01-15}";
        QTest::addRow("date and time, 22") << c(4, "45306.604166666664") << false << "{date 2024-01-15} {time 14:30}";
        QTest::addRow("time, 20") << c(5, "0.60416666666666663") << false << "{time 14:30}";
        QTest::addRow("time of a date, 20") << c(5, "45306.604166666664") << false << "{time 14:30}";
        QTest::addRow("own date with locale tag") << c(11, "45306") << false << "{date 2024-01-15}";
        QTest::addRow("own date and time") << c(12, "45306.75") << false << "{date 2024-01-15} {time 18:00}";
        QTest::addRow("own minutes and seconds: a time") << c(13, "0.25") << false << "{time 06:00}";
        QTest::addRow("own date with escaped separators") << c(18, "45306") << false << "{date 2024-01-15}";
        QTest::addRow("the 1904 date system") << c(3, "45306") << true << "{date 2028-01-16}";
        QTest::addRow("the day after Excel's 29 February 1900") << c(3, "61") << false << "{date 1900-03-01}";
        QTest::addRow("the day before it") << c(3, "59") << false << "{date 1900-02-28}";
        QTest::addRow("Excel's 29 February 1900, no date") << c(3, "60") << false << "60";
        QTest::addRow("a negative date: general") << c(3, "-1") << false << "-1";
        QTest::addRow("a date beyond 9999: general") << c(3, "6281234567890") << false << "6281234567890";
        QTest::addRow("0%%") << c(6, "0.15") << false << "15{%}";
        QTest::addRow("0.00%%") << c(7, "0.125") << false << "12{d}50{%}";
        QTest::addRow("own 0.0%%") << c(15, "0.1234") << false << "12{d}3{%}";
        QTest::addRow("0%% has no groups") << c(6, "12.5") << false << "1250{%}";
        QTest::addRow("#,##0") << c(8, "1500000") << false << "1{g}500{g}000";
        QTest::addRow("#,##0 rounds") << c(8, "1499999.6") << false << "1{g}500{g}000";
        QTest::addRow("#,##0.00") << c(9, "1234567.891") << false << "1{g}234{g}567{d}89";
        QTest::addRow("own #,##0") << c(14, "-1500000") << false << "-1{g}500{g}000";
        QTest::addRow("a formula's value, as a date")
            << QByteArray("<c r='A1' s='3'><f>TODAY()</f><v>45306</v></c>") << false << "{date 2024-01-15}";
        // clang-format on
    }

    void showsNumberFormats()
    {
        QFETCH(QByteArray, cell);
        QFETCH(bool, date1904);
        QFETCH(QString, shown);
        const QLocale locale = QLocale::system();
        static const QRegularExpression part(QStringLiteral("\\{(date|time) ([^}]+)\\}"));
        for (QRegularExpressionMatch match = part.match(shown); match.hasMatch(); match = part.match(shown)) {
            const QString value = match.captured(2);
            shown.replace(match.capturedStart(), match.capturedLength(),
                          match.captured(1) == QLatin1String("date")
                              ? locale.toString(QDate::fromString(value, Qt::ISODate), QLocale::ShortFormat)
                              : locale.toString(QTime::fromString(value, Qt::ISODate), QLocale::ShortFormat));
        }
        shown.replace(QLatin1String("{g}"), locale.groupSeparator())
            .replace(QLatin1String("{d}"), locale.decimalPoint())
            .replace(QLatin1String("{%}"), locale.percent());
        const QString path = write(QStringLiteral("formats.xlsx"), oneRowBook(cell, date1904));
        QCOMPARE(readXlsxFile(path).rows, CellRows{{shown}});
    }

    // The forms written out where the list's operators are.
    void underIndonesianLocale()
    {
        if (QLocale::system().name() != QLatin1String("id_ID"))
            QSKIP("runs under id_ID (LC_ALL=id_ID.UTF-8)");
        const QString path = write(QStringLiteral("id.xlsx"),
                                   oneRowBook("<c r='A1' s='8'><v>1500000</v></c><c r='B1' s='9'><v>1234.5</v></c>"
                                              "<c r='C1' s='6'><v>0.15</v></c><c r='D1' s='7'><v>0.125</v></c>"
                                              "<c r='E1'><v>6281234567890</v></c><c r='F1'><v>1500.5</v></c>"
                                              "<c r='G1'><f>0.1+0.2</f><v>0.30000000000000004</v></c>"
                                              "<c r='H1' s='19'><v>81234567890</v></c><c r='I1' s='10'><v>1.5</v></c>"
                                              "<c r='J1' s='21'><v>1234.5</v></c>"));
        QCOMPARE(readXlsxFile(path).rows,
                 (CellRows{{"1.500.000", "1.234,50", "15%", "12,50%", "6281234567890", "1500,5", "0,3", "081234567890",
                            "1,50", "1.234,500"}}));
#ifndef Q_OS_WIN // Windows' own short forms are its locale data's, not CLDR's
        const QString dates = write(
            QStringLiteral("id-dates.xlsx"),
            oneRowBook("<c r='A1' s='3'><v>45306</v></c><c r='B1' s='4'><v>45306.6041666667</v></c>"));
        QCOMPARE(readXlsxFile(dates).rows, (CellRows{{"15/01/24", "15/01/24 14.30"}}));
#endif
    }

    // What a workbook holds beyond plain cells: hidden tabs, formulas, escaped characters.
    void readsWorkbookCases_data()
    {
        QTest::addColumn<QByteArray>("firstState");
        QTest::addColumn<QByteArray>("firstRows");
        QTest::addColumn<QByteArray>("otherRows");
        QTest::addColumn<CellRows>("rows");
        QTest::addColumn<QStringList>("notes");
        const QByteArray header = "<row r='1'><c r='A1' t='s'><v>0</v></c><c r='B1' t='s'><v>1</v></c></row>";
        const QByteArray budi = "<row r='2'><c r='A2' t='s'><v>2</v></c><c r='B2'><v>6281234567890</v></c></row>";
        const auto uncalculated = [](int row) {
            const QByteArray r = QByteArray::number(row);
            return "<row r='" + r + "'><c r='A" + r + "' t='inlineStr'><is><t>Sari " + r + "</t></is></c><c r='B" + r
                + "'><f>B2+" + r + "</f></c></row>";
        };
        QByteArray manyUncalculated = header + budi;
        for (int row = 3; row <= 14; ++row)
            manyUncalculated += uncalculated(row);
        const QString advice = QStringLiteral("open the workbook in Excel and save it again");
        CellRows manyRows{{"Nama", "No HP"}, {"Budi", "6281234567890"}};
        for (int row = 3; row <= 14; ++row)
            manyRows.append({QStringLiteral("Sari %1").arg(row)});
        // clang-format off
        QTest::addRow("a hidden first tab: the next is read")
            << QByteArray("hidden") << QByteArray("<row r='1'><c r='A1'><v>6289999999999</v></c></row>")
            << header + budi << CellRows{{"Nama", "No HP"}, {"Budi", "6281234567890"}} << QStringList{};
        QTest::addRow("a very hidden first tab")
            << QByteArray("veryHidden") << QByteArray("<row r='1'><c r='A1'><v>6289999999999</v></c></row>")
            << header + budi << CellRows{{"Nama", "No HP"}, {"Budi", "6281234567890"}} << QStringList{};
        QTest::addRow("formulas with their values")
            << QByteArray("visible")
            << header + "<row r='2'><c r='A2' t='str'><f>\"Bu\"&amp;\"di\"</f><v>Budi</v></c>"
                        "<c r='B2'><f>6281234567890+0</f><v>6281234567890</v></c></row>"
                        "<row r='3'><c r='A3' t='str'><f>\"\"</f><v></v></c><c r='B3'><f>1</f><v>1</v></c></row>"
            << QByteArray() << CellRows{{"Nama", "No HP"}, {"Budi", "6281234567890"}, {"", "1"}} << QStringList{};
        QTest::addRow("a formula without its value: its row is named")
            << QByteArray("visible") << header + budi + uncalculated(7) << QByteArray()
            << CellRows{{"Nama", "No HP"}, {"Budi", "6281234567890"}, {"Sari 7"}}
            << QStringList{"row 7: a formula Excel has not calculated; " + advice};
        QTest::addRow("a shared formula without its value")
            << QByteArray("visible") << header + budi + "<row r='3'><c r='A3' t='inlineStr'><is><t>Adi</t></is></c>"
                                                        "<c r='B3'><f t='shared' si='0'/></c></row>"
            << QByteArray() << CellRows{{"Nama", "No HP"}, {"Budi", "6281234567890"}, {"Adi"}}
            << QStringList{"row 3: a formula Excel has not calculated; " + advice};
        QTest::addRow("two rows without values")
            << QByteArray("visible") << header + budi + uncalculated(7) + uncalculated(9) << QByteArray()
            << CellRows{{"Nama", "No HP"}, {"Budi", "6281234567890"}, {"Sari 7"}, {"Sari 9"}}
            << QStringList{"rows 7 and 9: formulas Excel has not calculated; " + advice};
        QTest::addRow("many rows without values: ten named, the others counted")
            << QByteArray("visible") << manyUncalculated << QByteArray() << manyRows
            << QStringList{"rows 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 and 2 more: formulas Excel has not calculated; " + advice};
        QTest::addRow("shared strings that are blank: no row of them, no cell after a row's text")
            << QByteArray("visible")
            << header + budi + "<row r='3'><c r='A3' t='s'><v>6</v></c><c r='B3' t='s'><v>7</v></c></row>"
                               "<row r='4'><c r='A4' t='s'><v>2</v></c><c r='B4' t='s'><v>7</v></c></row>"
            << QByteArray() << CellRows{{"Nama", "No HP"}, {"Budi", "6281234567890"}, {"Budi"}} << QStringList{};
        QTest::addRow("escaped characters, shared and inline")
            << QByteArray("visible")
            << QByteArray("<row r='1'><c r='A1' t='s'><v>5</v></c>"
                          "<c r='B1' t='inlineStr'><is><t>_x005F_x000D_ and tab_x0009_</t></is></c>"
                          "<c r='C1' t='inlineStr'><is><t>_xZZZZ_ _x00_ _x0041</t></is></c>"
                          "<c r='D1' t='str'><f>A1</f><v>a_x000A_b</v></c></row>")
            << QByteArray()
            << CellRows{{"Jl. Merdeka\r\nBandung", "_x000D_ and tab\t", "_xZZZZ_ _x00_ _x0041", "a\nb"}}
            << QStringList{};
        // clang-format on
    }

    void readsWorkbookCases()
    {
        QFETCH(QByteArray, firstState);
        QFETCH(QByteArray, firstRows);
        QFETCH(QByteArray, otherRows);
        QFETCH(CellRows, rows);
        QFETCH(QStringList, notes);
        Book book;
        book.firstState = firstState;
        book.firstRows = firstRows;
        book.otherRows = otherRows;
        const CellTable table = readXlsxFile(write(QStringLiteral("cases.xlsx"), zip(workbook(book))));
        QCOMPARE(table.rows, rows);
        QCOMPARE(table.notes, notes);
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
        // A part that says it is 1000 bytes and unpacks to 300 MB of zeros; and one that unpacks to
        // more than it says, but little.
        auto bomb = workbook("worksheets/sheet1.xml", listRows(), otherRows());
        bomb["xl/worksheets/sheet1.xml"] = QByteArray(300 * 1024 * 1024, '\0');
        const QByteArray bombBytes = claimSize(zip(bomb), "xl/worksheets/sheet1.xml", 1000);
        bomb.clear();
        Book allHidden;
        allHidden.firstState = "hidden";
        allHidden.otherState = "veryHidden";
        allHidden.firstRows = listRows();
        QDir(folder.path()).mkdir(QStringLiteral("folder.xlsx"));

        // clang-format off
        QTest::addRow("missing") << folder.filePath("missing.xlsx") << "Cannot open";
        QTest::addRow("a folder") << folder.filePath("folder.xlsx") << "is a folder";
        QTest::addRow("a CSV named .xlsx") << write("csv.xlsx", "Nama,No\nBudi,6281\n") << "not a zip archive";
        QTest::addRow("an Excel 97-2003 workbook")
            << write("old.xlsx", QByteArray::fromHex("d0cf11e0a1b11ae1000000000000000000")) << ".xls";
        QTest::addRow("a cut-off zip") << write("cut.xlsx", excelBook.left(excelBook.size() / 2)) << "not a zip archive";
        QTest::addRow("a zip without a workbook") << write("photos.xlsx", zip({{"photo.txt", "not a workbook"}}))
                                                  << "holds no xl/workbook.xml";
        QTest::addRow("a damaged sheet") << write("damaged.xlsx", zip(damaged)) << "damaged";
        QTest::addRow("a part claiming 300 MB, holding a few KB")
            << write("claims.xlsx", claimSize(excelBook, "xl/worksheets/sheet1.xml", 300u << 20))
            << "xl/worksheets/sheet1.xml is damaged (it unpacks to";
        QTest::addRow("a part unpacking to more than it claims")
            << write("more.xlsx", claimSize(excelBook, "xl/worksheets/sheet1.xml", 100))
            << "where the archive says 100)";
        QTest::addRow("a part claiming 1000 bytes, unpacking to 300 MB")
            << write("bomb.xlsx", bombBytes) << "its part xl/worksheets/sheet1.xml unpacks to more than the 256 MB";
        QTest::addRow("a cell beyond column XFD") << write("far.xlsx", zip(farColumn)) << "XFE1";
        QTest::addRow("cells far apart, in column XFD") << write("wide.xlsx", zip(wide)) << "more than 4194304 empty cells";
        QTest::addRow("a cell naming a shared string beyond the workbook's")
            << write("beyond.xlsx", zip(workbook("worksheets/sheet1.xml", "<row r='1'><c r='A1' t='s'><v>8</v></c></row>", {})))
            << "a cell names a shared string it does not hold";
        QTest::addRow("a cell naming no shared string")
            << write("noindex.xlsx", zip(workbook("worksheets/sheet1.xml", "<row r='1'><c r='A1' t='s'><v>-1</v></c></row>", {})))
            << "a cell names a shared string it does not hold";
        // A cell belongs to a row: one outside any would be filled in where no row is.
        QTest::addRow("a shared string after the last row")
            << write("after.xlsx", zip(workbook("worksheets/sheet1.xml", "<row r='1'><c r='A1' t='s'><v>0</v></c></row>"
                                                                        "<c r='A2' t='s'><v>2</v></c>", {})))
            << "its cell A2 lies outside any row";
        QTest::addRow("a shared string in a sheet without rows")
            << write("rowless.xlsx", zip(workbook("worksheets/sheet1.xml", "<c t='s'><v>2</v></c>", {})))
            << "a cell lies outside any row";
        QTest::addRow("a number between two rows")
            << write("between.xlsx", zip(workbook("worksheets/sheet1.xml", "<row r='1'><c r='A1' t='s'><v>0</v></c></row>"
                                                                          "<c r='B1'><v>6281234567890</v></c>"
                                                                          "<row r='2'><c r='A2' t='s'><v>2</v></c></row>", {})))
            << "its cell B1 lies outside any row";
        // The rows are counted as they are read: a few hundred kilobytes can hold millions.
        QTest::addRow("more than a million rows of shared strings")
            << write("long-rows.xlsx", zip(workbook("worksheets/sheet1.xml", QByteArray("<row><c t='s'><v>2</v></c></row>").repeated(1000001), {})))
            << "\"" + QDir::toNativeSeparators(folder.filePath("long-rows.xlsx"))
                   + "\" holds more than 1,000,000 rows; Quenvara reads at most 1,000,000 rows of a list.";
        QTest::addRow("more than a thousand cells in a row")
            << write("wide-row.xlsx", zip(workbook("worksheets/sheet1.xml", "<row r='1'><c t='s'><v>0</v></c></row><row r='2'>"
                                                                       + QByteArray("<c><v>1</v></c>").repeated(1001) + "</row>", {})))
            << "holds more than 1,000 cells in row 2; Quenvara reads at most 1,000 cells a row.";
        QTest::addRow("every tab hidden") << write("hidden.xlsx", zip(workbook(allHidden))) << "all its sheets are hidden";
        QTest::addRow("an empty first sheet") << write("empty.xlsx", zip(workbook("worksheets/sheet1.xml", {}, listRows())))
                                              << "Nothing to load from";
        QTest::addRow("a first sheet of empty rows")
            << write("blank.xlsx", zip(workbook("worksheets/sheet1.xml", "<row r='1'><c r='A1' s='1'/></row><row r='2'/>", {})))
            << "its first visible sheet, \"Kontak\", has no rows";
        // clang-format on
    }

    void refusesWorkbook()
    {
        QFETCH(QString, path);
        QFETCH(QString, cause);
        try {
            const CellTable table = readXlsxFile(path);
            QFAIL(qPrintable(QStringLiteral("read %1 rows").arg(table.rows.size())));
        } catch (const NumbersFileError &error) {
            const QString message = QString::fromStdString(error.what());
            QVERIFY2(message.contains(cause), qPrintable(message));
            QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
        }
    }

    // A load replaces the list, so a file that holds no entry is refused with its reason; what
    // a reader noted reaches the load's message.
    void loadsListFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("told"); // the load's message, or the refusal's cause
        QTest::addColumn<bool>("refused");
        Book uncalculated;
        uncalculated.firstRows = "<row r='1'><c r='A1' t='s'><v>0</v></c><c r='B1' t='s'><v>1</v></c></row>"
                                 "<row r='2'><c r='A2' t='s'><v>2</v></c><c r='B2'><v>6281234567890</v></c></row>"
                                 "<row r='12'><c r='A12' t='inlineStr'><is><t>Adi</t></is></c>"
                                 "<c r='B12'><f>B2+1</f></c></row>";
        // clang-format off
        QTest::addRow("a CSV") << write("list.csv", "Nama;No HP\nBudi;0812-3456-789\n") << "1 number loaded." << false;
        QTest::addRow("a formula Excel has not calculated")
            << write("formula.xlsx", zip(workbook(uncalculated)))
            << "1 number loaded.\n"
               "Row 12: a formula Excel has not calculated; open the workbook in Excel and save it again." << false;
        QTest::addRow("an empty text file") << write("empty.txt", "") << "it is empty" << true;
        QTest::addRow("a text file of blank lines") << write("blank.txt", "\r\n  \r\n") << "it is empty" << true;
        QTest::addRow("an empty CSV") << write("empty.csv", "") << "it is empty" << true;
        QTest::addRow("a header-only CSV") << write("header.csv", "Nama;No HP\r\n")
                                           << "it holds only a header row (Nama, No HP)" << true;
        QTest::addRow("a CSV without numbers in its number column")
            << write("no-numbers.csv", "Nama;No HP;Kota\nBudi;;Bandung\n") << "none of its rows holds a number" << true;
        QTest::addRow("a CSV of more than a million rows")
            << write("long-rows.csv", "Nama;No HP\n" + QByteArray("Budi;0812-3456-789\n").repeated(1000000))
            << "holds more than 1,000,000 rows; Quenvara reads at most 1,000,000 rows of a list." << true;
        QTest::addRow("a CSV row of more than a thousand cells, after a blank line")
            << write("wide-row.csv", "Nama;No HP\r\n\r\nBudi;0812-3456-789" + QByteArray(";x").repeated(999) + "\r\n")
            << "holds more than 1,000 cells in row 3; Quenvara reads at most 1,000 cells a row." << true;
        QTest::addRow("a header-only workbook")
            << write("header.xlsx", zip(workbook("worksheets/sheet1.xml",
                                                 "<row r='1'><c r='A1' t='s'><v>0</v></c><c r='B1' t='s'><v>1</v></c></row>", {})))
            << "it holds only a header row (Nama, No HP)" << true;
        // clang-format on
    }

    void loadsListFile()
    {
        QFETCH(QString, path);
        QFETCH(QString, told);
        QFETCH(bool, refused);
        try {
            const RecipientList list = readListFile(path, QStringLiteral("ID"));
            QVERIFY2(!refused, qPrintable(list.summary()));
            QCOMPARE(list.summary(), told);
        } catch (const NumbersFileError &error) {
            const QString message = QString::fromStdString(error.what());
            QVERIFY2(refused, qPrintable(message));
            QVERIFY2(message.contains(told), qPrintable(message));
            QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
        }
    }

    // Up to a million rows and a thousand cells a row are read; blank rows, and a workbook's empty
    // cells between those that hold something, do not count.
    void readsListsUpToTheLimits_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("widest");
        QByteArray styledEmpty;
        for (int column = 0; column < 1500; ++column)
            styledEmpty += "<c s='1'/>";
        // clang-format off
        QTest::addRow("a CSV of a million rows and blank lines")
            << write("million.csv", QByteArray("6281;Budi\n;\n").repeated(1000000)) << 1000000 << 2;
        QTest::addRow("a CSV row of a thousand cells")
            << write("thousand.csv", "6281" + QByteArray(";x").repeated(999) + "\n") << 1 << 1000;
        QTest::addRow("a workbook of a million rows")
            << write("million.xlsx", zip(workbook("worksheets/sheet1.xml", QByteArray("<row><c t='s'><v>2</v></c></row>").repeated(1000000), {})))
            << 1000000 << 1;
        QTest::addRow("a workbook row of a thousand cells, empty styled ones between")
            << write("thousand.xlsx", zip(workbook("worksheets/sheet1.xml", "<row r='1'>" + styledEmpty + QByteArray("<c><v>1</v></c>").repeated(1000) + "</row>", {})))
            << 1 << 2500;
        // clang-format on
    }

    void readsListsUpToTheLimits()
    {
        QFETCH(QString, path);
        QFETCH(int, rows);
        QFETCH(int, widest);
        const CellRows read = path.endsWith(QLatin1String(".csv")) ? readCsvFile(path) : readXlsxFile(path).rows;
        QCOMPARE(read.size(), rows);
        int cells = 0;
        for (const QStringList &row : read)
            cells = std::max(cells, int(row.size()));
        QCOMPARE(cells, widest);
    }

    // A workbook's list reads as the same rows of a CSV do, however far its numbers were read
    // ahead beside its sheet, and whichever way each reads (81234567890 is a dropped 0 of
    // Indonesia's, or Japan's, until the list settles it). What is read ahead: the shared strings,
    // handed over as soon as they are read.
    void aWorkbookReadsAsTheSameCsv()
    {
        const QStringList numbers{" 0812-3456-789 ", "81234567890", "+62 (0)812 0000 0091", "6281234567890", "12",
                                  "0812-3456-789",   "628999"};
        QByteArray strings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                             "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                             "<si><t>Nama</t></si><si><t>No HP</t></si>";
        QByteArray rows = "<row r='1'><c r='A1' t='s'><v>0</v></c><c r='B1' t='s'><v>1</v></c></row>";
        QByteArray csv = "Nama;No HP\n";
        for (int i = 0; i < numbers.size(); ++i) {
            const QByteArray r = QByteArray::number(i + 2);
            strings += "<si><t xml:space=\"preserve\">" + numbers[i].toUtf8() + "</t></si>";
            rows += "<row r='" + r + "'><c r='A" + r + "' t='inlineStr'><is><t>P" + r + "</t></is></c><c r='B" + r
                + "' t='s'><v>" + QByteArray::number(i + 2) + "</v></c></row>";
            csv += "P" + r + ";" + numbers[i].toUtf8() + "\n";
        }
        auto parts = workbook("worksheets/sheet1.xml", rows, {});
        parts["xl/sharedStrings.xml"] = strings + "</sst>";
        const auto read = [](const RecipientList &list) {
            QStringList entries{list.summary()};
            for (const Recipient &entry : list.entries)
                entries << QStringList{entry.name,          entry.written,       entry.phone.digits, entry.phone.region,
                                       entry.phone.refusal, entry.phone.warning, entry.phone.abroad}
                               .join(QLatin1Char('|'));
            return entries;
        };
        const RecipientList fromBook = readListFile(write(QStringLiteral("ahead.xlsx"), zip(parts)),
                                                    QStringLiteral("ID"));
        const RecipientList fromCsv = readListFile(write(QStringLiteral("ahead.csv"), csv), QStringLiteral("ID"));
        QCOMPARE(read(fromBook), read(fromCsv));
        QVERIFY(read(fromBook).contains(QStringLiteral("P3|81234567890|6281234567890|ID|||81234567890")));
        QStringList handedOver;
        readXlsxFile(write(QStringLiteral("ahead.xlsx"), zip(parts)),
                     [&](const QStringList &sharedStrings, const std::atomic<bool> &) { handedOver = sharedStrings; });
        QCOMPARE(handedOver, QStringList({"Nama", "No HP"}) + numbers);
    }

    // Qt 5 reads no more than 2 GB into memory at once, and would read nothing at all: such a file
    // is refused with its size, whatever its kind. The file is sparse, so it takes no room.
    void refusesFilesOfTwoGigabytes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addRow("text") << "huge.txt";
        QTest::addRow("CSV") << "huge.csv";
        QTest::addRow("workbook") << "huge.xlsx";
    }

    void refusesFilesOfTwoGigabytes()
    {
        QFETCH(QString, name);
        const QString path = write(name, "PK\x03\x04");
        QVERIFY(QFile::resize(path, qint64(2) << 30));
        try {
            readListFile(path, QStringLiteral("ID"));
            QFAIL("the file was read");
        } catch (const NumbersFileError &error) {
            const QString message = QString::fromStdString(error.what());
            QVERIFY2(message.contains(QStringLiteral("is 2.0 GB; Quenvara reads numbers files of less than 2 GB")),
                     qPrintable(message));
        }
        QFile::remove(path);
    }
};

QTEST_APPLESS_MAIN(TestTableFiles)
#include "test_table_files.moc"
