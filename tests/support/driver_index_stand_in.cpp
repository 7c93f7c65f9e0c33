// The driver index stand-in as a program of its own, for the Windows build under Wine (whose
// cpp-httplib has no TLS): it serves, over HTTPS on loopback, an index listing `version` and a
// zip holding `driver`, prints "<index address> <authority file>" and serves until its input
// closes.
//   driver_index_stand_in <driver> <version>
#include "DriverIndexStandIn.h"

#include <QCoreApplication>

#include <iostream>
#include <string>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::cerr << "usage: driver_index_stand_in <driver> <version>\n";
        return 2;
    }
    DriverIndexStandIn index(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    std::cout << index.address().toStdString() << ' ' << index.caFile().toStdString() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
