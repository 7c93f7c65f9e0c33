#include "FakeWebClient.h"
#include "OpenWindow.h"

#include "app/settings/SettingsFile.h"
#include "app/window/EntryToolTip.h"
#include "app/window/FileDialog.h"
#include "app/window/ListCountryQuestion.h"
#include "app/window/MissingValuesQuestion.h"
#include "app/window/QuestionBox.h"
#include "app/window/SettingsDialog.h"
#include "app/window/TwoWayNumbersQuestion.h"

#include <QtTest>
#include <QtWidgets>

using Answer = MissingValuesQuestion::Answer;
using Chat = FakeWebClient::Chat;

// Lists as operators keep them, through Load Number and Send Message, against the real browser:
// a spreadsheet's local numbers and names, a message with each person's name, a file alone.
// Run under LANG=id_ID.UTF-8, so the default country is Indonesia's.
class TestListFiles : public QObject {
    Q_OBJECT

    FakeWebClient web;
    QTemporaryDir files;
    QTemporaryDir config;
    std::unique_ptr<OpenWindow> shared;

    OpenWindow &sharedOne(const QString &message = QStringLiteral("Hello"))
    {
        return sharedWindow(shared, OpenWindow::quickSettings(web), message);
    }

    QString write(const QString &name, const QByteArray &bytes)
    {
        QString path = files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

private slots:
    void initTestCase()
    {
        // A settings file of the test's own, so that no country chosen here stays behind.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path());
    }

    void init() { web.clear(); }

    // No country chosen here stays for the next case's window.
    void cleanup() { QFile::remove(settingsfile::path()); }

    // The operator's country, chosen in Settings, reads the local numbers of the next list and
    // is kept for the next start; a code the phone number data does not know changes nothing.
    // A window of its own: the others read numbers as Indonesia's.
    void theCountryIsTheOperatorsChoice()
    {
        OpenWindow window(OpenWindow::quickSettings(web));
        Ui_Form &ui = *window.ui;
        SettingsDialog *dialog = nullptr;
        const auto type = [&](const QString &code) {
            ui.settingsButton->click();
            QTRY_VERIFY((dialog = window.Form.findChild<SettingsDialog *>()) && dialog->isVisible());
            dialog->countryCode->clear();
            QTest::keyClicks(dialog->countryCode, code);
            dialog->accept();
        };
        type(QStringLiteral("gb"));
        QTRY_VERIFY(!window.Form.findChild<SettingsDialog *>());
        QCOMPARE(settingsfile::readCountry(), QStringLiteral("GB"));
        // A code the phone number data does not know is refused, and said so: nothing is kept.
        type(QStringLiteral("UK"));
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->countryProblem->isVisible());
        QCOMPARE(dialog->countryProblem->text(),
                 QStringLiteral("UK is no country code the phone number data knows, so nothing was kept. The United "
                                "Kingdom's is GB."));
        dialog->reject();
        QTRY_VERIFY(!window.Form.findChild<SettingsDialog *>());
        QCOMPARE(settingsfile::readCountry(), QStringLiteral("GB"));
        loadList(ui, write(QStringLiteral("london.txt"), "020 7946 0958\n0812-3456-789\n"));
        QCOMPARE(entriesOf(ui.listView), (QStringList{"442079460958", "448123456789"}));
        ui.error_dialog->clear();

        // Another country chosen now reads the list loaded with the last one again, before any Send.
        type(QStringLiteral("id"));
        QTRY_VERIFY(!window.Form.findChild<SettingsDialog *>());
        QCOMPARE(entriesOf(ui.listView).value(1), QStringLiteral("628123456789"));
        QTRY_COMPARE(dialogText(ui),
                     QStringLiteral("The list was read again with Indonesia for numbers without a "
                                    "country code: 2 entries changed."));
        ui.error_dialog->clear();
        type(QStringLiteral("gb"));
        QTRY_VERIFY(!window.Form.findChild<SettingsDialog *>());
        QCOMPARE(entriesOf(ui.listView), (QStringList{"442079460958", "448123456789"}));
        QTRY_VERIFY(!dialogText(ui).isEmpty());
        ui.error_dialog->clear();

        // An Indonesian list read with Britain's country: asked, its local numbers are Indonesia's,
        // and every entry shows the country it goes to.
        answerNext<ListCountryQuestion>(ListCountryQuestion::Answer::ListsCountry);
        loadList(ui,
                 write(QStringLiteral("jakarta.txt"),
                       "+62 812 1111 2222\n+62 813 1111 3333\n+62 857 1234 5678\n0812-3456-7890\n"));
        QCOMPARE(lastQuestionText<ListCountryQuestion>(),
                 QStringLiteral("Most numbers of this list with a country code are numbers of Indonesia (+62), and "
                                "those written without one are valid numbers there. Read them as numbers of "
                                "Indonesia, rather than of United Kingdom?"));
        QCOMPARE(entriesOf(ui.listView),
                 (QStringList{"+62 81211112222", "+62 81311113333", "+62 85712345678", "+62 81234567890"}));
        QTRY_VERIFY(dialogText(ui).startsWith(QStringLiteral("4 numbers loaded; 4 go abroad: 4 to Indonesia (+62).")));
        ui.error_dialog->clear();
        QVERIFY(QFile::remove(settingsfile::path()));
    }

