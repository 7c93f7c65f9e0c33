// Quenvara aimed at the local fake web client instead of the real service: for tests that run
// the program as a process of its own, and for trying the window by hand on a machine without
// the service. Prints "ready" once the window is shown. --demo fills in a few sample numbers
// and a message, for the README's picture; --demo-stopped does too, then sends to them with
// short pauses, one chat never ready, and stops the run at the fourth number, before "ready".
// The journal and the run reports go to --runs, else to a fresh folder that ends with the
// program; never to the user's own. --pause <seconds> sets the pause before a send click;
// --send starts a send run once the window shows, with the file --file names, if any.
//   quenvara_with_fake_web_client [--profile <folder>] [--runs <folder>] [--pause <seconds>]
//                                 [--demo | --demo-stopped] [--send [--file <path>]]
#include "FakeWebClient.h"
#include "OpenWindow.h"

#include "app/Application.h"
#include "app/FileDialog.h"
#include "app/ApplicationAttributes.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <iostream>

int main(int argc, char *argv[])
{
    setApplicationAttributes();
    QApplication application(argc, argv);
    FakeWebClient web;
    Settings settings;
    settings.baseAddress = web.baseAddress();
    settings.driverIndexAddress = OpenWindow::kNoDriverIndex;
    const QStringList arguments = QApplication::arguments();
    const int profile = arguments.indexOf(QStringLiteral("--profile"));
    if (profile > 0 && profile + 1 < arguments.size())
        settings.profileFolder = arguments.at(profile + 1).toStdString();
    QTemporaryDir ownRuns;
    const int runs = arguments.indexOf(QStringLiteral("--runs"));
    settings.runsFolder = runs > 0 && runs + 1 < arguments.size() ? arguments.at(runs + 1).toStdString()
                                                                  : ownRuns.path().toStdString();
    const int pause = arguments.indexOf(QStringLiteral("--pause"));
    if (pause > 0 && pause + 1 < arguments.size()) {
        settings.pauseMin = settings.pauseMax = arguments.at(pause + 1).toDouble();
        settings.settleSeconds = 0.05;
    }

    const bool stopped = arguments.contains(QStringLiteral("--demo-stopped"));
    const bool demo = stopped || arguments.contains(QStringLiteral("--demo"));
    if (stopped) {
        settings.pauseMin = 0.3;
        settings.pauseMax = 0.5;
        settings.chatTimeout = 1.5;
        settings.settleSeconds = 0.2;
        web.setChat("6281298765432", FakeWebClient::Chat{-1});
    }
    const bool sendNow = arguments.contains(QStringLiteral("--send"));
    const int fileAt = arguments.indexOf(QStringLiteral("--file"));
    const QString file = fileAt > 0 && fileAt + 1 < arguments.size() ? arguments.at(fileAt + 1) : QString();
    QTimer::singleShot(0, [demo, stopped, sendNow, file] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || window->windowTitle() != QLatin1String("Quenvara"))
                continue;
            if (demo) {
                window->findChild<QListWidget *>(QStringLiteral("listView"))
                    ->addItems(
                        QStringList{"6281234567890", "6281298765432", "6285712345678", "6287811112222", "6289933334444"}
                            .mid(0, stopped ? 5 : 3));
                window->findChild<QTextEdit *>(QStringLiteral("textEdit"))
                    ->setPlainText(QStringLiteral("Hello! Our shop opens again on Monday at 9."));
            }
            auto *send = window->findChild<QPushButton *>(QStringLiteral("pushButton_2"));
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
    return runQuenvara(settings);
}
