#include "FakeWebClient.h"
#include "OpenWindow.h"

#include "app/window/FileDialog.h"
#include "app/window/QuestionBox.h"
#include "app/window/RepeatQuestion.h"
#include "app/window/ResumeQuestion.h"

#include <QtTest>
#include <QtWidgets>

using Answer = RepeatQuestion::Answer;

// The same message never reaches a number twice across lists and restarts unless the operator
// says so: the send history, through the window, against the real browser.
class TestRepeatSends : public QObject {
    Q_OBJECT

    FakeWebClient web;
    QTemporaryDir files;
    QTemporaryDir runs; // shared by the windows of a test, as by the program's starts
    std::unique_ptr<OpenWindow> shared;

    Settings settings()
    {
        Settings settings = OpenWindow::quickSettings(web);
        settings.runsFolder = runs.path().toStdString();
        return settings;
    }

    // The window the cases share, with a message of the case's own, so that what earlier cases
    // sent is another message to the history.
    OpenWindow &window()
    {
        OpenWindow &window = sharedWindow(shared, settings(), message());
        QuestionBox::answerAlways(RepeatQuestion::kName, std::nullopt); // every question here is answered on purpose
        return window;
    }

    static QString message()
    {
        return QStringLiteral("Hello from %1 %2")
            .arg(QLatin1String(QTest::currentTestFunction()), QLatin1String(QTest::currentDataTag()));
    }

    // Load Number with a file of these numbers.
    void load(Ui_Form &ui, const QByteArray &numbers)
    {
        const QString path = files.filePath(QStringLiteral("numbers.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(numbers);
        file.close();
        loadList(ui, path);
    }

    QStringList sendNow(Ui_Form &ui)
    {
        web.clear();
        if (!clickAndWait(ui, ui.pushButton_2))
            QTest::qFail("the send run did not end", __FILE__, __LINE__);
        return phonesOf(web.events("message"));
    }

private slots:
    void init() { web.clear(); }

    // The list loaded again shows who got the message written now; Send Message goes on with
    // the rest, and asks nothing more. Another message takes the marks off.
    void aReloadedListShowsWhoGotTheMessage()
    {
        Ui_Form &ui = *window().ui;
        load(ui, "6281211110001\n6281211110002\n");
        QCOMPARE(sendNow(ui), (QStringList{"6281211110001", "6281211110002"}));

        load(ui, "6281211110001\n6281211110002\n6281211110004\n");
        QCOMPARE(marksOf(ui), (QStringList{"Sent", "Sent", ""}));
        QVERIFY(ui.listView->item(0)->toolTip().contains(QStringLiteral("got this message before")));
        answerNext<ResumeQuestion>(ResumeQuestion::Answer::Continue);
        answerNext<RepeatQuestion>(Answer::Cancel); // were it asked, nothing would go out
        QCOMPARE(sendNow(ui), QStringList{"6281211110004"});

        load(ui, "6281211110001\n6281211110002\n");
        ui.textEdit->setPlainText(message() + QStringLiteral(", again"));
        QCOMPARE(sendNow(ui), (QStringList{"6281211110001", "6281211110002"})); // no question, no mark
    }

    void aReloadedOverlappingListAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("marks");
        QTest::addRow("leave them out") << int(Answer::LeaveOut) << QStringList{"6281211110003"}
                                        << QStringList{"Sent", "Sent"};
        QTest::addRow("send again") << int(Answer::SendAgain) << QStringList{"6281211110002", "6281211110003"}
                                    << QStringList{"Sent", "Sent"};
        QTest::addRow("cancel") << int(Answer::Cancel) << QStringList{} << QStringList{"Sent", ""};
    }

    void aReloadedOverlappingListAsks()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, sent);
        QFETCH(QStringList, marks);
        Ui_Form &ui = *window().ui;
        load(ui, "6281211110001\n6281211110002\n");
        QCOMPARE(sendNow(ui), (QStringList{"6281211110001", "6281211110002"}));

