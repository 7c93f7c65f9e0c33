// Who is sent what, decided before a run, without a window: the message each person gets, the
// numbers the list left unsettled, what the send history already knows, and the marks it sets.
#include "app/decision/HistoryMarks.h"
#include "app/decision/SendDecision.h"
#include "app/recipients/RecipientTable.h"
#include "app/records/SendHistory.h"

#include <QSet>

#include <QTemporaryDir>
#include <QtTest>

namespace {

// A customer of a bill's list: name, number as written, amount.
Recipient customer(const QString &name, const QString &number, const QString &amount)
{
    Recipient person;
    person.written = number;
    person.phone = readPhoneNumber(number, QStringLiteral("ID"));
    person.name = name;
    person.fields = QStringList{name, number, amount};
    return person;
}

const QStringList kHeaders{"Nama", "HP", "Jumlah"};

QVector<ListEntry> entriesOf(const QVector<Recipient> &people)
{
    QVector<ListEntry> entries;
    for (const Recipient &person : people)
        entries.push_back({person});
    return entries;
}

QList<int> allRows(int count)
{
    QList<int> rows;
    for (int row = 0; row < count; ++row)
        rows << row;
    return rows;
}

// The operator's answers, as a table row scripts them: "question: answer" in the order asked.
// What is asked and told is kept for the test to compare.
class ScriptedQuestions : public SendQuestions {
public:
    explicit ScriptedQuestions(QStringList answers)
        : answers_(std::move(answers))
    {
    }

    QStringList asked;
    QStringList told;
    RunSummary summary; // what the last question said the run sends

    SendPlan::Choice resume(const SendPlan &) override
    {
        asked << QStringLiteral("resume");
        const QString answer = next(QStringLiteral("resume"));
        return answer == "continue"  ? SendPlan::Choice::Continue
            : answer == "retry"      ? SendPlan::Choice::RetrySkipped
            : answer == "start over" ? SendPlan::Choice::StartOver
                                     : SendPlan::Choice::Cancel;
    }
    TwoWays twoWayNumbers(const QVector<TwoWayEntry> &entries) override
    {
        QStringList shown;
        for (const TwoWayEntry &entry : entries)
            shown << QStringLiteral("%1, %2: +%3 (%4) or +%5 (%6)")
                         .arg(entry.name, entry.written, entry.abroad, entry.abroadRegion, entry.home,
                              entry.homeRegion);
        asked << QStringLiteral("two ways: ") + shown.join(QStringLiteral("; "));
        const QString answer = next(QStringLiteral("two ways"));
        return answer == "home" ? TwoWays::Home : answer == "abroad" ? TwoWays::Abroad : TwoWays::LeaveOut;
    }
    Repeat alreadySent(const QList<PastSend> &) override
    {
        asked << QStringLiteral("repeat");
        const QString answer = next(QStringLiteral("repeat"));
        return answer == "leave out" ? Repeat::LeaveOut : answer == "send again" ? Repeat::SendAgain : Repeat::Cancel;
    }
    Missing missingValues(const QStringList &entries) override
    {
        asked << QStringLiteral("missing: ") + entries.join(QStringLiteral("; "));
        const QString answer = next(QStringLiteral("missing"));
        return answer == "leave out" ? Missing::LeaveOut
            : answer == "send empty" ? Missing::SendEmpty
                                     : Missing::Cancel;
    }
    Files unusableFiles(const QVector<UnusableFile> &files) override
    {
        QStringList shown;
        for (const UnusableFile &file : files)
            shown << file.entry + QStringLiteral(": ") + QFileInfo(file.file).fileName() + QStringLiteral(" (")
                    + file.why + QLatin1Char(')');
        asked << QStringLiteral("files: ") + shown.join(QStringLiteral("; "));
        return next(QStringLiteral("files")) == "leave out" ? Files::LeaveOut : Files::Cancel;
    }
    std::optional<QDateTime> confirm(const RunSummary &run) override
    {
        summary = run;
        // Sent at once, unless the row cancels at this last question.
        if (answers_.value(0) != QLatin1String("send: cancel"))
            return QDateTime();
        answers_.removeFirst();
        return std::nullopt;
    }
    void tell(const QString &text) override { told << text; }

private:
    // The scripted answer to `question`; a question the row did not expect gets "cancel".
    QString next(const QString &question)
    {
        if (answers_.isEmpty() || !answers_.front().startsWith(question + QStringLiteral(": ")))
            return QStringLiteral("cancel");
        return answers_.takeFirst().mid(question.size() + 2);
    }

