#include "app/Application.h"

#include "app/ApplicationAttributes.h"
#include "app/PageContractFile.h"
#include "app/settings/SettingsFile.h"
#include "app/window/DriverDownload.h"
#include "app/window/Ui_Form.h"
#include "automation/AutomationErrors.h"
#include "automation/system/ProfileFolder.h"

#include <QApplication>
#include <QMessageBox>

#include <csignal>
#include <iostream>

namespace {

StartupFailureCatcher *catcher = nullptr;

void reportStartupFailure(const std::exception &error)
{
    // A profile folder that is not the operator's alone is no matter of the browser's install:
    // its message says what to do.
    const QString advice = dynamic_cast<const PrivateFolderError *>(&error)
        ? QStringLiteral("Then start Quenvara again.")
        : QStringLiteral("Check that Chrome (or Chromium) is installed, "
                         "that a display is available, and that no other Quenvara is running.");
    const QString text = QStringLiteral("Quenvara could not start the browser, so it cannot run.\n\n%1\n\n%2")
                             .arg(QString::fromStdString(error.what()), advice);
    std::cerr << text.toStdString() << std::endl;
    if (catcher)
        catcher->catchText(text);
    else
        QMessageBox::critical(nullptr, QStringLiteral("Quenvara"), text);
}

} // namespace

StartupFailureCatcher::StartupFailureCatcher()
{
    catcher = this;
}

StartupFailureCatcher::~StartupFailureCatcher()
{
    catcher = nullptr;
}

void prepareWindow(QWidget &Form, Ui_Form &ui)
{
    Form.setWindowFlags(ui.windowFlags() & ~Qt::WindowCloseButtonHint);
    ui.setupUi(&Form);
}

int runQuenvara(const Settings &settings, const QString &notice)
{
#ifndef _WIN32
    // A closed pipe on standard output must not end the program: its lines are simply dropped.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    QWidget Form;
    Ui_Form ui(settings);
    try {
        ensureDriver(settings);
        prepareWindow(Form, ui);
    } catch (const WebDriverError &error) {
        if (error.code() != Ui_Form::kQuitAtStart)
            reportStartupFailure(error);
        return 1;
    } catch (const std::exception &error) {
        reportStartupFailure(error);
        return 1;
    }
    Form.show();
    if (!notice.isEmpty())
        ui.error_dialog->showText(notice);
    return QApplication::exec();
}

int quenvaraMain(int argc, char **argv, const std::function<void(Settings &)> &aim)
{
    setApplicationAttributes();
    // The per-user folders are named after the program, not after its file's name.
    QCoreApplication::setApplicationName(QStringLiteral("quenvara"));
    QApplication application(argc, argv);
    Settings settings;
    QStringList notices;
    // A page-contract.json follows a changed page without a new release.
    QString problem;
    settings.contract = loadPageContract(pageContractFolders(), &problem);
    if (!problem.isEmpty())
        notices << problem;
    QStringList settingsProblems;
    settings.pacing = settingsfile::readPacing(&settingsProblems);
    if (!settingsProblems.isEmpty())
        notices << settingsfile::problemsText(settingsProblems);
    if (aim)
        aim(settings);
    return runQuenvara(settings, notices.join(QStringLiteral("\n\n")));
}
