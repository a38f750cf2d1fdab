// The test server's sessions, driven by raw datagrams: only an accepted log-in opens one, each with a
// session id and key of its own; what an address without a session sends, and a frame with another
// session's id and key, is dropped unread and draws no ping; one account is played by one session at a
// time, a log-in again from the session's own address (a try repeated) keeping its id and key.

#include "engine/ClientVersion.h"
#include "tests/support/LoopbackBlocks.h"
#include "tools/testserver/TestServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

using testserver::Bytes;
using testserver::Session;
using testserver::TestServer;

namespace {

constexpr int kGamePort = 2001;

// A UDP socket of its own port, connected to the server.
class Peer {
public:
    explicit Peer(const std::string& server) : m_socket(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(kGamePort);
        inet_pton(AF_INET, server.c_str(), &to.sin_addr);
        const timeval wait{3, 0};
        m_bReady = m_socket >= 0 && connect(m_socket, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == 0 &&
                   setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait)) == 0;
    }
    ~Peer() {
        if (m_socket >= 0) {
            close(m_socket);
        }
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    bool ready() const { return m_bReady; }
    bool send(const Bytes& datagram) const {
        return ::send(m_socket, datagram.data(), datagram.size(), 0) == static_cast<ssize_t>(datagram.size());
    }
    // The next datagram; empty when none comes in time, or at once with `wait` false.
    Bytes receive(bool wait = true) const {
        Bytes datagram(4096);
        const ssize_t got = recv(m_socket, datagram.data(), datagram.size(), wait ? 0 : MSG_DONTWAIT);
        datagram.resize(got > 0 ? static_cast<size_t>(got) : 0);
        return datagram;
    }
    // Logs in under the name: the reply's status (-1 without one), and the session's id and key when it
    // accepts.
    int logIn(const std::string& name, Session& ids) const {
        Bytes login = {testserver::kFrameMark, testserver::kClientLogin};
        const std::string texts = name + '\0' + "password" + '\0' + formatClientVersion() + '\0';
        const Bytes stuffed = testserver::stuff(Bytes(texts.begin(), texts.end()));
        login.insert(login.end(), stuffed.begin(), stuffed.end());
        login.push_back(testserver::kFrameMark);
        if (!send(login)) {
            return -1;
        }
        const Bytes reply = receive();
        if (reply.size() < 9) {
            return -1;
        }
        if (reply[7] == 0) {
            ids.id = static_cast<uint16_t>((reply[1] << 8) | reply[2]);
            std::memcpy(ids.key, &reply[3], 4);
        }
        return reply[7];
    }

private:
    int m_socket;
    bool m_bReady = false;
};

// A client frame: the mark, the command, the session id (high byte first) and key, the stuffed payload,
// the mark.
Bytes clientFrame(uint8_t command, const Session& ids, const std::string& payload) {
    Bytes frame = {testserver::kFrameMark, command, static_cast<uint8_t>(ids.id >> 8),
                   static_cast<uint8_t>(ids.id & 0xFF)};
    frame.insert(frame.end(), ids.key, ids.key + 4);
    const Bytes stuffed = testserver::stuff(Bytes(payload.begin(), payload.end()));
    frame.insert(frame.end(), stuffed.begin(), stuffed.end());
    frame.push_back(testserver::kFrameMark);
    return frame;
}

bool sameIds(const Session& a, const Session& b) {
    return a.id == b.id && std::memcmp(a.key, b.key, 4) == 0;
}

class ServerSessionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Far from the addresses of the block's other tests.
        static int next = 30000;
        address =
            loopback::takeAddress(loopback::blockOf("test_net"), next, [&](const std::string& candidate) {
                server = std::make_unique<TestServer>(candidate, kGamePort);
                return server->start();
            });
        ASSERT_FALSE(address.empty());
    }

    // The log holds a line that ends so.
    bool logged(const std::string& end) const {
        return server->waitUntil([&] {
            for (const std::string& line : server->logLines()) {
                if (line.size() >= end.size() &&
                    line.compare(line.size() - end.size(), end.size(), end) == 0) {
                    return true;
                }
            }
            return false;
        });
    }

    std::string address;
    std::unique_ptr<TestServer> server;
};

} // namespace

