// Ending while connected. With the player in the world (the network reader waiting on its socket, the
// sound and music services running) the process is ended another way than by a close: exit() inside
// the frame, as Xlib's handler of a fatal X error calls it, and exit() on a thread of its own, as a
// library's thread may, each after a tell was shown (the first tell makes what the shut-down empties).
// The client still shuts down in order first (the server reads the log-out) and ends with that exit's
// status, never by a signal. On an Xvfb of the test's own (no window manager):
// the window destroyed by another X client (xdotool windowclose) ends the client as a close does, with
// the log-out and exit status 0; the X server's end ends it after the log-out with Xlib's status 1.

#include "tests/support/LoginServer.h"
#include "tools/testserver/ReportRecords.h"
#include "tools/testserver/SocialRecords.h"
#include "tools/testserver/WorldUpdates.h"

#include "ClientProcess.h"
#include "XvfbServer.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The program whose loopback block the runs' game servers take.
constexpr const char* kEndRunBlock = "test_e2e_autopilot";
constexpr const char* kEndRunPassword = "end5word";
// Real time for a start, a log-in and the entry into the world; under the sanitizers on a busy two-core
// machine each frame of the software renderer takes up to a second.
constexpr std::chrono::seconds kRunLimit{240};

// The first of the cast, whom the server makes known at the entry, tells the player a line.
constexpr int32_t kTeller = 4101;
constexpr int32_t kTellId = 9101;

// The log-in through the main menu's window (its boxes fade in on 100 ms steps, in few frames) and Play
// on the first slot, until the game's screens (the chat window among them) are up.
std::string playScript(const std::string& password) {
    return "clock 100; frames 4; click Connect; frames 5; click LogIn; frames 7; type \"demo\"; key Tab; "
           "frames 1; type \"" +
           password +
           "\"; key Return; wait-state 1 60000; stage 4 120000; clock 33; click ChooseCreatureButton; "
           "click ChooseCreatureAction; wait-state 5 120000; ";
}

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A session bus that is not there. SDL's X11 driver asks D-Bus for the session bus; without an address
// libdbus would start dbus-launch for it from a child forked beside the client's threads, which may hang
// before its exec on a loaded machine, and the client with it (and the bus it reached kept a block to the
// end, which LeakSanitizer reported).
std::string noSessionBus(const fs::path& directory) {
    return "unix:path=" + (directory / "no-session-bus").string();
}