    // Many operators' systems name another country than their lists': the first list read
    // with the system's country says which it is, once.
    void theSystemsCountryIsNamedAtTheFirstLoad()
    {
        Ui_Form &ui = *sharedOne().ui;
        const QString notice = QStringLiteral("Numbers without a country code were read as numbers of Indonesia, the "
                                              "country of this system's region. Settings sets another.");
        loadList(ui, write(QStringLiteral("first.txt"), "0812-3456-789\n"));
        QTRY_COMPARE(dialogText(ui), notice);
        ui.error_dialog->clear();
        loadList(ui, write(QStringLiteral("second.txt"), "0812-3456-789\n0813 1111 2222\n"));
        QCOMPARE(entriesOf(ui.listView), (QStringList{"628123456789", "6281311112222"}));
        QCOMPARE(dialogText(ui), QString());
    }

    void aSpreadsheetOfLocalNumbersGetsPersonalMessages_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("phones");
        QTest::addColumn<QStringList>("texts");
        QTest::addRow("leave out who lacks a value")
            << int(Answer::LeaveOut) << QStringList{"628123456789", "6281311112222"}
            << QStringList{"Halo Budi di Bandung {ya}", "Halo Sari di Medan {ya}"};
        QTest::addRow("send with the value empty")
            << int(Answer::SendEmpty) << QStringList{"628123456789", "6281311112222", "6285712345678"}
            << QStringList{"Halo Budi di Bandung {ya}", "Halo Sari di Medan {ya}", "Halo Adi di  {ya}"};
    }

    void aSpreadsheetOfLocalNumbersGetsPersonalMessages()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, phones);
        QFETCH(QStringList, texts);
        QCOMPARE(QLocale::system().name(), QStringLiteral("id_ID"));
        OpenWindow &window = sharedOne();
        Ui_Form &ui = *window.ui;
        // As Excel saves "CSV UTF-8" under an Indonesian locale: a mark, semicolons, CR LF.
        const QString path = write(QStringLiteral("pelanggan.csv"),
                                   "\xEF\xBB\xBFNama;No HP;Kota\r\n"
                                   "Budi;0812-3456-789;Bandung\r\n"
                                   "Sari;(0813) 1111-2222;Medan\r\n"
                                   "Budi lagi;+62 812 3456 789;Bogor\r\n"
                                   "Toko;tanya dulu;Solo\r\n"
                                   "Adi;0857 1234 5678;\r\n");
        loadList(ui, path);
        QCOMPARE(FileDialog::lastRequest().filter.section(QStringLiteral(";;"), 0, 0),
                 QStringLiteral("Numbers (*.txt *.csv *.xlsx)"));
        QCOMPARE(
            entriesOf(ui.listView),
            (QStringList{"628123456789  Budi", "6281311112222  Sari", "tanya dulu (refused)", "6285712345678  Adi"}));
        QTRY_COMPARE(dialogText(ui), QStringLiteral("3 numbers loaded; 1 duplicate merged; 1 refused (see the list)."));
        ui.error_dialog->hide();
        // The row's tooltip says who it is and what this person will get.
        ui.textEdit->setPlainText(QStringLiteral("Halo {Nama} di {kota} {{ya}}"));
        const auto *tip = static_cast<EntryToolTip *>(
            ui.listView->findChild<QObject *>(QStringLiteral("entryToolTip")));
        QVERIFY(tip);
        const QString budi = tip->textAt(0);
        for (const char *line :
             {"As written: 0812-3456-789", "Sent to: +628123456789", "Message: Halo Budi di Bandung {ya}"})
            QVERIFY2(budi.contains(QLatin1String(line)), qPrintable(budi));
        QVERIFY2(tip->textAt(2).contains(QStringLiteral("Refused, never sent: not a phone number")),
                 qPrintable(tip->textAt(2)));

        answerNext<MissingValuesQuestion>(Answer(answer));
        QVERIFY(clickAndWait(ui, ui.pushButton_2));
        QCOMPARE(lastQuestionText<MissingValuesQuestion>(),
                 QStringLiteral("The message names columns that 1 entries leave empty:\n6285712345678  Adi"));
        // Each person once, in the right chat, with their own name; the refused entry never.
        QCOMPARE(phonesOf(web.events("message")), phones);
        QCOMPARE(textsOf(web.events("message")), texts);
        QCOMPARE(chatsOpened(web), phones); // nobody else's chat, the refused entry's least of all
    }

    // The end of the run and its report name people as the operator knows them.
    void theRunsEndNamesPeople()
    {
        OpenWindow &window = sharedOne();
        Ui_Form &ui = *window.ui;
        web.setChat("628123456789", Chat{-1}); // never ready: skipped
        loadList(ui, write(QStringLiteral("list.csv"), "Nama,HP\nBudi,0812-3456-789\n"));
        QVERIFY(clickAndWait(ui, ui.pushButton_2));
        const QString shown = dialogText(ui);
        QVERIFY2(shown.contains(QStringLiteral("(1): 628123456789 (0812-3456-789, Budi)")), qPrintable(shown));
        const QVector<JournalEntry> report = readRunReport(reportPathIn(shown));
        QCOMPARE(report.size(), 1);
        QCOMPARE(
            (QStringList{report[0].number, markName(report[0].mark), report[0].person.written, report[0].person.name}),
            (QStringList{"628123456789", "skipped", "0812-3456-789", "Budi"}));
        web.setChat("628123456789", Chat{});
    }

    void aPlaceholderWithoutAColumnSendsNothing()
    {
        OpenWindow &window = sharedOne();
        Ui_Form &ui = *window.ui;
        loadList(ui, write(QStringLiteral("list.csv"), "Nama,HP\nBudi,0812-3456-789\n"));
        QCOMPARE(ui.listView->count(), 1);
        ui.textEdit->setPlainText(QStringLiteral("Halo {Name}"));
        ui.pushButton_2->click();
        QTRY_VERIFY(dialogText(ui).startsWith(QStringLiteral("The message names {Name}, but the list has no such "
                                                             "column, so nothing was sent. Its columns: Nama, HP.")));
        QVERIFY(!ui.isBusy());
        QVERIFY(web.requests().empty() || !chatRequested(web, "628123456789"));
    }

    void anEmptyMessageSendsTheFileAlone()
    {
        OpenWindow &window = sharedOne();
        Ui_Form &ui = *window.ui;
        loadList(ui, write(QStringLiteral("numbers.txt"), "0812-3456-789\n"));
        ui.setAttachments({write(QStringLiteral("katalog.txt"), "harga")});
        ui.textEdit->clear();
        QVERIFY(clickAndWait(ui, ui.pushButton_2));
        const auto sent = web.events("file");
        QVERIFY2(sent.size() == 1, qPrintable(dialogText(ui)));
        QCOMPARE(sent[0].fileBytes, std::string("harga"));
        QVERIFY(web.events("message").empty());
        QCOMPARE(marksOf(ui), QStringList{"Sent"});

        // Neither a message nor a file: nothing to send, said before any chat opens.
        web.clear();
        ui.error_dialog->hide();
        ui.setAttachments({});
        ui.pushButton_5->click(); // Clear
        loadList(ui, write(QStringLiteral("numbers.txt"), "0812-3456-789\n"));
        ui.pushButton_2->click();
        QTRY_COMPARE(dialogText(ui), QStringLiteral("There is nothing to send: write a message or choose a file."));
        QVERIFY(!ui.isBusy());
        QVERIFY(web.requests().empty());
    }

    void numbersReadTwoWaysGoAsTheOperatorSays_data()
    {
        using Answer = TwoWayNumbersQuestion::Answer;
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("chats");
        QTest::addRow("as Indonesia's") << int(
            Answer::DefaultCountry) << QStringList{"6281234567890", "6282112345678", "81312345678", "6281211112222"};
        QTest::addRow("as written") << int(Answer::AsWritten)
                                    << QStringList{"81234567890", "82112345678", "81312345678", "6281211112222"};
        QTest::addRow("left out") << int(Answer::LeaveOut) << QStringList{"81312345678", "6281211112222"};
    }

    // A list that settles nothing: half its numbers Japan's, half Indonesia's. The two that read
    // both ways go only as the operator says, and never abroad unasked.
    void numbersReadTwoWaysGoAsTheOperatorSays()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, chats);
        Ui_Form &ui = *sharedOne(QStringLiteral("Hello, %1").arg(QLatin1String(QTest::currentDataTag()))).ui;
        loadList(ui, write(QStringLiteral("mixed.txt"), "81234567890\n82112345678\n+81 3 1234 5678\n0812-1111-2222\n"));
        QCOMPARE(entriesOf(ui.listView).mid(0, 2),
                 (QStringList{"81234567890 (+81 or +62?)", "82112345678 (+82 or +62?)"}));
        answerNext<TwoWayNumbersQuestion>(TwoWayNumbersQuestion::Answer(answer));
        QVERIFY(clickAndWait(ui, ui.pushButton_2));
        QVERIFY2(lastQuestionText<TwoWayNumbersQuestion>().contains(
                     QStringLiteral("81234567890: +81234567890 (Japan) or +6281234567890 (Indonesia)")),
                 qPrintable(lastQuestionText<TwoWayNumbersQuestion>()));
        QCOMPARE(chatsOpened(web), chats);
    }

    // "{Pesan}" with the field empty, or blank, has nothing to send to that person: they are
    // left out before the run, and named; the others get theirs.
    void aMessageThatComesOutEmptyIsLeftOutAndNamed()
    {
        Ui_Form &ui = *sharedOne(QStringLiteral("{Pesan}")).ui;
        loadList(ui,
                 write(QStringLiteral("pesan.csv"),
                       "Nama;HP;Pesan\nBudi;0812-3456-789;Tagihan bulan ini\n"
                       "Sari;0813 1111 2222;\nAdi;0857 1234 5678;   \n"));
        ui.error_dialog->clear();
        answerNext<MissingValuesQuestion>(Answer::SendEmpty);
        QVERIFY(clickAndWait(ui, ui.pushButton_2));
        QCOMPARE(dialogText(ui),
                 QStringLiteral("The message comes out empty for 2 entries, so they were left out:\n"
                                "6281311112222  Sari\n6285712345678  Adi"));
        QCOMPARE(chatsOpened(web), QStringList{"628123456789"});
        QCOMPARE(textsOf(web.events("message")), QStringList{"Tagihan bulan ini"});
    }
};

QTEST_MAIN(TestListFiles)
#include "test_list_files.moc"
