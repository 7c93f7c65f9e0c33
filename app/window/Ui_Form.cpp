#include "app/window/Ui_Form.h"

#include "app/decision/SendDecision.h"
#include "app/recipients/ListFile.h"
#include "app/recipients/MessageTemplate.h"
#include "app/recipients/NumbersFile.h"
#include "app/settings/SettingsFile.h"
#include "app/window/CloseSequence.h"
#include "app/window/DeliveryCheckText.h"
#include "app/window/EntryListView.h"
#include "app/window/EntryToolTip.h"
#include "app/window/FileDialog.h"
#include "app/window/ListCountryQuestion.h"
#include "app/window/MissingValuesQuestion.h"
#include "app/window/RepeatQuestion.h"
#include "app/window/ResumeQuestion.h"
#include "app/window/RunReportText.h"
#include "app/window/RunTitle.h"
#include "app/window/SettingsDialog.h"
#include "app/window/TwoWayNumbersQuestion.h"
#include "app/window/UnreachablePageQuestion.h"
#include "app/window/WindowFont.h"
#include "automation/AutomationErrors.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSet>
#include <QStandardPaths>
#include <QTextEdit>

#include <algorithm>
#include <new>
#include <thread>

Ui_Form::Ui_Form(Settings settings)
    : settings_(std::move(settings))
    , driver(settings_)
{
}

Ui_Form::~Ui_Form()
{
    closer_.reset();
    controller_.reset(); // waits for the run to reach its safe end
    entries_.reset();
    delete error_dialog;
}

