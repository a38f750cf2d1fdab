// testserver: the scripted game server on loopback for the demo and manual runs.
// Usage: testserver [--address A] [--port P] [--refuse STATUS] [--echo] [--ping-every SECONDS]
//                   [--http PORT [--update-text FILE]] [--chat-words DIR] [--scenario NAME] [--log FILE]
//                   [--faults LIST] [--hour H] [--accounts FILE]
// With --http it also answers the update text's HTTP GET on that port of the same address, with the
// file's text (a built-in text otherwise). DIR holds the chat dictionaries that chatdict writes.
// --scenario basic plays the start-up of each client (BasicScenario.h), keeping the characters each
// account creates under its name while the server runs (AccountCharacters.h), and with --accounts in FILE
// too, read at the start and written again at each creation or deletion (AccountFile.h), so that they
// outlive the server (a second server on the same FILE, or on a link to it, does not start); --log
// writes a line per message each way to FILE ("-" for the standard output). With a scenario the world around
// each client ticks ten times a second (WorldScript.h). --faults applies seeded faults to the datagrams the
// server sends: comma-separated drop=PERCENT, every=K, dup, delay=MS, corrupt=N, seed=S, silence, reorder,
// and of the world's messages truncate=PERCENT, count=PERCENT, unknown=PERCENT, record=PERCENT. --hour holds
// the time of day of every weather report at H o'clock (0 to 23), to look at the world by day or at night.
// Every --ping-every seconds (10) it pings each client address that has a session (a session opens
// only at an accepted log-in).
// Runs until interrupted (SIGINT or SIGTERM).

#include "tools/testserver/HttpResponder.h"
#include "tools/testserver/TestServer.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

void onSignal(int) {
    g_interrupted = 1;
}

int usage() {
    std::fprintf(stderr, "usage: testserver [--address A] [--port P] [--refuse STATUS] [--echo] "
                         "[--ping-every SECONDS] [--http PORT [--update-text FILE]] [--chat-words DIR] "
                         "[--scenario NAME] [--log FILE] [--faults LIST] [--hour H] [--accounts FILE]\n");
    return 2;
}

bool readText(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
    return static_cast<bool>(in);
}

} // namespace

int main(int argc, char** argv) {
    std::string address = "127.0.0.1";
    int port = 2001;
    int refuse = -1;
    bool echo = false;
    int pingEvery = 10;
    int httpPort = 0;
    std::string updateText;
    std::string chatWords;
    std::string scenario;
    std::string logPath;
    std::string faultSpec;
    std::string accountFile;
    int hour = -1;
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
        } else if (arg == "--http" && hasValue) {
            httpPort = std::atoi(argv[++i]);
        } else if (arg == "--update-text" && hasValue) {
            updateText = argv[++i];
        } else if (arg == "--chat-words" && hasValue) {
            chatWords = argv[++i];
        } else if (arg == "--scenario" && hasValue) {
            scenario = argv[++i];
        } else if (arg == "--faults" && hasValue) {
            faultSpec = argv[++i];
        } else if (arg == "--accounts" && hasValue) {
            accountFile = argv[++i];
        } else if (arg == "--log" && hasValue) {
            logPath = argv[++i];
        } else if (arg == "--hour" && hasValue) {
            hour = std::atoi(argv[++i]);
            if (hour < 0 || hour > 23) {
                return usage();
            }
        } else if (arg == "--echo") {
            echo = true;
        } else {
            return usage();
        }
    }
    if (port <= 0 || port > 65535 || refuse > 255 || pingEvery <= 0 || httpPort < 0 || httpPort > 65535 ||
        (!updateText.empty() && httpPort == 0)) {
        return usage();
    }
    testserver::HttpResponder http(address, static_cast<uint16_t>(httpPort));
    if (!updateText.empty()) {
        std::string text;
        if (!readText(updateText, text)) {
            std::fprintf(stderr, "testserver: cannot read the update text %s\n", updateText.c_str());
            return 1;
        }
        http.setText(text);
    }
    if (httpPort != 0 && !http.start()) {
        return 1;
    }
    testserver::TestServer server(address, static_cast<uint16_t>(port));
    server.setEcho(echo);
    if (hour >= 0) {
        server.setDayHour(hour);
    }
    if (!server.setScenario(scenario)) {
        std::fprintf(stderr, "testserver: unknown scenario %s\n", scenario.c_str());
        return 2;
    }
    FILE* log = nullptr;
    if (logPath == "-") {
        log = stdout;
    } else if (!logPath.empty() && (log = std::fopen(logPath.c_str(), "w")) == nullptr) {
        std::fprintf(stderr, "testserver: cannot write the log %s\n", logPath.c_str());
        return 1;
    }
    server.setLog(log);
    if (!accountFile.empty()) {
        const std::optional<testserver::AccountFile::Reading> kept = server.setAccountFile(accountFile);
        if (!kept) {
            // The log's last line says why (another server holds it, or its lock cannot be made).
            if (log != stdout) {
                std::fprintf(stderr, "testserver: %s\n", server.logLines().back().c_str());
            }
            return 1;
        }
        std::printf("testserver: accounts kept in %s: %d slots read, %zu problems\n", accountFile.c_str(),
                    kept->slots, kept->problems.size());
    }
    if (!faultSpec.empty()) {
        testserver::SendFaults faults;
        uint32_t seed = 1;
        if (!testserver::TestServer::parseFaults(faultSpec, faults, seed)) {
            std::fprintf(stderr, "testserver: bad fault list %s\n", faultSpec.c_str());
            return 2;
        }
        server.setFaultSeed(seed);
        server.setFaults(faults);
    }
    if (!chatWords.empty()) {
        std::string error;
        if (!server.loadChatWords(chatWords, error)) {
            std::fprintf(stderr, "testserver: %s\n", error.c_str());
            return 1;
        }
        std::printf("testserver: %zu chat dictionary words from %s\n", server.chatCodec().wordCount(),
                    chatWords.c_str());
    }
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
    if (httpPort != 0) {
        std::printf("testserver: update text on http://%s/update/info.txt\n", http.hostAndPort().c_str());
    }
    std::fflush(stdout);
    auto lastPing = std::chrono::steady_clock::now();
    auto nextTick = lastPing;
    const auto tickLength = std::chrono::milliseconds(1000 / testserver::WorldScript::kTicksPerSecond);
    while (!g_interrupted) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        while (!scenario.empty() && std::chrono::steady_clock::now() >= nextTick) {
            server.stepWorld();
            nextTick += tickLength;
        }
        if (std::chrono::steady_clock::now() - lastPing >= std::chrono::seconds(pingEvery)) {
            server.pingSessions();
            lastPing = std::chrono::steady_clock::now();
        }
    }
    server.stop();
    if (log != nullptr && log != stdout) {
        std::fclose(log);
    }
    return 0;
}
