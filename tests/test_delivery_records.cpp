// What Check delivery keeps and weighs without a browser: the last run's messages on disk, the
// signs of a restricted account, and what the operator is told.
#include "app/records/RunMessages.h"
#include "app/window/DeliveryCheckText.h"
#include "app/workers/DeliveryChecker.h"
#include "app/workers/RestrictionSigns.h"

#include <QtTest>

Q_DECLARE_METATYPE(std::optional<MessageStatus>)

class TestDeliveryRecords : public QObject {
    Q_OBJECT

    QTemporaryDir runs;

private slots:
    // The last run's messages come back as written, a text shared by all kept once; a file of
    // another kind, or one whose report path lies outside the runs folder, gives none.
    void lastRunMessages()
    {
        RunMessages written{runs.filePath(QStringLiteral("run-2026-12-16-090000.csv")),
                            QString::fromUtf8("brosur Ñ.pdf"),
                            true,
                            {{"6281", 0, QString::fromUtf8("Halo Budi 😀\nsampai besok"), true,
                              QString::fromUtf8("brosur Ñ.pdf"), false},
                             {"6282", 3, QStringLiteral("Halo Sari"), false, QStringLiteral("foto.jpg"), true},
                             {"6283", 4, QString::fromUtf8("Halo Budi 😀\nsampai besok"), true,
                              QString::fromUtf8("brosur Ñ.pdf"), false}}};
        QCOMPARE(writeRunMessages(runs.path(), written), QString());
        const std::optional<RunMessages> read = readRunMessages(runs.path());
        QVERIFY(read);
        QCOMPARE(read->reportPath, written.reportPath);
        QCOMPARE(read->fileName, written.fileName);
        QCOMPARE(read->entries.size(), 3);
        for (int at = 0; at < 3; ++at) {
            QCOMPARE(read->entries[at].number, written.entries[at].number);
            QCOMPARE(read->entries[at].row, written.entries[at].row);
            QCOMPARE(read->entries[at].text, written.entries[at].text);
            QCOMPARE(read->entries[at].newContact, written.entries[at].newContact);
            // The last file each got, which the check looks for with the caption.
            QCOMPARE(read->entries[at].lastFile, written.entries[at].lastFile);
            QCOMPARE(read->entries[at].lastFileAsMedia, written.entries[at].lastFileAsMedia);
        }
        QVERIFY(read->messageAsCaption);

        written.reportPath = QStringLiteral("/etc/run-x.csv");
        QCOMPARE(writeRunMessages(runs.path(), written), QString());
        QVERIFY(!readRunMessages(runs.path()));
        QFile file(runs.filePath(QStringLiteral("last-run.json")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("{\"kind\": \"something else\"}");
        file.close();
        QVERIFY(!readRunMessages(runs.path()));
    }

    void restrictionSigns_data()
    {
        // clang-format off
        QTest::addColumn<QList<int>>("minutesAgo"); // one message to a new contact each
        QTest::addColumn<QList<int>>("statuses"); // MessageStatus, or -1: not found
        QTest::addColumn<int>("weighed");
        QTest::addColumn<int>("stillOneTick");
        QTest::addColumn<bool>("suspected");
        const int sent = int(MessageStatus::Sent), delivered = int(MessageStatus::Delivered);
        QTest::addRow("most at one tick after an hour") << QList<int>{90, 70, 61, 65} << QList<int>{sent, sent, sent, delivered} << 4 << 3 << true;
        QTest::addRow("half is not most") << QList<int>{90, 90, 90, 90} << QList<int>{sent, sent, delivered, delivered} << 4 << 2 << false;
        QTest::addRow("too recent to tell") << QList<int>{59, 30, 10} << QList<int>{sent, sent, sent} << 0 << 0 << false;
        QTest::addRow("not found says nothing") << QList<int>{90, 90, 90, 90} << QList<int>{sent, sent, -1, -1} << 2 << 2 << false;
        QTest::addRow("too few to tell") << QList<int>{90, 90} << QList<int>{sent, sent} << 2 << 2 << false;
        // clang-format on
    }

    void restrictionSigns()
    {
        QFETCH(QList<int>, minutesAgo);
        QFETCH(QList<int>, statuses);
        const QDateTime now = QDateTime::currentDateTime();
        QVector<CheckedMessage> messages;
        for (int at = 0; at < minutesAgo.size(); ++at) {
            const std::optional<MessageStatus> status = statuses[at] < 0 ? std::nullopt
                                                                         : std::optional(MessageStatus(statuses[at]));
            messages << CheckedMessage{true, now.addSecs(-60 * minutesAgo[at]), status};
            // Numbers the history knew are no sign either way.
            messages << CheckedMessage{false, now.addSecs(-7200), MessageStatus::Sent};
        }
        const RestrictionSigns signs = ::restrictionSigns(messages, now);
        QTEST(signs.weighed, "weighed");
        QTEST(signs.stillOneTick, "stillOneTick");
        QTEST(signs.suspected(), "suspected");
    }

    void checkText_data()
    {
        // clang-format off
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addRow("all looked at") << "all"
            << "Check Delivery looked at the 6 messages the last run sent: 2 delivered, 1 read, 2 still one tick, 1 not found.\n"
               "The report of that run, with each message's state: /r.csv\n"
               "The same as a workbook: /r.xlsx";
        QTest::addRow("stopped") << "stopped"
            << "Check Delivery looked at 3 of the 6 messages the last run sent: 2 delivered, 1 read, 0 still one tick, 0 not found.\n"
               "You stopped it; the others keep what was seen of them before.\n"
               "The report of that run, with each message's state: /r.csv\n"
               "The same as a workbook: /r.xlsx";
        QTest::addRow("the signs of a restriction") << "restricted"
            << "Check Delivery looked at the 6 messages the last run sent: 0 delivered, 0 read, 5 still one tick, 1 not found.\n"
               "Most messages to numbers that had never had one from you before are still at one tick an hour or more "
               "after they went (4 of 5): WhatsApp took them but has not delivered them. WhatsApp may be restricting "
               "this account. Stop sending to new contacts for a day, and send only to people who know your number.\n"
               "The report of that run, with each message's state: /r.csv\n"
               "The same as a workbook: /r.xlsx";
        QTest::addRow("a run of one message") << "one"
            << "Check Delivery looked at the message the last run sent: 1 delivered, 0 read, 0 still one tick, 0 not found.\n"
               "The report of that run, with each message's state: /r.csv\n"
               "The same as a workbook: /r.xlsx";
        // clang-format on
    }

    void checkText()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        DeliveryCheckResult result;
        result.total = 6;
        result.checked = 6;
        result.reportFiles = {QStringLiteral("/r.csv"), QString(), QStringLiteral("/r.xlsx"), QString()};
        if (kind == QLatin1String("one")) {
            result.total = result.checked = 1;
            result.statuses.add(MessageStatus::Delivered);
        } else if (kind == QLatin1String("restricted")) {
            for (int n = 0; n < 5; ++n)
                result.statuses.add(MessageStatus::Sent);
            result.notFound = 1;
            result.signs = {5, 4};
        } else {
            for (MessageStatus status : {MessageStatus::Delivered, MessageStatus::Read, MessageStatus::Delivered})
                result.statuses.add(status);
            if (kind == QLatin1String("stopped")) {
                result.checked = 3;
                result.stoppedByOperator = true;
            } else {
                result.statuses.add(MessageStatus::Sent);
                result.statuses.add(MessageStatus::Sent);
                result.notFound = 1;
            }
        }
        QCOMPARE(deliveryCheckText(result), text);
    }
};

QTEST_GUILESS_MAIN(TestDeliveryRecords)
#include "test_delivery_records.moc"
