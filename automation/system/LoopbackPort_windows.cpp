#include "automation/system/LoopbackPort.h"

#include "automation/AutomationErrors.h"

#include <winsock2.h>

int freeLoopbackPort()
{
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        throw WebDriverError("", "cannot start Windows Sockets");
    const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0; // the system picks
    int length = sizeof address;
    const bool bound = socket != INVALID_SOCKET
        && bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length) == 0;
    const int error = WSAGetLastError();
    if (socket != INVALID_SOCKET)
        closesocket(socket);
    WSACleanup();
    if (!bound)
        throw WebDriverError("", "no free port on 127.0.0.1 (Windows Sockets error " + std::to_string(error) + ")");
    return ntohs(address.sin_port);
}
