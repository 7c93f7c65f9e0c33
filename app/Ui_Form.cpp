#include "app/Ui_Form.h"

#include "app/BrowserJob.h"
#include "app/FileDialog.h"
#include "app/NumbersFile.h"
#include "app/ResumeQuestion.h"
#include "app/SendRunner.h"
#include "app/WindowFont.h"
#include "automation/AutomationErrors.h"
#include "automation/BrowserStart.h"
#include "automation/GroupImport.h"

#include <QCoreApplication>
#include <QErrorMessage>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>

#include <future>

Ui_Form::Ui_Form(Settings settings)
    : settings_(std::move(settings))
{
}

Ui_Form::~Ui_Form()
{
    if (runner_)
        runner_->stop();
    job_.reset(); // waits for the run to reach its safe end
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

    error_dialog = new QErrorMessage();
    error_dialog->setWindowTitle(QStringLiteral("Information"));

    retranslateUi(Form);
    fitTextsToWidgets(Form, {{pushButton_2, QCoreApplication::translate("Form", "Stop")}});

    connect(pushButton, &QPushButton::clicked, this, &Ui_Form::loadFileContent);
    connect(pushButton_2, &QPushButton::clicked, this, &Ui_Form::sendMessage);
    connect(pushButton_3, &QPushButton::clicked, this, &Ui_Form::uploadFile);
    connect(pushButton_4, &QPushButton::clicked, this, &Ui_Form::groupLoad);
    connect(pushButton_5, &QPushButton::clicked, this, &Ui_Form::clearlist);
    connect(listView, &QListWidget::itemDoubleClicked, this, &Ui_Form::_delTem);
    connect(quit, &QPushButton::clicked, this, &Ui_Form::closeEvent);

    marks_ = std::make_unique<EntryMarks>(listView);
    job_ = std::make_unique<BrowserJob>(driver, settings_);
    runner_ = std::make_unique<SendRunner>(*job_, settings_);
    connect(runner_.get(), &SendRunner::entryChanged, this, &Ui_Form::entryChanged);
    connect(runner_.get(), &SendRunner::finished, this, &Ui_Form::sendRunFinished);

    // The browser starts on a worker thread while this thread readies the window: the start is
    // seconds of waiting on the driver, the window's first show a fifth of a second of work here.
    auto starting = std::async(std::launch::async, [this] { return startBrowser(settings_); });
    Form->ensurePolished();
    for (QWidget *child : Form->findChildren<QWidget *>())
        child->ensurePolished();
    Form->winId(); // the native window, created now rather than at show()
    driver = starting.get();

    uploadF = false;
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
}

bool Ui_Form::isBusy() const
{
    return work_ != Work::None;
}

void Ui_Form::loadFileContent()
{
    const QString path = FileDialog::getOpenFileName(this, QStringLiteral("Open File"), QStringLiteral("c:/"),
                                                     QStringLiteral("txt (*.txt)"));
    if (path.isEmpty())
        return;
    QStringList entries;
    try {
        entries = readNumbersFile(path);
    } catch (const NumbersFileError &error) {
        // The list is emptied only after the whole file was read, so it keeps its entries here.
        showError(QString::fromStdString(error.what()));
        return;
    }
    listView->clear();
    marks_->clear();
    listView->addItems(entries);
}

void Ui_Form::clearlist()
{
    listView->clear();
    marks_->clear();
}

void Ui_Form::_delTem(QListWidgetItem *item)
{
    // The list is what a run reads: it holds still while one lasts.
    if (isBusy())
        return;
    delete listView->takeItem(listView->row(item));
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
    if (runner_->isRunning()) {
        runner_->stop();
        pushButton_2->setEnabled(false);
        return;
    }
    if (isBusy())
        return;
    const std::optional<QList<int>> rows = rowsToSend();
    if (!rows)
        return;
    runRows_ = *rows;
    runIndex_ = 0;
    runSkipped_ = 0;
    std::vector<std::string> entries;
    entries.reserve(size_t(runRows_.size()));
    for (int row : runRows_) {
        marks_->set(row, EntryMark::None);
        entries.push_back(listView->item(row)->text().toStdString());
    }
    std::optional<std::string> attachment;
    if (uploadF)
        attachment = openFiles2.toStdString();
    setWork(Work::Sending);
    runner_->start(std::move(entries), textEdit->toPlainText().toStdString(), attachment);
}

std::optional<QList<int>> Ui_Form::rowsToSend()
{
    QList<int> all, notSent, notReached;
    int sent = 0, skipped = 0, leftOut = 0;
    for (int row = 0; row < listView->count(); ++row) {
        const EntryMark mark = marks_->at(row);
        all << row;
        sent += mark == EntryMark::Sent;
        skipped += mark == EntryMark::Skipped;
        leftOut += mark == EntryMark::NotReached || mark == EntryMark::MaybeSent;
        // A maybe-sent entry goes again only on start over: it may have had it already.
        if (mark != EntryMark::Sent && mark != EntryMark::MaybeSent)
            notSent << row;
        if (mark != EntryMark::Sent && mark != EntryMark::Skipped && mark != EntryMark::MaybeSent)
            notReached << row;
    }
    // Only a run that left something undone asks; the numbers it sent are never sent again
    // unless the operator chooses to start over.
    if (leftOut == 0 && skipped == 0)
        return all;
    switch (ResumeQuestion::ask(this, notReached.size(), skipped, sent)) {
    case ResumeQuestion::Answer::Continue: return notReached;
    case ResumeQuestion::Answer::RetrySkipped: return notSent;
    case ResumeQuestion::Answer::StartOver: return all;
    case ResumeQuestion::Answer::Cancel: break;
    }
    return std::nullopt;
}

