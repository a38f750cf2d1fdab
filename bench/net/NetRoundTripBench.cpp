// Round trip through the game client (Send, the test server's echo, the reader thread, Receive, the
// caller sleeping in WaitForMessage until the reader thread has stored the answer) against a bare UDP
// ping-pong between two sockets, measured in the same run: the best of 10 rounds of 2,000 round trips each,
// the rounds of the two taken in turn.

#include "net/GameClient.h"
#include "tests/support/LoopbackBlocks.h"
#include "tools/testserver/TestServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kRounds = 10;
constexpr int kTripsPerRound = 2000;
const std::string kAddress = loopback::address(loopback::blockOf("bench_net_roundtrip"), 1);
const uint8_t kPayload[64] = {1, 2, 3, 0x37, 0x39, 5, 6, 7};
const uint8_t kStop = 0xFF;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The game client against the test server's echo, connected once for every round.
class ClientSide {
public:
    ClientSide() : m_server(kAddress, GAME_SERVER_PORT) {
        m_server.setEcho(true);
        m_ok = m_server.start() &&
               m_client.Connect(kAddress.c_str(), GAME_SERVER_PORT, "bench", "bench", "1.22", 4000) == 0;
    }
    ~ClientSide() { m_client.Disconnect(); }
    bool ok() const { return m_ok; }

    double round() {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kTripsPerRound; ++i) {
            m_client.Send(kPayload, sizeof(kPayload), CMD_DATA);
            const uint8_t* message = nullptr;
            uint16_t length = 0;
            while (m_client.Receive(&message, &length) != 0) {
                m_client.WaitForMessage(1000);
            }
        }
        return secondsSince(start);
    }

private:
    testserver::TestServer m_server;
    GameClient m_client;
    bool m_ok = false;
};

// Two sockets and an echo thread that answers until it gets the stop byte.
class BareSide {
public:
    BareSide() {
        m_echo = socket(AF_INET, SOCK_DGRAM, 0);
        m_peer = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in echoAddress{};
        echoAddress.sin_family = AF_INET;
        echoAddress.sin_port = htons(GAME_SERVER_PORT + 1);
        inet_pton(AF_INET, kAddress.c_str(), &echoAddress.sin_addr);
        m_ok = bind(m_echo, reinterpret_cast<sockaddr*>(&echoAddress), sizeof(echoAddress)) == 0 &&
               connect(m_peer, reinterpret_cast<sockaddr*>(&echoAddress), sizeof(echoAddress)) == 0;
        if (m_ok) {
            m_thread = std::thread([this] { echo(); });
        }
    }
    ~BareSide() {
        if (m_thread.joinable()) {
            send(m_peer, &kStop, 1, 0);
            m_thread.join();
        }
        close(m_echo);
        close(m_peer);
    }
    bool ok() const { return m_ok; }

    double round() {
        uint8_t buffer[4096];
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kTripsPerRound; ++i) {
            send(m_peer, kPayload, sizeof(kPayload), 0);
            recv(m_peer, buffer, sizeof(buffer), 0);
        }
        return secondsSince(start);
    }

private:
    void echo() {
        uint8_t buffer[4096];
        for (;;) {
            sockaddr_in from{};
            socklen_t fromLength = sizeof(from);
            ssize_t n =
                recvfrom(m_echo, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (n == 1 && buffer[0] == kStop) {
                return;
            }
            sendto(m_echo, buffer, static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
        }
    }

    int m_echo = -1;
    int m_peer = -1;
    bool m_ok = false;
    std::thread m_thread;
};

} // namespace

int main() {
    // The results go to the real standard output; the client's per-message progress line does not.
    std::fflush(stdout);
    FILE* results = fdopen(dup(STDOUT_FILENO), "w");
    std::freopen("/dev/null", "w", stdout);
    BareSide bareSide;
    ClientSide clientSide;
    if (!bareSide.ok() || !clientSide.ok()) {
        std::fprintf(stderr, "bench_net_roundtrip: could not set up loopback sockets on %s\n",
                     kAddress.c_str());
        return 1;
    }
    // The best round of each, the rounds taken in turn so that both meet the same load of the machine.
    double bare = 1e30;
    double ours = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        bare = std::min(bare, bareSide.round());
        ours = std::min(ours, clientSide.round());
    }
    std::fprintf(results, "bare UDP round trip:    %.2f us\n", bare / kTripsPerRound * 1e6);
    std::fprintf(results, "game client round trip: %.2f us\n", ours / kTripsPerRound * 1e6);
    std::fprintf(results, "RATIO net_roundtrip_vs_bare_udp %.2f target <= 1.2\n", ours / bare);
    std::fclose(results);
    return 0;
}
