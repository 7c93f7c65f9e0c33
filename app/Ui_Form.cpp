#include "app/Ui_Form.h"

#include "app/FileDialog.h"
#include "app/NumbersFile.h"
#include "app/WindowFont.h"
#include "automation/AutomationErrors.h"
#include "automation/BrowserArguments.h"
#include "automation/GroupImport.h"
#include "automation/SendRun.h"

#include <QCoreApplication>
#include <QErrorMessage>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>

#include <future>
#include <iostream>

Ui_Form::Ui_Form(Settings settings)
    : settings_(std::move(settings))
{
}

Ui_Form::~Ui_Form()
{
    delete error_dialog;
}

void Ui_Form::setupUi(QWidget *Form)
{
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

    const std::string profile = settings_.profileFolder.empty() ? defaultProfileArgument()
                                                                : profileArgumentFor(settings_.profileFolder);
    // The browser starts on a worker thread while this thread readies the window: the start is
    // seconds of waiting on the driver, the window's first show a fifth of a second of work here.
    auto starting = std::async(
        std::launch::async,
        [arguments = browserArguments(profile), address = page::startAddress(settings_.baseAddress)] {
            return std::make_unique<BrowserSession>(arguments, address);
        });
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
    listView->addItems(entries);
}

void Ui_Form::clearlist()
{
    listView->clear();
}

void Ui_Form::_delTem(QListWidgetItem *item)
{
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
    std::vector<std::string> entries;
    entries.reserve(size_t(listView->count()));
    for (int row = 0; row < listView->count(); ++row)
        entries.push_back(listView->item(row)->text().toStdString());
    std::optional<std::string> attachment;
    if (uploadF)
        attachment = openFiles2.toStdString();

    SendRun run(*driver, settings_, std::cout);
    const SendReport report = run.run(entries, textEdit->toPlainText().toStdString(), attachment);
    const std::string summary = report.summary(settings_.chatTimeout);
    if (!summary.empty())
        showError(QString::fromStdString(summary));
}

void Ui_Form::groupLoad()
{
    std::vector<std::string> members;
    try {
        members = importGroupMembers(*driver, settings_.groupHeaderTimeout);
    } catch (const TimeoutError &) {
        error_dialog->showMessage(QStringLiteral("Klik group di Browser sebelum tekan butan ini ") + QLatin1Char('\n')
                                  + QStringLiteral(" Program tidak mengetahui group mana yang ingin anda load"));
        return;
    } catch (const std::exception &error) {
        showError(QStringLiteral("Load GroupNumber stopped, the list is unchanged: %1")
                      .arg(QString::fromStdString(error.what())));
        return;
    }
    QStringList entries;
    entries.reserve(int(members.size()));
    for (const std::string &member : members)
        entries << QString::fromStdString(member);
    listView->addItems(entries);
}

void Ui_Form::showError(const QString &text)
{
    // The dialog renders rich text; entries and paths are the operator's data, never markup.
    error_dialog->showMessage(text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
}

void Ui_Form::closeEvent()
{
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