    QStringList answers_;
};

// Notes each row of `decision` in `history` as sent, as a run does.
void recordSent(SendHistory &history, const SendDecision &decision)
{
    const QStringList numbers = decision.numbers();
    const QList<Outgoing> outgoing = decision.outgoing();
    for (int index = 0; index < numbers.size(); ++index)
        QCOMPARE(history.record(numbers[index], outgoing[index].fingerprint, QDateTime::currentDateTime(),
                                SendHistory::State::Sent),
                 QString());
}

} // namespace

class TestSendDecision : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    QTemporaryDir files;

private slots:
    void aPersonsMessageIsWhatTheyGet_data()
    {
        QTest::addColumn<QStringList>("lastMonth");
        QTest::addColumn<QStringList>("thisMonth");
        QTest::addColumn<int>("alreadySent");
        QTest::addRow("next month's bill, new amounts: a new message")
            << QStringList{"150.000", "200.000"} << QStringList{"175.000", "210.000"} << 0;
        QTest::addRow("the same bill again: already sent")
            << QStringList{"150.000", "200.000"} << QStringList{"150.000", "200.000"} << 2;
        QTest::addRow("one amount changed: that one goes")
            << QStringList{"150.000", "200.000"} << QStringList{"150.000", "210.000"} << 1;
    }

    // The history knows what each person got, not the template they got it from.
    void aPersonsMessageIsWhatTheyGet()
    {
        QFETCH(QStringList, lastMonth);
        QFETCH(QStringList, thisMonth);
        QFETCH(int, alreadySent);
        const QTemporaryDir runs;
        SendHistory history(runs.path(), QStringLiteral("ID"));
        const QString bill = QStringLiteral("Halo {Nama}, tagihan Anda {Jumlah}");
        SendDecision before(entriesOf({customer("Budi", "0812-3456-789", lastMonth[0]),
                                       customer("Sari", "0813 1111 2222", lastMonth[1])}),
                            kHeaders, bill, QString());
        before.choose(allRows(2));
        QCOMPARE(before.outgoing().value(0).text, QStringLiteral("Halo Budi, tagihan Anda %1").arg(lastMonth[0]));
        recordSent(history, before);

        SendDecision now(entriesOf({customer("Budi", "0812-3456-789", thisMonth[0]),
                                    customer("Sari", "0813 1111 2222", thisMonth[1])}),
                         kHeaders, bill, QString());
        now.choose(allRows(2));
        QCOMPARE(now.alreadySent(history).size(), alreadySent);
    }

    // A list long enough to be filled in on all cores: each row's own message is the one
    // looked up and marked, none of another row's.
    void aLongListIsCheckedPersonByPerson()
    {
        const QTemporaryDir runs;
        SendHistory history(runs.path(), QStringLiteral("ID"));
        const QString bill = QStringLiteral("Halo {Nama}, tagihan Anda {Jumlah}");
        constexpr int kCustomers = 3000;
        QVector<Recipient> lastMonth;
        QVector<Recipient> thisMonth;
        for (int n = 0; n < kCustomers; ++n) {
            const QString number = QStringLiteral("0812%1").arg(10000000 + n);
            lastMonth << customer(QStringLiteral("Pelanggan %1").arg(n), number, QString::number(1000 + n));
            // Every third one owes what they owed.
            thisMonth << customer(QStringLiteral("Pelanggan %1").arg(n), number,
                                  QString::number(n % 3 == 0 ? 1000 + n : 5000 + n));
        }
        // Last month's bills went to the even ones only: the history knows half the numbers.
        SendDecision before(entriesOf(lastMonth), kHeaders, bill, QString());
        QList<int> even;
        for (int row = 0; row < kCustomers; row += 2)
            even << row;
        before.choose(even);
        recordSent(history, before);

        SendDecision now(entriesOf(thisMonth), kHeaders, bill, QString());
        now.choose(allRows(kCustomers));
        const QList<PastSend> again = now.alreadySent(history);
        QCOMPARE(again.size(), kCustomers / 6);
        for (const PastSend &send : again)
            QCOMPARE(send.row % 6, 0);
        const QList<Outgoing> outgoing = now.outgoing();
        for (int n = 0; n < kCustomers; n += 7)
            QCOMPARE(outgoing[n].text, now.messages().message().filledWith(kHeaders, thisMonth[n].fields));

        ListEntries list;
        list.replace(entriesOf(thisMonth));
        HistoryMarks marks(list);
        QVERIFY(marks.follow(SendDecision(list.all(), kHeaders, bill, QString()), history));
        for (int row = 0; row < kCustomers; ++row)
            QCOMPARE(list.at(row).mark, row % 6 == 0 ? EntryMark::Sent : EntryMark::None);
    }

    // With a file, a message of blanks is the file alone, however the blanks were written.
    void blanksWithAFileAreTheFileAlone()
    {
        const QString leaflet = files.filePath(QStringLiteral("leaflet.pdf"));
        QFile file(leaflet);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("%PDF leaflet") > 0);
        file.close();
        const QTemporaryDir runs;
        SendHistory history(runs.path(), QStringLiteral("ID"));
        const QVector<ListEntry> entries = entriesOf({customer("Budi", "0812-3456-789", "")});
        SendDecision first(entries, kHeaders, QString(), leaflet);
        first.choose({0});
        QCOMPARE(first.problem(), QString());
        QCOMPARE(first.outgoing().value(0).text, QString());
        recordSent(history, first);
        for (const QString &blank : {QStringLiteral(" "), QStringLiteral("\n"), QStringLiteral(" \t\n ")}) {
            SendDecision again(entries, kHeaders, blank, leaflet);
            again.choose({0});
            QCOMPARE(again.alreadySent(history).size(), 1);
        }
        // Without the file nothing goes at all.
        QCOMPARE(SendDecision(entries, kHeaders, QStringLiteral(" \n"), QString()).problem(),
                 QStringLiteral("There is nothing to send: write a message or choose a file."));
    }

    // A message filled in from an empty or blank field sends nothing: left out, and named.
    void messagesThatComeOutEmptyAreLeftOut()
    {
        const QVector<ListEntry> entries = entriesOf({customer("Budi", "0812-3456-789", "Tagihan Anda"),
                                                      customer("Sari", "0813 1111 2222", ""),
                                                      customer("Adi", "0857 1234 5678", "   ")});
        SendDecision decision(entries, kHeaders, QStringLiteral("{Jumlah}"), QString());
        decision.choose(allRows(3));
        QCOMPARE(decision.problem(), QString());
        QCOMPARE(decision.lackingValues(), (QList<int>{1, 2}));
        QCOMPARE(decision.leaveOutBlankMessages(), (QList<int>{1, 2}));
        QCOMPARE(decision.numbers(), QStringList{"628123456789"});
        QCOMPARE(decision.outgoing().value(0).text, QStringLiteral("Tagihan Anda"));

        // With a file each gets it, with or without words.
        const QString leaflet = files.filePath(QStringLiteral("price.txt"));
        QFile file(leaflet);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("prices") > 0);
        file.close();
        SendDecision withFile(entries, kHeaders, QStringLiteral("{Jumlah}"), leaflet);
        withFile.choose(allRows(3));
        QCOMPARE(withFile.leaveOutBlankMessages(), QList<int>{});
        QCOMPARE(withFile.numbers().size(), 3);
    }

    // The whole decision, from the list as loaded, the marks earlier runs left, the message and
    // what the history holds, to what the run sends, through the operator's answers.
    void theWholeDecision_data()
    {
        // clang-format off
        QTest::addColumn<QStringList>("list");       // "Nama;HP;Jumlah" rows, read as Indonesian lists are
        QTest::addColumn<QStringList>("marks");      // per row: "", "sent", "skipped", "failed", "maybe sent"
        QTest::addColumn<QString>("message");
        QTest::addColumn<QList<int>>("gotItBefore"); // rows the history says got this very message
        QTest::addColumn<QStringList>("answers");    // "question: answer", in the order asked
        QTest::addColumn<QStringList>("asked");      // the questions asked, in order
        QTest::addColumn<QStringList>("sends");      // "number: text", in order; empty: no run
        QTest::addColumn<QString>("told");           // a part of what the operator is told; empty: nothing
        const QStringList three{"Budi;0812-3456-789;150.000", "Sari;0813 1111 2222;200.000", "Adi;0857 1234 5678;90.000"};
        const QString bill = QStringLiteral("Halo {Nama}, tagihan Anda {Jumlah}");
        const QStringList all{"628123456789: Halo Budi, tagihan Anda 150.000", "6281311112222: Halo Sari, tagihan Anda 200.000",
                              "6285712345678: Halo Adi, tagihan Anda 90.000"};
        const QStringList none;
        QTest::addRow("a fresh list: no question, everyone once")
            << three << QStringList{"", "", ""} << bill << QList<int>{} << none << none << all << QString();
        const QStringList marked{"sent", "skipped", ""};
        QTest::addRow("after a run: continue with those not reached")
            << three << marked << bill << QList<int>{} << QStringList{"resume: continue"} << QStringList{"resume"}
            << QStringList{all[2]} << QString();
        QTest::addRow("after a run: retry the skipped and the failed")
            << three << QStringList{"sent", "skipped", "failed"} << bill << QList<int>{}
            << QStringList{"resume: retry"} << QStringList{"resume"} << QStringList{all[1], all[2]} << QString();
        QTest::addRow("after a run: start over")
            << three << QStringList{"sent", "maybe sent", ""} << bill << QList<int>{} << QStringList{"resume: start over"}
            << QStringList{"resume"} << all << QString();
        QTest::addRow("after a run: cancel")
            << three << marked << bill << QList<int>{} << QStringList{"resume: cancel"} << QStringList{"resume"} << none
            << QString();
        QTest::addRow("got it before: left out")
            << three << QStringList{"", "", ""} << bill << QList<int>{0} << QStringList{"repeat: leave out"}
            << QStringList{"repeat"} << QStringList{all[1], all[2]} << QString();
        QTest::addRow("got it before: sent again")
            << three << QStringList{"", "", ""} << bill << QList<int>{0, 2} << QStringList{"repeat: send again"}
            << QStringList{"repeat"} << all << QString();
        QTest::addRow("got it before: cancel")
            << three << QStringList{"", "", ""} << bill << QList<int>{1} << QStringList{"repeat: cancel"}
            << QStringList{"repeat"} << none << QString();
        const QStringList lacking{"Budi;0812-3456-789;150.000", "Sari;0813 1111 2222;", "Adi;0857 1234 5678;90.000"};
        QTest::addRow("a value missing: left out")
            << lacking << QStringList{"", "", ""} << bill << QList<int>{} << QStringList{"missing: leave out"}
            << QStringList{"missing: 6281311112222  Sari"} << QStringList{all[0], all[2]} << QString();
        QTest::addRow("a value missing: sent with it empty")
            << lacking << QStringList{"", "", ""} << bill << QList<int>{} << QStringList{"missing: send empty"}
            << QStringList{"missing: 6281311112222  Sari"}
            << QStringList{all[0], "6281311112222: Halo Sari, tagihan Anda", all[2]} << QString();
        QTest::addRow("a value missing: cancel")
            << lacking << QStringList{"", "", ""} << bill << QList<int>{} << QStringList{"missing: cancel"}
            << QStringList{"missing: 6281311112222  Sari"} << none << QString();
        QTest::addRow("a message that comes out empty: left out and named")
            << lacking << QStringList{"", "", ""} << QStringLiteral("{Jumlah}") << QList<int>{}
            << QStringList{"missing: send empty"} << QStringList{"missing: 6281311112222  Sari"}
            << QStringList{"628123456789: 150.000", "6285712345678: 90.000"}
            << QStringLiteral("The message comes out empty for 1 entries, so they were left out:\n6281311112222  Sari");
        QTest::addRow("cancelled at the last question")
            << three << QStringList{"", "", ""} << bill << QList<int>{} << QStringList{"send: cancel"} << none << none
            << QString();
        QTest::addRow("nothing to send")
            << three << QStringList{"", "", ""} << QStringLiteral(" \n") << QList<int>{} << none << none << none
            << QStringLiteral("There is nothing to send: write a message or choose a file.");
        QTest::addRow("a placeholder that names no column")
            << three << QStringList{"", "", ""} << QStringLiteral("Halo {Nama}, {Alamat}") << QList<int>{} << none
            << none << none << QStringLiteral("The message names {Alamat}, but the list has no such column");
        QTest::addRow("longer than WhatsApp takes")
            << three << QStringList{"", "", ""} << QString(65537, QLatin1Char('x')) << QList<int>{} << none << none
            << none << QStringLiteral("The message is 65,537 characters long");
        // 81234567890: Japan's +81 234567890, or Indonesia's 0812-3456-7890, which the list has
        // already: settled at home, it goes once.
        const QStringList twoWays{"Budi;+62 812-3456-7890;1", "Yuki;81234567890;2", "Ken;+81 3 1234 5678;3"};
        QTest::addRow("two ways, as numbers of Indonesia: the number the list has goes once")
            << twoWays << QStringList{"", "", ""} << QStringLiteral("Halo {Nama}") << QList<int>{}
            << QStringList{"two ways: home"} << QStringList{"two ways: Yuki, 81234567890: +81234567890 (JP) or +6281234567890 (ID)"}
            << QStringList{"6281234567890: Halo Budi", "81312345678: Halo Ken"} << QString();
        QTest::addRow("two ways, as written")
            << twoWays << QStringList{"", "", ""} << QStringLiteral("Halo {Nama}") << QList<int>{}
            << QStringList{"two ways: abroad"} << QStringList{"two ways: Yuki, 81234567890: +81234567890 (JP) or +6281234567890 (ID)"}
            << QStringList{"6281234567890: Halo Budi", "81234567890: Halo Yuki", "81312345678: Halo Ken"} << QString();
        QTest::addRow("two ways, left out")
            << twoWays << QStringList{"", "", ""} << QStringLiteral("Halo {Nama}") << QList<int>{}
            << QStringList{"two ways: leave out"} << QStringList{"two ways: Yuki, 81234567890: +81234567890 (JP) or +6281234567890 (ID)"}
            << QStringList{"6281234567890: Halo Budi", "81312345678: Halo Ken"} << QString();
        // clang-format on
    }

    void theWholeDecision()
    {
        QFETCH(QStringList, list);
        QFETCH(QStringList, marks);
        QFETCH(QString, message);
        QFETCH(QList<int>, gotItBefore);
        QFETCH(QStringList, answers);
        QVector<QStringList> rows{{"Nama", "HP", "Jumlah"}};
        for (const QString &line : qAsConst(list))
            rows << line.split(QLatin1Char(';'));
        const RecipientList people = recipientsOfTable(rows, QStringLiteral("ID"));
        QVector<ListEntry> entries = entriesOf(people.entries);
        for (int row = 0; row < entries.size(); ++row)
            entries[row].mark = markNamed(marks.value(row)).value_or(EntryMark::None);
        const QTemporaryDir runs;
        SendHistory history(runs.path(), QStringLiteral("ID"));
        if (!gotItBefore.isEmpty()) {
            SendDecision before(entries, people.headers, message, QString());
            before.choose(gotItBefore);
            recordSent(history, before);
        }

        ScriptedQuestions questions(answers);
        SendDecision decision(entries, people.headers, message, QString(), QStringLiteral("ID"));
        const std::optional<Outbox> outbox = decision.decide(questions, history);
        QTEST(questions.asked, "asked");
        QStringList sends;
        if (outbox)
            for (const PlannedSend &send : outbox->sends)
                sends << send.number + QStringLiteral(": ") + send.message.text;
        QTEST(sends, "sends");
        QFETCH(QString, told);
        QVERIFY2(told.isEmpty() ? questions.told.isEmpty() : questions.told.join('\n').contains(told),
                 qPrintable(questions.told.join('\n')));
        if (outbox) {
            // Each number once, whatever settling made of the numbers; each with its own fingerprint.
            QSet<QString> numbers;
            for (const PlannedSend &send : outbox->sends) {
                QVERIFY2(!numbers.contains(send.number), qPrintable(send.number));
                numbers.insert(send.number);
                QCOMPARE(send.message.fingerprint, OutgoingMessages::fingerprint(send.message.text, QByteArray()));
            }
            QCOMPARE(outbox->message, message);
        }
    }

    // Each person's own file is checked at Send: the rows whose file cannot go are named with
    // why, all at once; they are left out, or nothing goes. Nobody gets a message without their file.
    void eachPersonsOwnFileIsChecked_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("sends");
        QTest::newRow("leave them out") << QStringLiteral("files: leave out")
                                        << QStringList{"628123456789: tagihan-budi.pdf, katalog.pdf"};
        QTest::newRow("cancel") << QStringLiteral("files: cancel") << QStringList{};
    }

    void eachPersonsOwnFileIsChecked()
    {
        QFETCH(QString, answer);
        const QTemporaryDir own;
        const auto write = [&](const QString &name, qint64 size) {
            QFile file(own.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("%PDF ") == 5);
            // Sparse: a file larger than WhatsApp takes, without writing it.
            if (size > 5)
                QVERIFY(file.resize(size));
        };
        write(QStringLiteral("tagihan-budi.pdf"), 5);
        write(QStringLiteral("tagihan-adi.pdf"), kLargestDocument + 1);
        write(QStringLiteral("katalog.pdf"), 5);
        const QVector<QStringList> rows{{"Nama", "HP", "Lampiran"},
                                        {"Budi", "0812-3456-789", own.filePath("tagihan-budi.pdf")},
                                        {"Sari", "0813 1111 2222", own.filePath("tagihan-sari.pdf")},
                                        {"Adi", "0857 1234 5678", own.filePath("tagihan-adi.pdf")}};
        const RecipientList people = recipientsOfTable(rows, QStringLiteral("ID"));
        const QTemporaryDir runs;
        SendHistory history(runs.path(), QStringLiteral("ID"));
        ScriptedQuestions questions({answer});
        SendDecision decision(entriesOf(people.entries), people.headers, QStringLiteral("Tagihan {Nama}"),
                              QStringList{own.filePath("katalog.pdf")}, QStringLiteral("ID"));
        const std::optional<Outbox> outbox = decision.decide(questions, history);
        QCOMPARE(questions.asked,
                 QStringList{"files: 6281311112222  Sari: tagihan-sari.pdf (it does not exist); "
                             "6285712345678  Adi: tagihan-adi.pdf (it is larger than WhatsApp takes (2.00 GiB))"});
        QStringList sends;
        if (outbox)
            for (const PlannedSend &send : outbox->sends) {
                QStringList names;
                for (const PlannedFile &file : send.files)
                    names << QFileInfo(file.path).fileName();
                sends << send.number + QStringLiteral(": ") + names.join(QStringLiteral(", "));
            }
        QTEST(sends, "sends");
        if (outbox) {
            // The last question says what goes: to whom, which files, how the message goes.
            QCOMPARE(questions.summary.people, 1);
            QCOMPARE(questions.summary.ownFiles, 1);
            QCOMPARE(questions.summary.files, QStringList{"katalog.pdf"});
            QVERIFY(questions.summary.hasText);
            QCOMPARE(questions.summary.texts, 1);
        }
    }

    // {Hello|Hi} chooses a part for each person, once: deciding again (as Continue, or a restart
    // picking the run up, does) gives each the text they had, and the history knows it as sent.
    // A field's value is never read as a choice.
    void variantsAreChosenOncePerPerson()
    {
        QVector<Recipient> people;
        for (int n = 0; n < 60; ++n)
            people << customer(n == 0 ? QStringLiteral("A|B {x}") : QStringLiteral("Budi %1").arg(n),
                               QStringLiteral("0812-3456-%1").arg(1000 + n), QStringLiteral("150.000"));
        const QString message = QStringLiteral("{Halo|Hai|Selamat {pagi|siang}} {Nama}, tagihan \\{{Jumlah}\\}");
        const QTemporaryDir runs;
        SendHistory history(runs.path(), QStringLiteral("ID"));
        const auto texts = [&](const QString &answer) {
            ScriptedQuestions questions({answer});
            SendDecision decision(entriesOf(people), kHeaders, message, QStringList{}, QStringLiteral("ID"));
            const std::optional<Outbox> outbox = decision.decide(questions, history);
            QStringList sent;
            if (outbox)
                for (const PlannedSend &send : outbox->sends)
                    sent << send.message.text;
            return std::make_pair(sent, questions);
        };
        const auto [first, asked] = texts(QString());
        QCOMPARE(first.size(), 60);
        QCOMPARE(first.value(0).section(QLatin1Char(' '), -4), QStringLiteral("A|B {x}, tagihan {150.000}"));
        QSet<QString> openings;
        for (const QString &text : first) {
            const QString opening = text.section(QLatin1Char(' '), 0,
                                                 text.startsWith(QLatin1String("Selamat")) ? 1 : 0);
            QVERIFY2(QStringList({"Halo", "Hai", "Selamat pagi", "Selamat siang"}).contains(opening), qPrintable(text));
            openings.insert(opening);
        }
        // Drawn at random: among 60 people every part comes up (the draw is fixed by the message
        // and the number, so this holds on every machine).
        QCOMPARE(openings.size(), 4);
        QCOMPARE(asked.summary.texts, 60);
        QCOMPARE(texts(QString()).first, first);
        for (int n = 0; n < people.size(); ++n)
            QCOMPARE(history.record(people[n].phone.digits, OutgoingMessages::fingerprint(first[n], QByteArray()),
                                    QDateTime::currentDateTime(), SendHistory::State::Sent),
                     QString());
        QCOMPARE(texts(QStringLiteral("repeat: leave out")).second.asked, QStringList{"repeat"});
    }

    void unbalancedBracesAreRefused_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("told");
        QTest::addRow("never closed") << QStringLiteral("{Halo|Hai {Nama}") << QStringLiteral("that is never closed");
        QTest::addRow("closes nothing") << QStringLiteral("{Halo|Hai}} {Nama}") << QStringLiteral("that closes no {");
    }

    void unbalancedBracesAreRefused()
    {
        QFETCH(QString, message);
        const QTemporaryDir runs;
        SendHistory history(runs.path(), QStringLiteral("ID"));
        ScriptedQuestions questions({});
        SendDecision decision(entriesOf({customer("Budi", "0812-3456-789", "1")}), kHeaders, message, QStringList{},
                              QStringLiteral("ID"));
        QVERIFY(!decision.decide(questions, history));
        QFETCH(QString, told);
        QVERIFY2(questions.told.join('\n').contains(told), qPrintable(questions.told.join('\n')));
    }

    // The history knows a message by its text and every file that went: next month's invoice (a
    // new file, the same text) goes again; the same invoice again is asked about.
    void aNewFileIsANewMessage()
    {
        const QTemporaryDir own;
        const QString invoice = own.filePath(QStringLiteral("invoice.pdf"));
        const auto writeInvoice = [&](const QByteArray &bytes) {
            QFile file(invoice);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        };
        const QVector<QStringList> rows{{"Nama", "HP", "File"}, {"Budi", "0812-3456-789", invoice}};
        const RecipientList people = recipientsOfTable(rows, QStringLiteral("ID"));
        const QTemporaryDir runs;
        SendHistory history(runs.path(), QStringLiteral("ID"));
        const auto decide = [&](const QString &answer) -> QStringList {
            ScriptedQuestions questions({answer});
            SendDecision decision(entriesOf(people.entries), people.headers, QStringLiteral("Your invoice"),
                                  QStringList{}, QStringLiteral("ID"));
            const std::optional<Outbox> outbox = decision.decide(questions, history);
            if (outbox)
                for (const PlannedSend &send : outbox->sends)
                    if (!history
                             .record(send.number, send.message.fingerprint, QDateTime::currentDateTime(),
                                     SendHistory::State::Sent)
                             .isEmpty())
                        return {QStringLiteral("the history cannot be written")};
            return questions.asked;
        };
        writeInvoice("%PDF November");
        QCOMPARE(decide(QString()), QStringList{});
        writeInvoice("%PDF December");
        QCOMPARE(decide(QString()), QStringList{});
        QCOMPARE(decide(QStringLiteral("repeat: leave out")), QStringList{"repeat"});
    }

    // The history's marks on a list loaded again: who got the message written now is marked,
    // and the marks come off for another message.
    void theHistoryMarksWhoGotTheirMessage()
    {
        const QTemporaryDir runs;
        SendHistory history(runs.path(), QStringLiteral("ID"));
        const QVector<ListEntry> entries = entriesOf({customer("Budi", "0812-3456-789", "150.000"),
                                                      customer("Sari", "0813 1111 2222", "200.000"),
                                                      customer("Adi", "0857 1234 5678", "90.000")});
        const QString bill = QStringLiteral("Halo {Nama}, tagihan Anda {Jumlah}");
        SendDecision sent(entries, kHeaders, bill, QString());
        sent.choose({0, 2});
        recordSent(history, sent);

        ListEntries list;
        list.replace(entries);
        HistoryMarks marks(list);
        QVERIFY(marks.follow(SendDecision(list.all(), kHeaders, bill, QString()), history));
        QCOMPARE(list.at(0).mark, EntryMark::Sent);
        QCOMPARE(list.at(0).reason, ListEntries::sentBefore());
        QCOMPARE(list.at(1).mark, EntryMark::None);
        QCOMPARE(list.at(2).mark, EntryMark::Sent);
        // Following again changes nothing.
        QVERIFY(!marks.follow(SendDecision(list.all(), kHeaders, bill, QString()), history));

        // Another message: the history's marks come off, before the run asks anything.
        QVERIFY(marks.forgetOthers(SendDecision(list.all(), kHeaders, QStringLiteral("Selamat tahun baru"), QString()),
                                   history));
        for (int row = 0; row < 3; ++row)
            QCOMPARE(list.at(row).mark, EntryMark::None);
    }
};

QTEST_MAIN(TestSendDecision)
#include "test_send_decision.moc"
