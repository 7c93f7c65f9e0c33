// Quenvara aimed at the local fake web client instead of the real service: for tests that run
// the program as a process of its own, and for trying the window by hand on a machine without
// the service. Prints "ready" once the window is shown. --demo fills in a few sample numbers
// and a message, for the README's picture.
//   quenvara_with_fake_web_client [--profile <folder>] [--demo]
#include "FakeWebClient.h"

#include "app/Application.h"
#include "app/HighDpi.h"

#include <QApplication>
#include <QListWidget>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <iostream>

int main(int argc, char *argv[])
{
    enableHighDpi();
    QApplication application(argc, argv);
    FakeWebClient web;
    Settings settings;
    settings.baseAddress = web.baseAddress();
    const QStringList arguments = QApplication::arguments();
    const int profile = arguments.indexOf(QStringLiteral("--profile"));
    if (profile > 0 && profile + 1 < arguments.size())
        settings.profileFolder = arguments.at(profile + 1).toStdString();

    const bool demo = arguments.contains(QStringLiteral("--demo"));
    QTimer::singleShot(0, [demo] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || window->windowTitle() != QLatin1String("Quenvara"))
                continue;
            if (demo) {
                window->findChild<QListWidget *>(QStringLiteral("listView"))
                    ->addItems({"6281234567890", "6281298765432", "6285712345678"});
                window->findChild<QTextEdit *>(QStringLiteral("textEdit"))
                    ->setPlainText(QStringLiteral("Hello! Our shop opens again on Monday at 9."));
            }
            std::cout << "ready" << std::endl;
        }
    });
    return runQuenvara(settings);
}
