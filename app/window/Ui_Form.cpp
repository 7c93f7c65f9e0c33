#include "app/window/Ui_Form.h"

#include "app/settings/SettingsFile.h"
#include "app/window/CloseSequence.h"
#include "app/window/DeliveryCheckText.h"
#include "app/window/DialogQuestions.h"
#include "app/window/EntryListView.h"
#include "app/window/EntryToolTip.h"
#include "app/window/FileDialog.h"
#include "app/window/ListLoader.h"
#include "app/window/RunReportText.h"
#include "app/window/RunTitle.h"
#include "app/window/SettingsDialog.h"
#include "app/window/UnreachablePageQuestion.h"
#include "app/window/WindowFont.h"
#include "automation/AutomationErrors.h"
#include "automation/system/FreedMemory.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextEdit>

#include <algorithm>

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
    // Beside Send Message, whose message it says how to send.
    captionCheck = new QCheckBox(Form);
    captionCheck->setObjectName(QStringLiteral("captionCheck"));
    captionCheck->setGeometry(QRect(190, 470, 165, 23));
    // Tab reaches it between the message and Send Message, where it stands.
    QWidget::setTabOrder(textEdit, captionCheck);
    QWidget::setTabOrder(captionCheck, pushButton_2);

    error_dialog = new ErrorBox();

    retranslateUi(Form);
    fitTextsToWidgets(Form,
                      {{pushButton_2, QCoreApplication::translate("Form", "Stop")},
                       {quit, QCoreApplication::translate("Form", "Closing…")},
                       {checkButton, QCoreApplication::translate("Form", "Stop Checking")}});

    connect(pushButton, &QPushButton::clicked, this, &Ui_Form::loadFileContent);
    connect(pushButton_2, &QPushButton::clicked, this, &Ui_Form::sendMessage);
    connect(pushButton_3, &QPushButton::clicked, this, &Ui_Form::uploadFile);
    connect(captionCheck, &QCheckBox::toggled, this, &Ui_Form::chooseCaption);
    connect(pushButton_4, &QPushButton::clicked, this, &Ui_Form::groupLoad);
    connect(pushButton_5, &QPushButton::clicked, this, &Ui_Form::clearlist);
    connect(settingsButton, &QPushButton::clicked, this, &Ui_Form::openSettings);
    connect(checkButton, &QPushButton::clicked, this, &Ui_Form::checkDelivery);
    connect(listView, &QListWidget::itemDoubleClicked, this, &Ui_Form::_delTem);
    connect(quit, &QPushButton::clicked, this, &Ui_Form::closeEvent);

    loader_ = std::make_unique<ListLoader>(this, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));

    entries_ = std::make_unique<ListEntries>();
    new EntryListView(*entries_, listView);
    controller_ = std::make_unique<RunController>(settings_, *entries_, driver);
    new EntryToolTip(listView, *entries_, [this](const Recipient &entry) {
        return OutgoingMessages(textEdit->toPlainText(), controller_->listHeaders(), {}).forPerson(entry).text;
    });
    connect(controller_.get(), &RunController::workChanged, this, &Ui_Form::setWork);
    connect(controller_.get(), &RunController::progress, this, &Ui_Form::showProgress);
    connect(controller_.get(), &RunController::breakStarted, this, &Ui_Form::showBreak);
    connect(controller_.get(), &RunController::waitStarted, this, &Ui_Form::showWait);
    countdown_ = new QTimer(this);
    countdown_->setInterval(1000);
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

    QStringList settingsProblems;
    controller_->setFileChoices(settingsfile::readFileChoices(&settingsProblems));
    controller_->setSchedule(
        {settingsfile::readSendingHours(&settingsProblems), settingsfile::readGoOnNextDay(&settingsProblems)});
    if (!settingsProblems.isEmpty())
        showError(settingsfile::problemsText(settingsProblems));
    if (!controller_->historyNotice().isEmpty())
        showError(controller_->historyNotice());
    // What a run left when the program ended unseen comes back: the list, its marks, the
    // message and its files.
    if (const std::optional<RunState> restored = controller_->restoreLastRun())
        textEdit->setPlainText(restored->message);
    showAttachments();
    const QSignalBlocker quiet(captionCheck); // shown as it is, not chosen anew
    captionCheck->setChecked(controller_->fileChoices().messageAsCaption);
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
    captionCheck->setText(QCoreApplication::translate("Form", "Message as caption"));
    captionCheck->setToolTip(QCoreApplication::translate(
        "Form", "The message goes as the caption of the file (the last, when there are several), as one message"));
}

bool Ui_Form::isBusy() const
{
    return controller_->isBusy();
}

void Ui_Form::loadFileContent()
{
    std::optional<ListLoader::Loaded> loaded = loader_->pickAndRead(country_);
    if (!loaded)
        return;
    if (!loaded->failure.isEmpty()) {
        // The list is replaced only once the whole file was read, so it keeps its entries here.
        showError(loaded->failure);
        return;
    }
    returnFreedMemory(); // what the reading took and freed, before the list keeps its own
    // A reloaded list shows who already got the message written now: the same list loaded
    // after a stop, a crash or on another day.
    controller_->replaceList(loaded->list, textEdit->toPlainText());
    const QString told = loadNotice(loaded->list);
    loaded.reset();
    returnFreedMemory(); // what reading the file took: the list holds what it keeps
    if (!told.isEmpty())
        showError(told);
}

