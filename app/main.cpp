#include "app/Application.h"
#include "app/HighDpi.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    enableHighDpi();
    QApplication application(argc, argv);
    return runQuenvara();
}
