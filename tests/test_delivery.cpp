// What WhatsApp showed of each message, in the window: the states a run notes in the list, the
// journal and the report; Check Delivery, which looks again at the last run's chats; the warning
// when WhatsApp seems to restrict the account; and a message WhatsApp never took.
#include "FakeWebClient.h"
#include "OpenWindow.h"
#include "TestSupport.h"

#include "app/records/Journal.h"
#include "app/records/RunReportFile.h"
#include "app/window/EntryToolTip.h"
#include "app/window/QuestionBox.h"
#include "app/window/ResumeQuestion.h"

#include <QtTest>
#include <QtWidgets>

using Chat = FakeWebClient::Chat;

namespace {

// The state column of a run report, in its rows' order.
QStringList statesIn(const QString &report)
{
    QStringList states;
    for (const JournalEntry &entry : readRunReport(report))
        states << QString::fromStdString(statusName(entry.delivery));
    return states;
}

// The line of each entry's tooltip that says what WhatsApp showed; "" for none.
QStringList deliveryLines(const Ui_Form &ui)
{
    const auto *tips = ui.listView->findChild<EntryToolTip *>(QStringLiteral("entryToolTip"));
    QStringList lines;
    for (int row = 0; row < ui.listView->count(); ++row) {
        const QStringList tip = tips->textAt(row).split(QLatin1Char('\n'));
        const auto line = std::find_if(
            tip.cbegin(), tip.cend(), [](const QString &text) { return text.startsWith(QLatin1String("WhatsApp: ")); });
        lines << (line == tip.cend() ? QString() : line->mid(10));
    }
    return lines;
}

// Moves the times of a report back by `hours`, as if the run had been that long ago.
void ageReport(const QString &report, int hours)
{
    QVector<JournalEntry> entries = readRunReport(report);
    for (JournalEntry &entry : entries)
        if (!entry.time.isEmpty())
            entry.time = QDateTime::fromString(entry.time, Qt::ISODate).addSecs(-3600 * hours).toString(Qt::ISODate);
    QCOMPARE(writeRunReport(report, entries), QString());
}

} // namespace

class TestDelivery : public QObject {
    Q_OBJECT

    FakeWebClient web;
    std::unique_ptr<OpenWindow> shared;
    int nextNumbers = 6310;

    // Short waits, and a limit of 2 s for WhatsApp to take a message.
    OpenWindow &window(const QString &message = QStringLiteral("Hello"))
    {
        Settings settings = OpenWindow::quickSettings(web);
        settings.takenTimeout = 2;
        return sharedWindow(shared, settings, message);
    }

    // Clicks Check Delivery and waits for its end; what it told.
    QString checkDelivery(Ui_Form &ui)
    {
        ui.error_dialog->clear();
        if (!clickAndWait(ui, ui.checkButton))
            QTest::qFail("the check did not end", __FILE__, __LINE__);
        return dialogText(ui);
    }

private slots:
    void init() { web.clear(); }

    // Before any run there is nothing to look at; the window says so and stays as it is.
    void nothingToCheckYet()
    {
        Ui_Form &ui = *window().ui;
        QCOMPARE(checkDelivery(ui), QStringLiteral("There is no send run to check yet."));
        QVERIFY(chatsOpened(web).isEmpty());
    }

    // A run notes what WhatsApp showed of each message; Check Delivery looks again at the chats
    // it sent to (not the skipped one), with no pause and no click, and notes what they show now
    // in the list, the report and its workbook, and the journal.
    void checkDeliveryLooksAgain()
    {
        Ui_Form &ui = *window(QStringLiteral("Halo *Toko* baru \U0001F600")).ui;
        web.setPage(FakeWebClient::Page::Today);
        Chat delivered, read, oneTick;
        delivered.deliveredAfterMs = 0;
        read.deliveredAfterMs = read.readAfterMs = 0;
        web.setChat("6281", delivered);
        web.setChat("6282", read);
        web.setChat("6283", oneTick);
        addNumbers(ui, {"6281", "6282", "6283", "6284", "6285"});
        {
            // Stopped before the last: the journal stays, for the check to update.
            ClickWhen stop([&] { return web.taken().size() == 3 && web.events("message").size() == 3; },
                           ui.pushButton_2);
            QVERIFY(clickAndWait(ui, ui.pushButton_2));
        }
        const QString told = dialogText(ui);
        const QString report = reportPathIn(told);
        QVERIFY2(!report.isEmpty(), qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("WhatsApp took each message sent: ")), qPrintable(told));
        // What the page showed as each chat was left: one tick or more.
        const QStringList atRun = statesIn(report);
        for (int row = 0; row < 3; ++row)
            QVERIFY2(QStringList({"sent", "delivered", "read"}).contains(atRun[row]), qPrintable(atRun.join(',')));
        QCOMPARE(atRun.mid(3), (QStringList{"", ""}));

