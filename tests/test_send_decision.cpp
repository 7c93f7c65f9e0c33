// Who is sent what, decided before a run, without a window: the message each person gets, the
// numbers the list left unsettled, what the send history already knows, and the marks it sets.
#include "app/decision/HistoryMarks.h"
#include "app/decision/SendDecision.h"
#include "app/recipients/RecipientTable.h"
#include "app/records/SendHistory.h"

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
        entries.push_back({person, EntryMark::None, QString(), QString()});
    return entries;
}

QList<int> allRows(int count)
{
    QList<int> rows;
    for (int row = 0; row < count; ++row)
        rows << row;
    return rows;
}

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

    void twoWayNumbersGoAsSettled_data()
    {
        QTest::addColumn<bool>("asAbroad");
        QTest::addColumn<QStringList>("numbers");
        // Settled at home, the dropped zero's number is one the run has already: it goes once.
        QTest::addRow("as Indonesia's") << false << QStringList{"6281234567890", "81312345678"};
        QTest::addRow("as written") << true << QStringList{"81234567890", "6281234567890", "81312345678"};
    }

    void twoWayNumbersGoAsSettled()
    {
        QFETCH(bool, asAbroad);
        QFETCH(QStringList, numbers);
        const RecipientList list = recipientsOfLines({"81234567890", "0812-3456-7890", "+81 3 1234 5678", "Budi"},
                                                     QStringLiteral("ID"));
        QCOMPARE(list.unsettled, 1);
        SendDecision decision(entriesOf(list.entries), {}, QStringLiteral("Halo"), QString());
        decision.choose(allRows(list.entries.size()));
        QCOMPARE(decision.rows(), (QList<int>{0, 1, 2})); // the refused entry never goes
        QCOMPARE(decision.unsettled(), QList<int>{0});
        decision.settle(asAbroad, QStringLiteral("ID"));
        QCOMPARE(decision.unsettled(), QList<int>{});
        QCOMPARE(decision.numbers(), numbers);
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