QString Ui_Form::loadNotice(const RecipientList &list)
{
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
    return told;
}

void Ui_Form::clearlist()
{
    controller_->replaceList({}, QString());
    returnFreedMemory();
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
    const QStringList paths = FileDialog::getOpenFileNames(this, QStringLiteral("Open File"), QStringLiteral("c:/"));
    if (paths.isEmpty())
        return;
    setAttachments(paths);
}

void Ui_Form::setAttachments(const QStringList &files)
{
    controller_->setAttachments(files);
    showAttachments();
}

void Ui_Form::showAttachments()
{
    const QStringList &files = controller_->attachments();
    QStringList names;
    for (const QString &file : files)
        names << QDir::toNativeSeparators(file);
    // One file by its path, as ever; several by their count, their names in the tooltip.
    label->setText(files.isEmpty() ? QCoreApplication::translate("Form", "Send File")
                       : files.size() == 1
                       ? names.front()
                       : QCoreApplication::translate("Form", "%1 files, in this order").arg(files.size()));
    label->setToolTip(names.join(QLatin1Char('\n')));
}

void Ui_Form::chooseCaption(bool asCaption)
{
    settingsfile::FileChoices choices = controller_->fileChoices();
    if (choices.messageAsCaption == asCaption)
        return;
    choices.messageAsCaption = asCaption;
    controller_->setFileChoices(choices);
    // Kept for the next start; the operator is told if the file cannot keep it.
    if (const QString problem = settingsfile::writeFileChoices(choices); !problem.isEmpty())
        showError(
            QCoreApplication::translate("Form", "The settings are used until Quenvara ends, but %1").arg(problem));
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
    DialogQuestions questions(this, [this](const QString &text) { showError(text); });
    if (const std::optional<Outbox> outbox = controller_->decideRun(textEdit->toPlainText(), questions))
        controller_->startRun(*outbox);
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
    if (work != Work::Sending)
        countdown_->stop();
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
    countdown_->stop();
    form_->setWindowTitle(sendingTitle(number, total, skipped, secondsLeft));
}

void Ui_Form::showWait(const QDateTime &until, int sent, int total)
{
    countdown_->disconnect();
    const auto show = [this, until, sent, total] {
        form_->setWindowTitle(waitTitle(until, controller_->now(), sent, total));
    };
    connect(countdown_, &QTimer::timeout, this, show);
    show();
    countdown_->start();
}

void Ui_Form::showBreak(const QDateTime &until, int sent, int total)
{
    form_->setWindowTitle(breakTitle(until.time(), sent, total));
}

void Ui_Form::showRunEnd(const SendReport &report, const RunReportFiles &reportFiles, const QString &journalProblem)
{
    QString text = runReportText(report, reportFiles, describedAsListed(entries_->all()));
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
    const SettingsDialog::Values now{settings_.pacing, country_, controller_->schedule().hours,
                                     controller_->schedule().goOnNextDay, controller_->fileChoices().picturesAsMedia};
    const bool withFile = !controller_->attachments().isEmpty();
    auto *dialog = new SettingsDialog(now, entries_->size(), withFile, settings_.settleSeconds, form_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] { keepSettings(dialog->values()); });
    dialog->open();
}

void Ui_Form::keepSettings(const SettingsDialog::Values &chosen)
{
    // Kept for the next run whether or not the file takes it; the operator is told if not.
    setPacing(chosen.pacing);
    controller_->setSchedule({chosen.hours, chosen.goOnNextDay});
    settingsfile::FileChoices files = controller_->fileChoices();
    files.picturesAsMedia = chosen.picturesAsMedia;
    controller_->setFileChoices(files);
    const QString before = country_;
    country_ = chosen.country;
    countryFromSystem_ = false;
    entries_->setCountry(country_);
    controller_->setCountry(country_);
    // The list loaded with the other country is read again with this one, before any Send.
    if (country_ != before) {
        if (const int changed = entries_->readAgain(before); changed > 0) {
            controller_->listChanged();
            showError(
                QCoreApplication::translate("Form",
                                            "The list was read again with %1 for numbers without a country "
                                            "code: %2 entries changed.")
                    .arg(country_.isEmpty() ? QCoreApplication::translate("Form", "no country") : countryName(country_))
                    .arg(changed));
        }
    }
    QString problem = settingsfile::writePacing(settings_.pacing);
    for (const QString &next :
         {settingsfile::writeCountry(country_), settingsfile::writeSendingHours(chosen.hours),
          settingsfile::writeGoOnNextDay(chosen.goOnNextDay), settingsfile::writeFileChoices(files)})
        if (problem.isEmpty())
            problem = next;
    if (!problem.isEmpty())
        showError(
            QCoreApplication::translate("Form", "The settings are used until Quenvara ends, but %1").arg(problem));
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