void Ui_Form::setupUi(QWidget *Form)
{
    form_ = Form;
    Form->resize(615, 606);

    listView = new QListWidget(Form);
    listView->setObjectName(QStringLiteral("listView"));
    listView->setGeometry(QRect(20, 20, 161, 521));
    // Every entry is one line in one font: the view need not measure each of 100,000 entries.
    listView->setUniformItemSizes(true);
    textEdit = new QTextEdit(Form);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    textEdit->setGeometry(QRect(190, 20, 411, 431));
    pushButton_2 = new QPushButton(Form);
    pushButton_2->setObjectName(QStringLiteral("pushButton_2"));
    pushButton_2->setGeometry(QRect(360, 470, 77, 23));
    pushButton = new QPushButton(Form);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setGeometry(QRect(20, 550, 75, 23));
    label = new QLabel(Form);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(QRect(290, 520, 300, 21));
    pushButton_3 = new QPushButton(Form);
    pushButton_3->setObjectName(QStringLiteral("pushButton_3"));
    pushButton_3->setGeometry(QRect(200, 520, 75, 23));
    pushButton_4 = new QPushButton(Form);
    pushButton_4->setObjectName(QStringLiteral("pushButton_4"));
    pushButton_4->setGeometry(QRect(200, 550, 131, 31));
    quit = new QPushButton(Form);
    quit->setObjectName(QStringLiteral("quit"));
    quit->setGeometry(QRect(480, 550, 131, 31));
    pushButton_5 = new QPushButton(Form);
    pushButton_5->setObjectName(QStringLiteral("pushButton_5"));
    pushButton_5->setGeometry(QRect(100, 550, 75, 23));
    settingsButton = new QPushButton(Form);
    settingsButton->setObjectName(QStringLiteral("settingsButton"));
    settingsButton->setGeometry(QRect(524, 470, 77, 23));
    // Between Load GroupNumber and Close Application, as wide as they are, so that its texts
    // take the font no smaller.
    checkButton = new QPushButton(Form);
    checkButton->setObjectName(QStringLiteral("checkButton"));
    checkButton->setGeometry(QRect(340, 550, 131, 31));

    error_dialog = new ErrorBox();

    retranslateUi(Form);
    fitTextsToWidgets(Form,
                      {{pushButton_2, QCoreApplication::translate("Form", "Stop")},
                       {quit, QCoreApplication::translate("Form", "Closing…")},
                       {checkButton, QCoreApplication::translate("Form", "Stop Checking")}});

    connect(pushButton, &QPushButton::clicked, this, &Ui_Form::loadFileContent);
    connect(pushButton_2, &QPushButton::clicked, this, &Ui_Form::sendMessage);
    connect(pushButton_3, &QPushButton::clicked, this, &Ui_Form::uploadFile);
    connect(pushButton_4, &QPushButton::clicked, this, &Ui_Form::groupLoad);
    connect(pushButton_5, &QPushButton::clicked, this, &Ui_Form::clearlist);
    connect(settingsButton, &QPushButton::clicked, this, &Ui_Form::openSettings);
    connect(checkButton, &QPushButton::clicked, this, &Ui_Form::checkDelivery);
    connect(listView, &QListWidget::itemDoubleClicked, this, &Ui_Form::_delTem);
    connect(quit, &QPushButton::clicked, this, &Ui_Form::closeEvent);

    listFolder_ = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);

    entries_ = std::make_unique<ListEntries>();
    new EntryListView(*entries_, listView);
    controller_ = std::make_unique<RunController>(settings_, *entries_, driver);
    new EntryToolTip(listView, *entries_, [this](const Recipient &entry) {
        return OutgoingMessages(textEdit->toPlainText(), controller_->listHeaders(), QString()).forPerson(entry).text;
    });
    connect(controller_.get(), &RunController::workChanged, this, &Ui_Form::setWork);
    connect(controller_.get(), &RunController::progress, this, &Ui_Form::showProgress);
    connect(controller_.get(), &RunController::breakStarted, this, &Ui_Form::showBreak);
    connect(controller_.get(), &RunController::runEnded, this, &Ui_Form::showRunEnd);
    connect(controller_.get(), &RunController::message, this, &Ui_Form::showError);
    connect(controller_.get(), &RunController::checkProgress, this,
            [this](int done, int total) { form_->setWindowTitle(checkingTitle(done, total)); });
    connect(controller_.get(), &RunController::deliveryChecked, this,
            [this](const DeliveryCheckResult &result) { showError(deliveryCheckText(result)); });
    connect(controller_.get(), &RunController::noGroupOpen, this, [this] {
        error_dialog->showText(QStringLiteral("Klik group di Browser sebelum tekan butan ini ") + QLatin1Char('\n')
                               + QStringLiteral(" Program tidak mengetahui group mana yang ingin anda load"));
    });
    closer_ = std::make_unique<CloseSequence>(*controller_, driver);
    connect(closer_.get(), &CloseSequence::closing, quit, [this] {
        quit->setEnabled(false);
        quit->setText(QCoreApplication::translate("Form", "Closing…"));
        setWork(controller_->work()); // nothing more starts
    });
    closer_->guard(Form);

    // The browser starts on a worker thread while this thread readies the window: the start is
    // seconds of waiting on the driver, the window's first show a fifth of a second of work here.
    driver.startInBackground();
    Form->ensurePolished();
    for (QWidget *child : Form->findChildren<QWidget *>())
        child->ensurePolished();
    Form->winId(); // the native window, created now rather than at show()
    // Read while the browser starts: the phone number data takes about 10 ms to load.
    const QString chosenCountry = settingsfile::readCountry();
    countryFromSystem_ = !isKnownCountry(chosenCountry);
    country_ = countryFromSystem_ ? localeCountry() : chosenCountry;
    entries_->setCountry(country_);
    controller_->setCountry(country_);
    driver.awaitStart();
    // No network is no fault of the browser: the operator may mend it and try again here.
    while (!driver.startPageProblem().empty()) {
        if (UnreachablePageQuestion::ask(nullptr, QString::fromStdString(driver.startPageProblem()))
            == UnreachablePageQuestion::Answer::Quit)
            throw WebDriverError(kQuitAtStart, "WhatsApp Web could not be reached, and the operator quit");
        driver.retryStartPage();
    }

    uploadF = false;
    if (!controller_->historyNotice().isEmpty())
        showError(controller_->historyNotice());
    // What a run left when the program ended unseen comes back: the list, its marks, the
    // message and the file.
    if (const std::optional<RunState> restored = controller_->restoreLastRun()) {
        textEdit->setPlainText(restored->message);
        uploadF = !restored->attachment.isEmpty();
        if (uploadF) {
            openFiles2 = restored->attachment;
            label->setText(openFiles2);
        }
    }
}

void Ui_Form::retranslateUi(QWidget *Form)
{
    Form->setWindowTitle(QCoreApplication::translate("Form", "Quenvara"));
    Form->setWindowIcon(QIcon(QStringLiteral("icon.png")));
    pushButton_2->setText(QCoreApplication::translate("Form", "Send Message"));
    pushButton->setText(QCoreApplication::translate("Form", "Load Number"));
    label->setText(QCoreApplication::translate("Form", "Send File"));
    pushButton_3->setText(QCoreApplication::translate("Form", "Browse"));
    pushButton_4->setText(QCoreApplication::translate("Form", "Load GroupNumber"));
    quit->setText(QCoreApplication::translate("Form", "Close Application"));
    pushButton_5->setText(QCoreApplication::translate("Form", "Clear"));
    settingsButton->setText(QCoreApplication::translate("Form", "Settings"));
    checkButton->setText(QCoreApplication::translate("Form", "Check Delivery"));
}

