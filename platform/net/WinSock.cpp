/*
 * Carries Winsock-style socket calls over to POSIX sockets. A call on an existing socket turns its
 * handle into a descriptor, checks that against a mutex-guarded table shared with the event calls,
 * and on failure leaves a translated error in a per-thread slot. WSAStartup has to succeed before
 * socket will create anything, and the WSACleanup that balances the last start-up closes whatever
 * the table still lists. Name lookup uses neither the table nor the start-up count.
 */
#include "platform/net/WinSock.h"

#include "platform/net/WinSockLibrary.h"
#include "platform/sys/NeverDestroyed.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace winsock {

namespace {

// Successful socket calls do not reset this, so it is meaningful only straight after a failure.
thread_local int t_lastError = 0;

constexpr WORD kHighestVersion = MAKEWORD(2, 2);

struct ErrnoMapping {
    int error;
    int wsaError;
};

// EWOULDBLOCK is EAGAIN here, so it appears once.
constexpr ErrnoMapping kErrnoMappings[] = {
    {EINTR, WSAEINTR},
    {EBADF, WSAEBADF},
    {EACCES, WSAEACCES},
    {EPERM, WSAEACCES},
    {EFAULT, WSAEFAULT},
    {EINVAL, WSAEINVAL},
    {EMFILE, WSAEMFILE},
    {ENFILE, WSAEMFILE},
    {EAGAIN, WSAEWOULDBLOCK},
    {EINPROGRESS, WSAEINPROGRESS},
    {EALREADY, WSAEALREADY},
    {ENOTSOCK, WSAENOTSOCK},
    {EDESTADDRREQ, WSAEDESTADDRREQ},
    {EMSGSIZE, WSAEMSGSIZE},
    {EPROTOTYPE, WSAEPROTOTYPE},
    {ENOPROTOOPT, WSAENOPROTOOPT},
    {EPROTONOSUPPORT, WSAEPROTONOSUPPORT},
    {EOPNOTSUPP, WSAEOPNOTSUPP},
    {EAFNOSUPPORT, WSAEAFNOSUPPORT},
    {EADDRINUSE, WSAEADDRINUSE},
    {EADDRNOTAVAIL, WSAEADDRNOTAVAIL},
    {ENETDOWN, WSAENETDOWN},
    {ENETUNREACH, WSAENETUNREACH},
    {ECONNABORTED, WSAECONNABORTED},
    {ECONNRESET, WSAECONNRESET},
    {EPIPE, WSAECONNRESET},
    {ENOBUFS, WSAENOBUFS},
    {ENOMEM, WSAENOBUFS},
    {EISCONN, WSAEISCONN},
    {ENOTCONN, WSAENOTCONN},
    {ETIMEDOUT, WSAETIMEDOUT},
    {ECONNREFUSED, WSAECONNREFUSED},
    {EHOSTUNREACH, WSAEHOSTUNREACH},
    {EHOSTDOWN, WSAEHOSTUNREACH},
};

// Range-checks before narrowing: INVALID_SOCKET gives -1, and on a 64-bit build 0x100000003 is
// refused instead of being cut down to descriptor 3.
int descriptorOf(SOCKET s) {
    return s <= static_cast<SOCKET>(INT32_MAX) ? static_cast<int>(s) : -1;
}

// The lock covers just the lookup, so a recv that blocks afterwards does not hold up other
// threads' calls.
bool isOpenSocket(int fd) {
    WinSockLibrary& library = winSockLibrary();
    std::lock_guard<std::mutex> lock(library.mutex);
    return library.sockets.count(fd) != 0;
}

// The descriptor of a socket made by socket(), or -1 with WSAENOTSOCK.
int openDescriptor(SOCKET s) {
    int fd = descriptorOf(s);
    if (fd < 0 || !isOpenSocket(fd)) {
        WSASetLastError(WSAENOTSOCK);
        return -1;
    }
    return fd;
}

// The descriptor for sending or receiving `length` bytes at `buffer`: -1 with WSAENOTSOCK for a socket
// that is not open, or with WSAEFAULT for a negative length or a missing buffer.
int transferDescriptor(SOCKET s, const void* buffer, int length) {
    int fd = openDescriptor(s);
    // A null buffer passes with length 0, which permits an empty datagram. Testing fd first keeps
    // WSAENOTSOCK from being overwritten by WSAEFAULT.
    if (fd >= 0 && (length < 0 || (!buffer && length > 0))) {
        WSASetLastError(WSAEFAULT);
        return -1;
    }
    return fd;
}

// Backing storage for one lookup result. The hostent points into its own neighbours here, so a
// copied HostEntry would still refer to the source object. The list sizes leave room for one
// address plus a null terminator, and for an alias list holding only its terminator.
struct HostEntry {
    hostent entry;
    in_addr address;
    char* addressList[2];
    char* aliases[1];
    char name[256];
};

thread_local HostEntry t_hostEntry;

// A name that exists without a usable address counts as not found, like an unknown name. Codes
// without a case, such as EAI_FAIL, become WSANO_RECOVERY.
int wsaErrorFromLookup(int result) {
    switch (result) {
    case EAI_NONAME:
    case EAI_NODATA:
    case EAI_ADDRFAMILY:
        return WSAHOST_NOT_FOUND;
    case EAI_AGAIN:
        return WSATRY_AGAIN;
    default:
        return WSANO_RECOVERY;
    }
}

} // namespace

