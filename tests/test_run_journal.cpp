#include "FakeWebClient.h"
#include "OpenWindow.h"
#include "TestSupport.h"

#include "app/list/ListEntries.h"
#include "app/records/Journal.h"
#include "app/records/JournalKeeper.h"
#include "app/records/RunReportFile.h"
#include "app/window/EntryListView.h"
#include "app/window/FileDialog.h"
#include "app/window/QuestionBox.h"
#include "app/window/ResumeQuestion.h"

#include <QtTest>
#include <QtWidgets>

#include <csignal>

using namespace testsupport;

namespace {

const QStringList kNumbers{"6281234567890", "6281298765432", "6285712345678"};

// The outcome column of a run report.
QStringList outcomesIn(const QString &path)
{
    QStringList outcomes;
    for (const JournalEntry &entry : readRunReport(path))
        outcomes << markName(entry.mark);
    return outcomes;
}

// What the next start finds in `runs`: the list the journal puts back, with its marks, and what
// it says.
struct NextStart {
    explicit NextStart(const QString &runs)
    {
        Settings settings;
        settings.runsFolder = runs.toStdString();
        JournalKeeper keeper(settings, entries);
        QObject::connect(&keeper, &JournalKeeper::message, [this](const QString &text) { told = text; });
        state = keeper.restore(QStringLiteral("ID"));
    }

    QListWidget list;
    ListEntries entries;
    EntryListView shown{entries, &list};
    std::optional<RunState> state;
    QString told;
};

} // namespace

// A send run outlives the program: killed with kill -9, the next start puts back the list, its
// marks, the message and the file, and Continue sends to no one twice.
class TestRunJournal : public QObject {
    Q_OBJECT

    FakeWebClient web;
    QTemporaryDir files;
    // Pauses long enough to stop a run between two numbers.
    std::unique_ptr<OpenWindow> shared;

    OpenWindow &sharedOne()
    {
        Settings settings = OpenWindow::quickSettings(web);
        settings.pacing.pauseMinSeconds = settings.pacing.pauseMaxSeconds = 1.0;
        return sharedWindow(shared, settings);
    }

private slots:
    void init()
    {
        web.clear();
        QuestionBox::answerNext(ResumeQuestion::kName, std::nullopt);
    }

    void killedDuringARunThenContinued_data()
    {
        // clang-format off
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<QStringList>("marks");
        QTest::addColumn<QStringList>("report");
        QTest::addColumn<QStringList>("secondRun");
        // Killed in the second number's pause: the first is sent, the second was in flight.
        QTest::addRow("during a pause") << false << QStringList{"Sent", "Maybe sent", "Not reached"}
            << QStringList{"sent", "maybe sent", "not reached"} << QStringList{kNumbers[2]};
        // Killed in the pause after the first number's file went out, before its message.
        QTest::addRow("just after a file went out") << true << QStringList{"Maybe sent", "Not reached", "Not reached"}
            << QStringList{"maybe sent", "not reached", "not reached"} << QStringList(kNumbers.mid(1));
        // clang-format on
    }

    void killedDuringARunThenContinued()
    {
        QFETCH(bool, withFile);
        QFETCH(QStringList, marks);
        QFETCH(QStringList, report);
        QFETCH(QStringList, secondRun);
        QTemporaryDir runs;
        QTemporaryDir profile;
        const QString leaflet = files.filePath(QStringLiteral("leaflet.txt"));
        {
            QFile file(leaflet);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("leaflet") == 7);
        }

        QProcess program;
        QStringList arguments{"--profile", profile.path(), "--runs", runs.path(), "--pause", "3", "--demo", "--send"};
        if (withFile)
            arguments << "--file" << leaflet;
        program.start(QStringLiteral(QUENVARA_WITH_FAKE_WEB_CLIENT), arguments);
        QVERIFY(program.waitForStarted());
        // The second pause line: a pause of the second number, or the one after the first file.
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT((output += program.readAllStandardOutput()).count("waiting for") >= 2, 60000);
        ::kill(pid_t(program.processId()), SIGKILL);
        QVERIFY(program.waitForFinished());
        QVERIFY(waitUntilGone(profile.path()).isEmpty()); // the watchdog ends the browser