bool Ui_Form::isBusy() const
{
    return controller_->isBusy();
}

RecipientList Ui_Form::readList(const QString &path, const QString &country, QString &failure)
{
    RecipientList list;
    // Read on a thread of its own while the window goes on painting: reading the numbers of a
    // long list takes seconds. Input waits until the list is in.
    QEventLoop loading;
    std::thread reader([&] {
        try {
            list = readListFile(path, country);
        } catch (const NumbersFileError &error) {
            failure = QString::fromStdString(error.what());
        } catch (const std::bad_alloc &) {
            failure = QStringLiteral("\"%1\" is too large to read into memory.").arg(QDir::toNativeSeparators(path));
        } catch (const std::exception &error) {
            // Whatever else goes wrong, the program goes on, and the list stays.
            failure = QStringLiteral("\"%1\" could not be read: %2")
                          .arg(QDir::toNativeSeparators(path), QString::fromUtf8(error.what()));
        } catch (...) {
            failure = QStringLiteral("\"%1\" could not be read.").arg(QDir::toNativeSeparators(path));
        }
        QMetaObject::invokeMethod(&loading, "quit", Qt::QueuedConnection);
    });
    loading.exec(QEventLoop::ExcludeUserInputEvents);
    reader.join();
    return list;
}

void Ui_Form::loadFileContent()
{
    const QString path = FileDialog::getOpenFileName(this, QStringLiteral("Open File"), listFolder_, listFileFilter());
    if (path.isEmpty())
        return;
    listFolder_ = QFileInfo(path).absolutePath();
    QString failure;
    RecipientList list = readList(path, country_, failure);
    // A list written in another country: its numbers without a country code are most likely
    // that country's.
    if (failure.isEmpty() && !list.suggestedCountry.isEmpty()
        && ListCountryQuestion::ask(this, list.suggestedCountry, country_)) {
        list = readList(path, list.suggestedCountry, failure);
        list.countAbroad(country_); // abroad is where the operator is not
    }
    if (!failure.isEmpty()) {
        // The list is replaced only once the whole file was read, so it keeps its entries here.
        showError(failure);
        return;
    }
    entries_->replace({});
    controller_->listReplaced();
    controller_->setListHeaders(list.headers);
    entries_->append(list.entries);
    // A reloaded list shows who already got the message written now: the same list loaded
    // after a stop, a crash or on another day.
    controller_->followHistory(textEdit->toPlainText(), uploadF ? openFiles2 : QString());
    QString told = list.worthTelling() ? list.summary() : QString();
    // The first list read with the system's country says which it is: many operators' systems
    // name another country than their lists'.
    if (countryFromSystem_ && !toldCountry_ && list.national > 0 && list.country == country_) {
        toldCountry_ = true;
        if (!told.isEmpty())
            told += QLatin1Char('\n');
        told += country_.isEmpty()
            ? QCoreApplication::translate("Form",
                                          "This system names no country, so numbers without a country code cannot be "
                                          "read. Settings sets the country they belong to.")
            : QCoreApplication::translate("Form",
                                          "Numbers without a country code were read as numbers of %1, the country of "
                                          "this system's region. Settings sets another.")
                  .arg(countryName(country_));
    }
    if (!told.isEmpty())
        showError(told);
}

void Ui_Form::clearlist()
{
    entries_->replace({});
    controller_->listReplaced();
    controller_->setListHeaders({});
}

void Ui_Form::_delTem(QListWidgetItem *item)
{
    // The list is what a run reads: it holds still while one lasts.
    if (isBusy())
        return;
    entries_->remove(listView->row(item));
    controller_->listChanged();
}

void Ui_Form::uploadFile()
{
    const QString path = FileDialog::getOpenFileName(this, QStringLiteral("Open File"), QStringLiteral("c:/"));
    if (path.isEmpty())
        return;
    openFiles2 = path;
    label->setText(path);
    uploadF = true;
}

void Ui_Form::sendMessage()
{
    // During a run this button reads Stop.
    if (controller_->work() == RunController::Work::Sending) {
        pushButton_2->setEnabled(false);
        controller_->stop();
        return;
    }
    if (isBusy())
        return;
    const QString message = textEdit->toPlainText();
    const QString attachment = uploadF ? openFiles2 : QString();
    SendDecision decision(entries_->all(), controller_->listHeaders(), message, attachment);
    // The message may have changed since the list was loaded.
    controller_->forgetOtherMessages(decision);
    decision.takeMarks(*entries_);
    if (askWhatToSend(decision))
        controller_->startRun(decision, message, attachment);
}

