/*
 * Exercises a Winsock-style layer over POSIX sockets: datagrams, event waits, error numbers,
 * injected faults and behaviour at process exit. The far end of each conversation uses plain POSIX
 * calls, so a mistake in the layer cannot hide by occurring on both sides. The usual path is to
 * connect a socket to that peer, select FD_READ on an event, wait for it and then receive. The
 * fixture pairs one start-up with one clean-up around each test, and tests that change this count
 * must restore it. WSAGetLastError is read straight after the failing call, before another call
 * can replace the value.
 */
#include "platform/net/WinSock.h"

#include "platform/sys/SysClock.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>

using namespace winsock;

namespace {

// Takes the port in host order and stores it in network order; port 0 lets the system choose a
// free one when the address is bound.
sockaddr_in loopbackAddress(const char* ip, uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = inet_addr(ip);
    return address;
}

// A plain POSIX datagram socket bound to ip on a free port: the peer the client talks to.
class Peer {
public:
    explicit Peer(const char* ip) : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address = loopbackAddress(ip, 0);
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        // The socket was bound to port 0, so the port actually chosen has to be read back before a
        // client can connect to it.
        socklen_t length = sizeof(m_address);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&m_address), &length);
    }
    ~Peer() { ::close(m_fd); }

    const sockaddr_in& address() const { return m_address; }

    void sendTo(const sockaddr_in& to, const std::string& bytes) {
        ASSERT_EQ(
            ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to)),
            static_cast<ssize_t>(bytes.size()));
    }

    // Blocks until a datagram arrives and stores its sender in from, which is how the tests learn
    // the client's address. An error and an empty datagram both give an empty string.
    std::string receive(sockaddr_in* from) {
        char buffer[8192];
        socklen_t length = sizeof(*from);
        ssize_t n = ::recvfrom(m_fd, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(from), &length);
        return n < 0 ? std::string() : std::string(buffer, static_cast<size_t>(n));
    }

private:
    int m_fd;
    sockaddr_in m_address{};
};

class WinSockTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &m_data), 0); }
    void TearDown() override { WSACleanup(); }

    // A UDP socket connected to the peer, with an event selected for readable data.
    SOCKET connectTo(const Peer& peer) {
        // Connecting a datagram socket sends nothing. It fixes the address that send uses and from
        // which recv accepts data.
        SOCKET s = winsock::socket(AF_INET, SOCK_DGRAM, 0);
        EXPECT_NE(s, INVALID_SOCKET);
        const sockaddr_in& address = peer.address();
        EXPECT_EQ(winsock::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        return s;
    }

    // The SOCKET value is the file descriptor itself, so POSIX calls can look at the layer's
    // socket directly.
    static sockaddr_in localAddress(SOCKET s) {
        sockaddr_in address{};
        socklen_t length = sizeof(address);
        ::getsockname(static_cast<int>(s), reinterpret_cast<sockaddr*>(&address), &length);
        return address;
    }

    // Waits (on the real clock, generously) until a datagram is readable.
    static DWORD waitReadable(SOCKET s, WSAEVENT event) {
        // Selecting again before each wait lets a test call this once for every datagram it
        // expects. The result is WSA_WAIT_EVENT_0 when data is there, or WSA_WAIT_TIMEOUT after
        // five seconds.
        EXPECT_EQ(WSAEventSelect(s, event, FD_READ), 0);
        return WSAWaitForMultipleEvents(1, &event, FALSE, 5000, FALSE);
    }

    WSADATA m_data{};
};

TEST_F(WinSockTest, StartUpReportsVersionTwoTwo) {
    EXPECT_EQ(m_data.wVersion, MAKEWORD(2, 2));
    EXPECT_EQ(m_data.wHighVersion, MAKEWORD(2, 2));
    WSADATA old{};
    // Version 1.1 is refused by the return value itself, as start-up reports its errors directly
    // and not through WSAGetLastError.
    EXPECT_EQ(WSAStartup(MAKEWORD(1, 1), &old), WSAVERNOTSUPPORTED);
    EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), nullptr), WSAEFAULT);
}

