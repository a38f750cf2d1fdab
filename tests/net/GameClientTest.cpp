#include "net/GameClient.h"
#include "engine/ClientVersion.h"
#include "engine/Log.h"
#include "net/ServerWarning.h"
#include "platform/sys/SysClock.h"
#include "tests/support/LoopbackBlocks.h"
#include "tools/testserver/TestServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>
#include <vector>

using testserver::Bytes;
using testserver::LoginReply;
using testserver::TestServer;

namespace {

constexpr int kLoopbackBlock = loopback::blockOf("test_net");
static_assert(kLoopbackBlock != 0);
// A sender that is not the server: an address near the end of the block, far from the tests' own.
constexpr int kStrangerAddress = 65000;
constexpr int LOGIN_TRIES_FOR_TEST = 10;

// A UDP socket bound to address:port, or -1.
int boundSocket(const std::string& address, uint16_t port) {
    const int socketFd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    if (socketFd < 0 || inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1 ||
        bind(socketFd, reinterpret_cast<sockaddr*>(&where), sizeof(where)) != 0) {
        if (socketFd >= 0) {
            close(socketFd);
        }
        return -1;
    }
    return socketFd;
}

// True while the thread of this process sleeps (state S in its stat line).
bool threadSleeps(pid_t thread) {
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'S';
}

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

std::string textOf(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

class GameClientTest : public ::testing::Test {
protected:
    void TearDown() override { winsock::winsockClearFaults(); }

    // Each test talks to its own loopback address, since the port is fixed: the next one of the
    // block that the server can bind.
    void SetUp() override {
        static int next = 0;
        ++next;
        address = loopback::takeAddress(kLoopbackBlock, next, [&](const std::string& candidate) {
            server = std::make_unique<TestServer>(candidate, GAME_SERVER_PORT);
            return server->start();
        });
        ASSERT_FALSE(address.empty());
    }

    // The test server's address, for datagrams sent past the client.
    sockaddr_in serverSocketAddress() const {
        sockaddr_in serverAddress{};
        serverAddress.sin_family = AF_INET;
        serverAddress.sin_port = htons(GAME_SERVER_PORT);
        inet_pton(AF_INET, address.c_str(), &serverAddress.sin_addr);
        return serverAddress;
    }

    int connect(int timeoutMs = 4000) {
        return client.Connect(address.c_str(), GAME_SERVER_PORT, "player", "s3cr7t",
                              formatClientVersion().c_str(), timeoutMs);
    }

    // Calls connect while each of its first `tries` tries times out: the clock jumps by the time-out
    // once the server has the try's log-in and the client waits for the reply, however slowly the
    // threads are scheduled.
    int connectTimingOut(ManualClock& clock, int tries, int timeoutMs = 4000) {
        std::thread mover([&] {
            constexpr int kRealLimitMs = 10000;
            for (int k = 1; k <= tries; ++k) {
                server->waitUntil(
                    [&] { return server->loginAttempts() >= k && winsock::winsockWaitsInProgress() == 1; },
                    kRealLimitMs);
                clock.advance(timeoutMs);
            }
        });
        const int result = connect(timeoutMs);
        mover.join();
        return result;
    }

    // Waits for a message from the ring; empty when none arrives.
    std::string receive() {
        std::string text;
        server->waitUntil([&] {
            const uint8_t* message = nullptr;
            uint16_t length = 0;
            if (client.Receive(&message, &length) != 0) {
                return false;
            }
            text.assign(reinterpret_cast<const char*>(message), length);
            return true;
        });
        return text;
    }

    std::string address;
    std::unique_ptr<TestServer> server;
    GameClient client;
};

} // namespace

// A second server on a held address is refused instead of sharing it (and taking its datagrams),
// so that takeAddress moves on.
TEST_F(GameClientTest, HeldAddressCannotBeBoundTwice) {
    TestServer second(address, GAME_SERVER_PORT);
    EXPECT_FALSE(second.start());
    ASSERT_EQ(connect(), 0);
    EXPECT_EQ(server->loginAttempts(), 1);
}

TEST_F(GameClientTest, LogInSendsTheThreeTextsAndStartsTheSession) {
    ASSERT_EQ(connect(), 0);
    EXPECT_TRUE(client.IsConnected());
    EXPECT_EQ(client.GetDisconnectReason(), 0);
    testserver::LoginRequest login = server->lastLogin();
    ASSERT_EQ(login.texts.size(), 3u);
    EXPECT_EQ(textOf(login.texts[0]), "player");
    EXPECT_EQ(textOf(login.texts[1]), "s3cr7t");
    EXPECT_EQ(textOf(login.texts[2]), "1.22");
}

TEST_F(GameClientTest, RefusalStatusIsTheResult) {
    for (uint8_t status : {11, 12, 13, 17, 18, 77}) {
        server->scriptLogin({LoginReply::withStatus(status)});
        EXPECT_EQ(connect(), status);
        EXPECT_FALSE(client.IsConnected());
    }
}

TEST_F(GameClientTest, NoAnswerForTenTriesGivesMinusTwo) {
    ManualClock clock;
    std::deque<LoginReply> silence(10, LoginReply::silent());
    server->scriptLogin(silence);
    uint64_t start = clock.microseconds();
    EXPECT_EQ(connectTimingOut(clock, 10), -2);
    EXPECT_EQ(server->loginAttempts(), 10);
    EXPECT_GE(clock.microseconds() - start, 40000000u);
    EXPECT_FALSE(client.IsConnected());
}

TEST_F(GameClientTest, AcceptedOnTheTenthTry) {
    ManualClock clock;
    std::deque<LoginReply> script(9, LoginReply::silent());
    script.push_back(LoginReply::accept());
    server->scriptLogin(script);
    EXPECT_EQ(connectTimingOut(clock, 9), 0);
    EXPECT_EQ(server->loginAttempts(), 10);
}

TEST_F(GameClientTest, WaitStatusShowsTheTextAndTriesAgain) {
    server->scriptLogin({LoginReply::withStatus(21), LoginReply::accept()});
    std::string news;
    client.SetNewsHandler([&](const char* text) { news += text; });
    EXPECT_EQ(connect(), 0);
    EXPECT_EQ(news, "Please wait, trying to log in\n");
    EXPECT_EQ(server->loginAttempts(), 2);
}

TEST_F(GameClientTest, SharedDelimiterRepliesInOneDatagram) {
    struct Case {
        const char* name;
        Bytes statuses;
        int result;
        const char* news;
    };
    const Case cases[] = {
        {"skip then accept", {2, 0}, 0, ""},
        {"wait then refuse", {21, 11}, 11, "Please wait, trying to log in\n"},
        {"skip, wait, accept", {2, 21, 0}, 0, "Please wait, trying to log in\n"},
    };
    for (const Case& c : cases) {
        int attemptsBefore = server->loginAttempts();
        server->scriptLogin({LoginReply::frames(c.statuses)});
        std::string news;
        client.SetNewsHandler([&](const char* text) { news += text; });
        EXPECT_EQ(connect(), c.result) << c.name;
        EXPECT_EQ(news, c.news) << c.name;
        EXPECT_EQ(server->loginAttempts(), attemptsBefore + 1) << c.name;
        if (c.result == 0) {
            // The session is the accepting frame's: the server's frames pass the client's checks.
            ASSERT_TRUE(server->sendData(bytesOf("welcome"))) << c.name;
            EXPECT_EQ(receive(), "welcome") << c.name;
            client.Disconnect();
        }
        EXPECT_FALSE(client.IsConnected()) << c.name;
    }
}

TEST_F(GameClientTest, EndlessSkipsStayWithinTenTimeOuts) {
    constexpr int kTimeoutMs = 4000;
    constexpr int kStepMs = 50;
    // A skip frame with no '7' after it: the client waits for the next datagram of the same try.
    const Bytes skip = {0x37, 0x01, 0x02, 0x11, 0x22, 0x33, 0x44, 2};
    server->scriptLogin(std::deque<LoginReply>(LOGIN_TRIES_FOR_TEST, LoginReply::rawDatagram(skip)));
    ManualClock clock;
    const uint64_t start = clock.microseconds();
    std::atomic<bool> done{false};
    // The server keeps sending skips while the clock runs: one step and one skip each time the client
    // has begun a new wait, so that the clock never runs ahead of a client that is slow to be
    // scheduled. The loop is bounded so that a client without a bound still ends the test.
    std::thread flood([&] {
        constexpr int kRealLimitMs = 10000;
        for (int i = 0; i < 5000 && !done; ++i) {
            const uint64_t waitsBefore = winsock::winsockWaitsStarted();
            clock.advance(kStepMs);
            server->sendRaw(skip);
            server->waitUntil([&] { return done || winsock::winsockWaitsStarted() > waitsBefore; },
                              kRealLimitMs);
        }
    });
    int result = connect(kTimeoutMs);
    done = true;
    flood.join();
    EXPECT_EQ(result, -2);
    EXPECT_TRUE(server->waitUntil([&] { return server->loginAttempts() >= LOGIN_TRIES_FOR_TEST; }));
    EXPECT_EQ(server->loginAttempts(), LOGIN_TRIES_FOR_TEST);
    const uint64_t elapsedMs = (clock.microseconds() - start) / 1000;
    EXPECT_GE(elapsedMs, 10u * kTimeoutMs);
    // Ten time-outs, each passed by at most one step of the flood.
    EXPECT_LE(elapsedMs, 11u * kTimeoutMs);
}

TEST_F(GameClientTest, WrongVersionIsRefusedWithThirteen) {
    EXPECT_EQ(client.Connect(address.c_str(), GAME_SERVER_PORT, "player", "pw", "1.21", 4000), 13);
    EXPECT_FALSE(client.IsConnected());
}

TEST_F(GameClientTest, MalformedLogInFrameIsRefused) {
    int socketFd = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(socketFd, 0);
    sockaddr_in serverAddress = serverSocketAddress();
    // Only two texts before the closing mark.
    const uint8_t frame[] = {0x37, 0, 'a', 0, 'b', 0, 0x37};
    ASSERT_EQ(sendto(socketFd, frame, sizeof(frame), 0, reinterpret_cast<sockaddr*>(&serverAddress),
                     sizeof(serverAddress)),
              static_cast<ssize_t>(sizeof(frame)));
    timeval wait{3, 0};
    setsockopt(socketFd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    uint8_t reply[64];
    ssize_t n = recv(socketFd, reply, sizeof(reply), 0);
    close(socketFd);
    ASSERT_GE(n, 8);
    EXPECT_EQ(reply[0], 0x37);
    EXPECT_EQ(reply[7], testserver::kStatusBadLogin);
}

TEST_F(GameClientTest, FailedEventCreationFailsTheLogIn) {
    // One event for the accepted try, then the reader's stop event fails.
    winsock::winsockInjectFault(winsock::WinSockFault::CreateEvent, 1);
    EXPECT_EQ(connect(), -1);
    winsock::winsockClearFaults();
    EXPECT_FALSE(client.IsConnected());
    EXPECT_EQ(server->loginAttempts(), 1);
    EXPECT_EQ(client.Disconnect(), 0);
    EXPECT_EQ(server->logouts(), 0);
}

TEST_F(GameClientTest, ReaderWithoutItsEventEndsTheSession) {
    // The try's event and the stop event succeed; the reader's own event fails.
    winsock::winsockInjectFault(winsock::WinSockFault::CreateEvent, 2);
    ASSERT_EQ(connect(), 0);
    EXPECT_TRUE(server->waitUntil([&] { return !client.IsConnected(); }));
    winsock::winsockClearFaults();
    EXPECT_EQ(client.Disconnect(), 0);
}

TEST_F(GameClientTest, FailedWaitEndsTheReader) {
    ASSERT_EQ(connect(), 0);
    winsock::winsockInjectFault(winsock::WinSockFault::Wait, 0);
    // Wakes a reader already waiting, so that it meets the failing wait next.
    ASSERT_TRUE(server->sendData(bytesOf("wake")));
    EXPECT_TRUE(server->waitUntil([&] { return !client.IsConnected(); }));
    winsock::winsockClearFaults();
    EXPECT_EQ(client.GetDisconnectReason(), 0);
    // The reader has ended: the log-out joins it at once.
    EXPECT_EQ(client.Disconnect(), 0);
}

TEST_F(GameClientTest, ShortAcceptingReplyIsMalformed) {
    const uint8_t shortReply[] = {0x37, 0x12, 0x34, 1, 2, 3, 4, 0};
    server->scriptLogin({LoginReply::rawDatagram(Bytes(std::begin(shortReply), std::end(shortReply)))});
    EXPECT_EQ(connect(), -1);
    EXPECT_FALSE(client.IsConnected());
}

TEST_F(GameClientTest, DataMessagesRoundTripWithStuffing) {
    ASSERT_EQ(connect(), 0);
    const std::string payload = "7 and 9 and \x37\x39 survive";
    ASSERT_EQ(client.Send(reinterpret_cast<const uint8_t*>(payload.data()), static_cast<int>(payload.size()),
                          CMD_DATA),
              0);
    ASSERT_TRUE(server->waitUntil([&] { return server->receivedData().size() == 1; }));
    EXPECT_EQ(textOf(server->receivedData()[0]), payload);
    ASSERT_TRUE(server->sendData(bytesOf(payload)));
    EXPECT_EQ(receive(), payload);
}

TEST_F(GameClientTest, LongPayloadIsCutToOneFrame) {
    ASSERT_EQ(connect(), 0);
    std::vector<uint8_t> payload(5000, 0x37);
    ASSERT_EQ(client.Send(payload.data(), static_cast<int>(payload.size()), CMD_DATA), 0);
    ASSERT_TRUE(server->waitUntil([&] { return server->receivedData().size() == 1; }));
    EXPECT_EQ(server->receivedData()[0].size(), static_cast<size_t>(MAX_SEND_PAYLOAD));
}

TEST_F(GameClientTest, PingIsAnsweredByTheReader) {
    ASSERT_EQ(connect(), 0);
    ASSERT_TRUE(server->sendPing());
    EXPECT_TRUE(server->waitUntil([&] { return server->pingAnswers() == 1; }));
}

TEST_F(GameClientTest, SeventeenthMessageDropsTheOldest) {
    ASSERT_EQ(connect(), 0);
    for (int i = 1; i <= 17; ++i) {
        ASSERT_TRUE(server->sendData(bytesOf("m" + std::to_string(i))));
    }
    // The reader takes datagrams in order: once the ping is answered, all seventeen are in.
    ASSERT_TRUE(server->sendPing());
    ASSERT_TRUE(server->waitUntil([&] { return server->pingAnswers() == 1; }));
    std::vector<std::string> got;
    const uint8_t* message = nullptr;
    uint16_t length = 0;
    while (client.Receive(&message, &length) == 0) {
        got.emplace_back(reinterpret_cast<const char*>(message), length);
    }
    ASSERT_EQ(got.size(), 16u);
    EXPECT_EQ(got.front(), "m2");
    EXPECT_EQ(got.back(), "m17");
    // The drop kept the count of waiting messages right: a later message comes through alone.
    ASSERT_TRUE(server->sendData(bytesOf("m18")));
    EXPECT_EQ(receive(), "m18");
    EXPECT_EQ(client.Receive(&message, &length), 1);
}

// The full ring's drops are counted and logged: the first drop at the next drain, then one line a
// second while drops go on, each with the count since the line before, and none once they stop. A
// flood, or a slow frame, dropped messages without a word.
TEST_F(GameClientTest, DroppedMessagesMakeOneLogLineASecond) {
    ManualClock clock;
    const std::string logPath = std::filesystem::temp_directory_path().string() + "/test_net_drops_" +
                                std::to_string(getpid()) + ".log";
    std::remove(logPath.c_str());
    setDebugLogPath(logPath.c_str());
    ASSERT_EQ(connect(), 0);
    int pings = 0;
    // Sends the messages; once the ping after them is answered, the reader has stored them all.
    const auto flood = [&](int count) {
        for (int i = 1; i <= count; ++i) {
            ASSERT_TRUE(server->sendData(bytesOf("m" + std::to_string(i))));
        }
        ASSERT_TRUE(server->sendPing());
        ++pings;
        ASSERT_TRUE(server->waitUntil([&] { return server->pingAnswers() == pings; }));
    };
    const auto drain = [&] {
        const uint8_t* message = nullptr;
        uint16_t length = 0;
        int taken = 0;
        while (client.Receive(&message, &length) == 0) {
            ++taken;
        }
        return taken;
    };
    const auto lines = [&] {
        std::ifstream log(logPath);
        std::vector<std::string> found;
        for (std::string line; std::getline(log, line);) {
            if (line.rfind("Game client: ", 0) == 0) {
                found.push_back(line);
            }
        }
        return found;
    };
    const auto dropped = [](int count) {
        return "Game client: the ring of 16 received messages was full: " + std::to_string(count) +
               " dropped";
    };
    flood(17);
    EXPECT_EQ(drain(), 16);
    EXPECT_EQ(lines(), (std::vector<std::string>{dropped(1)}));
    // More drops within the second: counted, no line yet.
    flood(20);
    EXPECT_EQ(drain(), 16);
    clock.advance(999);
    EXPECT_EQ(drain(), 0);
    EXPECT_EQ(lines().size(), 1u);
    // A second after the line: the count since it.
    clock.advance(1);
    EXPECT_EQ(drain(), 0);
    EXPECT_EQ(lines(), (std::vector<std::string>{dropped(1), dropped(4)}));
    // No drops, no line; after a quiet while the next drop shows at once.
    clock.advance(5000);
    flood(16);
    EXPECT_EQ(drain(), 16);
    EXPECT_EQ(lines().size(), 2u);
    flood(18);
    EXPECT_EQ(drain(), 16);
    EXPECT_EQ(lines(), (std::vector<std::string>{dropped(1), dropped(4), dropped(2)}));
    setDebugLogPath("");
    std::remove(logPath.c_str());
}

TEST_F(GameClientTest, SeveralFramesInOneDatagramKeepTheirOrder) {
    ASSERT_EQ(connect(), 0);
    Bytes datagram = testserver::serverFrame(server->session(), testserver::kCmdData, bytesOf("first"));
    Bytes second = testserver::serverFrame(server->session(), testserver::kCmdData, bytesOf("second"));
    datagram.insert(datagram.end(), second.begin(), second.end());
    ASSERT_TRUE(server->sendRaw(datagram));
    EXPECT_EQ(receive(), "first");
    EXPECT_EQ(receive(), "second");
}

TEST_F(GameClientTest, BadFramesAreDroppedAndTheSessionStays) {
    ASSERT_EQ(connect(), 0);
    testserver::Session wrongId = server->session();
    wrongId.id ^= 0x0100;
    testserver::Session wrongKey = server->session();
    wrongKey.key[2] ^= 0xFF;
    Bytes noEnd = testserver::serverFrame(server->session(), testserver::kCmdData, bytesOf("lost"));
    noEnd.pop_back();
    Bytes nineBytes = testserver::serverFrame(server->session(), testserver::kCmdData, {});
    const Bytes bad[] = {
        testserver::serverFrame(wrongId, testserver::kCmdData, bytesOf("lost")),
        testserver::serverFrame(wrongKey, testserver::kCmdData, bytesOf("lost")),
        noEnd,
        nineBytes,
        testserver::serverFrame(server->session(), 99, bytesOf("lost")),
    };
    for (const Bytes& datagram : bad) {
        ASSERT_TRUE(server->sendRaw(datagram));
    }
    ASSERT_TRUE(server->sendData(bytesOf("kept")));
    EXPECT_EQ(receive(), "kept");
    EXPECT_TRUE(client.IsConnected());
}

TEST_F(GameClientTest, BadFrameDropsTheRestOfItsDatagram) {
    ASSERT_EQ(connect(), 0);
    testserver::Session wrongId = server->session();
    wrongId.id ^= 0x0100;
    testserver::Session wrongKey = server->session();
    wrongKey.key[0] ^= 0xFF;
    Bytes refusedWarning = testserver::warningFrame(server->session(), bytesOf("text"));
    refusedWarning[8] = 200; // above the longest warning
    const Bytes bad[] = {
        testserver::serverFrame(wrongId, testserver::kCmdData, bytesOf("x")),
        testserver::serverFrame(wrongKey, testserver::kCmdData, bytesOf("x")),
        testserver::serverFrame(server->session(), 99, bytesOf("x")),
        refusedWarning,
    };
    for (const Bytes& first : bad) {
        Bytes datagram = first;
        Bytes lost = testserver::serverFrame(server->session(), testserver::kCmdData, bytesOf("lost"));
        datagram.insert(datagram.end(), lost.begin(), lost.end());
        ASSERT_TRUE(server->sendRaw(datagram));
    }
    ASSERT_TRUE(server->sendData(bytesOf("kept")));
    EXPECT_EQ(receive(), "kept");
    const uint8_t* message = nullptr;
    uint16_t length = 0;
    EXPECT_EQ(client.Receive(&message, &length), 1);
    EXPECT_TRUE(client.IsConnected());
}

TEST_F(GameClientTest, WarningTextReachesTheSharedBuffer) {
    ASSERT_EQ(connect(), 0);
    {
        std::lock_guard<std::mutex> lock(g_hServerWarningLock);
        g_cServerWarningLength = 0;
    }
    ASSERT_TRUE(server->sendWarning("Server 7 going down"));
    ASSERT_TRUE(server->waitUntil([] {
        std::lock_guard<std::mutex> lock(g_hServerWarningLock);
        return g_cServerWarningLength != 0;
    }));
    std::lock_guard<std::mutex> lock(g_hServerWarningLock);
    EXPECT_STREQ(g_szServerWarning, "Server 7 going down");
    EXPECT_EQ(g_cServerWarningLength, 19);
    g_cServerWarningLength = 0;
}

TEST_F(GameClientTest, WarningLongerThanItsDatagramIsDropped) {
    ASSERT_EQ(connect(), 0);
    Bytes warning = testserver::warningFrame(server->session(), bytesOf("short"));
    warning[8] = 100; // claims more text than the datagram holds
    {
        std::lock_guard<std::mutex> lock(g_hServerWarningLock);
        g_cServerWarningLength = 0;
    }
    ASSERT_TRUE(server->sendRaw(warning));
    ASSERT_TRUE(server->sendData(bytesOf("after")));
    EXPECT_EQ(receive(), "after");
    std::lock_guard<std::mutex> lock(g_hServerWarningLock);
    EXPECT_EQ(g_cServerWarningLength, 0);
}

// A server may send the end-of-session commands with a zero payload byte (ten bytes): they end the
// session with their reasons all the same.
TEST_F(GameClientTest, EndOfSessionCommandsGiveTheirReasons) {
    for (uint8_t command : {testserver::kCmdEndSession1, testserver::kCmdEndSession2}) {
        ASSERT_EQ(connect(), 0);
        ASSERT_TRUE(server->endSession(command, TestServer::EndFrame::kTenBytes));
        ASSERT_TRUE(server->waitUntil([&] { return !client.IsConnected(); }));
        EXPECT_EQ(client.GetDisconnectReason(), command == testserver::kCmdEndSession1 ? 1 : 2);
        client.Disconnect();
    }
}

// The end-of-session frames are nine bytes (no payload): one alone in its datagram ends the session at
// once with its reason, while a nine-byte frame of any other command stays a bad packet.
TEST_F(GameClientTest, NineByteEndOfSessionFramesEndTheSession) {
    for (uint8_t command : {testserver::kCmdEndSession1, testserver::kCmdEndSession2}) {
        ASSERT_EQ(connect(), 0);
        ASSERT_TRUE(server->endSession(command));
        ASSERT_TRUE(server->waitUntil([&] { return !client.IsConnected(); }));
        EXPECT_EQ(client.GetDisconnectReason(), command == testserver::kCmdEndSession1 ? 1 : 2);
        client.Disconnect();
    }
}

// The datagrams the test server ends a session with, as a client's socket receives them: the nine-byte
// frame of each command (mark, session id, key, command, mark), and with a payload byte on request.
TEST_F(GameClientTest, TheServerEndsASessionWithNineByteFrames) {
    int peer = -1;
    int peerAt = kStrangerAddress;
    ASSERT_FALSE(loopback::takeAddress(kLoopbackBlock, peerAt, [&](const std::string& candidate) {
                     peer = boundSocket(candidate, 0);
                     return peer >= 0;
                 }).empty());
    const timeval wait{10, 0};
    ASSERT_EQ(setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait)), 0);
    const sockaddr_in to = serverSocketAddress();
    const auto receiveDatagram = [&] {
        Bytes datagram(64);
        const ssize_t got = recv(peer, datagram.data(), datagram.size(), 0);
        datagram.resize(got > 0 ? static_cast<size_t>(got) : 0);
        return datagram;
    };
    Bytes login = {testserver::kFrameMark, testserver::kClientLogin};
    const std::string texts = std::string("player") + '\0' + "pass" + '\0' + formatClientVersion() + '\0';
    login.insert(login.end(), texts.begin(), texts.end());
    login.push_back(testserver::kFrameMark);
    ASSERT_EQ(sendto(peer, login.data(), login.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to)),
              static_cast<ssize_t>(login.size()));
    // (The session's id and key are its own, known once the log-in is answered.)
    const Bytes accepted = receiveDatagram();
    const testserver::Session s = server->session();
    ASSERT_EQ(accepted, testserver::serverFrame(s, 0, {}));
    const struct {
        uint8_t command;
        TestServer::EndFrame form;
        Bytes payload;
    } cases[] = {
        {testserver::kCmdEndSession1, TestServer::EndFrame::kNineBytes, {}},
        {testserver::kCmdEndSession2, TestServer::EndFrame::kNineBytes, {}},
        {testserver::kCmdEndSession1, TestServer::EndFrame::kTenBytes, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.command));
        ASSERT_TRUE(server->endSession(c.command, c.form));
        Bytes expected = {testserver::kFrameMark,
                          static_cast<uint8_t>(s.id >> 8),
                          static_cast<uint8_t>(s.id & 0xFF),
                          s.key[0],
                          s.key[1],
                          s.key[2],
                          s.key[3],
                          c.command};
        expected.insert(expected.end(), c.payload.begin(), c.payload.end());
        expected.push_back(testserver::kFrameMark);
        EXPECT_EQ(receiveDatagram(), expected);
    }
    close(peer);
}

