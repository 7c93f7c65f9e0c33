#include "app/decision/SendPlan.h"

#include <QtTest>

using Answer = SendPlan::Choice;

Q_DECLARE_METATYPE(QVector<EntryMark>)

namespace {

constexpr EntryMark None = EntryMark::None;
constexpr EntryMark Sent = EntryMark::Sent;
constexpr EntryMark Skipped = EntryMark::Skipped;
constexpr EntryMark NotReached = EntryMark::NotReached;
constexpr EntryMark MaybeSent = EntryMark::MaybeSent;
constexpr EntryMark Sending = EntryMark::Sending;

} // namespace

// What the next run sends to, from the marks the earlier runs left: no application needed.
class TestSendPlan : public QObject {
    Q_OBJECT

private slots:
    void rowsForEachAnswer_data()
    {
        // clang-format off
        QTest::addColumn<QVector<EntryMark>>("marks");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<QList<int>>("continueRows");
        QTest::addColumn<QList<int>>("retryRows");
        QTest::addColumn<QList<int>>("startOverRows");
        QTest::addRow("a fresh list: all, no question")
            << QVector<EntryMark>{None, None} << false << QList<int>{} << QList<int>{} << QList<int>{0, 1};
        // The three ways an entry used to get the message twice.
        QTest::addRow("fault 1: the file went out, then the run stopped")
            << QVector<EntryMark>{Sent, MaybeSent, NotReached} << true << QList<int>{2} << QList<int>{2}
            << QList<int>{0, 1, 2};
        QTest::addRow("fault 2: a failed reopen kept the stopped run's marks")
            << QVector<EntryMark>{Sent, Sent, NotReached, NotReached} << true << QList<int>{2, 3}
            << QList<int>{2, 3} << QList<int>{0, 1, 2, 3};
        QTest::addRow("fault 3: Load GroupNumber appended to a finished run")
            << QVector<EntryMark>{Sent, Skipped, Sent, None, None} << true << QList<int>{3, 4}
            << QList<int>{1, 3, 4} << QList<int>{0, 1, 2, 3, 4};
        QTest::addRow("everything sent: only start over sends")
            << QVector<EntryMark>{Sent, Sent} << true << QList<int>{} << QList<int>{} << QList<int>{0, 1};
        QTest::addRow("left sending by a run that ended unseen: as maybe sent")
            << QVector<EntryMark>{Sent, Sending, NotReached} << true << QList<int>{2} << QList<int>{2}
            << QList<int>{0, 1, 2};
        QTest::addRow("skips retried in list order")
            << QVector<EntryMark>{Skipped, NotReached, Skipped, MaybeSent} << true << QList<int>{1}
            << QList<int>{0, 1, 2} << QList<int>{0, 1, 2, 3};
        // clang-format on
    }

    void rowsForEachAnswer()
    {
        QFETCH(QVector<EntryMark>, marks);
        QFETCH(bool, asks);
        QFETCH(QList<int>, continueRows);
        QFETCH(QList<int>, retryRows);
        QFETCH(QList<int>, startOverRows);
        const SendPlan plan(marks);
        QCOMPARE(plan.needsQuestion(), asks);
        if (asks) {
            QCOMPARE(plan.rows(Answer::Continue), continueRows);
            QCOMPARE(plan.rows(Answer::RetrySkipped), retryRows);
            QCOMPARE(plan.rows(Answer::StartOver), startOverRows);
            QVERIFY(plan.rows(Answer::Cancel).isEmpty());
        }
        QCOMPARE(plan.all(), startOverRows);
    }

    void countsForTheQuestion()
    {
        const SendPlan plan({Sent, Skipped, MaybeSent, Sending, NotReached, None, Sent});
        QCOMPARE(plan.sent(), 2);
        QCOMPARE(plan.skipped(), 1);
        QCOMPARE(plan.maybeSent(), 2);
        QCOMPARE(plan.notReached(), 2);
    }
};

QTEST_APPLESS_MAIN(TestSendPlan)
#include "test_send_plan.moc"