bool Ui_Form::askWhatToSend(SendDecision &decision)
{
    // Once a run left marks, the operator says what to send next.
    const SendPlan plan = decision.plan();
    decision.choose(plan.needsQuestion() ? plan.rows(ResumeQuestion::ask(this, plan)) : plan.all());
    if (decision.rows().isEmpty() || !messageCanGo(decision))
        return false;
    // Numbers the list could not settle go only as the operator says.
    if (const QList<int> twoWays = decision.unsettled(); !twoWays.isEmpty()) {
        QStringList shown;
        for (int row : twoWays) {
            const PhoneReading &phone = decision.person(row).phone;
            shown << QCoreApplication::translate("Form", "%1: +%2 (%3) or +%4 (%5)")
                         .arg(decision.person(row).written, phone.abroad, countryName(phone.abroadRegion), phone.home,
                              countryName(country_));
        }
        const TwoWayNumbersQuestion::Answer answer = TwoWayNumbersQuestion::ask(this, shown, country_);
        if (answer == TwoWayNumbersQuestion::Answer::LeaveOut) {
            decision.leaveOut(twoWays);
        } else {
            const bool asWritten = answer == TwoWayNumbersQuestion::Answer::AsWritten;
            decision.settle(asWritten, country_);
            for (int row : twoWays)
                entries_->settle(row, asWritten);
            controller_->listChanged();
        }
    }
    // Numbers that got this very message before, in any list on any day, get it again only
    // when the operator says so.
    if (const QList<PastSend> before = decision.alreadySent(controller_->history()); !before.isEmpty()) {
        switch (RepeatQuestion::ask(this, before)) {
        case RepeatQuestion::Answer::LeaveOut: {
            QList<int> rows;
            for (const PastSend &send : before)
                rows << send.row;
            decision.leaveOut(rows);
            controller_->markSentBefore(before);
            break;
        }
        case RepeatQuestion::Answer::SendAgain: break;
        case RepeatQuestion::Answer::Cancel: return false;
        }
    }
    if (const QList<int> lacking = decision.lackingValues(); !lacking.isEmpty()) {
        QStringList shown;
        for (int row : lacking)
            shown << ListEntries::shownText(decision.person(row), country_);
        switch (MissingValuesQuestion::ask(this, shown)) {
        case MissingValuesQuestion::Answer::LeaveOut: decision.leaveOut(lacking); break;
        case MissingValuesQuestion::Answer::SendEmpty: break;
        case MissingValuesQuestion::Answer::Cancel: return false;
        }
    }
    // A message that comes out empty sends nothing: those entries are left out, and named.
    if (const QList<int> blank = decision.leaveOutBlankMessages(); !blank.isEmpty()) {
        QStringList shown;
        for (int row : blank)
            shown << ListEntries::shownText(decision.person(row), country_);
        showError(QCoreApplication::translate("Form",
                                              "The message comes out empty for %1 entries, so they were left out:\n%2")
                      .arg(blank.size())
                      .arg(shown.join(QLatin1Char('\n'))));
    }
    if (const int longest = decision.tooLong()) {
        showError(QCoreApplication::translate("Form",
                                              "The message is %1 characters long, and WhatsApp takes at most "
                                              "%2, so nothing was sent.")
                      .arg(QLocale().toString(longest), QLocale().toString(MessageTemplate::kLongestMessage)));
        return false;
    }
    return !decision.rows().isEmpty();
}

bool Ui_Form::messageCanGo(const SendDecision &decision)
{
    if (const QString problem = decision.problem(); !problem.isEmpty()) {
        showError(problem);
        return false;
    }
    const QStringList unknown = decision.messages().message().unknownNames(controller_->listHeaders());
    if (unknown.isEmpty())
        return true;
    const QStringList headers = controller_->listHeaders();
    showError(QCoreApplication::translate("Form",
                                          "The message names {%1}, but the list has no such column, so "
                                          "nothing was sent. %2 Write {{ and }} for a brace itself.")
                  .arg(unknown.join(QStringLiteral("}, {")),
                       headers.isEmpty() ? QCoreApplication::translate("Form", "This list has no columns.")
                                         : QCoreApplication::translate("Form", "Its columns: %1.")
                                               .arg(headers.join(QStringLiteral(", ")))));
    return false;
}

