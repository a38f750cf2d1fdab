#pragma once
// State shared by the socket calls and the event calls: the start-up count and the open sockets
// with the event each one is selected into. The one table of the process lives until its very end.

#include "platform/net/WinSock.h"

#include <map>
#include <mutex>

namespace winsock {

struct SocketRecord {
    WSAEVENT event = nullptr;
    long networkEvents = 0;
};

struct WinSockLibrary {
    std::mutex mutex;
    int startups = 0;
    std::map<int, SocketRecord> sockets;
};

WinSockLibrary& winSockLibrary();

// Records an errno value for WSAGetLastError and gives SOCKET_ERROR.
int failWithErrno(int error);

} // namespace winsock
