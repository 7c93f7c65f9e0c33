#pragma once

#include "automation/BrowserSession.h"
#include "automation/Settings.h"

#include <QString>
#include <QWidget>

#include <memory>

class QErrorMessage;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTextEdit;

// The form controller: builds the window on Form, holds its widgets, the browser session and
// the attachment, and implements every operation behind the window's buttons.
class Ui_Form : public QWidget {
    Q_OBJECT

public:
    explicit Ui_Form(Settings settings = Settings());
    ~Ui_Form() override;

    // Builds the window and starts the browser on the start address; throws WebDriverError
    // when the browser cannot be started.
    void setupUi(QWidget *Form);
    void retranslateUi(QWidget *Form);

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
    // Gives the error dialog a plain-text message, line breaks kept.
    void showError(const QString &text);

    Settings settings_;
};
