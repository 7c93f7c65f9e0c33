#pragma once

#include "FakeWebClient.h"

#include "app/Application.h"
#include "app/records/RunReportFile.h"
#include "app/window/FileDialog.h"
#include "app/window/MissingValuesQuestion.h"
#include "app/window/QuestionBox.h"
#include "app/window/RepeatQuestion.h"
#include "app/window/ResumeQuestion.h"
#include "app/window/SendQuestion.h"
#include "app/window/Ui_Form.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <streambuf>
#include <string>
#include <vector>

#ifndef _WIN32
#include "TestSupport.h"

#include <csignal>
#endif

// Quenvara's window as start-up builds it, shown, with its browser on the fake web client, a
// profile folder of its own, and a folder of its own for the journal and the run reports
// unless the settings name one.
struct OpenWindow {
    // A driver index on loopback where nothing listens: a test that does not fetch on purpose
    // must never reach Google's hosts.
    static constexpr const char *kNoDriverIndex = "https://127.0.0.1:1/";

    explicit OpenWindow(Settings settings)
    {
        // Tests send the same message to the same numbers again and again; those about the
        // send history take this back.
        answerAlways<RepeatQuestion>(RepeatQuestion::Answer::SendAgain);
        answerAlways<SendQuestion>(SendQuestion::Answer::Send);
        settings.profileFolder = profile.path().toStdString();
        if (settings.runsFolder.empty())
            settings.runsFolder = runs.path().toStdString();
        ui = std::make_unique<Ui_Form>(settings);
        prepareWindow(Form, *ui);
        // A message to send, as an operator writes one first; a message the journal brought
        // back stays.
        if (ui->textEdit->toPlainText().isEmpty())
            ui->textEdit->setPlainText(QStringLiteral("Hello"));
        Form.show();
    }

    // Readies a window that earlier cases used for the next: an empty list without marks or
    // journal, no message shown or waiting, no file, the message `message`, and no answer waiting
    // in the dialogs' seams. The send history stays: a case that must not meet an earlier case's
    // sends writes a message of its own. Cases that end the browser or the program take a window
    // of their own.
    void reset(const QString &message = QStringLiteral("Hello"))
    {
        QVERIFY2(!ui->isBusy(), "the window is still busy with an earlier case");
        ui->error_dialog->clear();
        ui->clearlist();
        ui->setAttachments({});
        ui->textEdit->setPlainText(message);
        FileDialog::setNextAnswer(QString());
        QuestionBox::forgetAnswers();
        answerAlways<RepeatQuestion>(RepeatQuestion::Answer::SendAgain);
        answerAlways<SendQuestion>(SendQuestion::Answer::Send);
    }

    // Settings aimed at the fake web client, with the program's real constants.
    static Settings realSettings(const FakeWebClient &web)
    {
        Settings settings;
        settings.baseAddress = web.baseAddress();
        settings.driverIndexAddress = kNoDriverIndex;
        return settings;
    }

    // The same with short waits and pauses, for tests that are about what is sent.
    static Settings quickSettings(const FakeWebClient &web)
    {
        Settings settings = realSettings(web);
        settings.chatTimeout = 3.0;
        settings.controlTimeout = 3.0;
        settings.pacing.pauseMinSeconds = 0.05;
        settings.pacing.pauseMaxSeconds = 0.1;
        settings.settleSeconds = 0.05;
        return settings;
    }

    QTemporaryDir profile;
    QTemporaryDir runs;
    QWidget Form;
    std::unique_ptr<Ui_Form> ui;
};

// The window that a suite's cases share, made with `settings` at the first case and readied for
// each later one (see OpenWindow::reset); each case's pacing is its own. A browser's start is
// seconds, and most cases need only a fresh list.
inline OpenWindow &sharedWindow(std::unique_ptr<OpenWindow> &window, const Settings &settings,
                                const QString &message = QStringLiteral("Hello"))
{
    if (!window)
        window = std::make_unique<OpenWindow>(settings);
    window->reset(message);
    window->ui->setPacing(settings.pacing);
    return *window;
}

// When the chat of `phone` was first asked for; nullopt while it never was.
inline std::optional<FakeWebClient::Clock::time_point> chatOpenedAt(const FakeWebClient &web, const std::string &phone)
{
    for (const auto &request : web.requests())
        if (request.target.find("phone=" + phone + "&") != std::string::npos)
            return request.at;
    return std::nullopt;
}

// The "phone" of every chat asked for, in order, as the address wrote it.
inline QStringList chatsOpened(const FakeWebClient &web)
{
    QStringList phones;
    for (const auto &request : web.requests())
        if (request.target.rfind("/send?", 0) == 0)
            phones << QString::fromStdString(FakeWebClient::queryValue(request.target.substr(5), "phone"));
    return phones;
}

inline bool chatRequested(const FakeWebClient &web, const std::string &phone)
{
    return chatOpenedAt(web, phone).has_value();
}

// The entries of the recipient list, in order.
inline QStringList entriesOf(const QListWidget *list)
{
    QStringList entries;
    for (int row = 0; row < list->count(); ++row)
        entries << list->item(row)->text();
    return entries;
}