        // The next start.
        Settings settings = OpenWindow::quickSettings(web);
        settings.runsFolder = runs.path().toStdString();
        OpenWindow window(settings);
        Ui_Form &ui = *window.ui;
        QCOMPARE(entriesOf(ui.listView), kNumbers);
        QCOMPARE(marksOf(ui), marks);
        QCOMPARE(ui.textEdit->toPlainText(), QStringLiteral("Hello! Our shop opens again on Monday at 9."));
        QCOMPARE(ui.controller().attachments(), withFile ? QStringList{leaflet} : QStringList{});
        const QString told = dialogText(ui);
        QVERIFY2(told.contains(QStringLiteral("The last send run did not end")), qPrintable(told));
        const QString reportPath
            = told.section(QStringLiteral("The report of that run: "), 1).section(QLatin1Char('\n'), 0, 0);
        QCOMPARE(outcomesIn(reportPath), report);
        const QString workbook = reportPath.chopped(4) + QStringLiteral(".xlsx");
        QVERIFY2(told.contains(QStringLiteral("\nThe same as a workbook: ") + workbook), qPrintable(told));
        QVERIFY(QFileInfo(workbook).size() > 0);

        // Send Message asks, as after a Stop; Continue sends to those not reached only.
        ui.error_dialog->hide();
        answerNext<ResumeQuestion>(ResumeQuestion::Answer::Continue);
        QVERIFY(clickAndWait(ui, ui.pushButton_2));
        QCOMPARE(phonesOf(web.events("message")), secondRun);
        QCOMPARE(phonesOf(web.events("file")), withFile ? secondRun : QStringList{});
        // A finished run ends the journal: the start after it restores nothing.
        QVERIFY(!QFile::exists(QDir(runs.path()).filePath(QStringLiteral("journal.jsonl"))));