        load(ui, "6281211110002\n6281211110003\n"); // a new list that shares a number
        QCOMPARE(marksOf(ui), (QStringList{"Sent", ""}));
        answerNext<ResumeQuestion>(ResumeQuestion::Answer::StartOver); // so it is asked about
        answerNext<RepeatQuestion>(Answer(answer));
        QCOMPARE(sendNow(ui), sent);
        QVERIFY2(lastQuestionText<RepeatQuestion>().startsWith(
                     QStringLiteral("1 of these numbers already got this message (last on ")),
                 qPrintable(lastQuestionText<RepeatQuestion>()));
        QVERIFY(lastQuestionText<RepeatQuestion>().endsWith(QStringLiteral("):\n6281211110002")));
        QCOMPARE(marksOf(ui), marks);
        if (answer == int(Answer::LeaveOut))
            QVERIFY(ui.listView->item(0)->toolTip().contains(QStringLiteral("got this message before")));
    }

    // A changed text or file is another message: no question.
    void anotherMessageGoesWithoutAQuestion()
    {
        Ui_Form &ui = *window().ui;
        load(ui, "6281211110001\n");
        QCOMPARE(sendNow(ui), QStringList{"6281211110001"});
        load(ui, "6281211110001\n");
        ui.textEdit->setPlainText(message() + QStringLiteral(", again"));
        answerNext<RepeatQuestion>(Answer::Cancel); // were it asked, nothing would go out
        QCOMPARE(sendNow(ui), QStringList{"6281211110001"});

        const QString price = files.filePath(QStringLiteral("price.txt"));
        QFile file(price);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("list 1");
        file.close();
        ui.setAttachments({price});
        load(ui, "6281211110001\n");
        QCOMPARE(sendNow(ui), QStringList{"6281211110001"});
    }

    void aRestartRemembers()
    {
        Ui_Form &ui = *window().ui;
        load(ui, "6281211110001\n6281211110002\n");
        QCOMPARE(sendNow(ui), (QStringList{"6281211110001", "6281211110002"}));
        // The next start, on the same runs folder.
        OpenWindow later(settings());
        later.ui->textEdit->setPlainText(message());
        load(*later.ui, "6281211110002\n6281211110001\n6281211110004\n");
        QCOMPARE(marksOf(*later.ui), (QStringList{"Sent", "Sent", ""}));
        answerNext<ResumeQuestion>(ResumeQuestion::Answer::StartOver);
        answerNext<RepeatQuestion>(Answer::LeaveOut);
        QCOMPARE(sendNow(*later.ui), QStringList{"6281211110004"});
        QVERIFY(lastQuestionText<RepeatQuestion>().startsWith(
            QStringLiteral("2 of these numbers already got this message")));
        QVERIFY(lastQuestionText<RepeatQuestion>().endsWith(QStringLiteral("):\n6281211110002, 6281211110001")));
    }

    // Members a group brings in meet the same question as a list does.
    void loadGroupNumberMeetsTheQuestion()
    {
        Ui_Form &ui = *window().ui;
        load(ui, "6281211110001\n");
        QCOMPARE(sendNow(ui), QStringList{"6281211110001"});
        ui.pushButton_5->click(); // Clear
        ui.driver->navigate(web.baseAddress() + "/group?header="
                            + QUrl::toPercentEncoding("+62 812-1111-0001, +62 812-1111-0005").toStdString());
        QVERIFY(clickAndWait(ui, ui.pushButton_4));
        QCOMPARE(entriesOf(ui.listView), (QStringList{"6281211110001", "6281211110005"}));
        answerNext<RepeatQuestion>(Answer::LeaveOut);
        QCOMPARE(sendNow(ui), QStringList{"6281211110005"});
        QVERIFY(lastQuestionText<RepeatQuestion>().endsWith(QStringLiteral("):\n6281211110001")));
    }

    // Without the history the next list could send twice: a run whose history cannot be written
    // stops before its next send click, and says why.
    void aHistoryThatCannotBeWrittenStopsTheRun()
    {
        QTemporaryDir ownRuns;
        Settings own = settings();
        own.runsFolder = ownRuns.path().toStdString();
        OpenWindow window(own);
        Ui_Form &ui = *window.ui;
        // Read at start, written at the first message: by then a folder stands in its place.
        QVERIFY(QDir(ownRuns.path()).mkdir(QStringLiteral("history.tsv")));
        addNumbers(ui, {"6281211110006", "6281211110007"});
        // Nothing goes out that the history has not noted first.
        QCOMPARE(sendNow(ui), QStringList{});
        QCOMPARE(marksOf(ui), (QStringList{"Not reached", "Not reached"}));
        const QString told = dialogText(ui);
        QVERIFY2(
            told.startsWith(QStringLiteral("The send run stopped at entry 1 of 2 (6281211110006): the send history "))
                && told.contains(QStringLiteral("could not be written")),
            qPrintable(told));
    }
};

QTEST_MAIN(TestRepeatSends)
#include "test_repeat_sends.moc"