WinSockLibrary& winSockLibrary() {
    // Never destroyed: a thread that still waits on a socket while the process ends (an exit() from
    // anywhere runs the static destructors beside it) must find the table as it was.
    static NeverDestroyed<WinSockLibrary> library;
    return *library;
}

int failWithErrno(int error) {
    WSASetLastError(wsaErrorFromErrno(error));
    return SOCKET_ERROR;
}

int wsaErrorFromErrno(int error) {
    if (error == 0) {
        return 0;
    }
    for (const ErrnoMapping& mapping : kErrnoMappings) {
        if (mapping.error == error) {
            return mapping.wsaError;
        }
    }
    // An errno absent from the table, such as EIO, also ends up here, so WSAEINVAL does not prove
    // that an argument was bad.
    return WSAEINVAL;
}

int WSAGetLastError() {
    return t_lastError;
}

void WSASetLastError(int error) {
    t_lastError = error;
}

// Failures come back as the return value itself and leave WSAGetLastError unchanged.
int WSAStartup(WORD versionRequested, WSADATA* data) {
    if (!data) {
        return WSAEFAULT;
    }
    if ((versionRequested & 0xFF) < 2) {
        return WSAVERNOTSUPPORTED;
    }
    std::memset(data, 0, sizeof(*data));
    // The major version is in the low byte and the minor in the high byte. A request for 2.1
    // (0x0102) is echoed, while 2.3 (0x0302) and 3.0 (0x0003) are both lowered to 2.2.
    bool above = (versionRequested & 0xFF) > 2 || (versionRequested >> 8) > 2;
    data->wVersion = above ? kHighestVersion : versionRequested;
    data->wHighVersion = kHighestVersion;
    std::strcpy(data->szDescription, "POSIX sockets");
    std::strcpy(data->szSystemStatus, "Running");
    WinSockLibrary& library = winSockLibrary();
    std::lock_guard<std::mutex> lock(library.mutex);
    ++library.startups;
    return 0;
}

int WSACleanup() {
    std::vector<int> toClose;
    {
        WinSockLibrary& library = winSockLibrary();
        std::lock_guard<std::mutex> lock(library.mutex);
        if (library.startups == 0) {
            WSASetLastError(WSANOTINITIALISED);
            return SOCKET_ERROR;
        }
        // Two start-ups need two clean-ups: the first only lowers the count to 1 and leaves the
        // sockets open.
        if (--library.startups == 0) {
            for (const auto& [fd, record] : library.sockets) {
                toClose.push_back(fd);
            }
            // Emptied before the descriptors are closed, because the kernel may reuse a closed
            // number at once and a later clear could drop another thread's new socket.
            library.sockets.clear();
        }
    }
    for (int fd : toClose) {
        ::close(fd);
    }
    return 0;
}