TEST_F(WinSockTest, RoundTripOnLoopback) {
    Peer server("127.0.0.1");
    SOCKET s = connectTo(server);
    ASSERT_EQ(winsock::send(s, "7hello7", 7, 0), 7);
    sockaddr_in from{};
    EXPECT_EQ(server.receive(&from), "7hello7");
    // Equal ports show that the datagram left through this very socket, so the reply to from will
    // reach it.
    EXPECT_EQ(from.sin_port, localAddress(s).sin_port);

    // The explicit length of 6 keeps the zero byte in the middle; built from the literal alone the
    // string would end after "re". The payload must pass as bytes, not as text.
    server.sendTo(from, std::string("re\0ply", 6));
    WSAEVENT event = WSACreateEvent();
    ASSERT_EQ(waitReadable(s, event), WSA_WAIT_EVENT_0);
    char buffer[4096];
    ASSERT_EQ(winsock::recv(s, buffer, sizeof(buffer), 0), 6);
    EXPECT_EQ(std::string(buffer, 6), std::string("re\0ply", 6));
    EXPECT_TRUE(WSACloseEvent(event));
    EXPECT_EQ(closesocket(s), 0);
}

TEST_F(WinSockTest, DatagramFromAnotherAddressIsDropped) {
    Peer server("127.0.0.1");
    // Another loopback address stands for another host, with no network needed.
    Peer stranger("127.0.0.2");
    SOCKET s = connectTo(server);
    sockaddr_in client = localAddress(s);
    client.sin_addr.s_addr = inet_addr("127.0.0.1");
    // The stranger sends first, so if its datagram were let through, the first recv would return
    // it and not "genuine".
    stranger.sendTo(client, "forged");
    server.sendTo(client, "genuine");

    WSAEVENT event = WSACreateEvent();
    ASSERT_EQ(waitReadable(s, event), WSA_WAIT_EVENT_0);
    char buffer[4096];
    ASSERT_EQ(winsock::recv(s, buffer, sizeof(buffer), 0), 7);
    EXPECT_EQ(std::string(buffer, 7), "genuine");
    // Datagrams are delivered in order on loopback, so the forged one would be queued by now.
    EXPECT_EQ(winsock::recv(s, buffer, sizeof(buffer), 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    WSACloseEvent(event);
    closesocket(s);
}

TEST_F(WinSockTest, EventSelectMakesTheSocketNonBlocking) {
    Peer server("127.0.0.1");
    SOCKET s = connectTo(server);
    WSAEVENT event = WSACreateEvent();
    ASSERT_EQ(WSAEventSelect(s, event, FD_READ), 0);
    char buffer[16];
    // The queue is empty, so a blocking socket would hang here; the error shows that
    // WSAEventSelect has switched the socket over.
    EXPECT_EQ(winsock::recv(s, buffer, sizeof(buffer), 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    EXPECT_EQ(WSAWaitForMultipleEvents(1, &event, FALSE, 0, FALSE), WSA_WAIT_TIMEOUT);
    WSACloseEvent(event);
    closesocket(s);
}

TEST_F(WinSockTest, OversizedDatagramIsMessageTooLongAndEmptyOneIsZero) {
    Peer server("127.0.0.1");
    SOCKET s = connectTo(server);
    // The server sees the client's address only when something arrives from it, so one byte is
    // sent first.
    winsock::send(s, "x", 1, 0);
    sockaddr_in from{};
    server.receive(&from);
    // Three datagrams in a row: 5000 bytes, more than the 4096 of the buffer, then an empty one,
    // then 5 bytes. Each recv must use up exactly one of them.
    server.sendTo(from, std::string(5000, 'a'));
    server.sendTo(from, "");
    server.sendTo(from, "after");

    WSAEVENT event = WSACreateEvent();
    ASSERT_EQ(waitReadable(s, event), WSA_WAIT_EVENT_0);
    // Cleared first, so an 'a' in the last byte proves that the buffer was filled to its end
    // although recv reports an error.
    char buffer[4096] = {};
    EXPECT_EQ(winsock::recv(s, buffer, sizeof(buffer), 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEMSGSIZE);
    EXPECT_EQ(buffer[4095], 'a');
    ASSERT_EQ(waitReadable(s, event), WSA_WAIT_EVENT_0);
    // The rest of the long datagram is gone, so this read gets the empty one. For datagrams 0 is a
    // length and does not mean that the connection ended.
    EXPECT_EQ(winsock::recv(s, buffer, sizeof(buffer), 0), 0);
    ASSERT_EQ(waitReadable(s, event), WSA_WAIT_EVENT_0);
    EXPECT_EQ(winsock::recv(s, buffer, sizeof(buffer), 0), 5);
    WSACloseEvent(event);
    closesocket(s);
}

TEST_F(WinSockTest, ReceiveWaitTimesOutOnTheProcessClock) {
    Peer server("127.0.0.1");
    SOCKET s = connectTo(server);
    WSAEVENT event = WSACreateEvent();
    ASSERT_EQ(WSAEventSelect(s, event, FD_READ), 0);
    ManualClock clock;
    // Starts as a failure, so a waiter that never stores its result cannot pass for a timeout.
    std::atomic<DWORD> result{WSA_WAIT_FAILED};
    std::atomic<bool> done{false};
    std::thread waiter([&] {
        // The 4000 ms are measured on the manual clock, so steps of 1000 every 20 real
        // milliseconds end the wait in a fraction of a second.
        result = WSAWaitForMultipleEvents(1, &event, FALSE, 4000, FALSE);
        done = true;
    });
    // The wait reads the clock at its start; advance only once it has had time to begin, and
    // keep advancing until it ends, so the test does not depend on how fast the thread starts.
    while (!done) {
        clock.advance(1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    waiter.join();
    EXPECT_EQ(result.load(), WSA_WAIT_TIMEOUT);
    WSACloseEvent(event);
    closesocket(s);
}

// The opposite of the test before: the manual clock stands still, so a 10 ms wait must outlast 100
// ms of real time and end only when data arrives.
TEST_F(WinSockTest, FrozenClockKeepsTheWaitGoingUntilData) {
    Peer server("127.0.0.1");
    SOCKET s = connectTo(server);
    winsock::send(s, "x", 1, 0);
    sockaddr_in from{};
    server.receive(&from);
    WSAEVENT event = WSACreateEvent();
    ASSERT_EQ(WSAEventSelect(s, event, FD_READ), 0);
    ManualClock clock;
    std::atomic<DWORD> result{WSA_WAIT_FAILED};
    std::thread waiter([&] { result = WSAWaitForMultipleEvents(1, &event, FALSE, 10, FALSE); });
    // Gives the waiter ten times its limit in real time; a wait that used the real clock would
    // have returned a timeout before the data is sent.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.sendTo(from, "late");
    waiter.join();
    EXPECT_EQ(result.load(), WSA_WAIT_EVENT_0);
    WSACloseEvent(event);
    closesocket(s);
}

TEST_F(WinSockTest, SetEventWakesAWaiterAndResetClearsIt) {
    WSAEVENT events[2] = {WSACreateEvent(), WSACreateEvent()};
    std::atomic<DWORD> result{WSA_WAIT_FAILED};
    std::thread waiter([&] { result = WSAWaitForMultipleEvents(2, events, FALSE, WSA_INFINITE, FALSE); });
    // It does not matter whether the waiter is already blocked: the event stays set until it is
    // reset, so a wait that begins later finds it too.
    EXPECT_TRUE(WSASetEvent(events[1]));
    waiter.join();
    EXPECT_EQ(result.load(), WSA_WAIT_EVENT_0 + 1);
    // The result is the index of the event that is set, added to WSA_WAIT_EVENT_0. Getting it a
    // second time shows that a wait does not clear the event.
    EXPECT_EQ(WSAWaitForMultipleEvents(2, events, FALSE, 0, FALSE), WSA_WAIT_EVENT_0 + 1);
    EXPECT_TRUE(WSAResetEvent(events[1]));
    EXPECT_EQ(WSAWaitForMultipleEvents(2, events, FALSE, 0, FALSE), WSA_WAIT_TIMEOUT);
    // Waiting for all of several events at once is refused, not treated as waiting for one of
    // them.
    EXPECT_EQ(WSAWaitForMultipleEvents(2, events, TRUE, 0, FALSE), WSA_WAIT_FAILED);
    WSACloseEvent(events[0]);
    WSACloseEvent(events[1]);
}

TEST_F(WinSockTest, CleanupClosesSocketsLeftOpen) {
    SOCKET s = winsock::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_NE(s, INVALID_SOCKET);
    WSADATA second{};
    // Start-ups are counted: with the fixture's own this is the second, so the first clean-up
    // below must leave the socket open and the second must close it.
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &second), 0);
    EXPECT_EQ(WSACleanup(), 0);
    // F_GETFD fails on a descriptor that is not open, so this asks the system itself whether the
    // socket still exists.
    EXPECT_NE(::fcntl(static_cast<int>(s), F_GETFD), -1);
    EXPECT_EQ(WSACleanup(), 0);
    EXPECT_EQ(::fcntl(static_cast<int>(s), F_GETFD), -1);
    EXPECT_EQ(winsock::socket(AF_INET, SOCK_DGRAM, 0), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    // Starts the layer again so that the clean-up in TearDown has a start-up to match.
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &second), 0);
}

TEST_F(WinSockTest, CallsOnAClosedSocketFail) {
    SOCKET s = winsock::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_EQ(closesocket(s), 0);
    char buffer[4];
    // A closed socket and INVALID_SOCKET must be turned down by send, recv and a second close
    // alike.
    EXPECT_EQ(winsock::send(s, "x", 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    EXPECT_EQ(winsock::recv(s, buffer, sizeof(buffer), 0), SOCKET_ERROR);
    EXPECT_EQ(closesocket(s), SOCKET_ERROR);
    EXPECT_EQ(winsock::send(INVALID_SOCKET, "x", 1, 0), SOCKET_ERROR);
}

TEST_F(WinSockTest, SendAndReceiveRefuseBadBuffers) {
    SOCKET s = winsock::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_NE(s, INVALID_SOCKET);
    char buffer[4];
    // A negative length and a null buffer are both reported as WSAEFAULT, before any data moves;
    // the socket stays usable and closes normally afterwards.
    EXPECT_EQ(winsock::send(s, "x", -1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
    EXPECT_EQ(winsock::send(s, nullptr, 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
    EXPECT_EQ(winsock::recv(s, buffer, -1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
    EXPECT_EQ(winsock::recv(s, nullptr, 4, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
    EXPECT_EQ(closesocket(s), 0);
}

TEST_F(WinSockTest, NameLookup) {
    hostent* host = winsock::gethostbyname("localhost");
    ASSERT_NE(host, nullptr);
    ASSERT_EQ(host->h_length, 4);
    in_addr address{};
    // The entries of h_addr_list are plain char pointers, so the address is copied out and not
    // read through a cast, which could break alignment.
    std::memcpy(&address, host->h_addr_list[0], sizeof(address));
    // The top byte in host order is 127 for any loopback address, so the test does not insist on
    // 127.0.0.1.
    EXPECT_EQ((ntohl(address.s_addr) >> 24), 127u);
    EXPECT_EQ(host->h_addr_list[1], nullptr);
    EXPECT_EQ(winsock::gethostbyname(""), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);
}

TEST(WinSockErrors, ErrnoValuesMapToTheWinsockNumbers) {
    // The expected values are written as numbers, not macros, so a wrong macro cannot agree with a
    // wrong mapping. 0 must stay 0, since it means no error.
    struct Case {
        int error;
        int expected;
    };
    const Case cases[] = {{0, 0},
                          {EINTR, 10004},
                          {EAGAIN, 10035},
                          {EWOULDBLOCK, 10035},
                          {EINPROGRESS, 10036},
                          {EMSGSIZE, 10040},
                          {ECONNRESET, 10054},
                          {ECONNREFUSED, 10061},
                          {ENOTSOCK, 10038}};
    for (const Case& c : cases) {
        EXPECT_EQ(wsaErrorFromErrno(c.error), c.expected) << c.error;
    }
}

TEST(WinSockFaults, InjectedFaultsFailOneLaterCall) {
    // The number is how many calls still succeed before the fault: with 1 the second call fails,
    // with 0 the very next one. The fault is used up by that failure, so the call after it works
    // again.
    winsockInjectFault(WinSockFault::CreateEvent, 1);
    WSAEVENT first = WSACreateEvent();
    EXPECT_NE(first, WSA_INVALID_EVENT);
    EXPECT_EQ(WSACreateEvent(), WSA_INVALID_EVENT);
    EXPECT_EQ(WSAGetLastError(), WSAENOBUFS);
    WSAEVENT third = WSACreateEvent();
    EXPECT_NE(third, WSA_INVALID_EVENT);

    winsockInjectFault(WinSockFault::Wait, 0);
    EXPECT_EQ(WSAWaitForMultipleEvents(1, &first, FALSE, 0, FALSE), WSA_WAIT_FAILED);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    EXPECT_EQ(WSAWaitForMultipleEvents(1, &first, FALSE, 0, FALSE), WSA_WAIT_TIMEOUT);

    // Armed but cleared before use, so the wait runs normally and merely times out. Clearing keeps
    // a leftover fault from hitting a later test.
    winsockInjectFault(WinSockFault::Wait, 0);
    winsockClearFaults();
    EXPECT_EQ(WSAWaitForMultipleEvents(1, &first, FALSE, 0, FALSE), WSA_WAIT_TIMEOUT);
    WSACloseEvent(first);
    WSACloseEvent(third);
}

TEST(WinSockFaults, WaitsInProgressCountsABlockedWaiter) {
    WSAEVENT event = WSACreateEvent();
    ASSERT_NE(event, WSA_INVALID_EVENT);
    EXPECT_EQ(winsockWaitsInProgress(), 0);
    // This count covers the whole process and earlier waits are in it, so only the difference is
    // compared.
    const uint64_t startedBefore = winsockWaitsStarted();
    std::atomic<DWORD> waited{0};
    std::thread waiter([&] { waited = WSAWaitForMultipleEvents(1, &event, FALSE, WSA_INFINITE, FALSE); });
    // Spins until the waiter is really inside its wait, so that the event is set for a blocked
    // thread and the count is seen at 1.
    while (winsockWaitsInProgress() != 1) {
        std::this_thread::yield();
    }
    WSASetEvent(event);
    waiter.join();
    EXPECT_EQ(waited.load(), WSA_WAIT_EVENT_0);
    EXPECT_EQ(winsockWaitsInProgress(), 0);
    EXPECT_EQ(winsockWaitsStarted(), startedBefore + 1);
    WSACloseEvent(event);
}

// The socket that an exit handler registered before the socket table existed closes: exit runs that
// handler after the destructors of every static made later, the table's among them.
SOCKET g_LateSocket = INVALID_SOCKET;

// Ends the process at once with the result of the close, 0 if it worked and 1 if not, in place of
// the code given to exit.
void closeTheLateSocket() {
    std::_Exit(winsock::closesocket(g_LateSocket) == 0 ? 0 : 1);
}

// An exit() runs the static destructors while a reader thread may still wait on its socket: the socket
// table is never destroyed, so a socket is still open to whatever runs after those destructors. (The
// death test runs in a fresh process, where the table is made only after the handler is registered.)
TEST(WinSockLifetime, TheSocketTableOutlivesTheStaticDestructors) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit code 0 can come only from the handler after a successful close. The 2 passed to exit
    // would show that the handler did not end the process, and 1 that the socket was no longer
    // known.
    EXPECT_EXIT(
        {
            std::atexit(closeTheLateSocket);
            WSADATA data{};
            WSAStartup(MAKEWORD(2, 2), &data);
            g_LateSocket = winsock::socket(AF_INET, SOCK_DGRAM, 0);
            std::exit(2);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
