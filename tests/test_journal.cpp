#include "FolderAccess.h"

#include "app/records/Journal.h"
#include "app/records/RunReportFile.h"
#include "app/records/RunReportWorkbook.h"
#include "app/window/RunReportText.h"
#include "automation/system/ZipArchive.h"

#include <QXmlStreamReader>
#include <QtTest>

namespace {

RunState sampleState()
{
    RunState state;
    state.entries = {{QStringLiteral("6281"), EntryMark::Sent, QString(), QStringLiteral("2026-12-15T10:00:00+07:00")},
                     {QStringLiteral("6282"), EntryMark::NotReached, QString(), QString()},
                     {QStringLiteral("6283"), EntryMark::NotReached, QString(), QString()},
                     {QStringLiteral("6284"), EntryMark::NotReached, QString(), QString()}};
    state.message = QString::fromUtf8("Halo, \"toko\" buka lagi,\nSenin — jam 9 ✓");
    state.attachments = QStringList{"/home/operator/brosur, edisi 2.pdf", "/home/operator/foto toko.jpg"};
    state.messageAsCaption = true;
    state.runRows = {1, 2, 3};
    state.reportPath = QStringLiteral("/somewhere/run.csv");
    // The people of a spreadsheet: as written, named, with fields; one refused.
    state.headers = QStringList{"Nama", "No HP", "Kota"};
    state.entries[0].person.written = QStringLiteral("0812-81");
    state.entries[0].person.name = QStringLiteral("Budi");
    state.entries[0].person.fields = QStringList{"Budi", "0812-81", "Bandung"};
    state.entries[0].person.phone.warning = QStringLiteral("the data does not know it");
    state.entries[0].person.file = QStringLiteral("/home/operator/tagihan/budi.pdf");
    state.entries[3].number = QStringLiteral("tanya dulu");
    state.entries[3].person.written = QStringLiteral("tanya dulu");
    state.entries[3].person.phone.refusal = QStringLiteral("not a phone number");
    return state;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

QStringList marksOf(const RunState &state)
{
    QStringList marks;
    for (const JournalEntry &entry : state.entries)
        marks << markName(entry.mark);
    return marks;
}

// A workbook's first sheet as its XML has it: the cells' texts by row, the cells that are not
// text (a number, a formula), and whether the first row is frozen.
struct Sheet {
    QList<QStringList> rows;
    QStringList notText;
    bool headerFrozen = false;
};

Sheet sheetOf(const QString &path)
{
    Sheet sheet;
    const ZipArchive zip(contentOf(path).toStdString());
    const auto part = [&](const char *name) {
        return QByteArray::fromStdString(zip.read(name, 64 * 1024 * 1024).value_or(std::string()));
    };
    QStringList shared;
    QXmlStreamReader strings(part("xl/sharedStrings.xml"));
    while (strings.readNextStartElement() || !strings.atEnd()) {
        if (strings.isStartElement() && strings.name() == QLatin1String("si"))
            shared << QString();
        else if (strings.isStartElement() && strings.name() == QLatin1String("t") && !shared.isEmpty())
            shared.last() += strings.readElementText();
    }
    QXmlStreamReader xml(part("xl/worksheets/sheet1.xml"));
    QString reference, type;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == QLatin1String("pane")) {
            sheet.headerFrozen = attributes.value(QLatin1String("ySplit")) == QLatin1String("1")
                && attributes.value(QLatin1String("state")) == QLatin1String("frozen");
        } else if (xml.name() == QLatin1String("row")) {
            sheet.rows << QStringList();
        } else if (xml.name() == QLatin1String("c")) {
            reference = attributes.value(QLatin1String("r")).toString();
            type = attributes.value(QLatin1String("t")).toString();
            if (type != QLatin1String("s") && type != QLatin1String("inlineStr"))
                sheet.notText << reference;
        } else if (xml.name() == QLatin1String("f")) {
            sheet.notText << reference;
        } else if ((xml.name() == QLatin1String("v") || xml.name() == QLatin1String("t")) && !sheet.rows.isEmpty()) {
            const QString value = xml.readElementText();
            const int column = reference.at(0).unicode() - 'A';
            QStringList &row = sheet.rows.last();
            while (row.size() <= column)
                row << QString();
            row[column] = type == QLatin1String("s") ? shared.value(value.toInt()) : value;
        }
    }
    if (xml.hasError())
        sheet.notText << xml.errorString();
    return sheet;
}

} // namespace

