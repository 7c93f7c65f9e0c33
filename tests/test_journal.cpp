#include "FolderAccess.h"

#include "app/run/Journal.h"
#include "app/run/RunReportFile.h"
#include "app/window/RunReportText.h"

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
    state.attachment = QStringLiteral("/home/operator/brosur, edisi 2.pdf");
    state.runRows = {1, 2, 3};
    state.reportPath = QStringLiteral("/somewhere/run.csv");
    // The people of a spreadsheet: as written, named, with fields; one refused.
    state.headers = QStringList{"Nama", "No HP", "Kota"};
    state.entries[0].person.written = QStringLiteral("0812-81");
    state.entries[0].person.name = QStringLiteral("Budi");
    state.entries[0].person.fields = QStringList{"Budi", "0812-81", "Bandung"};
    state.entries[0].person.phone.warning = QStringLiteral("the data does not know it");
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
        QCOMPARE(state->attachment, sample.attachment);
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
        QVERIFY(state->entries[3].person.phone.refused());
        QCOMPARE(state->entries[3].person.phone.digits, QString());
        QVERIFY(journal.isOpen()); // it goes on recording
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
        entries[1].person.name = QStringLiteral("=Sari");
        const QString path = base.filePath(QStringLiteral("report.csv"));
        QCOMPARE(writeRunReport(path, entries), QString());
        QCOMPARE(
            contentOf(path),
            QByteArray(
                "\xEF\xBB\xBFnumber,outcome,reason,time,written,name\r\n"
                "6281,sent,,2026-12-15T10:00:00+07:00,(0812) 81,\"Budi, S.\"\r\n"
                "6282,skipped,\"not on WhatsApp: \"\"Nomor, tidak valid\"\"\",2026-12-15T10:00:05+07:00,6282,'=Sari\r\n"
                "6283,maybe sent,\"'=HYPERLINK(\"\"x\"\")\",t,6283,\r\n"
                "6284,not reached,,,6284,\r\n"
                "6285,not reached,,,6285,\r\n"));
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

    void reportText_data()
    {
        // clang-format off
        QTest::addColumn<int>("stoppedAt");
        QTest::addColumn<bool>("maybeSent");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("text");
        QTest::addRow("all sent") << -1 << false << "" << "All 2 sent.\nThe report of this run: /r.csv";
        QTest::addRow("skips grouped by reason, in the order met") << -2 << false << ""
            << "The send run is done: 2 sent, 3 skipped.\n"
               "Skipped, not ready within 10 s (2): 6282, 6285\n"
               "Skipped, not on WhatsApp: Nomor tidak valid (1): 6284\n"
               "The report of this run: /r.csv";
        QTest::addRow("ten numbers a reason, the rest in the report") << -3 << false << ""
            << "The send run is done: 2 sent, 13 skipped.\n"
               "Skipped, not ready within 10 s (12): 6300, 6301, 6302, 6303, 6304, 6305, 6306, 6307, 6308, "
               "6309 and 2 more (see the report)\n"
               "Skipped, not on WhatsApp (1): 6312\n"
               "The report of this run: /r.csv";
        QTest::addRow("stopped by the operator") << 3 << false << ""
            << "The send run stopped at entry 4 of 5 (6284): you stopped it.\n"
               "Before it: 2 sent, 0 skipped. It and the entries after it were not processed.\n"
               "The report of this run: /r.csv";
        QTest::addRow("a failure after the file went out") << 3 << true << "the browser is gone"
            << "The send run stopped at entry 4 of 5 (6284): the browser is gone\n"
               "Before it: 2 sent, 0 skipped. It may have got the file or the message (marked maybe sent); "
               "the entries after it were not processed.\n"
               "The report of this run: /r.csv";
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
        for (int n = 0; stoppedAt == -3 && n < 13; ++n)
            report.skipped.push_back({std::to_string(6300 + n), n == 12 ? "not on WhatsApp" : "not ready within 10 s"});
        if (stoppedAt >= 0) {
            report.stoppedAt = stoppedAt;
            report.stoppedEntry = "6284";
            report.stoppedEntryMaybeSent = maybeSent;
            report.failure = failure.toStdString();
        }
        QCOMPARE(runReportText(report, QStringLiteral("/r.csv")), text);
        const QString unwritten = runReportText(report, QString(), QStringLiteral("disk full"));
        QVERIFY(unwritten.endsWith(QStringLiteral("The report of this run could not be written: disk full")));
        QVERIFY(!unwritten.contains(QStringLiteral("see the report")));
    }
};

QTEST_GUILESS_MAIN(TestJournal)
#include "test_journal.moc"