// The numbers the fake web client's events went to, in order.
inline QStringList phonesOf(const std::vector<FakeWebClient::Event> &events)
{
    QStringList phones;
    for (const auto &event : events)
        phones << QString::fromStdString(event.phone);
    return phones;
}

// The texts of the fake web client's events, in order.
inline QStringList textsOf(const std::vector<FakeWebClient::Event> &events)
{
    QStringList texts;
    for (const auto &event : events)
        texts << QString::fromStdString(event.text);
    return texts;
}

// The tooltips' first words, one per entry: "Sent", "Maybe sent", ...; "" for none.
inline QStringList marksOf(const QListWidget *list)
{
    QStringList marks;
    for (int row = 0; row < list->count(); ++row)
        marks << list->item(row)->toolTip().section(QLatin1Char(':'), 0, 0);
    return marks;
}

inline QStringList marksOf(const Ui_Form &ui)
{
    return marksOf(ui.listView);
}

// Does `action` once `ready` holds, from the event loop, while a test waits for a run or for
// the program to end. `ready` is asked every few milliseconds and may look around as it goes.
class DoWhen : public QObject {
public:
    DoWhen(std::function<bool()> ready, std::function<void()> action)
        : ready_(std::move(ready))
        , action_(std::move(action))
    {
        startTimer(5);
    }
    QElapsedTimer doneAt;

protected:
    void timerEvent(QTimerEvent *event) override
    {
        if (!ready_())
            return;
        killTimer(event->timerId());
        doneAt.start();
        action_();
    }

private:
    std::function<bool()> ready_;
    std::function<void()> action_;
};

// Clicks `button` once `ready` holds.
class ClickWhen : public DoWhen {
public:
    ClickWhen(std::function<bool()> ready, QAbstractButton *button)
        : DoWhen(std::move(ready), [button] { button->click(); })
    {
    }
};

#ifndef _WIN32
// Ends the window's browser as if closed by hand (its driver lives on), and waits until it is gone.
inline void killBrowser(const Ui_Form &ui)
{
    const qint64 driver = ui.driver->driverProcessId();
    for (qint64 pid : testsupport::childProcesses(driver))
        ::kill(pid_t(pid), SIGTERM);
    QTRY_VERIFY(testsupport::childProcesses(driver).isEmpty());
}
#endif

// Puts `numbers` at the end of the list, each sent as it is written: a list of plain numbers,
// without libphonenumber's reading in between.
inline void addNumbers(Ui_Form &ui, const QStringList &numbers)
{
    QVector<Recipient> people;
    people.reserve(numbers.size());
    for (const QString &number : numbers) {
        Recipient person;
        person.written = number;
        person.phone.digits = number;
        people << person;
    }
    ui.entries().append(people);
}

// Loads the list file at `path` through Load Number, as the operator does.
inline void loadList(Ui_Form &ui, const QString &path)
{
    FileDialog::setNextAnswer(path);
    ui.pushButton->click();
}

// Writes `bytes` to `name` in `folder`; returns its path. Fails the test when it cannot.
inline QString writeFile(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        QTest::qFail(qPrintable(QStringLiteral("cannot write %1").arg(path)), __FILE__, __LINE__);
    return path;
}

// The path of the report that the end-of-run message `told` names, or nothing.
inline QString reportPathIn(const QString &told)
{
    const QString marker = QStringLiteral("The report of this run: ");
    if (!told.contains(marker))
        return QString();
    return told.section(marker, 1).section(QLatin1Char('\n'), 0, 0).trimmed();
}

// Runs the event loop until the program quits, as Close Application makes it; returns its
// status. A program that never quits fails the test after `guardMs` instead of hanging it.
inline int runUntilQuit(int guardMs)
{
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(guardMs);
    return QCoreApplication::exec();
}

// Clicks a button of the window, then lets the event loop run until the send run or group
// import that it started is over. False when it was still going after `ms`.
inline bool clickAndWait(const Ui_Form &ui, QPushButton *button, int ms = 600000)
{
    button->click();
    QElapsedTimer timer;
    timer.start();
    while (ui.isBusy() && timer.elapsed() < ms)
        QTest::qWait(10);
    return !ui.isBusy();
}

// What the error dialog tells, whole (its summary and details), or nothing while it is hidden.
inline QString dialogText(const Ui_Form &ui)
{
    return ui.error_dialog->isVisible() ? ui.error_dialog->fullText() : QString();
}

// Captures what is written to std::cout while it lives. A send run writes from its own
// thread, so the text may be read while the run goes on.
class CoutCapture : private std::streambuf {
public:
    CoutCapture()
        : old_(std::cout.rdbuf(this))
    {
    }
    ~CoutCapture() override { std::cout.rdbuf(old_); }
    std::string text() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return text_;
    }

private:
    int overflow(int c) override
    {
        if (c != traits_type::eof()) {
            std::lock_guard<std::mutex> lock(mutex_);
            text_ += char(c);
        }
        return c;
    }
    std::streamsize xsputn(const char *s, std::streamsize n) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        text_.append(s, size_t(n));
        return n;
    }

    mutable std::mutex mutex_;
    std::string text_;
    std::streambuf *old_;
};