// The journal that lets a send run outlive the program, and the records a run leaves.
class TestJournal : public QObject {
    Q_OBJECT

    QTemporaryDir base;
    QString folder;

private slots:
    void init()
    {
        folder = base.filePath(
            QStringLiteral("runs-%1")
                .arg(QTest::currentDataTag() ? QTest::currentDataTag() : QTest::currentTestFunction())
                .replace(QLatin1Char(' '), QLatin1Char('-')));
    }

    void restoresTheStateWithTheMarksRecordedSince()
    {
        {
            Journal journal(folder);
            journal.write(sampleState());
            journal.record(1, EntryMark::Sending, QString(), QStringLiteral("t1"));
            journal.record(1, EntryMark::Skipped, QStringLiteral("not on WhatsApp: \"Nomor tidak valid\""),
                           QStringLiteral("t2"));
            journal.record(2, EntryMark::Sending, QString(), QStringLiteral("t3"));
        } // ended as a killed program ends: nothing more written
        Journal journal(folder);
        const std::optional<RunState> state = journal.restore();
        QVERIFY(state);
        const RunState sample = sampleState();
        QCOMPARE(state->message, sample.message);
        QCOMPARE(state->attachments, sample.attachments);
        QVERIFY(state->messageAsCaption);
        QCOMPARE(state->runRows, sample.runRows);
        QCOMPARE(state->reportPath, sample.reportPath);
        QCOMPARE(marksOf(*state), (QStringList{"sent", "skipped", "maybe sent", "not reached"}));
        QCOMPARE(state->entries[0].time, QStringLiteral("2026-12-15T10:00:00+07:00"));
        QCOMPARE(state->entries[1].reason, QStringLiteral("not on WhatsApp: \"Nomor tidak valid\""));
        // The entry in flight when the program ended may have got something.
        QCOMPARE(state->entries[2].reason, QStringLiteral("Quenvara ended while sending to it"));
        // Each person comes back whole, so the message can be filled in again.
        QCOMPARE(state->headers, sample.headers);
        const Recipient &budi = state->entries[0].person;
        QCOMPARE(budi.written, QStringLiteral("0812-81"));
        QCOMPARE(budi.name, QStringLiteral("Budi"));
        QCOMPARE(budi.fields, sample.entries[0].person.fields);
        QCOMPARE(budi.phone.digits, QStringLiteral("6281"));
        QCOMPARE(budi.phone.warning, sample.entries[0].person.phone.warning);
        QCOMPARE(budi.file, sample.entries[0].person.file);
        QVERIFY(state->entries[3].person.phone.refused());
        QCOMPARE(state->entries[3].person.phone.digits, QString());
        QVERIFY(journal.isOpen()); // it goes on recording
    }

    // What WhatsApp showed of a sent entry's message comes back with its mark: from the journal's
    // first line, and from a record since.
    void deliveryStatesComeBack()
    {
        {
            RunState state = sampleState();
            state.entries[0].delivery = MessageStatus::Read;
            Journal journal(folder);
            journal.write(state);
            journal.record(1, EntryMark::Sent, QString(), QStringLiteral("t1"), MessageStatus::Delivered);
            journal.record(2, EntryMark::Sent, QString(), QStringLiteral("t2"), MessageStatus::Sent);
            journal.record(2, EntryMark::Sending, QString(), QStringLiteral("t3")); // sent again: no state yet
        }
        const std::optional<RunState> state = Journal(folder).restore();
        QVERIFY(state);
        QStringList states;
        for (const JournalEntry &entry : state->entries)
            states << QString::fromStdString(statusName(entry.delivery));
        QCOMPARE(states, (QStringList{"read", "delivered", "", ""}));
    }

    void aClosedJournalRestoresNothing()
    {
        Journal journal(folder);
        journal.write(sampleState());
        journal.close();
        QVERIFY(!QFile::exists(journal.path()));
        QVERIFY(!Journal(folder).restore());
        QVERIFY(!Journal(base.filePath(QStringLiteral("never-made"))).restore());
    }

