#include "FakeWebClient.h"
#include "OpenWindow.h"
#include "TestSupport.h"

#include "app/window/FileDialog.h"
#include "app/window/QuestionBox.h"
#include "app/window/ResumeQuestion.h"

#include <QtTest>
#include <QtWidgets>

using namespace testsupport;
using Chat = FakeWebClient::Chat;

namespace {

// Every title the window had, in order, without the time left, which follows the clock; each
// estimate is checked to be there.
QStringList titlesWhile(QWidget &window, const std::function<void()> &action)
{
    QStringList titles;
    const QRegularExpression timeLeft(QStringLiteral(", (about .+|less than a minute) left$"));
    const auto connection = QObject::connect(&window, &QWidget::windowTitleChanged, [&](QString title) {
        if (title.contains(QStringLiteral(" sending ")))
            QVERIFY2(title.contains(timeLeft), qPrintable(title));
        title.remove(timeLeft);
        if (titles.isEmpty() || titles.last() != title)
            titles << title;
    });
    action();
    QObject::disconnect(connection);
    return titles;
}

// Where the pointer must go for the X server to click the middle of a widget.
QPoint screenCentre(const QWidget *widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

bool xClick(const QPoint &at)
{
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                              QStringLiteral("click"), QStringLiteral("1")})
        == 0;
}

} // namespace

// Watching, stopping and continuing a send run in the real window.
class TestRunControl : public QObject {
    Q_OBJECT

    FakeWebClient web;
    QTemporaryDir files;
    // The windows the cases share: one whose chat wait outlasts any case, one with short waits.
    std::unique_ptr<OpenWindow> slowChats;
    std::unique_ptr<OpenWindow> quickChats;

    // Short waits, and pauses long enough to stop a run in.
    Settings pausing(double pause)
    {
        Settings settings = OpenWindow::quickSettings(web);
        settings.pacing.pauseMinSeconds = settings.pacing.pauseMaxSeconds = pause;
        return settings;
    }

    OpenWindow &quickWindow(double pause) { return sharedWindow(quickChats, pausing(pause)); }

private slots:
    void init() { web.clear(); }

    void stopEndsTheRunAtItsNextSafePoint_data()
    {
        // clang-format off
        QTest::addColumn<QString>("when");
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("report");
        QTest::addRow("during the chat wait") << "chat wait" << false << QStringList{}
            << "The send run stopped at entry 1 of 2 (6281): you stopped it.\n"
               "Before it: 0 sent, 0 skipped. It and the entries after it were not processed.";
        // WhatsApp may take seconds to load a chat: the load finishes, then the run ends, and
        // the browser stays as it is.
        QTest::addRow("during a slow page load") << "page load" << false << QStringList{}
            << "The send run stopped at entry 1 of 2 (6281): you stopped it.\n"
               "Before it: 0 sent, 0 skipped. It and the entries after it were not processed.";
        QTest::addRow("during the pause before a message") << "pause" << false << QStringList{}
            << "The send run stopped at entry 1 of 2 (6281): you stopped it.\n"
               "Before it: 0 sent, 0 skipped. It and the entries after it were not processed.";
        QTest::addRow("during the pause before a file") << "pause" << true << QStringList{}
            << "The send run stopped at entry 1 of 2 (6281): you stopped it.\n"
               "Before it: 0 sent, 0 skipped. It and the entries after it were not processed.";
        // Its file went out: the number still gets its message, then the run ends.
        QTest::addRow("after a file, before its message") << "file sent" << true << QStringList{"6281"}
            << "The send run stopped at entry 2 of 2 (6282): you stopped it.\n"
               "Before it: 1 sent, 0 skipped. It and the entries after it were not processed.";
        // clang-format on
    }