        // Loaded again, as on another day: the history marks every number that got the message,
        // the one the crash left in doubt among them, and Continue sends to none.
        loadList(ui, writeFile(files, QStringLiteral("again.txt"), kNumbers.join(QLatin1Char('\n')).toUtf8()));
        QCOMPARE(marksOf(ui), (QStringList{"Sent", "Sent", "Sent"}));
        web.clear();
        answerNext<ResumeQuestion>(ResumeQuestion::Answer::Continue);
        QVERIFY(clickAndWait(ui, ui.pushButton_2));
        QCOMPARE(chatsOpened(web), QStringList{});
    }

    // A journal of an older version kept numbers as the list wrote them: they are read as a
    // loaded list's are, and entries of one number merged, the run's rows with them.
    void anOlderJournalsNumbersAreReadAsToday()
    {
        QTemporaryDir runs;
        QVERIFY(QFile::setPermissions(runs.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        writeFile(runs, QStringLiteral("journal.jsonl"),
                  R"({"kind":"quenvara send run journal","version":1,"message":"Hello","attachment":"",)"
                  R"("run":[0,1,2],"report":"","headers":[],"entries":[)"
                  R"(["+62 812-3456-789","sent","","2026-12-15T10:00:00+07:00","+62 812-3456-789","",[],"",""],)"
                  R"(["0812 3456 789","not reached","","","0812 3456 789","",[],"",""],)"
                  R"(["6281311112222","not reached","","","6281311112222","",[],"",""]]})"
                  "\n");
        const NextStart next(runs.path());
        QVERIFY(next.state);
        QCOMPARE(entriesOf(&next.list), (QStringList{"628123456789", "6281311112222"}));
        QCOMPARE(marksOf(&next.list), (QStringList{"Sent", "Not reached"}));
        QCOMPARE(next.state->runRows, (QList<int>{0, 1}));
    }

    void aRestoreTrustsNoPathOfTheJournal_data()
    {
        QTest::addColumn<QString>("report"); // where the journal says the report goes
        QTest::addColumn<bool>("reportKept");
        QTest::addColumn<QString>("file"); // "leaflet", "missing" or "folder"
        QTest::addRow("report and file as written") << "runs/run-2026-12-16-101500.csv" << true << "leaflet";
        QTest::addRow("report outside the runs folder") << "elsewhere/run-2026-12-16-101500.csv" << false << "leaflet";
        QTest::addRow("report climbing out of it") << "runs/../elsewhere/run-1.csv" << false << "leaflet";
        QTest::addRow("report over another file") << "runs/journal.jsonl" << false << "leaflet";
        QTest::addRow("a file that is gone") << "runs/run-2026-12-16-101500.csv" << true << "missing";
        QTest::addRow("a folder as the file") << "runs/run-2026-12-16-101500.csv" << true << "folder";
    }

    // The journal is a file on disk: the report is written in the runs folder only, and a file
    // is chosen again only while it is one.
    void aRestoreTrustsNoPathOfTheJournal()
    {
        QFETCH(QString, report);
        QFETCH(bool, reportKept);
        QFETCH(QString, file);
        QTemporaryDir base;
        QVERIFY(QDir(base.path()).mkpath(QStringLiteral("runs"))
                && QDir(base.path()).mkpath(QStringLiteral("elsewhere")));
        const QString runs = base.filePath(QStringLiteral("runs"));
        QVERIFY(QFile::setPermissions(runs,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)); // the operator's alone
        const QString attachment = base.filePath(file);
        if (file == QLatin1String("leaflet")) {
            QFile leaflet(attachment);
            QVERIFY(leaflet.open(QIODevice::WriteOnly) && leaflet.write("leaflet") == 7);
        } else if (file == QLatin1String("folder")) {
            QVERIFY(QDir(base.path()).mkpath(file));
        }
        {
            RunState state;
            state.entries = {{QStringLiteral("6281"), EntryMark::Sent, QString(), QString()},
                             {QStringLiteral("6282"), EntryMark::NotReached, QString(), QString()}};
            state.entries[0].person.phone.digits = QStringLiteral("6281");
            state.entries[1].person.phone.digits = QStringLiteral("6282");
            state.message = QStringLiteral("Hello");
            state.attachments = QStringList{attachment};
            state.runRows = {0, 1};
            state.reportPath = base.filePath(report);
            Journal(runs).write(state);
        }

        const NextStart next(runs);
        const std::optional<RunState> &state = next.state;
        const QString &told = next.told;
        QVERIFY(state);

        const QString written = told.section(QStringLiteral("The report of that run: "), 1).section('\n', 0, 0);
        QCOMPARE(QFileInfo(written).absolutePath(), runs);
        QCOMPARE(written == base.filePath(report), reportKept);
        QCOMPARE(outcomesIn(written), (QStringList{"sent", "not reached"}));
        if (!reportKept && !report.endsWith(QLatin1String("journal.jsonl")))
            QVERIFY(!QFile::exists(base.filePath(report)));
        if (file == QLatin1String("leaflet")) {
            QCOMPARE(state->attachments, QStringList{attachment});
            QVERIFY2(told.contains(QStringLiteral("The file is back too: ") + attachment), qPrintable(told));
        } else {
            QCOMPARE(state->attachments, QStringList{});
            QVERIFY2(told.contains(QStringLiteral("A file of that message is no longer there, so it is not chosen: ")
                                   + attachment),
                     qPrintable(told));
        }
    }

    void aFinishedRunRestoresNothingAndAnUnreadableJournalIsSetAside()
    {
        OpenWindow &window = sharedOne();
        Ui_Form &ui = *window.ui;
        addNumbers(ui, {"6281", "6282"});
        web.setChat("6282", FakeWebClient::Chat{-1});
        QVERIFY(clickAndWait(ui, ui.pushButton_2));
        web.setChat("6282", FakeWebClient::Chat{});
        ui.textEdit->setPlainText(QStringLiteral("edited after the run"));
        {
            // A finished run with a skip ended the journal: nothing comes back.
            const NextStart next(window.runs.path());
            QVERIFY(!next.state);
            QCOMPARE(next.list.count(), 0);
            QCOMPARE(next.told, QString());
        }

        // A journal cut short: the program starts all the same, with an empty list, and says so.
        QTemporaryDir runs;
        const QString journal = QDir(runs.path()).filePath(QStringLiteral("journal.jsonl"));
        QFile file(journal);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("{\"kind\":\"quenvara send run jour") > 0);
        file.close();
        Settings settings = OpenWindow::quickSettings(web);
        settings.runsFolder = runs.path().toStdString();
        OpenWindow restarted(settings);
        QCOMPARE(restarted.ui->listView->count(), 0);
        QVERIFY2(dialogText(*restarted.ui).contains(QStringLiteral("It was set aside as")),
                 qPrintable(dialogText(*restarted.ui)));
        QVERIFY(!QFile::exists(journal));
        QVERIFY(restarted.Form.isVisible());
    }

    // After a stopped run the journal keeps the list and its marks; what the operator does to
    // the list next is what the next start finds.
    void listChangesAfterAStopReachTheJournal_data()
    {
        // clang-format off
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("marks");
        QTest::addRow("nothing") << "none" << QStringList{"6281", "6282", "6283"}
                                 << QStringList{"Sent", "Not reached", "Not reached"};
        QTest::addRow("Clear closes it") << "clear" << QStringList{} << QStringList{};
        QTest::addRow("Load Number closes it") << "load" << QStringList{} << QStringList{};
        // A file that yields no entries is refused: the list, its marks and the journal stay.
        QTest::addRow("a header-only file is refused") << "load header only" << QStringList{"6281", "6282", "6283"}
                                                       << QStringList{"Sent", "Not reached", "Not reached"};
        QTest::addRow("a removal is written") << "remove" << QStringList{"6281", "6283"}
                                              << QStringList{"Sent", "Not reached"};
        QTest::addRow("a group import is written") << "group" << QStringList{"6281", "6282", "6283", "628123456789"}
                                                   << QStringList{"Sent", "Not reached", "Not reached", ""};
        // clang-format on
    }

    void listChangesAfterAStopReachTheJournal()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, marks);
        OpenWindow &window = sharedOne();
        Ui_Form &ui = *window.ui;
        addNumbers(ui, {"6281", "6282", "6283"});
        {
            ClickWhen stop([&] { return web.events("message").size() == 1; }, ui.pushButton_2);
            QVERIFY(clickAndWait(ui, ui.pushButton_2));
        }
        QCOMPARE(marksOf(ui), (QStringList{"Sent", "Not reached", "Not reached"}));
        ui.error_dialog->hide();
        if (change == QLatin1String("clear")) {
            ui.pushButton_5->click();
        } else if (change == QLatin1String("load")) {
            loadList(ui, writeFile(files, QStringLiteral("numbers.txt"), "6281211110005\n"));
            QCOMPARE(entriesOf(ui.listView), QStringList{"6281211110005"});
        } else if (change == QLatin1String("load header only")) {
            loadList(ui, writeFile(files, QStringLiteral("header.csv"), "Nama;No HP;Kota\r\n"));
            QTRY_VERIFY2(dialogText(ui).contains(QStringLiteral("only a header")), qPrintable(dialogText(ui)));
            QCOMPARE(entriesOf(ui.listView), (QStringList{"6281", "6282", "6283"}));
        } else if (change == QLatin1String("remove")) {
            emit ui.listView->itemDoubleClicked(ui.listView->item(1));
        } else if (change == QLatin1String("group")) {
            ui.driver->navigate(web.baseAddress()
                                + "/group?header=" + QUrl::toPercentEncoding("+62 812-3456-789").toStdString());
            QVERIFY(clickAndWait(ui, ui.pushButton_4));
        }

        const bool kept = QFile::exists(QDir(window.runs.path()).filePath(QStringLiteral("journal.jsonl")));
        const NextStart next(window.runs.path());
        QCOMPARE(entriesOf(&next.list), entries);
        QCOMPARE(marksOf(&next.list), marks);
        QCOMPARE(next.told, QString());
        QCOMPARE(kept, !entries.isEmpty());
    }
};

QTEST_MAIN(TestRunJournal)
#include "test_run_journal.moc"
