#include "platform/net/WinSock.h"

#include "platform/net/WinSockLibrary.h"
#include "platform/sys/SysClock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace winsock {

// The set state is an eventfd so that WSASetEvent from another thread wakes a poll at once.
struct WsaEventObject {
    int setFd = -1;
};

namespace {

// Waits are cut into slices so that a replaced process clock is looked at while waiting.
constexpr uint64_t kSliceMicroseconds = 50000;

// Injected faults: calls still to pass before the fault, or -1 for none.
std::atomic<int> g_createEventFault{-1};
std::atomic<int> g_waitFault{-1};
std::atomic<int> g_waitsInProgress{0};
std::atomic<uint64_t> g_waitsStarted{0};

// True when this call is the one an injected fault makes fail.
bool takeFault(std::atomic<int>& fault) {
    int left = fault.load();
    while (left >= 0) {
        if (fault.compare_exchange_weak(left, left - 1)) {
            return left == 0;
        }
    }
    return false;
}

// Counts a thread as waiting for as long as it lives, and each wait begun.
struct WaitInProgress {
    WaitInProgress() {
        ++g_waitsInProgress;
        ++g_waitsStarted;
    }
    ~WaitInProgress() { --g_waitsInProgress; }
    WaitInProgress(const WaitInProgress&) = delete;
    WaitInProgress& operator=(const WaitInProgress&) = delete;
};

// What one wait polls: each event's set state and each socket selected into an event, with the
// index of the event each descriptor belongs to.
struct WaitSources {
    std::vector<DWORD> eventIndex;
    std::vector<pollfd> descriptors;

    void add(DWORD index, int fd, short events) {
        eventIndex.push_back(index);
        descriptors.push_back(pollfd{fd, events, 0});
    }
};

short pollEventsFor(long networkEvents) {
    short events = 0;
    if (networkEvents & FD_READ) {
        events |= POLLIN;
    }
    if (networkEvents & FD_WRITE) {
        events |= POLLOUT;
    }
    return events;
}

// The sources of one wait, in storage kept by the waiting thread so that a wait allocates nothing.
WaitSources& waitSources(DWORD count, const WSAEVENT* events) {
    thread_local WaitSources sources;
    sources.eventIndex.clear();
    sources.descriptors.clear();
    for (DWORD i = 0; i < count; ++i) {
        sources.add(i, events[i]->setFd, POLLIN);
    }
    WinSockLibrary& library = winSockLibrary();
    std::lock_guard<std::mutex> lock(library.mutex);
    for (const auto& [fd, record] : library.sockets) {
        for (DWORD i = 0; i < count; ++i) {
            if (record.event == events[i] && record.networkEvents != 0) {
                sources.add(i, fd, pollEventsFor(record.networkEvents));
            }
        }
    }
    return sources;
}

// The lowest index of a signalled event after a poll, or count when none is.
DWORD firstSignalled(const WaitSources& sources, DWORD count) {
    DWORD first = count;
    for (size_t i = 0; i < sources.descriptors.size(); ++i) {
        if (sources.descriptors[i].revents != 0) {
            first = std::min(first, sources.eventIndex[i]);
        }
    }
    return first;
}

int pollMilliseconds(DWORD timeout, uint64_t deadline) {
    if (timeout == WSA_INFINITE) {
        return -1;
    }
    uint64_t now = sysClockMicroseconds();
    uint64_t remaining = deadline > now ? std::min(deadline - now, kSliceMicroseconds) : 0;
    return static_cast<int>((remaining + 999) / 1000);
}

bool setNonBlocking(int fd) {
    int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

} // namespace

WSAEVENT WSACreateEvent() {
    if (takeFault(g_createEventFault)) {
        WSASetLastError(WSAENOBUFS);
        return WSA_INVALID_EVENT;
    }
    int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd < 0) {
        failWithErrno(errno);
        return WSA_INVALID_EVENT;
    }
    WSAEVENT event = new WsaEventObject;
    event->setFd = fd;
    return event;
}

