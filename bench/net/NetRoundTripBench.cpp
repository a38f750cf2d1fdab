// Round trip through the game client (Send, the test server's echo, the reader thread, Receive)
// against a bare UDP ping-pong between two sockets, measured in the same run.

#include "net/GameClient.h"
#include "tests/support/LoopbackBlocks.h"
#include "tools/testserver/TestServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kRoundTrips = 20000;
const std::string kAddress = loopback::address(loopback::blockOf("bench_net_roundtrip"), 1);
const uint8_t kPayload[64] = {1, 2, 3, 0x37, 0x39, 5, 6, 7};

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double clientRoundTrips() {
    testserver::TestServer server(kAddress, GAME_SERVER_PORT);
    server.setEcho(true);
    if (!server.start()) {
        return -1;
    }
    GameClient client;
    if (client.Connect(kAddress.c_str(), GAME_SERVER_PORT, "bench", "bench", "1.22", 4000) != 0) {
        return -1;
    }
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRoundTrips; ++i) {
        client.Send(kPayload, sizeof(kPayload), CMD_DATA);
        const uint8_t* message = nullptr;
        uint16_t length = 0;
        while (client.Receive(&message, &length) != 0) {
        }
    }
    double elapsed = seconds(std::chrono::steady_clock::now() - start);
    client.Disconnect();
    return elapsed;
}

double bareRoundTrips() {
    int echo = socket(AF_INET, SOCK_DGRAM, 0);
    int peer = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in echoAddress{};
    echoAddress.sin_family = AF_INET;
    echoAddress.sin_port = htons(GAME_SERVER_PORT + 1);
    inet_pton(AF_INET, kAddress.c_str(), &echoAddress.sin_addr);
    if (bind(echo, reinterpret_cast<sockaddr*>(&echoAddress), sizeof(echoAddress)) != 0 ||
        connect(peer, reinterpret_cast<sockaddr*>(&echoAddress), sizeof(echoAddress)) != 0) {
        return -1;
    }
    std::thread echoThread([echo] {
        uint8_t buffer[4096];
        for (int i = 0; i < kRoundTrips; ++i) {
            sockaddr_in from{};
            socklen_t fromLength = sizeof(from);
            ssize_t n =
                recvfrom(echo, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
            sendto(echo, buffer, static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
        }
    });
    uint8_t buffer[4096];
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRoundTrips; ++i) {
        send(peer, kPayload, sizeof(kPayload), 0);
        recv(peer, buffer, sizeof(buffer), 0);
    }
    double elapsed = seconds(std::chrono::steady_clock::now() - start);
    echoThread.join();
    close(echo);
    close(peer);
    return elapsed;
}

} // namespace

int main() {
    // The results go to the real standard output; the client's per-message progress line does not.
    std::fflush(stdout);
    FILE* results = fdopen(dup(STDOUT_FILENO), "w");
    std::freopen("/dev/null", "w", stdout);
    double bare = bareRoundTrips();
    double ours = clientRoundTrips();
    if (bare <= 0 || ours <= 0) {
        std::fprintf(stderr, "bench_net_roundtrip: could not set up loopback sockets on %s\n",
                     kAddress.c_str());
        return 1;
    }
    std::fprintf(results, "bare UDP round trip:    %.2f us\n", bare / kRoundTrips * 1e6);
    std::fprintf(results, "game client round trip: %.2f us\n", ours / kRoundTrips * 1e6);
    std::fprintf(results, "RATIO net_roundtrip_vs_bare_udp %.2f target <= 1.5\n", ours / bare);
    std::fclose(results);
    return 0;
}
