#pragma once
// The Winsock 2 subset the game-server client uses, over POSIX sockets: one UDP socket that is
// connected to the server (so the kernel drops datagrams from any other address), send and recv
// of whole datagrams, and a readability event waited on with a time-out.
//
// The calls live in namespace winsock because socket, connect, send and recv are also POSIX names.
// Addresses, families and byte-order helpers (sockaddr_in, AF_INET, SOCK_DGRAM, htons, inet_addr,
// INADDR_NONE) are the POSIX ones this header includes.
//
// Every call records its error for WSAGetLastError on the calling thread; errno values are mapped
// to the Winsock numbers below, which the game compares with and prints.

#include "platform/sys/WinTypes.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace winsock {

using SOCKET = uintptr_t;
constexpr SOCKET INVALID_SOCKET = ~SOCKET{0};
constexpr int SOCKET_ERROR = -1;

constexpr WORD MAKEWORD(BYTE low, BYTE high) {
    return static_cast<WORD>(low | (high << 8));
}

constexpr int WSAEINTR = 10004;
constexpr int WSAEBADF = 10009;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEDESTADDRREQ = 10039;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEPROTOTYPE = 10041;
constexpr int WSAENOPROTOOPT = 10042;
constexpr int WSAEPROTONOSUPPORT = 10043;
constexpr int WSAEOPNOTSUPP = 10045;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSASYSNOTREADY = 10091;
constexpr int WSAVERNOTSUPPORTED = 10092;
constexpr int WSANOTINITIALISED = 10093;
constexpr int WSAHOST_NOT_FOUND = 11001;
constexpr int WSATRY_AGAIN = 11002;
constexpr int WSANO_RECOVERY = 11003;

struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[257];
    char szSystemStatus[129];
};

// Counted start-up: version 2.0 and above are accepted (2.2 is reported). When the count falls back
// to zero, WSACleanup closes every socket still open, as the original library did.
int WSAStartup(WORD versionRequested, WSADATA* data);
int WSACleanup();

int WSAGetLastError();
void WSASetLastError(int error);
// The Winsock number for an errno value (0 for 0).
int wsaErrorFromErrno(int error);

SOCKET socket(int family, int type, int protocol);
int connect(SOCKET s, const sockaddr* name, int nameLength);
// One datagram per call; SOCKET_ERROR with the error set on failure.
int send(SOCKET s, const char* buffer, int length, int flags);
// One datagram per call. A datagram longer than the buffer fills the buffer, is dropped from the
// queue and gives SOCKET_ERROR with WSAEMSGSIZE. A zero-length datagram gives 0. After
// WSAEventSelect the socket is non-blocking: no datagram gives SOCKET_ERROR with WSAEWOULDBLOCK.
int recv(SOCKET s, char* buffer, int length, int flags);
int closesocket(SOCKET s);

// IPv4 name lookup; null with WSAHOST_NOT_FOUND (or WSATRY_AGAIN, WSANO_RECOVERY) when the name has
// no IPv4 address. The result belongs to the calling thread and lives until its next lookup.
hostent* gethostbyname(const char* name);

// Readability events. An event is signalled while WSASetEvent has set it, or while a socket selected
// into it has one of its selected network events pending (FD_READ: a datagram or a socket error is
// waiting). WSAResetEvent clears only the set state: a datagram still queued keeps it signalled,
// which is what the original library's re-enabling recv amounts to.
struct WsaEventObject;
using WSAEVENT = WsaEventObject*;
constexpr WSAEVENT WSA_INVALID_EVENT = nullptr;

constexpr long FD_READ = 0x01;
constexpr long FD_WRITE = 0x02;

constexpr DWORD WSA_WAIT_EVENT_0 = 0;
constexpr DWORD WSA_WAIT_TIMEOUT = 0x102;
constexpr DWORD WSA_WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD WSA_INFINITE = 0xFFFFFFFF;
constexpr DWORD WSA_MAXIMUM_WAIT_EVENTS = 64;

WSAEVENT WSACreateEvent();
// Selects the network events of a socket into an event (0 removes the socket from its event) and,
// as the original library did, makes the socket non-blocking.
int WSAEventSelect(SOCKET s, WSAEVENT event, long networkEvents);
BOOL WSASetEvent(WSAEVENT event);
BOOL WSAResetEvent(WSAEVENT event);
BOOL WSACloseEvent(WSAEVENT event);
// Waits until one of the events is signalled (WSA_WAIT_EVENT_0 + its index) or the time-out passes
// (WSA_WAIT_TIMEOUT). The time-out runs on the process clock (platform/sys/SysClock.h), so a
// test's ManualClock drives it. Only waitAll FALSE is offered; alertable is ignored.
DWORD WSAWaitForMultipleEvents(DWORD count, const WSAEVENT* events, BOOL waitAll, DWORD timeout,
                               BOOL alertable);

// Test seams. A fault makes one later call fail as the system would let it fail: after `skip` more
// calls that succeed, the next WSACreateEvent gives WSA_INVALID_EVENT (WSAENOBUFS), or the next
// WSAWaitForMultipleEvents gives WSA_WAIT_FAILED (WSAEINVAL). A second injection replaces the first.
enum class WinSockFault { CreateEvent, Wait };
void winsockInjectFault(WinSockFault fault, int skip);
void winsockClearFaults();
// How many threads are inside WSAWaitForMultipleEvents now, past reading the clock for their
// time-out: a test moves a manual clock only once the waiter it means to time out is counted here.
int winsockWaitsInProgress();
// How many waits have begun so far (counted where winsockWaitsInProgress counts them): a test that
// moves a manual clock step by step waits for the next one to begin before its next step.
uint64_t winsockWaitsStarted();

} // namespace winsock