int WSAEventSelect(SOCKET s, WSAEVENT event, long networkEvents) {
    if (!event) {
        WSASetLastError(WSAEINVAL);
        return SOCKET_ERROR;
    }
    int fd = s <= static_cast<SOCKET>(INT32_MAX) ? static_cast<int>(s) : -1;
    WinSockLibrary& library = winSockLibrary();
    std::lock_guard<std::mutex> lock(library.mutex);
    auto found = library.sockets.find(fd);
    if (found == library.sockets.end()) {
        WSASetLastError(WSAENOTSOCK);
        return SOCKET_ERROR;
    }
    if (!setNonBlocking(fd)) {
        return failWithErrno(errno);
    }
    found->second.event = networkEvents != 0 ? event : nullptr;
    found->second.networkEvents = networkEvents;
    return 0;
}

BOOL WSASetEvent(WSAEVENT event) {
    if (!event) {
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    uint64_t one = 1;
    if (::write(event->setFd, &one, sizeof(one)) != sizeof(one) && errno != EAGAIN) {
        failWithErrno(errno);
        return FALSE;
    }
    return TRUE;
}

BOOL WSAResetEvent(WSAEVENT event) {
    if (!event) {
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    uint64_t value = 0;
    if (::read(event->setFd, &value, sizeof(value)) < 0 && errno != EAGAIN) {
        failWithErrno(errno);
        return FALSE;
    }
    return TRUE;
}

BOOL WSACloseEvent(WSAEVENT event) {
    if (!event) {
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    {
        WinSockLibrary& library = winSockLibrary();
        std::lock_guard<std::mutex> lock(library.mutex);
        for (auto& [fd, record] : library.sockets) {
            if (record.event == event) {
                record = SocketRecord{};
            }
        }
    }
    ::close(event->setFd);
    delete event;
    return TRUE;
}

DWORD WSAWaitForMultipleEvents(DWORD count, const WSAEVENT* events, BOOL waitAll, DWORD timeout, BOOL) {
    if (count == 0 || count > WSA_MAXIMUM_WAIT_EVENTS || !events || waitAll) {
        WSASetLastError(WSAEINVAL);
        return WSA_WAIT_FAILED;
    }
    if (std::find(events, events + count, WSA_INVALID_EVENT) != events + count) {
        WSASetLastError(WSAEINVAL);
        return WSA_WAIT_FAILED;
    }
    if (takeFault(g_waitFault)) {
        WSASetLastError(WSAEINVAL);
        return WSA_WAIT_FAILED;
    }
    uint64_t deadline = sysClockMicroseconds() + static_cast<uint64_t>(timeout) * 1000;
    WaitInProgress counted;
    for (;;) {
        WaitSources& sources = waitSources(count, events);
        int ready = ::poll(sources.descriptors.data(), sources.descriptors.size(),
                           pollMilliseconds(timeout, deadline));
        if (ready < 0 && errno != EINTR) {
            failWithErrno(errno);
            return WSA_WAIT_FAILED;
        }
        DWORD signalled = ready > 0 ? firstSignalled(sources, count) : count;
        if (signalled < count) {
            return WSA_WAIT_EVENT_0 + signalled;
        }
        if (timeout != WSA_INFINITE && sysClockMicroseconds() >= deadline) {
            return WSA_WAIT_TIMEOUT;
        }
    }
}

void winsockInjectFault(WinSockFault fault, int skip) {
    (fault == WinSockFault::CreateEvent ? g_createEventFault : g_waitFault).store(skip < 0 ? 0 : skip);
}

void winsockClearFaults() {
    g_createEventFault.store(-1);
    g_waitFault.store(-1);
}

int winsockWaitsInProgress() {
    return g_waitsInProgress.load();
}

uint64_t winsockWaitsStarted() {
    return g_waitsStarted.load();
}

} // namespace winsock