void Ui_Form::entryChanged(int index, EntryOutcome outcome, const QString &reason)
{
    const int row = runRows_.value(index, -1);
    switch (outcome) {
    case EntryOutcome::Sending:
        runIndex_ = index;
        marks_->set(row, EntryMark::Sending);
        if (QListWidgetItem *item = listView->item(row))
            listView->scrollToItem(item);
        break;
    case EntryOutcome::Sent: marks_->set(row, EntryMark::Sent); break;
    case EntryOutcome::Skipped:
        ++runSkipped_;
        marks_->set(row, EntryMark::Skipped, reason);
        break;
    case EntryOutcome::MaybeSent: marks_->set(row, EntryMark::MaybeSent, reason); break;
    }
    showProgress();
}

void Ui_Form::sendRunFinished(const SendReport &report, const QString &failure)
{
    if (report.stoppedAt)
        for (int index = *report.stoppedAt + (report.stoppedEntryMaybeSent ? 1 : 0); index < runRows_.size(); ++index)
            marks_->set(runRows_[index], EntryMark::NotReached);
    runRows_.clear();
    setWork(Work::None);
    if (closing_) {
        closeEvent();
        return;
    }
    const QString summary = !failure.isEmpty() ? failure
                                               : QString::fromStdString(report.summary(settings_.chatTimeout));
    if (!summary.isEmpty())
        showError(summary);
}

void Ui_Form::groupLoad()
{
    if (isBusy())
        return;
    struct Result {
        std::vector<std::string> members;
        bool noGroup = false;
        std::string failure;
    };
    auto result = std::make_shared<Result>();
    setWork(Work::Importing);
    job_->start(
        [result, contract = &settings_.contract, timeout = settings_.groupHeaderTimeout](BrowserSession &session) {
            try {
                result->members = importGroupMembers(session, *contract, timeout);
            } catch (const TimeoutError &) {
                result->noGroup = true;
            } catch (const std::exception &error) {
                result->failure = error.what();
            }
        },
        [this, result](const QString &failure) {
            setWork(Work::None);
            if (closing_) {
                closeEvent();
            } else if (!failure.isEmpty()) {
                showError(failure);
            } else if (result->noGroup) {
                error_dialog->showMessage(
                    QStringLiteral("Klik group di Browser sebelum tekan butan ini ") + QLatin1Char('\n')
                    + QStringLiteral(" Program tidak mengetahui group mana yang ingin anda load"));
            } else if (!result->failure.empty()) {
                showError(QStringLiteral("Load GroupNumber stopped, the list is unchanged: %1")
                              .arg(QString::fromStdString(result->failure)));
            } else {
                QStringList entries;
                entries.reserve(int(result->members.size()));
                for (const std::string &member : result->members)
                    entries << QString::fromStdString(member);
                marks_->clear(); // a changed list starts fresh
                listView->addItems(entries);
            }
        });
}

void Ui_Form::setWork(Work work)
{
    work_ = work;
    const bool idle = work == Work::None;
    // Disabled controls drop input, so nothing clicked during the work acts after it.
    for (QWidget *control : {static_cast<QWidget *>(pushButton), static_cast<QWidget *>(pushButton_3),
                             static_cast<QWidget *>(pushButton_4), static_cast<QWidget *>(pushButton_5)})
        control->setEnabled(idle);
    textEdit->setReadOnly(!idle);
    pushButton_2->setEnabled(work != Work::Importing);
    pushButton_2->setText(work == Work::Sending ? QCoreApplication::translate("Form", "Stop")
                                                : QCoreApplication::translate("Form", "Send Message"));
    if (idle)
        form_->setWindowTitle(QCoreApplication::translate("Form", "Quenvara"));
    else
        showProgress();
}

void Ui_Form::showProgress()
{
    if (work_ != Work::Sending)
        return;
    form_->setWindowTitle(QCoreApplication::translate("Form", "Quenvara — sending %1 of %2, %3 skipped")
                              .arg(runIndex_ + 1)
                              .arg(runRows_.size())
                              .arg(runSkipped_));
}

void Ui_Form::showError(const QString &text)
{
    // The dialog renders rich text; entries and paths are the operator's data, never markup.
    error_dialog->showMessage(text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
}

void Ui_Form::closeEvent()
{
    if (isBusy()) {
        // Close once the run has come to its safe end (or the import to its end).
        closing_ = true;
        quit->setEnabled(false);
        runner_->stop();
        return;
    }
    // The browser may be gone already (closed by hand); the program still ends cleanly.
    if (driver) {
        try {
            driver->closeWindow();
        } catch (const std::exception &) {
        }
        driver->endSession();
    }
    QCoreApplication::quit();
}