class EndRun : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_Root = fs::temp_directory_path() / ("vr_e2e_end_" + std::to_string(getpid()));
        fs::remove_all(s_Root);
        fs::create_directories(s_Root);
        s_DemogenStatus = writeDemoGame(s_Root);
    }
    static void TearDownTestSuite() { removeRunDirectory(s_Root, currentSuiteFailed()); }

    void SetUp() override { ASSERT_EQ(s_DemogenStatus, 0) << fileText(s_Root / "demogen.err"); }

    // Scenario "basic" on the block's second address on, named in "connection.ini"; a fresh start-up log.
    void startServer() {
        m_pServer = startLoginServer(kEndRunBlock, 2, s_Root / "words", s_Root / "game" / "connection.ini");
        ASSERT_NE(m_pServer, nullptr);
        fs::remove(s_Root / "game" / "startup.log");
    }

    // Starts the client with the script and the environment.
    void start(const std::string& script, std::vector<std::pair<std::string, std::string>> environment = {}) {
        environment.emplace_back("VR_AUTOPILOT", script);
        // The last run's output goes first: waitForOutput must not find it.
        fs::remove(s_Root / "client.err");
        m_Client.start(VR_CLIENT_PATH, s_Root / "game", {buildLaunchToken()}, environment,
                       s_Root / "client.out", s_Root / "client.err");
    }

    // Waits until the client's debug output holds the text. When the client ended first or the limit
    // passed, a client still running is ended with every thread's stack in its debug output, which the
    // failure shows.
    bool waitForOutput(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
        while (std::chrono::steady_clock::now() < deadline && !m_Client.finished()) {
            if (fileText(s_Root / "client.err").find(text) != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        m_Client.wait(std::chrono::milliseconds(0));
        return false;
    }

    // Sends the message every 200 ms until the client's debug output holds the text (a datagram may be
    // lost); false when the client ended without it or the limit passed.
    bool sendUntilOutput(const testserver::Bytes& message, const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
        for (;;) {
            // Whether the client has ended is asked first: its output is then complete.
            const bool ended = m_Client.finished();
            if (fileText(s_Root / "client.err").find(text) != std::string::npos) {
                return true;
            }
            if (ended || std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            m_pServer->sendData(message);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }

    // Waits for the client's end: its exit status (ClientProcess::kNoExit after a signal), with its debug
    // output, its start-up log and the server's log kept.
    int finish() {
        const int status = m_Client.wait(kRunLimit);
        m_pServer->stop();
        m_Log = m_pServer->logLines();
        m_Err = fileText(s_Root / "client.err");
        m_StartupLog = fileText(s_Root / "game" / "startup.log");
        return status;
    }

    // The orderly shut-down ran and logged out of the server.
    void expectOrderlyShutDown() {
        EXPECT_NE(m_StartupLog.find("Closing logic\n"), std::string::npos) << m_StartupLog;
        ASSERT_FALSE(m_Log.empty());
        EXPECT_EQ(m_Log.back(), "<- log-out");
    }

    static inline fs::path s_Root;
    static inline int s_DemogenStatus = -1;
    std::unique_ptr<testserver::TestServer> m_pServer;
    ClientProcess m_Client;
    std::vector<std::string> m_Log;
    std::string m_Err;
    std::string m_StartupLog;
};

struct ExitCase {
    const char* command;
    const char* logged;
};

TEST_F(EndRun, AnExitWhileInTheWorldShutsDownInOrderFirst) {
    for (const ExitCase& exit :
         {ExitCase{"exit 1", "exit(1) while the game runs: shutting down first\n"},
          ExitCase{"exit-thread 1", "exit(1) on another thread: shutting down first\n"}}) {
        SCOPED_TRACE(exit.command);
        ASSERT_NO_FATAL_FAILURE(startServer());
        const std::string waitForTell = "wait-text ChatWindow \"tells you\" 120000";
        start(playScript(kEndRunPassword) + waitForTell + "; " + exit.command);
        // The tell comes in a report of its own once the chat window is up, as the cast's script sends
        // one a minute into the world.
        ASSERT_TRUE(waitForOutput("autopilot: wait-state 5 120000 reached"))
            << fileText(s_Root / "client.err");
        const testserver::Bytes tell = testserver::worldUpdateMessage(
            {}, testserver::extendedReport(
                    1, {testserver::tellLineRecord(kTeller, kTellId,
                                                   m_pServer->chatCodec().encode("ARE YOU THERE"))}));
        EXPECT_TRUE(sendUntilOutput(tell, "autopilot: " + waitForTell + " reached"));
        EXPECT_EQ(finish(), 1) << m_Err;
        EXPECT_NE(m_Err.find(exit.logged), std::string::npos) << m_Err;
        expectOrderlyShutDown();
    }
}

struct XLoss {
    const char* name;
    bool serverEnds; // the X server ends, or the window is destroyed by another client
    int status;
    const char* logged;
};

TEST_F(EndRun, TheWindowOrTheXServerLostInTheWorldEndsTheClientInOrder) {
    for (const XLoss& loss :
         {XLoss{"window destroyed", false, ClientProcess::kNormalEnd, "destroyed by another client"},
          XLoss{"X server ended", true, 1, "win: the connection to the X server is lost\n"}}) {
        SCOPED_TRACE(loss.name);
        XvfbServer x;
        ASSERT_TRUE(x.start("800x600x24"));
        ASSERT_NO_FATAL_FAILURE(startServer());
        start(loginScript(kEndRunPassword) + "frames 5; report",
              {{"SDL_VIDEODRIVER", "x11"},
               {"DISPLAY", x.display()},
               {"DBUS_SESSION_BUS_ADDRESS", noSessionBus(s_Root)}});
        ASSERT_TRUE(waitForOutput("autopilot: report")) << fileText(s_Root / "client.err");
        if (loss.serverEnds) {
            x.stop();
        } else {
            std::string window;
            ASSERT_TRUE(x.xdotool("search --pid " + std::to_string(m_Client.pid()), &window));
            ASSERT_FALSE(window.empty());
            ASSERT_TRUE(x.xdotool("windowclose " + window));
        }
        EXPECT_EQ(finish(), loss.status) << m_Err;
        EXPECT_NE(m_Err.find(loss.logged), std::string::npos) << m_Err;
        expectOrderlyShutDown();
    }
}

} // namespace