// A datagram from an address that never logged in, with no session's id and key or with those of a
// session of another address, opens no session: it is not read, and the server's pings go only to the
// session that a log-in opened.
TEST_F(ServerSessionsTest, AStrayDatagramOpensNoSessionAndDrawsNoPing) {
    Peer stray(address);
    ASSERT_TRUE(stray.ready());
    ASSERT_TRUE(stray.send(clientFrame(testserver::kClientData, Session{}, "stray")));
    ASSERT_TRUE(logged(", which has no session: dropped"));
    EXPECT_EQ(server->sessionCount(), 0u);
    EXPECT_EQ(server->pingSessions(), 0);

    Peer player(address);
    Session ids;
    ASSERT_EQ(player.logIn("player", ids), 0);
    ASSERT_TRUE(stray.send(clientFrame(testserver::kClientData, ids, "forged")));
    ASSERT_TRUE(stray.send(clientFrame(testserver::kClientPingAnswer, ids, "")));
    ASSERT_TRUE(player.send(clientFrame(testserver::kClientData, ids, "genuine")));
    ASSERT_TRUE(server->waitUntil([&] { return server->receivedData().size() == 1; }));
    EXPECT_EQ(server->receivedData()[0], Bytes({'g', 'e', 'n', 'u', 'i', 'n', 'e'}));
    EXPECT_EQ(server->pingAnswers(), 0);
    EXPECT_EQ(server->sessionCount(), 1u);

    EXPECT_EQ(server->pingSessions(), 1);
    const Bytes ping = player.receive();
    ASSERT_GE(ping.size(), 8u);
    EXPECT_EQ(ping[7], testserver::kCmdPing);
    EXPECT_EQ(ping, testserver::serverFrame(ids, testserver::kCmdPing, {0}));
    EXPECT_TRUE(stray.receive(false).empty());
}

// Two sessions have ids and keys of their own, and each reads only frames with its own: a data frame or
// a log-out with the other session's id and key changes nothing.
TEST_F(ServerSessionsTest, EachSessionHasItsOwnIdAndKey) {
    Peer first(address);
    Peer second(address);
    Session firstIds;
    Session secondIds;
    ASSERT_EQ(first.logIn("first", firstIds), 0);
    ASSERT_EQ(second.logIn("second", secondIds), 0);
    EXPECT_NE(firstIds.id, secondIds.id);
    EXPECT_NE(std::memcmp(firstIds.key, secondIds.key, 4), 0);
    EXPECT_TRUE(sameIds(server->session(), secondIds));

    ASSERT_TRUE(first.send(clientFrame(testserver::kClientData, secondIds, "crossed")));
    ASSERT_TRUE(second.send(clientFrame(testserver::kClientData, firstIds, "crossed")));
    ASSERT_TRUE(second.send(clientFrame(testserver::kClientLogout, firstIds, std::string(11, '\0'))));
    ASSERT_TRUE(first.send(clientFrame(testserver::kClientData, firstIds, "own")));
    ASSERT_TRUE(server->waitUntil([&] { return server->receivedData().size() == 1; }));
    EXPECT_EQ(server->receivedData()[0], Bytes({'o', 'w', 'n'}));
    EXPECT_EQ(server->badFrames(), 3);
    EXPECT_EQ(server->logouts(), 0);
    EXPECT_EQ(server->sessionCount(), 2u);

    // Each is pinged with its own.
    EXPECT_EQ(server->pingSessions(), 2);
    EXPECT_EQ(first.receive(), testserver::serverFrame(firstIds, testserver::kCmdPing, {0}));
    EXPECT_EQ(second.receive(), testserver::serverFrame(secondIds, testserver::kCmdPing, {0}));
}

// While a session plays an account, a log-in under its name from another address is refused with 12;
// the name in other case is another account. The session's own address logging in again (a try
// repeated after its answer was lost) is taken with the same id and key. After the log-out, or once the
// session has been silent for the time-out, the name is taken again.
TEST_F(ServerSessionsTest, AnAccountIsPlayedByOneSessionAtATime) {
    Peer first(address);
    Peer second(address);
    Peer third(address);
    Session ids;
    Session again;
    Session other;
    ASSERT_EQ(first.logIn("player", ids), 0);
    EXPECT_EQ(second.logIn("player", other), testserver::kStatusLoggedIn);
    EXPECT_EQ(server->sessionCount(), 1u);
    EXPECT_EQ(second.logIn("Player", other), 0);
    EXPECT_EQ(third.logIn("player", other), testserver::kStatusLoggedIn);
    ASSERT_EQ(first.logIn("player", again), 0);
    EXPECT_TRUE(sameIds(again, ids));
    EXPECT_EQ(server->sessionCount(), 2u);

    ASSERT_TRUE(first.send(clientFrame(testserver::kClientLogout, ids, std::string(11, '\0'))));
    ASSERT_TRUE(server->waitUntil([&] { return server->logouts() == 1; }));
    ASSERT_EQ(third.logIn("player", other), 0);
    EXPECT_EQ(first.logIn("player", again), testserver::kStatusLoggedIn);
    // A new session of the address takes new ones.
    ASSERT_EQ(first.logIn("quiet", again), 0);
    EXPECT_FALSE(sameIds(again, ids));

    EXPECT_EQ(server->endSilentSessions(std::chrono::steady_clock::now() + TestServer::kSessionTimeout), 3);
    EXPECT_EQ(second.logIn("player", other), 0);
    EXPECT_EQ(third.logIn("quiet", other), 0);
}
