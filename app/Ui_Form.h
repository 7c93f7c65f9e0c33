#pragma once

#include "app/EntryMarks.h"
#include "automation/BrowserSession.h"
#include "automation/SendRun.h"
#include "automation/Settings.h"

#include <QString>
#include <QWidget>

#include <memory>

class BrowserJob;
class QErrorMessage;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTextEdit;
class SendRunner;

// The form controller: builds the window on Form, holds its widgets, the browser session and
// the attachment, and implements every operation behind the window's buttons. A send run and
// a group import run on the browser's own thread while the window stays live.
class Ui_Form : public QWidget {
    Q_OBJECT

public:
    explicit Ui_Form(Settings settings = Settings());
    // Stops a running send run at its next safe point and waits for it.
    ~Ui_Form() override;

    // Builds the window and starts the browser on the start address; throws WebDriverError
    // when the browser cannot be started.
    void setupUi(QWidget *Form);
    void retranslateUi(QWidget *Form);

    // Whether a send run or a group import is under way.
    bool isBusy() const;

    QListWidget *listView = nullptr;
    QTextEdit *textEdit = nullptr;
    QPushButton *pushButton_2 = nullptr;
    QPushButton *pushButton = nullptr;
    QLabel *label = nullptr;
    QPushButton *pushButton_3 = nullptr;
    QPushButton *pushButton_4 = nullptr;
    QPushButton *quit = nullptr;
    QPushButton *pushButton_5 = nullptr;
    QErrorMessage *error_dialog = nullptr;
    std::unique_ptr<BrowserSession> driver;
    bool uploadF = false;
    QString openFiles2;

public slots:
    void loadFileContent();
    void clearlist();
    void _delTem(QListWidgetItem *item);
    void uploadFile();
    void sendMessage();
    void groupLoad();
    void closeEvent();

private:
    enum class Work { None, Sending, Importing };

    // The rows the next run sends to: all, or after a run that left some undone, what the
    // operator chooses. Empty when the operator cancels.
    std::optional<QList<int>> rowsToSend();
    void entryChanged(int index, EntryOutcome outcome, const QString &reason);
    void sendRunFinished(const SendReport &report, const QString &failure);
    // Enables what may be used while `work` lasts, and sets the title and Send Message's text.
    void setWork(Work work);
    void showProgress();
    // Gives the error dialog a plain-text message, line breaks kept.
    void showError(const QString &text);

    Settings settings_;
    QWidget *form_ = nullptr;
    std::unique_ptr<EntryMarks> marks_;
    std::unique_ptr<BrowserJob> job_;
    std::unique_ptr<SendRunner> runner_;
    Work work_ = Work::None;
    bool closing_ = false;
    // The run under way: the list rows of its entries, and how far it has come.
    QList<int> runRows_;
    int runIndex_ = 0;
    int runSkipped_ = 0;
};