    void aRecordCutShortNeverHappened()
    {
        {
            Journal journal(folder);
            journal.write(sampleState());
            journal.record(1, EntryMark::Sending, QString(), QStringLiteral("t1"));
        }
        // A power cut in the middle of the next record.
        QFile file(Journal(folder).path());
        QVERIFY(file.open(QIODevice::Append));
        file.write("{\"row\":1,\"mark\":\"se");
        file.close();
        const std::optional<RunState> state = Journal(folder).restore();
        QVERIFY(state);
        QCOMPARE(marksOf(*state), (QStringList{"sent", "maybe sent", "not reached", "not reached"}));
    }

    void anUnreadableJournalIsSetAside_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("tail"); // replaces the journal after its first 40 bytes; "!" alone: the whole
        QTest::addRow("cut in its first line") << QByteArray("");
        QTest::addRow("empty") << QByteArray("!");
        QTest::addRow("not ours") << QByteArray("!{\"kind\":\"something else\",\"version\":1}\n");
        QTest::addRow("not JSON") << QByteArray("!6281\n6282\n");
        QTest::addRow("a record that is not one") << QByteArray("@garbage\n");
        QTest::addRow("a record for no entry") << QByteArray("@{\"row\":9,\"mark\":\"sent\"}\n");
        // clang-format on
    }

    void anUnreadableJournalIsSetAside()
    {
        QFETCH(QByteArray, tail);
        Journal(folder).write(sampleState()); // closed again, as a program that ended left it
        const Journal journal(folder);
        const QByteArray whole = contentOf(journal.path());
        QByteArray bytes;
        if (tail.startsWith('!'))
            bytes = tail.mid(1);
        else if (tail.startsWith('@'))
            bytes = whole + tail.mid(1) + "{\"row\":1,\"mark\":\"sent\",\"reason\":\"\",\"time\":\"\"}\n";
        else
            bytes = whole.left(40);
        writeFile(journal.path(), bytes);

        try {
            Journal(folder).restore();
            QFAIL("an unreadable journal was restored");
        } catch (const JournalError &error) {
            const QString text = QString::fromUtf8(error.what());
            QVERIFY2(text.contains(QStringLiteral("not one Quenvara can read")), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("It was set aside as ")), qPrintable(text));
        }
        // Kept for a look, out of the way: the next start has nothing to restore.
        QVERIFY(!QFile::exists(journal.path()));
        const QStringList aside = QDir(folder).entryList({QStringLiteral("journal-unreadable-*")});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(contentOf(QDir(folder).filePath(aside.first())), bytes);
        QVERIFY(!Journal(folder).restore());
    }

    void itsFolderIsTheOperatorsAlone()
    {
        Journal journal(folder + QStringLiteral("/deeper"));
        journal.write(sampleState());
        QCOMPARE(folderaccess::othersWithAccess(journal.folder()), QString());
    }

    // A folder there already that others may open is not written to: the journal says why.
    void aFolderOpenToOthersIsRefused()
    {
        QVERIFY(folderaccess::createOpenFolder(folder));
        try {
            Journal(folder).write(sampleState());
            QFAIL("the journal was written");
        } catch (const JournalError &error) {
            const QString text = QString::fromUtf8(error.what());
            QVERIFY2(text.contains(QStringLiteral("can be opened by other users")), qPrintable(text));
        }
        QVERIFY(QDir(folder).isEmpty());
    }

    void reportRows()
    {
        QVector<JournalEntry> entries{
            {QStringLiteral("6281"), EntryMark::Sent, QString(), QStringLiteral("2026-12-15T10:00:00+07:00")},
            {QStringLiteral("6282"), EntryMark::Skipped, QStringLiteral("not on WhatsApp: \"Nomor, tidak valid\""),
             QStringLiteral("2026-12-15T10:00:05+07:00")},
            {QStringLiteral("6283"), EntryMark::MaybeSent, QStringLiteral("=HYPERLINK(\"x\")"), QStringLiteral("t")},
            {QStringLiteral("6284"), EntryMark::NotReached, QString(), QString()},
            {QStringLiteral("6285"), EntryMark::None, QString(), QString()}};
        // The number as written and the name go with it; a name can start like a formula too.
        entries[0].person.written = QStringLiteral("(0812) 81");
        entries[0].person.name = QStringLiteral("Budi, S.");
        entries[0].delivery = MessageStatus::Delivered;
        entries[0].files = QStringList{"brosur, edisi 2.pdf", "foto.jpg"};
        entries[0].caption = true;
        entries[1].person.name = QStringLiteral("=Sari");
        entries[1].files = QStringList{"=tagihan.pdf"};
        const QString path = base.filePath(QStringLiteral("report.csv"));
        QCOMPARE(writeRunReport(path, entries), QString());
        QCOMPARE(contentOf(path),
                 QByteArray("\xEF\xBB\xBFnumber,outcome,reason,time,written,name,state,files,caption\r\n"
                            "6281,sent,,2026-12-15T10:00:00+07:00,(0812) 81,\"Budi, S.\",delivered,"
                            "\"brosur, edisi 2.pdf; foto.jpg\",yes\r\n"
                            "6282,skipped,\"not on WhatsApp: \"\"Nomor, tidak "
                            "valid\"\"\",2026-12-15T10:00:05+07:00,6282,'=Sari,,'=tagihan.pdf,\r\n"
                            "6283,maybe sent,\"'=HYPERLINK(\"\"x\"\")\",t,6283,,,,\r\n"
                            "6284,not reached,,,6284,,,,\r\n"
                            "6285,not reached,,,6285,,,,\r\n"));
        // Read back with its state and files; a report of six columns, from before states, reads without.
        QCOMPARE(readRunReport(path).value(0).delivery, MessageStatus::Delivered);
        QCOMPARE(readRunReport(path).value(0).files, (QStringList{"brosur, edisi 2.pdf", "foto.jpg"}));
        QVERIFY(readRunReport(path).value(0).caption);
        QVERIFY(!readRunReport(path).value(1).caption);
        writeFile(path, "\xEF\xBB\xBFnumber,outcome,reason,time,written,name\r\n6281,sent,,t,6281,Budi\r\n");
        QCOMPARE(readRunReport(path).value(0).mark, EntryMark::Sent);
        QCOMPARE(readRunReport(path).value(0).person.name, QStringLiteral("Budi"));
        QCOMPARE(readRunReport(path).value(0).delivery, MessageStatus::Unknown);
        // A report of the same second does not replace the one before it.
        const QDateTime now(QDate(2026, 12, 15), QTime(15, 53, 24));
        const QString first = newRunReportPath(base.path(), now);
        QCOMPARE(first, base.filePath(QStringLiteral("run-2026-12-15-155324.csv")));
        QCOMPARE(writeRunReport(first, entries), QString());
        const QString second = newRunReportPath(base.path(), now);
        QCOMPARE(second, base.filePath(QStringLiteral("run-2026-12-15-155324-2.csv")));
        QCOMPARE(writeRunReport(second, entries), QString());
        QCOMPARE(newRunReportPath(base.path(), now), base.filePath(QStringLiteral("run-2026-12-15-155324-3.csv")));
        QVERIFY(!writeRunReport(base.filePath(QStringLiteral("no/such/folder/r.csv")), entries).isEmpty());
    }

    // The workbook beside the CSV file: every cell text, whatever it looks like, the header row
    // frozen; a folder that is not there gives a problem and no file.
    void reportWorkbook_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("writes");
        QTest::addRow("a long number") << "run.xlsx"
                                       << "6281234567890"
                                       << "+62 812-3456-7890"
                                       << "Budi" << true;
        QTest::addRow("a number as written") << "run.xlsx"
                                             << "628123456789"
                                             << "0812-3456-789"
                                             << "Sari" << true;
        QTest::addRow("leading zeros") << "run.xlsx"
                                       << "00123"
                                       << "00123"
                                       << "" << true;
        QTest::addRow("a formula's look") << "run.xlsx"
                                          << "6281"
                                          << "6281"
                                          << "=1+1" << true;
        QTest::addRow("beyond ASCII, in name and file name")
            << QString::fromUtf8("run Ñandú 日本.xlsx") << "6282"
            << "0812-82" << QString::fromUtf8("Dewi Ñandú 日本") << true;
        QTest::addRow("a folder that is not there") << "missing/run.xlsx"
                                                    << "6281"
                                                    << "6281"
                                                    << "Budi" << false;
    }

    void reportWorkbook()
    {
        QFETCH(QString, file);
        QFETCH(QString, number);
        QFETCH(QString, written);
        QFETCH(QString, name);
        QFETCH(bool, writes);
        const QDir dir(base.filePath(QString::fromUtf8("laporan Ñ 日本")));
        QVERIFY(QDir().mkpath(dir.path()));
        const QString path = dir.filePath(file);
        QVector<JournalEntry> entries{
            {number, EntryMark::Sent, QString(), QStringLiteral("2026-12-15T10:00:00+07:00")},
            {QStringLiteral("6289"), EntryMark::Skipped, QStringLiteral("not on WhatsApp"), QStringLiteral("t")}};
        entries[0].person.written = written;
        entries[0].person.name = name;
        entries[0].delivery = MessageStatus::Read;
        entries[0].files = QStringList{QString::fromUtf8("foto Ñandú.jpg")};
        entries[0].caption = true;

        const QString problem = writeRunReportWorkbook(path, entries);
        QVERIFY(!QFile::exists(path + QStringLiteral(".partial")));
        if (!writes) {
            QVERIFY(!problem.isEmpty());
            QVERIFY(!QFile::exists(path));
            return;
        }
        QCOMPARE(problem, QString());
        const Sheet sheet = sheetOf(path);
        QCOMPARE(sheet.notText, QStringList());
        QVERIFY(sheet.headerFrozen);
        QCOMPARE(sheet.rows.value(0),
                 (QStringList{"number", "outcome", "reason", "time", "written", "name", "state", "files", "caption"}));
        QCOMPARE(sheet.rows.value(1),
                 (QStringList{number, "sent", "", "2026-12-15T10:00:00+07:00", written, name, "read",
                              QString::fromUtf8("foto Ñandú.jpg"), "yes"}));
        QCOMPARE(sheet.rows.value(2), (QStringList{"6289", "skipped", "not on WhatsApp", "t", "6289"}));
        QCOMPARE(sheet.rows.size(), 3);
    }

    // Both files of a run, side by side; a new report's name is free for both.
    void reportFiles()
    {
        const QVector<JournalEntry> entries{
            {QStringLiteral("6281"), EntryMark::Sent, QString(), QStringLiteral("2026-12-15T10:00:00+07:00")}};
        const QDir dir(base.filePath(QStringLiteral("both")));
        QVERIFY(QDir().mkpath(dir.path()));
        const QString path = dir.filePath(QStringLiteral("run-a.csv"));
        const RunReportFiles files = writeRunReportFiles(path, entries);
        QCOMPARE(files.csv, path);
        QCOMPARE(files.csvProblem, QString());
        QCOMPARE(files.workbook, dir.filePath(QStringLiteral("run-a.xlsx")));
        QCOMPARE(files.workbookProblem, QString());
        QCOMPARE(readRunReport(files.csv).size(), 1);
        QCOMPARE(sheetOf(files.workbook).rows.value(1).value(0), QStringLiteral("6281"));

        const RunReportFiles none = writeRunReportFiles(dir.filePath(QStringLiteral("missing/run-b.csv")), entries);
        QVERIFY(none.csv.isEmpty() && !none.csvProblem.isEmpty());
        QVERIFY(none.workbook.isEmpty() && !none.workbookProblem.isEmpty());

        const QDateTime now(QDate(2026, 12, 15), QTime(15, 53, 24));
        QVERIFY(writeRunReportWorkbook(dir.filePath(QStringLiteral("run-2026-12-15-155324.xlsx")), entries).isEmpty());
        QCOMPARE(newRunReportPath(dir.path(), now), dir.filePath(QStringLiteral("run-2026-12-15-155324-2.csv")));
    }

    void reportText_data()
    {
        // clang-format off
        QTest::addColumn<int>("stoppedAt");
        QTest::addColumn<bool>("maybeSent");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("text");
        QTest::addRow("all sent") << -1 << false << ""
            << "All 2 sent.\nThe report of this run: /r.csv\nThe same as a workbook: /r.xlsx";
        QTest::addRow("all sent, with WhatsApp's ticks") << -4 << false << ""
            << "All 2 sent.\nWhatsApp took each message sent: 1 with one tick, 1 delivered, 0 read so far. Check "
               "Delivery looks again later and tells who got them.\nThe report of this run: /r.csv\n"
               "The same as a workbook: /r.xlsx";
        QTest::addRow("skips grouped by reason, in the order met") << -2 << false << ""
            << "The send run is done: 2 sent, 3 skipped.\n"
               "Skipped, not ready within 10 s (2): 6282, 6285\n"
               "Skipped, not on WhatsApp: Nomor tidak valid (1): 6284\n"
               "The report of this run: /r.csv\n"
               "The same as a workbook: /r.xlsx";
        QTest::addRow("ten numbers a reason, the rest in the report") << -3 << false << ""
            << "The send run is done: 2 sent, 13 skipped.\n"
               "Skipped, not ready within 10 s (12): 6300, 6301, 6302, 6303, 6304, 6305, 6306, 6307, 6308, "
               "6309 and 2 more (see the report)\n"
               "Skipped, not on WhatsApp (1): 6312\n"
               "The report of this run: /r.csv\n"
               "The same as a workbook: /r.xlsx";
        QTest::addRow("stopped by the operator") << 3 << false << ""
            << "The send run stopped at entry 4 of 5 (6284): you stopped it.\n"
               "Before it: 2 sent, 0 skipped. It and the entries after it were not processed.\n"
               "The report of this run: /r.csv\n"
               "The same as a workbook: /r.xlsx";
        QTest::addRow("a failure after the file went out") << 3 << true << "the browser is gone"
            << "The send run stopped at entry 4 of 5 (6284): the browser is gone\n"
               "Before it: 2 sent, 0 skipped. It may have got the file or the message (marked maybe sent); "
               "the entries after it were not processed.\n"
               "The report of this run: /r.csv\n"
               "The same as a workbook: /r.xlsx";
        // clang-format on
    }

    void reportText()
    {
        QFETCH(int, stoppedAt);
        QFETCH(bool, maybeSent);
        QFETCH(QString, failure);
        QFETCH(QString, text);
        SendReport report;
        report.total = 5;
        report.sent = 2;
        if (stoppedAt == -2)
            report.skipped = {{"6282", "not ready within 10 s"},
                              {"6284", "not on WhatsApp: Nomor tidak valid"},
                              {"6285", "not ready within 10 s"}};
        if (stoppedAt == -4) {
            report.statuses.add(MessageStatus::Sent);
            report.statuses.add(MessageStatus::Delivered);
        }
        for (int n = 0; stoppedAt == -3 && n < 13; ++n)
            report.skipped.push_back({std::to_string(6300 + n), n == 12 ? "not on WhatsApp" : "not ready within 10 s"});
        if (stoppedAt >= 0) {
            report.stoppedAt = stoppedAt;
            report.stoppedEntry = "6284";
            report.stoppedEntryMaybeSent = maybeSent;
            report.failure = failure.toStdString();
        }
        QCOMPARE(runReportText(report, {QStringLiteral("/r.csv"), QString(), QStringLiteral("/r.xlsx"), QString()}),
                 text);
    }

    // The end of the text names the files written, and why the others could not be.
    void reportFilesText_data()
    {
        QTest::addColumn<QString>("csv");
        QTest::addColumn<QString>("csvProblem");
        QTest::addColumn<QString>("workbook");
        QTest::addColumn<QString>("workbookProblem");
        QTest::addColumn<QString>("end");
        QTest::addRow("both") << "/r.csv"
                              << ""
                              << "/r.xlsx"
                              << ""
                              << "The report of this run: /r.csv\nThe same as a workbook: /r.xlsx";
        QTest::addRow("no workbook")
            << "/r.csv"
            << ""
            << ""
            << "no memory"
            << "The report of this run: /r.csv\nThe workbook of this run could not be written: no memory";
        QTest::addRow("the workbook alone")
            << ""
            << "disk full"
            << "/r.xlsx"
            << ""
            << "The report of this run could not be written: disk full\nThe report as a workbook: /r.xlsx";
        QTest::addRow("neither") << ""
                                 << "disk full"
                                 << ""
                                 << "disk full"
                                 << "The report of this run could not be written: disk full\n"
                                    "The workbook of this run could not be written: disk full";
    }

    void reportFilesText()
    {
        QFETCH(QString, csv);
        QFETCH(QString, csvProblem);
        QFETCH(QString, workbook);
        QFETCH(QString, workbookProblem);
        QFETCH(QString, end);
        SendReport report;
        report.total = 13;
        for (int n = 0; n < 13; ++n)
            report.skipped.push_back({std::to_string(6300 + n), "not ready within 10 s"});
        const QString text = runReportText(report, {csv, csvProblem, workbook, workbookProblem});
        QVERIFY2(text.endsWith(QLatin1Char('\n') + end), qPrintable(text));
        // "See the report" only when there is one to see.
        QCOMPARE(text.contains(QStringLiteral("see the report")), !csv.isEmpty() || !workbook.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestJournal)
#include "test_journal.moc"
