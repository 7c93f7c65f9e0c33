// Quenvara aimed at the local fake web client instead of the real service: for tests that run
// the program as a process of its own, and for trying the window by hand on a machine without
// the service. Prints "ready" once the window is shown. --demo fills in a few sample numbers
// and a message, for the README's picture; --demo-stopped does too, then sends to them with
// short pauses, one chat never ready, and stops the run at the fourth number, before "ready".
// The journal and the run reports go to --runs, else to a fresh folder that ends with the
// program; never to the user's own. --pause <seconds> sets the pause before a send click;
// --send starts a send run once the window shows, with the file --file names, if any.
// --driver-index, --driver-ca and --driver-cache aim the driver's download at a local stand-in
// (by default nothing is fetched) and name the folder drivers are kept in. --tell writes each
// text the window's message box shows on standard output, as "told: " and the text with its
// line breaks as "\n", then closes the box as an operator who read it would. It starts as the program does
// (quenvaraMain), reading the operator's settings file and page contract.
//   quenvara_with_fake_web_client [--profile <folder>] [--runs <folder>] [--pause <seconds>]
//                                 [--demo | --demo-stopped] [--send [--file <path>]] [--tell]
//                                 [--driver-index <address> --driver-ca <file>] [--driver-cache <folder>]
#include "FakeWebClient.h"
#include "OpenWindow.h"

#include "app/Application.h"
#include "app/ApplicationAttributes.h"
#include "app/window/ErrorBox.h"
#include "app/window/FileDialog.h"
#include "app/window/QuestionBox.h"
#include "app/window/RepeatQuestion.h"
#include "app/window/SendQuestion.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <iostream>

namespace {

// Writes what the message box shows as it shows it.
class Teller : public QObject {
protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *box = qobject_cast<ErrorBox *>(object);
        if (box && event->type() == QEvent::Show) {
            std::cout << "told: " << box->fullText().replace(QLatin1Char('\n'), QStringLiteral("\\n")).toStdString()
                      << std::endl;
            QMetaObject::invokeMethod(box, "accept", Qt::QueuedConnection); // the next message's turn
        }
        return false;
    }
};

// Aims the program at `web`, as the arguments say.
void aim(Settings &settings, FakeWebClient &web, QTemporaryDir &ownRuns)
{
    // The tests that run this program send again without being asked.
    answerAlways<RepeatQuestion>(RepeatQuestion::Answer::SendAgain);
    answerAlways<SendQuestion>(SendQuestion::Answer::Send);
    settings.baseAddress = web.baseAddress();
    settings.driverIndexAddress = OpenWindow::kNoDriverIndex;
    const QStringList arguments = QApplication::arguments();
    const auto valueOf = [&arguments](const char *name) {
        const int at = arguments.indexOf(QLatin1String(name));
        return at > 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
    };
    if (!valueOf("--profile").isEmpty())
        settings.profileFolder = valueOf("--profile").toStdString();
    // A folder in the temporary one, made for this user alone at the first run: under Wine the
    // temporary folder itself is open to others, and so would be refused.
    const QString runs = valueOf("--runs").isEmpty() ? ownRuns.filePath(QStringLiteral("runs")) : valueOf("--runs");
    settings.runsFolder = runs.toStdString();
    if (!valueOf("--pause").isEmpty()) {
        settings.pacing.pauseMinSeconds = settings.pacing.pauseMaxSeconds = valueOf("--pause").toDouble();
        settings.settleSeconds = 0.05;
    }
    if (!valueOf("--driver-index").isEmpty()) {
        settings.driverIndexAddress = valueOf("--driver-index").toStdString();
        settings.driverIndexCaFile = valueOf("--driver-ca").toStdString();
    }
    settings.driverCacheFolder = valueOf("--driver-cache").toStdString();

    const bool stopped = arguments.contains(QStringLiteral("--demo-stopped"));
    const bool demo = stopped || arguments.contains(QStringLiteral("--demo"));
    if (stopped) {
        settings.pacing.pauseMinSeconds = 0.3;
        settings.pacing.pauseMaxSeconds = 0.5;
        settings.chatTimeout = 1.5;
        settings.settleSeconds = 0.2;
        web.setChat("6281298765432", FakeWebClient::Chat{-1});
    }
    const bool sendNow = arguments.contains(QStringLiteral("--send"));
    const QString file = valueOf("--file");
    if (arguments.contains(QStringLiteral("--tell")))
        qApp->installEventFilter(new Teller); // an object of the application's whole life
    // Acts once the main window shows; the driver's download window, also titled "Quenvara",
    // may come first.
    auto *shown = new QTimer(qApp);
    shown->setInterval(20);
    QObject::connect(shown, &QTimer::timeout, [shown, demo, stopped, sendNow, file] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *send = window->findChild<QPushButton *>(QStringLiteral("pushButton_2"));
            if (!window->isVisible() || !send)
                continue;
            shown->stop();
            if (demo) {
                // The form's controller is a window of its own, never shown.
                for (QWidget *other : QApplication::topLevelWidgets())
                    if (auto *ui = qobject_cast<Ui_Form *>(other))
                        addNumbers(*ui,
                                   QStringList{"6281234567890", "6281298765432", "6285712345678", "6287811112222",
                                               "6289933334444"}
                                       .mid(0, stopped ? 5 : 3));
                window->findChild<QTextEdit *>(QStringLiteral("textEdit"))
                    ->setPlainText(QStringLiteral("Hello! Our shop opens again on Monday at 9."));
            }
            if (!stopped) {
                std::cout << "ready" << std::endl;
                if (!file.isEmpty()) {
                    FileDialog::setNextAnswer(file);
                    window->findChild<QPushButton *>(QStringLiteral("pushButton_3"))->click();
                }
                if (sendNow)
                    send->click();
                continue;
            }
            QObject::connect(window, &QWidget::windowTitleChanged, send, [send](const QString &title) {
                if (title.contains(QLatin1String("sending 4 of 5")))
                    send->click(); // Stop
                else if (title == QLatin1String("Quenvara"))
                    std::cout << "ready" << std::endl;
            });
            send->click();
        }
    });
    shown->start();
}

} // namespace

int main(int argc, char *argv[])
{
    FakeWebClient web;
    QTemporaryDir ownRuns;
    return quenvaraMain(argc, argv, [&](Settings &settings) { aim(settings, web, ownRuns); });
}