// A caller sleeping in WaitForMessage is woken by what the reader thread does: a message stored, or
// the session ended by the server. The wait's own time-out is far beyond the test's limit, so a
// missing wake-up fails the check instead of ending the wait.
TEST_F(GameClientTest, WaitForMessageWakesOnAMessageOrTheSessionsEnd) {
    constexpr int kNeverMs = 600000;
    constexpr auto kLimit = std::chrono::seconds(60);
    const struct {
        const char* name;
        std::function<bool()> event;
        bool message;
    } cases[] = {
        {"message", [&] { return server->sendData(bytesOf("woken")); }, true},
        {"end of session 1", [&] { return server->endSession(testserver::kCmdEndSession1); }, false},
        {"end of session 2", [&] { return server->endSession(testserver::kCmdEndSession2); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(connect(), 0);
        std::atomic<pid_t> waiter{0};
        std::future<bool> waited = std::async(std::launch::async, [&] {
            waiter = gettid();
            return client.WaitForMessage(kNeverMs);
        });
        // The event comes once the waiter sleeps, so that only a wake-up can end its wait.
        ASSERT_TRUE(server->waitUntil([&] { return waiter != 0 && threadSleeps(waiter); }));
        ASSERT_TRUE(c.event());
        if (waited.wait_for(kLimit) != std::future_status::ready) {
            // The reader thread's end lets the waiter go before the test fails.
            client.Disconnect();
            FAIL() << "the waiter was not woken";
        }
        EXPECT_EQ(waited.get(), c.message);
        const uint8_t* message = nullptr;
        uint16_t length = 0;
        ASSERT_EQ(client.Receive(&message, &length), c.message ? 0 : 1);
        if (c.message) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(message), length), "woken");
        }
        client.Disconnect();
    }
}

