// The client program on a generated demo game directory, headless, logging in through its autopilot
// against the test server (scenario "basic") named in "connection.ini", choosing the demo character
// and entering the world: the log-in text and the greeting reach the debug output, the server's log
// holds the start-up stages' requests and answers in order and the log-out at the close; the password
// appears in no log.

#include "tests/support/LoopbackBlocks.h"
#include "tools/gamedata/DemoCharacters.h"
#include "tools/testserver/TestServer.h"

#include "ClientProcess.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kPassword = "s3cr3tword";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether the lines hold the expected ones, in order, each as the start of a line (counters differ with
// the resends).
bool holdsInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected,
                  std::string* missing) {
    size_t next = 0;
    for (const std::string& line : lines) {
        if (next < expected.size() && line.rfind(expected[next], 0) == 0) {
            ++next;
        }
    }
    *missing = next < expected.size() ? expected[next] : std::string();
    return next == expected.size();
}

TEST(LoginRun, LogsInChoosesTheCharacterAndEntersTheWorld) {
    const fs::path root = fs::temp_directory_path() / ("vr_e2e_login_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    ClientProcess demogen;
    demogen.start(DEMOGEN_PATH, fs::temp_directory_path(), {(root / "game").string(), "--no-mp3"}, {},
                  root / "demogen.out", root / "demogen.err");
    ASSERT_EQ(demogen.wait(std::chrono::seconds(60)), 0) << readFile(root / "demogen.err");
    // The game server on an address of this program's block (the first is the demo run's responder).
    int next = 2;
    std::unique_ptr<testserver::TestServer> server;
    const std::string address =
        loopback::takeAddress(loopback::blockOf("test_e2e_client"), next, [&](const std::string& candidate) {
            server = std::make_unique<testserver::TestServer>(candidate, 2001);
            return server->setScenario("basic") && server->start();
        });
    ASSERT_FALSE(address.empty());
    std::ofstream(root / "game" / "connection.ini", std::ios::trunc) << "GameServer= " << address << "\n";
    ClientProcess client;
    // A stepped clock: each stage's request is resent once a logic second (30 frames) until answered,
    // whatever the machine's speed; the choice waits for the character list, as on the screen.
    const std::string script = std::string("clock 33; login demo ") + kPassword +
                               "; stage 4 20000; action 736 " + std::to_string(kDemoCharacterId) +
                               "; stage 0 20000; frames 60; close";
    client.start(VR_CLIENT_PATH, root / "game", {buildLaunchToken()}, {{"VR_AUTOPILOT", script}},
                 root / "client.out", root / "client.err");
    const int status = client.wait(std::chrono::seconds(120));
    const std::string err = readFile(root / "client.err");
    const std::string out = readFile(root / "client.out");
    server->stop();
    EXPECT_EQ(status, 1) << err;
    const size_t ok = err.find("OK. YOU ARE ZADOZU.\n");
    ASSERT_NE(ok, std::string::npos) << err;
    EXPECT_NE(err.find("mrau :)", ok), std::string::npos) << err;
    EXPECT_NE(err.find("autopilot: stage 4 reached", ok), std::string::npos) << err;
    EXPECT_NE(err.find("autopilot: stage 0 reached", ok), std::string::npos) << err;
    EXPECT_EQ(err.find(kPassword), std::string::npos);
    EXPECT_EQ(out.find(kPassword), std::string::npos);
    const std::vector<std::string> log = server->logLines();
    const std::vector<std::string> start = {
        "<- log-in demo version 1.22",
        "-> log-in reply",
        "<- request 928 parameter 0 counter 0",
        "-> message 93, 93 bytes",
    };
    ASSERT_GE(log.size(), start.size() + 1);
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 4), start);
    const std::string id = std::to_string(kDemoCharacterId);
    const std::vector<std::string> stages = {
        "<- value 736 " + id,
        "<- request 944 parameter " + id,
        "-> message 72",
        "<- request 880 parameter 1",
        "-> message 94",
        "<- request 880 parameter 0",
        "-> message 95",
        "<- request 880 parameter 2",
        "-> message 86",
        "-> message 96",
        "<- request 7520 parameter 2",
        "-> message 110",
    };
    std::string missing;
    EXPECT_TRUE(holdsInOrder(log, stages, &missing)) << "missing \"" << missing << "\"";
    EXPECT_EQ(log.back(), "<- log-out");
    for (const std::string& line : log) {
        EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
    }
    fs::remove_all(root);
}

} // namespace
