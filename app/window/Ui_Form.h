#pragma once

#include "app/list/ListEntries.h"
#include "app/window/ErrorBox.h"
#include "app/window/SettingsDialog.h"
#include "app/workers/Browser.h"
#include "app/workers/RunController.h"
#include "automation/Settings.h"

#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTextEdit;
class CloseSequence;
class ListLoader;

// The form controller: builds the window on Form, holds its widgets, the browser and the
// attachment, and wires the window's buttons to the run controller, which does the work. It
// asks the operator and tells the operator; the work's own classes never show a dialog.
class Ui_Form : public QWidget {
    Q_OBJECT

    // First, since the browser below is built with it.
    Settings settings_;

public:
    explicit Ui_Form(Settings settings = Settings());
    // Stops a running send run at its next safe point and waits for it.
    ~Ui_Form() override;

    // Builds the window and starts the browser on the start address; throws WebDriverError
    // when the browser cannot be started.
    void setupUi(QWidget *Form);
    // The code of the WebDriverError setupUi throws when the operator chose Quit at start-up:
    // the operator knows why, and nothing more is said.
    static constexpr const char *kQuitAtStart = "quit at start";
    void retranslateUi(QWidget *Form);

    // The pacing the next run takes, as the settings dialog sets it; between runs only.
    void setPacing(const Pacing &pacing) { settings_.pacing = pacing; }

    // The files everyone gets, as Browse picks them; the label shows them.
    void setAttachments(const QStringList &files);

    // Whether a send run or a group import is under way.
    bool isBusy() const;
    RunController &controller() { return *controller_; }
    // The list's entries, which listView shows.
    ListEntries &entries() { return *entries_; }

    QListWidget *listView = nullptr;
    QTextEdit *textEdit = nullptr;
    QPushButton *pushButton_2 = nullptr;
    QPushButton *pushButton = nullptr;
    QLabel *label = nullptr;
    QPushButton *pushButton_3 = nullptr;
    QPushButton *pushButton_4 = nullptr;
    QPushButton *quit = nullptr;
    QPushButton *pushButton_5 = nullptr;
    QPushButton *settingsButton = nullptr;
    QPushButton *checkButton = nullptr;
    QCheckBox *captionCheck = nullptr;
    ErrorBox *error_dialog = nullptr;
    Browser driver;

public slots:
    void loadFileContent();
    void clearlist();
    void _delTem(QListWidgetItem *item);
    void uploadFile();
    // Message as caption, chosen or not: kept for the next run and the next start.
    void chooseCaption(bool asCaption);
    void sendMessage();
    void groupLoad();
    void openSettings();
    void checkDelivery();
    void closeEvent();

private:
    void setWork(RunController::Work work);
    void showProgress(int number, int total, int skipped, double secondsLeft);
    void showBreak(const QDateTime &until, int sent, int total);
    // A wait for the start time, the sending hours or the next day, counted down in the title.
    void showWait(const QDateTime &until, int sent, int total);
    // The files picked, in the label: a path, or how many with their names in its tooltip.
    void showAttachments();
    // What the settings dialog chose, in force and kept.
    void keepSettings(const SettingsDialog::Values &chosen);
    // What a load tells the operator: its summary, and the first time, the system's country.
    QString loadNotice(const RecipientList &list);
    void showRunEnd(const SendReport &report, const RunReportFiles &reportFiles, const QString &journalProblem);
    // Gives the error dialog a plain-text message, line breaks kept.
    void showError(const QString &text);

    QWidget *form_ = nullptr;
    // The default country of local numbers, and whether it is the system's (the operator is
    // told once, at the first load, which country that is); where Load Number's dialog opens.
    QString country_;
    bool countryFromSystem_ = false;
    bool toldCountry_ = false;
    std::unique_ptr<ListLoader> loader_;
    std::unique_ptr<ListEntries> entries_;
    std::unique_ptr<RunController> controller_;
    std::unique_ptr<CloseSequence> closer_;
    QTimer *countdown_ = nullptr; // while a run waits: the title's count down, each second
};