        web.clearLog();
        QStringList titles;
        const auto watch = connect(&shared->Form, &QWidget::windowTitleChanged,
                                   [&titles](const QString &title) { titles << title; });
        CoutCapture pauses;
        const QString checked = checkDelivery(ui);
        disconnect(watch);
        QVERIFY2(checked.startsWith(QStringLiteral("Check Delivery looked at the 3 messages the last run sent: 1 "
                                                   "delivered, 1 read, 1 still one tick, 0 not found.\n")),
                 qPrintable(checked));
        QVERIFY2(checked.contains(QStringLiteral("The report of that run, with each message's state: ") + report),
                 qPrintable(checked));
        QVERIFY(!checked.contains(QStringLiteral("restricting")));
        QVERIFY2(titles.contains(QString::fromUtf8("Quenvara — checking delivery, 3 of 3 looked at")),
                 qPrintable(titles.join('|')));
        QCOMPARE(titles.last(), QStringLiteral("Quenvara"));
        QCOMPARE(chatsOpened(web), (QStringList{"6281", "6282", "6283"}));
        QVERIFY(web.events().empty()); // no click
        QCOMPARE(pauses.text(), std::string()); // no pause

        QCOMPARE(statesIn(report), (QStringList{"delivered", "read", "sent", "", ""}));
        QCOMPARE(marksOf(ui), (QStringList{"Sent", "Sent", "Sent", "Not reached", "Not reached"}));
        QCOMPARE(deliveryLines(ui),
                 (QStringList{"two ticks, delivered", "two blue ticks, read", "one tick, taken but not yet delivered",
                              "", ""}));
        const std::optional<RunState> journal = Journal(shared->runs.path()).restore();
        QVERIFY(journal);
        QStringList kept;
        for (const JournalEntry &entry : journal->entries)
            kept << QString::fromStdString(statusName(entry.delivery));
        QCOMPARE(kept, (QStringList{"delivered", "read", "sent", "", ""}));
    }

    // The check reads the last run from the runs folder, not the list: after a new list, a run that
    // sent nothing, or a restart, it still finds that run's chats and report.
    void aCheckNeedsNoList()
    {
        Ui_Form &ui = *window(QStringLiteral("Halo dari daftar lama")).ui;
        Chat delivered;
        delivered.deliveredAfterMs = 0;
        web.setDefaultChat(delivered);
        addNumbers(ui, {"6291", "6292"});
        QVERIFY(clickAndWait(ui, ui.pushButton_2));
        const QString report = reportPathIn(dialogText(ui));
        ui.pushButton_5->click(); // Clear
        // A run that sends nothing (its one chat never gets ready) leaves that last run as it was.
        web.setChat("6293", Chat{-1});
        addNumbers(ui, {"6293"});
        ui.error_dialog->clear();
        QVERIFY(clickAndWait(ui, ui.pushButton_2));
        QVERIFY2(dialogText(ui).contains(QStringLiteral("skipped")), qPrintable(dialogText(ui)));
        ui.pushButton_5->click();
        const QString checked = checkDelivery(ui);
        QVERIFY2(checked.startsWith(QStringLiteral("Check Delivery looked at the 2 messages the last run sent: 2 "
                                                   "delivered, 0 read, 0 still one tick, 0 not found.")),
                 qPrintable(checked));
        QCOMPARE(statesIn(report), (QStringList{"delivered", "delivered"}));
    }

    // The message at a run's end offers Check Delivery: its button starts the check.
    void offeredAtTheRunsEnd()
    {
        Ui_Form &ui = *window(QStringLiteral("Halo, ditawarkan")).ui;
        Chat delivered;
        delivered.deliveredAfterMs = 0;
        web.setDefaultChat(delivered);
        addNumbers(ui, {"6501", "6502"});
        QVERIFY(clickAndWait(ui, ui.pushButton_2));
        QPushButton *offer = ui.error_dialog->actionButton();
        QVERIFY(offer);
        QCOMPARE(offer->text(), QStringLiteral("Check Delivery"));
        web.clearLog();
        QVERIFY(clickAndWait(ui, offer));
        QVERIFY2(
            dialogText(ui).startsWith(QStringLiteral("Check Delivery looked at the 2 messages the last run sent: 2 "
                                                     "delivered,")),
            qPrintable(dialogText(ui)));
        QCOMPARE(chatsOpened(web), (QStringList{"6501", "6502"}));
        QVERIFY(!ui.error_dialog->actionButton()); // the check's own message offers nothing
    }

    // Stop Checking ends the check at its next safe point; what was seen stays.
    void stopChecking()
    {
        Ui_Form &ui = *window(QStringLiteral("Halo, dicek lagi")).ui;
        addNumbers(ui, {"6301", "6302", "6303", "6304"});
        QVERIFY(clickAndWait(ui, ui.pushButton_2));
        const QString report = reportPathIn(dialogText(ui));
        // Chats that no longer show the message: each look waits its few seconds in vain.
        web.clear();
        ClickWhen stop([&] { return chatsOpened(web).size() == 2; }, ui.checkButton);
        const QString checked = checkDelivery(ui);
        QVERIFY2(checked.startsWith(QStringLiteral("Check Delivery looked at 1 of the 4 messages the last run sent: 0 "
                                                   "delivered, 0 read, 0 still one tick, 1 not found.\nYou stopped "
                                                   "it;")),
                 qPrintable(checked));
        QCOMPARE(chatsOpened(web), (QStringList{"6301", "6302"}));
        QCOMPARE(statesIn(report), (QStringList{"sent", "sent", "sent", "sent"})); // as the run saw them
        QCOMPARE(ui.checkButton->text(), QStringLiteral("Check Delivery"));
        QVERIFY(ui.checkButton->isEnabled());
    }

    // Messages to numbers the history never reached before, still at one tick an hour after they
    // went: WhatsApp may be restricting the account, and the check says what to do.
    void restrictionWarning_data()
    {
        QTest::addColumn<bool>("delivered");
        QTest::addColumn<bool>("knownBefore");
        QTest::addColumn<int>("hoursAgo");
        QTest::addColumn<bool>("warns");
        QTest::addRow("new numbers, one tick after two hours") << false << false << 2 << true;
        QTest::addRow("new numbers, one tick just now") << false << false << 0 << false;
        QTest::addRow("new numbers, delivered") << true << false << 2 << false;
        QTest::addRow("numbers the history knew") << false << true << 2 << false;
    }

    void restrictionWarning()
    {
        QFETCH(bool, delivered);
        QFETCH(bool, knownBefore);
        QFETCH(int, hoursAgo);
        QFETCH(bool, warns);
        // Numbers of this row alone: the window's history knows those of the rows before.
        const QString first = QString::number(nextNumbers += 10);
        const QStringList numbers{first + "1", first + "2", first + "3"};
        Ui_Form &ui = *window(QStringLiteral("Promo %1").arg(first)).ui;
        Chat chat;
        if (delivered)
            chat.deliveredAfterMs = 0;
        web.setDefaultChat(chat);
        addNumbers(ui, numbers);
        if (knownBefore) {
            QVERIFY(clickAndWait(ui, ui.pushButton_2));
            ui.textEdit->setPlainText(QStringLiteral("Promo %1, lagi").arg(first));
            answerNext<ResumeQuestion>(ResumeQuestion::Answer::StartOver);
        }
        QVERIFY(clickAndWait(ui, ui.pushButton_2));
        const QString report = reportPathIn(dialogText(ui));
        ageReport(report, hoursAgo);
        const QString checked = checkDelivery(ui);
        const QString warning = QStringLiteral(
            "Most messages to numbers that had never had one from you before are still at one tick an hour or more "
            "after they went (3 of 3): WhatsApp took them but has not delivered them. WhatsApp may be restricting "
            "this account. Stop sending to new contacts for a day, and send only to people who know your number.");
        QVERIFY2(checked.contains(warning) == warns, qPrintable(checked));
        QVERIFY2(!checked.contains(QStringLiteral("restricting")) || warns, qPrintable(checked));
    }

    // A message WhatsApp never takes: the run stops there, the entry maybe sent and the rest not
    // reached; Continue goes on after it, and the message is not sent twice.
    void aMessageNeverTaken()
    {
        Ui_Form &ui = *window(QStringLiteral("Halo, tertahan")).ui;
        Chat never;
        never.takenAfterMs = -1;
        web.setChat("6401", never);
        addNumbers(ui, {"6401", "6402", "6403"});
        QVERIFY(clickAndWait(ui, ui.pushButton_2));
        const QString told = dialogText(ui);
        QVERIFY2(told.startsWith(QStringLiteral("The send run stopped at entry 1 of 3 (6401): WhatsApp had not taken "
                                                "its message after 2 s, so nothing more was sent. The connection may "
                                                "be slow or down, or WhatsApp may be holding back this account's "
                                                "messages.\nBefore it: 0 sent, 0 skipped. It may have got the file or "
                                                "the message (marked maybe sent)")),
                 qPrintable(told));
        QVERIFY(!chatRequested(web, "6402"));
        QCOMPARE(ui.listView->item(0)->toolTip(),
                 QStringLiteral("Maybe sent: something went out to it, but was not confirmed: WhatsApp had not taken "
                                "it after 2 s"));
        QCOMPARE(marksOf(ui), (QStringList{"Maybe sent", "Not reached", "Not reached"}));

        web.clear();
        ui.error_dialog->clear();
        answerNext<ResumeQuestion>(ResumeQuestion::Answer::Continue);
        QVERIFY(clickAndWait(ui, ui.pushButton_2));
        QCOMPARE(phonesOf(web.events("message")), (QStringList{"6402", "6403"}));
        QCOMPARE(phonesOf(web.taken()), (QStringList{"6402", "6403"}));
    }
};

QTEST_MAIN(TestDelivery)
#include "test_delivery.moc"