TEST_F(GameClientTest, WaitForMessageEndsAtItsTimeWhenNothingComes) {
    ASSERT_EQ(connect(), 0);
    EXPECT_FALSE(client.WaitForMessage(20));
    EXPECT_TRUE(client.IsConnected());
    ASSERT_TRUE(server->sendData(bytesOf("late")));
    EXPECT_EQ(receive(), "late");
}

TEST_F(GameClientTest, FortySecondsOfSilenceEndTheSession) {
    ManualClock clock;
    ASSERT_EQ(connect(), 0);
    // The clock moves only once the reader is inside its wait, so the wait's time-out counts from
    // before the move.
    ASSERT_TRUE(server->waitUntil([] { return winsock::winsockWaitsInProgress() == 1; }));
    clock.advance(39000);
    EXPECT_FALSE(server->waitUntil([&] { return !client.IsConnected(); }, 150));
    clock.advance(1500);
    EXPECT_TRUE(server->waitUntil([&] { return !client.IsConnected(); }));
    EXPECT_EQ(client.GetDisconnectReason(), 0);
}

TEST_F(GameClientTest, LogOutFrameIsTwentyBytes) {
    ASSERT_EQ(connect(), 0);
    EXPECT_EQ(client.Disconnect(), 0);
    ASSERT_TRUE(server->waitUntil([&] { return server->logouts() == 1; }));
    const testserver::Session& s = server->session();
    Bytes expected = {0x37,
                      32,
                      static_cast<uint8_t>(s.id >> 8),
                      static_cast<uint8_t>(s.id & 0xFF),
                      s.key[0],
                      s.key[1],
                      s.key[2],
                      s.key[3]};
    expected.resize(19, 0);
    expected.push_back(0x37);
    EXPECT_EQ(server->lastLogoutDatagram(), expected);
    EXPECT_FALSE(client.IsConnected());
    EXPECT_EQ(client.Send(reinterpret_cast<const uint8_t*>("x"), 1, CMD_DATA), 0);
}

