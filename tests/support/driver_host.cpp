// A program that only starts chromedriver the way Quenvara does, beside itself or on PATH, for
// tests that end it in different ways and look at what is left. Prints "ready" once the driver
// answers, then waits for a line on its input. What it does next names how it ends:
//   driver_host return    returns from main, destructors and all
//   driver_host exit      ends at once, no destructor runs (ExitProcess)
//   driver_host wait      waits to be killed
// A driver that does not start is reported on the error output, with status 2.
#include "automation/AutomationErrors.h"
#include "automation/driver/DriverChoice.h"
#include "automation/webdriver/DriverProcess.h"
#include "automation/webdriver/HttpConnection.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const std::string how = argc > 1 ? argv[1] : "return";
    HttpConnection http;
    try {
        DriverProcess driver(http, installedDriver(), std::chrono::seconds(5));
        std::cout << "ready " << driver.processId() << std::endl;
        std::string line;
        std::getline(std::cin, line);
        if (how == "exit")
            std::_Exit(0);
        while (how == "wait")
            std::this_thread::sleep_for(std::chrono::hours(1));
    } catch (const WebDriverError &error) {
        std::cerr << error.what() << std::endl;
        return 2;
    }
    return 0;
}