SOCKET socket(int family, int type, int protocol) {
    WinSockLibrary& library = winSockLibrary();
    {
        std::lock_guard<std::mutex> lock(library.mutex);
        if (library.startups == 0) {
            WSASetLastError(WSANOTINITIALISED);
            return INVALID_SOCKET;
        }
    }
    // SOCK_CLOEXEC keeps the descriptor from leaking into a program started with exec.
    int fd = ::socket(family, type | SOCK_CLOEXEC, protocol);
    if (fd < 0) {
        // The SOCKET_ERROR result is ignored because this function signals failure with
        // INVALID_SOCKET.
        failWithErrno(errno);
        return INVALID_SOCKET;
    }
    std::lock_guard<std::mutex> lock(library.mutex);
    library.sockets[fd] = SocketRecord{};
    return static_cast<SOCKET>(fd);
}

int connect(SOCKET s, const sockaddr* name, int nameLength) {
    int fd = openDescriptor(s);
    if (fd < 0) {
        return SOCKET_ERROR;
    }
    if (!name || nameLength <= 0) {
        WSASetLastError(WSAEFAULT);
        return SOCKET_ERROR;
    }
    if (::connect(fd, name, static_cast<socklen_t>(nameLength)) != 0) {
        return failWithErrno(errno);
    }
    return 0;
}

int send(SOCKET s, const char* buffer, int length, int flags) {
    int fd = transferDescriptor(s, buffer, length);
    if (fd < 0) {
        return SOCKET_ERROR;
    }
    // Without MSG_NOSIGNAL, sending on a broken stream connection would raise SIGPIPE, which ends
    // the process by default. With it the call fails with EPIPE, reported as WSAECONNRESET.
    ssize_t sent = ::send(fd, buffer, static_cast<size_t>(length), flags | MSG_NOSIGNAL);
    if (sent < 0) {
        return failWithErrno(errno);
    }
    return static_cast<int>(sent);
}

int recv(SOCKET s, char* buffer, int length, int flags) {
    int fd = transferDescriptor(s, buffer, length);
    if (fd < 0) {
        return SOCKET_ERROR;
    }
    // MSG_TRUNC makes the kernel report the datagram's full length, so a cut one is noticed.
    ssize_t received = ::recv(fd, buffer, static_cast<size_t>(length), flags | MSG_TRUNC);
    if (received < 0) {
        return failWithErrno(errno);
    }
    // With a 512-byte buffer and a 700-byte datagram, received is 700 although only 512 bytes were
    // stored.
    if (received > length) {
        WSASetLastError(WSAEMSGSIZE);
        return SOCKET_ERROR;
    }
    return static_cast<int>(received);
}

int closesocket(SOCKET s) {
    int fd = descriptorOf(s);
    {
        WinSockLibrary& library = winSockLibrary();
        std::lock_guard<std::mutex> lock(library.mutex);
        // Erasing before the close means a reused number cannot lose its new entry, and a repeated
        // closesocket stops here without reaching ::close.
        if (fd < 0 || library.sockets.erase(fd) == 0) {
            WSASetLastError(WSAENOTSOCK);
            return SOCKET_ERROR;
        }
    }
    if (::close(fd) != 0) {
        return failWithErrno(errno);
    }
    return 0;
}

hostent* gethostbyname(const char* name) {
    // The length limit leaves 255 characters plus the terminator, which is what lets the strcpy
    // below fit.
    if (!name || !*name || std::strlen(name) >= sizeof(t_hostEntry.name)) {
        WSASetLastError(WSAHOST_NOT_FOUND);
        return nullptr;
    }
    addrinfo hints{};
    // Asking for IPv4 only is what makes the sockaddr_in cast below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    int result = ::getaddrinfo(name, nullptr, &hints, &found);
    if (result != 0 || !found) {
        WSASetLastError(result != 0 ? wsaErrorFromLookup(result) : WSAHOST_NOT_FOUND);
        return nullptr;
    }
    HostEntry& host = t_hostEntry;
    // Zeroing also supplies the null terminators of the address and alias lists, which are not
    // written later.
    std::memset(&host, 0, sizeof(host));
    std::strcpy(host.name, name);
    // Only the first address found is kept, copied out before the list is freed.
    host.address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    host.addressList[0] = reinterpret_cast<char*>(&host.address);
    host.entry.h_name = host.name;
    host.entry.h_aliases = host.aliases;
    host.entry.h_addrtype = AF_INET;
    host.entry.h_length = sizeof(in_addr);
    host.entry.h_addr_list = host.addressList;
    return &host.entry;
}

} // namespace winsock
