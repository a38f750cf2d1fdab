// testserver: the scripted game server on loopback for the demo and manual runs.
// Usage: testserver [--address A] [--port P] [--refuse STATUS] [--echo] [--ping-every SECONDS]
// Runs until interrupted (SIGINT or SIGTERM).

#include "tools/testserver/TestServer.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

void onSignal(int) {
    g_interrupted = 1;
}

int usage() {
    std::fprintf(
        stderr,
        "usage: testserver [--address A] [--port P] [--refuse STATUS] [--echo] [--ping-every SECONDS]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string address = "127.0.0.1";
    int port = 2001;
    int refuse = -1;
    bool echo = false;
    int pingEvery = 10;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--address" && hasValue) {
            address = argv[++i];
        } else if (arg == "--port" && hasValue) {
            port = std::atoi(argv[++i]);
        } else if (arg == "--refuse" && hasValue) {
            refuse = std::atoi(argv[++i]);
        } else if (arg == "--ping-every" && hasValue) {
            pingEvery = std::atoi(argv[++i]);
        } else if (arg == "--echo") {
            echo = true;
        } else {
            return usage();
        }
    }
    if (port <= 0 || port > 65535 || refuse > 255 || pingEvery <= 0) {
        return usage();
    }
    testserver::TestServer server(address, static_cast<uint16_t>(port));
    server.setEcho(echo);
    if (refuse >= 0) {
        std::deque<testserver::LoginReply> script;
        for (int i = 0; i < 1000; ++i) {
            script.push_back(testserver::LoginReply::withStatus(static_cast<uint8_t>(refuse)));
        }
        server.scriptLogin(script);
    }
    if (!server.start()) {
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::printf("testserver: listening on %s:%d\n", address.c_str(), port);
    std::fflush(stdout);
    auto lastPing = std::chrono::steady_clock::now();
    while (!g_interrupted) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (std::chrono::steady_clock::now() - lastPing >= std::chrono::seconds(pingEvery)) {
            server.sendPing();
            lastPing = std::chrono::steady_clock::now();
        }
    }
    server.stop();
    return 0;
}