    void stopEndsTheRunAtItsNextSafePoint()
    {
        QFETCH(QString, when);
        QFETCH(bool, withFile);
        QFETCH(QStringList, messages);
        QFETCH(QString, report);
        // A stop before anything went out ends the wait or pause far before its time; once a
        // file went out, its message waits a pause of its own.
        Settings settings = pausing(messages.isEmpty() ? 120.0 : 2.0);
        settings.chatTimeout = 120.0;
        OpenWindow &window = sharedWindow(slowChats, settings);
        Ui_Form &ui = *window.ui;
        if (when == QLatin1String("chat wait"))
            web.setChat("6281", Chat{-1});
        if (when == QLatin1String("page load")) {
            Chat slow;
            slow.servedAfterMs = 3000;
            web.setChat("6281", slow);
        }
        if (withFile) {
            const QString path = files.filePath(QStringLiteral("leaflet.txt"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("leaflet") == 7);
            file.close();
            ui.setAttachments({path});
        }
        addNumbers(ui, {"6281", "6282"});

        CoutCapture pauses;
        const std::map<QString, std::function<bool()>> readyWhen = {
            {QStringLiteral("chat wait"), [&] { return chatRequested(web, "6281"); }},
            {QStringLiteral("page load"), [&] { return !web.events("held").empty(); }},
            {QStringLiteral("pause"), [&] { return !pauses.text().empty(); }},
            {QStringLiteral("file sent"), [&] { return !web.events("file").empty(); }},
        };
        const qint64 driver = ui.driver->driverProcessId();
        ClickWhen stop(readyWhen.at(when), ui.pushButton_2);
        QVERIFY(clickAndWait(ui, ui.pushButton_2));

        QVERIFY(stop.doneAt.isValid());
        QCOMPARE(phonesOf(web.events("message")), messages);
        QCOMPARE(dialogText(ui).section(QLatin1Char('\n'), 0, 1), report);
        if (messages.isEmpty())
            QVERIFY2(stop.doneAt.elapsed() < 60000, qPrintable(QString::number(stop.doneAt.elapsed())));
        QCOMPARE(ui.pushButton_2->text(), QStringLiteral("Send Message"));
        QVERIFY(ui.pushButton_2->isEnabled());

        // A stop is no hung driver: the next job goes on in the same browser.
        QVERIFY(clickAndWait(ui, ui.pushButton_4));
        QCOMPARE(ui.driver->driverProcessId(), driver);
    }

    void titleShowsProgressAndControlsHoldStill()
    {
        // The first pause outlasts the test: the close that comes during it sends nothing.
        OpenWindow window(pausing(120.0));
        Ui_Form &ui = *window.ui;
        web.setChat("6282", Chat{-1});
        addNumbers(ui, {"6281", "6282", "6283"});
        QStringList seenDuring;
        ClickWhen look(
            [&] {
                if (!ui.isBusy())
                    return false;
                for (QWidget *control :
                     {static_cast<QWidget *>(ui.pushButton), static_cast<QWidget *>(ui.pushButton_3),
                      static_cast<QWidget *>(ui.pushButton_4), static_cast<QWidget *>(ui.pushButton_5)})
                    if (control->isEnabled())
                        seenDuring << control->objectName();
                if (!ui.textEdit->isReadOnly())
                    seenDuring << QStringLiteral("textEdit");
                seenDuring << ui.pushButton_2->text();
                return true;
            },
            ui.quit); // clicked once the look is taken: Close Application waits for the run

        // Close Application during the run: it waits for the run's end, then closes.
        const QStringList titles = titlesWhile(window.Form, [&] {
            QMetaObject::invokeMethod(ui.pushButton_2, "click", Qt::QueuedConnection);
            QCOMPARE(runUntilQuit(120000), 0);
        });
        QCOMPARE(seenDuring, QStringList{QStringLiteral("Stop")});
        QCOMPARE(phonesOf(web.events("message")), QStringList{});
        QVERIFY(!chatRequested(web, "6282"));
        QVERIFY2(titles.contains(QString::fromUtf8("Quenvara — sending 1 of 3, 0 skipped")),
                 qPrintable(titles.join('|')));
        QCOMPARE(titles.last(), QStringLiteral("Quenvara"));
        QVERIFY(!ui.isBusy());
        QVERIFY(waitUntilGone(window.profile.path()).isEmpty());
    }

    void progressCountsTheSkipped()
    {
        OpenWindow &window = quickWindow(0.05);
        Ui_Form &ui = *window.ui;
        web.setChat("6282", Chat{-1});
        addNumbers(ui, {"6281", "6282", "6283"});
        const QStringList titles = titlesWhile(window.Form, [&] { QVERIFY(clickAndWait(ui, ui.pushButton_2)); });
        QCOMPARE(titles,
                 (QStringList{QString::fromUtf8("Quenvara — sending 1 of 3, 0 skipped"),
                              QString::fromUtf8("Quenvara — sending 2 of 3, 0 skipped"),
                              QString::fromUtf8("Quenvara — sending 2 of 3, 1 skipped"),
                              QString::fromUtf8("Quenvara — sending 3 of 3, 1 skipped"), QStringLiteral("Quenvara")}));
    }

    void clicksThroughTheWindowSystemNeverActTwice()
    {
        if (qgetenv("DISPLAY").isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("needs an X display and xdotool");
        OpenWindow &window = quickWindow(1.5);
        Ui_Form &ui = *window.ui;
        window.Form.raise();
        window.Form.activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&window.Form));
        addNumbers(ui, {"6281", "6282"});
        const QPoint send = screenCentre(ui.pushButton_2);
        const QPoint load = screenCentre(ui.pushButton);
        const QPoint clear = screenCentre(ui.pushButton_5);

        CoutCapture pauses;
        QVERIFY(xClick(send)); // starts the run, as the operator's click does
        QTRY_VERIFY_WITH_TIMEOUT(!pauses.text().empty(), 20000);
        // Load Number and Clear are disabled: the X server's clicks on them are dropped.
        QVERIFY(xClick(load));
        QVERIFY(xClick(clear));
        QVERIFY(xClick(send)); // Stop
        QVERIFY(xClick(send)); // once more, on the disabled Stop
        QTRY_VERIFY_WITH_TIMEOUT(!ui.isBusy(), 20000);
        const size_t messages = web.events("message").size();
        const size_t chats = web.requests().size();

        // Typed last: once it arrives, whatever the window system still held has acted.
        QVERIFY(xClick(screenCentre(ui.textEdit)));
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("~")}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(ui.textEdit->toPlainText().endsWith(QLatin1Char('~')), 20000);
        QVERIFY(!ui.isBusy());
        QCOMPARE(web.events("message").size(), messages);
        QCOMPARE(web.requests().size(), chats);
        QCOMPARE(entriesOf(ui.listView), (QStringList{"6281", "6282"}));
        QVERIFY(FileDialog::lastRequest().caption.isEmpty()); // Load Number never asked for a file
        QVERIFY2(dialogText(ui).contains(QStringLiteral("you stopped it")), qPrintable(dialogText(ui)));
    }

    void continueSendsOnlyTheEntriesNotReached_data()
    {
        // clang-format off
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("secondRun");
        QTest::addRow("continue") << int(ResumeQuestion::Answer::Continue) << QStringList{"6283", "6284"};
        QTest::addRow("start over") << int(ResumeQuestion::Answer::StartOver)
                                    << QStringList{"6281", "6282", "6283", "6284"};
        QTest::addRow("cancel") << int(ResumeQuestion::Answer::Cancel) << QStringList{};
        // clang-format on
    }

    void continueSendsOnlyTheEntriesNotReached()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, secondRun);
        OpenWindow &window = quickWindow(1.0); // time enough to stop between two numbers
        Ui_Form &ui = *window.ui;
        addNumbers(ui, {"6281", "6282", "6283", "6284"});
        {
            ClickWhen stop([&] { return web.events("message").size() == 2; }, ui.pushButton_2);
            QVERIFY(clickAndWait(ui, ui.pushButton_2));
        }
        QCOMPARE(phonesOf(web.events("message")), (QStringList{"6281", "6282"}));
        QVERIFY2(dialogText(ui).startsWith(QStringLiteral("The send run stopped at entry 3 of 4 (6283)")),
                 qPrintable(dialogText(ui)));
        QCOMPARE(tooltips(ui),
                 (QStringList{"Sent", "Sent", "Not reached: the run ended before it",
                              "Not reached: the run ended before it"}));

        web.clear();
        ui.error_dialog->hide();
        answerNext<ResumeQuestion>(ResumeQuestion::Answer(answer));
        QVERIFY(clickAndWait(ui, ui.pushButton_2));
        QCOMPARE(phonesOf(web.events("message")), secondRun);
        if (!secondRun.isEmpty())
            QCOMPARE(tooltips(ui), (QStringList{"Sent", "Sent", "Sent", "Sent"}));
    }

    void marksAfterARunWithASkipAndRetry()
    {
        OpenWindow &window = quickWindow(0.05);
        Ui_Form &ui = *window.ui;
        web.setChat("6282", Chat{-1});
        addNumbers(ui, {"6281", "6282", "6283"});
        QVERIFY(clickAndWait(ui, ui.pushButton_2));
        QCOMPARE(tooltips(ui), (QStringList{"Sent", "Skipped: not ready within 3 s", "Sent"}));
        QCOMPARE(entriesOf(ui.listView), (QStringList{"6281", "6282", "6283"})); // texts unchanged
        for (int row = 0; row < 3; ++row)
            QVERIFY(!ui.listView->item(row)->icon().isNull());

        // A slow page is often why: the skipped one is offered again, alone.
        web.clear();
        web.setChat("6282", Chat{});
        answerNext<ResumeQuestion>(ResumeQuestion::Answer::RetrySkipped);
        QVERIFY(clickAndWait(ui, ui.pushButton_2));
        QCOMPARE(phonesOf(web.events("message")), QStringList{"6282"});
        QCOMPARE(tooltips(ui), (QStringList{"Sent", "Sent", "Sent"}));
    }

    void aChangedListStartsFresh_data()
    {
        // clang-format off
        QTest::addColumn<QString>("change");
        QTest::addRow("Clear") << "clear";
        QTest::addRow("Load Number") << "load";
        // clang-format on
    }

    void aChangedListStartsFresh()
    {
        QFETCH(QString, change);
        OpenWindow &window = quickWindow(0.05);
        Ui_Form &ui = *window.ui;
        web.setChat("6282", Chat{-1});
        addNumbers(ui, {"6281", "6282"});
        QVERIFY(clickAndWait(ui, ui.pushButton_2));
        QCOMPARE(tooltips(ui).size(), 2);

        if (change == QLatin1String("clear")) {
            ui.pushButton_5->click();
            addNumbers(ui, {"6283", "6282"}); // 6281 would be marked by the send history
        } else if (change == QLatin1String("load")) {
            const QString path = files.filePath(QStringLiteral("numbers.txt"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("6281211110001\n6281211110002\n") == 28);
            file.close();
            loadList(ui, path);
        }
        QVERIFY(tooltips(ui).isEmpty());
        for (int row = 0; row < ui.listView->count(); ++row)
            QVERIFY(ui.listView->item(row)->icon().isNull());
        // No question: a Cancel queued for it would stop this run from starting.
        web.clear();
        web.setChat("6282", Chat{});
        answerNext<ResumeQuestion>(ResumeQuestion::Answer::Cancel);
        QVERIFY(clickAndWait(ui, ui.pushButton_2));
        QCOMPARE(web.events("message").size(), size_t(ui.listView->count()));
        QuestionBox::answerNext(ResumeQuestion::kName, std::nullopt);
    }

    void nothingIsSentTwice_data()
    {
        // clang-format off
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("marks");
        QTest::addColumn<QStringList>("secondRun");
        // Its file went out, then the browser died before its message: maybe sent, not "not reached".
        QTest::addRow("a file delivered, then a failure") << "file then failure"
            << QStringList{"Sent", "Maybe sent", "Not reached"} << QStringList{"6283"};
        // The next Send Message could not open the browser again: the marks stay.
        QTest::addRow("a failed reopen") << "failed reopen"
            << QStringList{"Sent", "Sent", "Not reached", "Not reached"} << QStringList{"6283", "6284"};
        // Load GroupNumber appends: the entries already there keep their marks.
        QTest::addRow("Load GroupNumber after a run") << "group" << QStringList{"Sent", "Sent", ""}
            << QStringList{"6281211110003"};
        // clang-format on
    }

    void nothingIsSentTwice()
    {
        QFETCH(QString, fault);
        QFETCH(QStringList, marks);
        QFETCH(QStringList, secondRun);
        OpenWindow window(pausing(1.0));
        Ui_Form &ui = *window.ui;
        if (fault == QLatin1String("file then failure")) {
            const QString path = files.filePath(QStringLiteral("leaflet.txt"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("leaflet") == 7);
            file.close();
            ui.setAttachments({path});
            addNumbers(ui, {"6281", "6282", "6283"});
            DoWhen kill([&] { return web.events("file").size() == 2; }, [&] { killBrowser(ui); });
            QVERIFY(clickAndWait(ui, ui.pushButton_2));
            QVERIFY2(dialogText(ui).contains(QStringLiteral("It may have got the file or the message")),
                     qPrintable(dialogText(ui)));
            ui.setAttachments({}); // the second run: messages only, to see who gets one
        } else if (fault == QLatin1String("failed reopen")) {
            addNumbers(ui, {"6281", "6282", "6283", "6284"});
            {
                ClickWhen stop([&] { return web.events("message").size() == 2; }, ui.pushButton_2);
                QVERIFY(clickAndWait(ui, ui.pushButton_2));
            }
            killBrowser(ui);
            ui.error_dialog->hide();
            const QByteArray path = qgetenv("PATH");
            qputenv("PATH", pathWithoutChromedriver());
            answerNext<ResumeQuestion>(ResumeQuestion::Answer::Continue);
            const bool ended = clickAndWait(ui, ui.pushButton_2);
            qputenv("PATH", path);
            QVERIFY(ended);
            QVERIFY2(dialogText(ui).contains(QStringLiteral("could not open the browser again")),
                     qPrintable(dialogText(ui)));
        } else {
            addNumbers(ui, {"6281", "6282"});
            QVERIFY(clickAndWait(ui, ui.pushButton_2));
            ui.driver->navigate(web.baseAddress()
                                + "/group?header=" + QUrl::toPercentEncoding("+62 812-1111-0003").toStdString());
            QVERIFY(clickAndWait(ui, ui.pushButton_4));
        }
        QCOMPARE(marksOf(ui), marks);

        // Continue sends to those not reached only.
        web.clear();
        ui.error_dialog->hide();
        answerNext<ResumeQuestion>(ResumeQuestion::Answer::Continue);
        QVERIFY(clickAndWait(ui, ui.pushButton_2));
        QCOMPARE(phonesOf(web.events("message")), secondRun);
        QVERIFY2(!dialogText(ui).contains(QStringLiteral("could not")), qPrintable(dialogText(ui)));
    }

    void aRunLeavesItsReport()
    {
        OpenWindow &window = quickWindow(1.0);
        Ui_Form &ui = *window.ui;
        web.setChat("6282", Chat{-1});
        addNumbers(ui, {"6281", "6282", "6283", "6284"});
        CoutCapture pauses;
        {
            // Stopped in the third number's pause: the skipped second had none.
            ClickWhen stop([&] { return QString::fromStdString(pauses.text()).count(QStringLiteral("waiting")) == 2; },
                           ui.pushButton_2);
            QVERIFY(clickAndWait(ui, ui.pushButton_2));
        }
        const QString told = dialogText(ui);
        const QString path = reportPathIn(told);
        QVERIFY2(path.startsWith(window.runs.path() + QLatin1Char('/')) && path.endsWith(QStringLiteral(".csv")),
                 qPrintable(told));
        // The same as a workbook beside it.
        const QString workbook = path.chopped(4) + QStringLiteral(".xlsx");
        QVERIFY2(told.contains(QStringLiteral("\nThe same as a workbook: ") + workbook), qPrintable(told));
        QVERIFY(QFileInfo(workbook).size() > 0);
        const QVector<JournalEntry> rows = readRunReport(path);
        QCOMPARE(rows.size(), 4);
        const QStringList expected[] = {{"6281", "sent", ""},
                                        {"6282", "skipped", "not ready within 3 s"},
                                        {"6283", "not reached", ""},
                                        {"6284", "not reached", ""}};
        static const QRegularExpression time(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d([+-]\\d\\d:\\d\\d|Z)$"));
        for (int row = 0; row < 4; ++row) {
            QCOMPARE((QStringList{rows[row].number, markName(rows[row].mark), rows[row].reason}), expected[row]);
            QCOMPARE(rows[row].person.written, expected[row][0]);
            QCOMPARE(rows[row].person.name, QString()); // a plain list: no names
            const bool reached = row < 2;
            QVERIFY2(reached ? time.match(rows[row].time).hasMatch() : rows[row].time.isEmpty(),
                     qPrintable(rows[row].time));
        }
    }

    void closeThroughTheWindowSystemStopsTheRunFirst()
    {
        const QString sender = QStringLiteral(SEND_WM_DELETE);
        if (qgetenv("DISPLAY").isEmpty() || !QFileInfo(sender).isExecutable())
            QSKIP("needs an X display");
        OpenWindow window(pausing(4.0));
        Ui_Form &ui = *window.ui;
        QVERIFY(QTest::qWaitForWindowExposed(&window.Form));
        addNumbers(ui, {"6281", "6282"});
        CoutCapture pauses;
        ui.pushButton_2->click();
        QTRY_VERIFY_WITH_TIMEOUT(!pauses.text().empty(), 20000);
        // Alt+F4 or the taskbar's Close, as the window manager sends it, in the first pause.
        QCOMPARE(QProcess::execute(sender, {QString::number(window.Form.winId())}), 0);
        QCOMPARE(runUntilQuit(60000), 0); // Quenvara quit, as Close Application does

        QVERIFY(window.Form.isVisible()); // it stayed until the run was over
        QVERIFY(!ui.isBusy());
        QVERIFY(web.events("message").empty()); // stopped in its pause: nothing went out
        const QStringList reports = QDir(window.runs.path()).entryList({QStringLiteral("run-*.csv")});
        QCOMPARE(reports.size(), 1);
        QCOMPARE(readRunReport(QDir(window.runs.path()).filePath(reports.first())).value(0).mark,
                 EntryMark::NotReached);
        QVERIFY(waitUntilGone(window.profile.path()).isEmpty());
    }

    void closeApplicationStopsARunAtItsSafePoint()
    {
        OpenWindow window(pausing(1.0)); // time enough to close between two numbers
        Ui_Form &ui = *window.ui;
        addNumbers(ui, {"6281", "6282", "6283", "6284"});
        const qint64 driver = ui.driver->driverProcessId();
        ClickWhen close([&] { return web.events("message").size() == 2; }, ui.quit);
        QMetaObject::invokeMethod(ui.pushButton_2, "click", Qt::QueuedConnection);
        QCOMPARE(runUntilQuit(120000), 0); // Quenvara quit

        QVERIFY(close.doneAt.isValid());
        QVERIFY(!ui.isBusy());
        // Closed in the pause before the third number: no more went out.
        QCOMPARE(phonesOf(web.events("message")), (QStringList{"6281", "6282"}));
        QCOMPARE(marksOf(ui), (QStringList{"Sent", "Sent", "Not reached", "Not reached"}));
        QVERIFY(commandLine(driver).isEmpty());
        QVERIFY(waitUntilGone(window.profile.path()).isEmpty());
    }

private:
    // The tooltips of the entries that carry one, in list order.
    static QStringList tooltips(const Ui_Form &ui)
    {
        QStringList tips;
        for (int row = 0; row < ui.listView->count(); ++row)
            if (!ui.listView->item(row)->toolTip().isEmpty())
                tips << ui.listView->item(row)->toolTip();
        return tips;
    }
};

QTEST_MAIN(TestRunControl)
#include "test_run_control.moc"