void Ui_Form::groupLoad()
{
    controller_->importGroup();
}

void Ui_Form::setWork(RunController::Work work)
{
    using Work = RunController::Work;
    const bool closing = closer_ && closer_->isClosing();
    const bool idle = work == Work::None && !closing;
    // Disabled controls drop input, so nothing clicked during the work acts after it.
    for (QWidget *control : {static_cast<QWidget *>(pushButton), static_cast<QWidget *>(pushButton_3),
                             static_cast<QWidget *>(pushButton_4), static_cast<QWidget *>(pushButton_5),
                             static_cast<QWidget *>(settingsButton)})
        control->setEnabled(idle);
    textEdit->setReadOnly(!idle);
    pushButton_2->setEnabled((work == Work::None || work == Work::Sending) && !closing);
    pushButton_2->setText(work == Work::Sending ? QCoreApplication::translate("Form", "Stop")
                                                : QCoreApplication::translate("Form", "Send Message"));
    checkButton->setEnabled((work == Work::None || work == Work::Checking) && !closing);
    checkButton->setText(work == Work::Checking ? QCoreApplication::translate("Form", "Stop Checking")
                                                : QCoreApplication::translate("Form", "Check Delivery"));
    if (work == Work::None)
        form_->setWindowTitle(QCoreApplication::translate("Form", "Quenvara"));
}

void Ui_Form::showProgress(int number, int total, int skipped, double secondsLeft)
{
    form_->setWindowTitle(sendingTitle(number, total, skipped, secondsLeft));
}

void Ui_Form::showBreak(const QDateTime &until, int sent, int total)
{
    form_->setWindowTitle(breakTitle(until.time(), sent, total));
}

void Ui_Form::showRunEnd(const SendReport &report, const RunReportFiles &reportFiles, const QString &journalProblem)
{
    // The numbers the run went to, as the operator knows them: as written, with the name.
    QHash<QString, QString> known;
    for (const ListEntry &entry : entries_->all()) {
        const Recipient &person = entry.person;
        QStringList about;
        if (person.written != person.phone.digits)
            about << person.written;
        if (!person.name.isEmpty())
            about << person.name;
        if (!about.isEmpty())
            known.insert(person.phone.digits, about.join(QStringLiteral(", ")));
    }
    const auto describe = [&known](const QString &number) {
        const QString about = known.value(number);
        return about.isEmpty() ? number : QStringLiteral("%1 (%2)").arg(number, about);
    };
    QString text = runReportText(report, reportFiles, describe);
    if (!journalProblem.isEmpty())
        text += QLatin1Char('\n')
            + QCoreApplication::translate("Form",
                                          "The journal of the run could not be written, so the run was "
                                          "stopped: %1")
                  .arg(journalProblem);
    if (report.sent == 0 || (closer_ && closer_->isClosing())) {
        showError(text);
        return;
    }
    // What went out can be looked at again: the box offers it, as the window's button does.
    error_dialog->showText(text, QCoreApplication::translate("Form", "Check Delivery"),
                           [this] { controller_->checkDelivery(); });
}

void Ui_Form::showError(const QString &text)
{
    // A closing window tells nothing more: the program ends once the work under way has.
    if (closer_ && closer_->isClosing())
        return;
    error_dialog->showText(text);
}

void Ui_Form::openSettings()
{
    if (isBusy())
        return;
    // Window-modal and not waited for: the window's thread goes on while it is open.
    auto *dialog = new SettingsDialog(settings_.pacing, country_, entries_->size(), uploadF, settings_.settleSeconds,
                                      form_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        // Kept for the next run whether or not the file takes it; the operator is told if not.
        setPacing(dialog->pacing());
        country_ = dialog->country();
        countryFromSystem_ = false;
        entries_->setCountry(country_);
        controller_->setCountry(country_);
        QString problem = settingsfile::writePacing(settings_.pacing);
        if (problem.isEmpty())
            problem = settingsfile::writeCountry(country_);
        if (!problem.isEmpty())
            showError(
                QCoreApplication::translate("Form", "The settings are used until Quenvara ends, but %1").arg(problem));
    });
    dialog->open();
}

void Ui_Form::checkDelivery()
{
    // During a check this button reads Stop Checking.
    if (controller_->work() == RunController::Work::Checking) {
        checkButton->setEnabled(false);
        controller_->stop();
        return;
    }
    controller_->checkDelivery();
}

void Ui_Form::closeEvent()
{
    closer_->close();
}
