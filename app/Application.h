#pragma once

#include "automation/Settings.h"

#include <QString>

#include <functional>

class QWidget;
class Ui_Form;

// Start-up up to the window being shown: Form takes the controller's window flags without the
// close button, and setupUi builds it and starts the browser (throws if that fails).
void prepareWindow(QWidget &Form, Ui_Form &ui);

// The message box that says why start-up failed, behind a seam: while a test holds a
// StartupFailureCatcher, the text is kept in it instead of shown, so that no test blocks on it.
class StartupFailureCatcher {
public:
    StartupFailureCatcher();
    ~StartupFailureCatcher();
    StartupFailureCatcher(const StartupFailureCatcher &) = delete;
    StartupFailureCatcher &operator=(const StartupFailureCatcher &) = delete;

    // The last failure's text, empty while none came.
    QString text() const { return text_; }
    void catchText(const QString &text) { text_ = text; }

private:
    QString text_;
};

// The whole program: prepares the window, shows it with `notice`, if any, in the error dialog,
// and runs the event loop. Returns the event loop's status, or 1 when the browser could not be
// started (the operator is told why). A QApplication must exist.
int runQuenvara(const Settings &settings = Settings(), const QString &notice = QString());

// The program's start, as main() makes it: the application, the settings its files hold (a
// page-contract.json, quenvara.ini), named in the window where they cannot be used, then
// runQuenvara. `aim`, when given, changes the settings before the window is built, once the
// application exists: for the program aimed at a stand-in of the web client.
int quenvaraMain(int argc, char **argv, const std::function<void(Settings &)> &aim = {});