TEST_F(GameClientTest, ForeignSenderIsIgnored) {
    ASSERT_EQ(connect(), 0);
    sockaddr_in clientAddress{};
    ASSERT_TRUE(server->peerAddress(&clientAddress));
    int stranger = -1;
    int strangerAt = kStrangerAddress;
    ASSERT_FALSE(loopback::takeAddress(kLoopbackBlock, strangerAt, [&](const std::string& candidate) {
                     stranger = boundSocket(candidate, GAME_SERVER_PORT);
                     return stranger >= 0;
                 }).empty());
    Bytes forged = testserver::serverFrame(server->session(), testserver::kCmdData, bytesOf("forged"));
    sendto(stranger, forged.data(), forged.size(), 0, reinterpret_cast<sockaddr*>(&clientAddress),
           sizeof(clientAddress));
    close(stranger);
    ASSERT_TRUE(server->sendData(bytesOf("genuine")));
    EXPECT_EQ(receive(), "genuine");
    const uint8_t* message = nullptr;
    uint16_t length = 0;
    EXPECT_EQ(client.Receive(&message, &length), 1);
}

// Echo mode sends each data message back and reads it as ever, but keeps none of them, so that a long
// echo run does not grow: only the log stream gets their lines. The log-in and log-out stay recorded.
TEST_F(GameClientTest, EchoModeSendsMessagesBackWithoutKeepingThem) {
    FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    server->setLog(stream);
    server->setEcho(true);
    ASSERT_EQ(connect(), 0);
    Bytes command(64, 0);
    command[0] = 1;
    command[3] = 0x37;
    command[4] = 0x39;
    const std::vector<Bytes> payloads = {command, bytesOf("short 7 and 9")};
    std::vector<std::string> messageLines;
    for (const Bytes& payload : payloads) {
        ASSERT_EQ(client.Send(payload.data(), static_cast<int>(payload.size()), CMD_DATA), 0);
        EXPECT_EQ(receive(), textOf(payload));
        testserver::ClientPacket packet;
        messageLines.push_back(testserver::parseClientPacket(payload, packet)
                                   ? "<- " + testserver::describePacket(packet)
                                   : "<- malformed message of " + std::to_string(payload.size()) + " bytes");
    }
    ASSERT_EQ(client.Disconnect(), 0);
    ASSERT_TRUE(server->waitUntil([&] { return server->logouts() == 1; }));
    server->setLog(nullptr);

    EXPECT_TRUE(server->receivedData().empty());
    EXPECT_TRUE(server->receivedPackets().empty());
    const std::vector<std::string> recorded = server->logLines();
    ASSERT_EQ(recorded.size(), 3u);
    EXPECT_EQ(recorded.back(), "<- log-out");
    std::vector<std::string> expected = {recorded[0], recorded[1]};
    expected.insert(expected.end(), messageLines.begin(), messageLines.end());
    expected.push_back(recorded[2]);
    std::rewind(stream);
    std::vector<std::string> written;
    char line[256];
    while (std::fgets(line, sizeof(line), stream) != nullptr) {
        written.push_back(line);
    }
    std::fclose(stream);
    ASSERT_EQ(written.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(written[i], "testserver: " + expected[i] + "\n");
    }
}

// Datagrams already queued when the server stops are read before it ends: a burst of malformed
// log-ins sent just before stop() is counted and logged whole.
TEST_F(GameClientTest, StopReadsTheDatagramsStillQueued) {
    constexpr int kBurst = 100;
    const int socketFd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(socketFd, 0);
    sockaddr_in serverAddress = serverSocketAddress();
    const uint8_t frame[] = {0x37, 0, 'a', 0, 'b', 0, 0x37};
    for (int i = 0; i < kBurst; ++i) {
        ASSERT_EQ(sendto(socketFd, frame, sizeof(frame), 0, reinterpret_cast<sockaddr*>(&serverAddress),
                         sizeof(serverAddress)),
                  static_cast<ssize_t>(sizeof(frame)));
    }
    server->stop();
    close(socketFd);
    EXPECT_EQ(server->loginAttempts(), kBurst);
    const std::vector<std::string> lines = server->logLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "<- malformed log-in"), kBurst);
}
