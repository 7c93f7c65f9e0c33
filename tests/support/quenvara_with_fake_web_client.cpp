// Quenvara aimed at the local fake web client instead of the real service: for tests that run
// the program as a process of its own, and for trying the window by hand on a machine without
// the service. Prints "ready" once the window is shown.
//   quenvara_with_fake_web_client --profile <folder>
#include "FakeWebClient.h"

#include "app/Application.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <iostream>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    FakeWebClient web;
    Settings settings;
    settings.baseAddress = web.baseAddress();
    const QStringList arguments = QApplication::arguments();
    const int profile = arguments.indexOf(QStringLiteral("--profile"));
    if (profile > 0 && profile + 1 < arguments.size())
        settings.profileFolder = arguments.at(profile + 1).toStdString();

    QTimer::singleShot(0, [] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->windowTitle() == QLatin1String("Quenvara"))
                std::cout << "ready" << std::endl;
    });
    return runQuenvara(settings);
}
