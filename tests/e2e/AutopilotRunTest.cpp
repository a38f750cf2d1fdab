// The autopilot's commands that read the running client, each on a small script against the client
// program on a generated demo game directory (headless, OpenGL back end): wait-text on the news the
// update host serves and on the typed log-in fields, one that runs out; screenshot's TGA, one that
// cannot be written; report's lines, with the sounds started since the last report; hold's key held
// for its frames while the player walks in the world.

#include "engine/InputStep.h"
#include "engine/TgaImage.h"
#include "tests/support/LoginServer.h"
#include "tools/testserver/HttpResponder.h"

#include "ClientProcess.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kProgram = "test_e2e_autopilot";
constexpr const char* kNews = "News of the autopilot run.";
constexpr const char* kPassword = "pa55phrase";
// The autopilot's script failed.
constexpr int kScriptFailed = 3;

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of the text that begin with the prefix, in order.
std::vector<std::string> linesStarting(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

class AutopilotRun : public testing::Test {
protected:
    // One demo game directory for the program's runs, with the update host serving the news.
    static void SetUpTestSuite() {
        s_Root = fs::temp_directory_path() / ("vr_e2e_autopilot_" + std::to_string(getpid()));
        fs::remove_all(s_Root);
        fs::create_directories(s_Root);
        s_DemogenStatus = writeDemoGame(s_Root);
        s_Http =
            std::make_unique<testserver::HttpResponder>(loopback::address(loopback::blockOf(kProgram), 1));
        s_Http->setText(std::string(kNews) + "\n");
        s_HttpStarted = s_Http->start();
    }
    static void TearDownTestSuite() {
        s_Http.reset();
        removeRunDirectory(s_Root, currentSuiteFailed());
    }

    void SetUp() override {
        ASSERT_EQ(s_DemogenStatus, 0) << readText(s_Root / "demogen.err");
        ASSERT_TRUE(s_HttpStarted);
        writeConnection("127.0.0.1");
    }
    void TearDown() override {
        if (m_pServer) {
            m_pServer->stop();
        }
    }

    static void writeConnection(const std::string& gameServer) {
        std::ofstream(s_Root / "game" / "connection.ini", std::ios::trunc)
            << "GameServer= " << gameServer << "\nUpdateHost= " << s_Http->hostAndPort() << "\n";
    }

    // Scenario "basic" on the block's second address on, named in "connection.ini" beside the news.
    void startGameServer() {
        m_pServer = startLoginServer(kProgram, 2, s_Root / "words", s_Root / "server.ini");
        ASSERT_NE(m_pServer, nullptr);
        const std::string named = readText(s_Root / "server.ini");
        writeConnection(named.substr(named.find(' ') + 1, named.find('\n') - named.find(' ') - 1));
    }

    // Runs the client with the script (and the environment); its standard output and error are kept.
    void runClient(const std::string& script, int exitStatus,
                   std::vector<std::pair<std::string, std::string>> environment = {}) {
        environment.emplace_back("VR_AUTOPILOT", script);
        ClientProcess client;
        client.start(VR_CLIENT_PATH, s_Root / "game", {buildLaunchToken()}, environment,
                     s_Root / "client.out", s_Root / "client.err");
        const int status = client.wait(ClientProcess::kScriptedRunLimit);
        m_Out = readText(s_Root / "client.out");
        m_Err = readText(s_Root / "client.err");
        EXPECT_EQ(status, exitStatus) << m_Err;
    }

    static inline fs::path s_Root;
    static inline int s_DemogenStatus = -1;
    static inline std::unique_ptr<testserver::HttpResponder> s_Http;
    static inline bool s_HttpStarted = false;
    std::unique_ptr<testserver::TestServer> m_pServer;
    std::string m_Out;
    std::string m_Err;
};

// The menu as it opens: the news the update host sent in its box (which the first tab hides).
const std::string kNewsShown =
    std::string("clock 33; wait-window Connect 120000; wait-text NewsEditBox \"") + kNews + "\" 120000; ";
// The menu's way to the log-in window, as a player clicks it.
const std::string kToTheLogInWindow = "frames 10; click Connect; wait-window LogIn 120000; frames 15; "
                                      "click LogIn; wait-window LoginBox 120000; frames 10; ";

// Each wait-text ends once its window shows the text: the news the update host sent, the typed name,
// the password as the '*'s its box shows (the password itself appears in no output). The report's
// lines tell the log-in state, the menu's root among the shown windows and the music.
TEST_F(AutopilotRun, WaitTextEndsOnceTheWindowShowsTheText) {
    const std::string stars(std::string(kPassword).size(), '*');
    runClient(kNewsShown + kToTheLogInWindow + "type \"demo\"; " +
                  "wait-text LoginBox \"demo\" 120000; key Tab; frames 2; type \"" + kPassword + "\"; " +
                  "wait-text PasswordBox \"" + stars + "\" 120000; report; close",
              ClientProcess::kNormalEnd);
    for (const std::string& reached :
         {"autopilot: wait-text NewsEditBox \"" + std::string(kNews) + "\" 120000 reached\n",
          std::string("autopilot: wait-text LoginBox \"demo\" 120000 reached\n")}) {
        EXPECT_NE(m_Err.find(reached), std::string::npos) << reached << m_Err;
    }
    EXPECT_NE(m_Err.find("autopilot: wait-text PasswordBox \"" + stars + "\" 120000 reached\n"),
              std::string::npos)
        << m_Err;
    EXPECT_EQ(m_Err.find(kPassword), std::string::npos);
    EXPECT_EQ(m_Out.find(kPassword), std::string::npos);
    const std::vector<std::string> report = linesStarting(m_Out, "autopilot: report ");
    ASSERT_EQ(report.size(), 4u) << m_Out;
    EXPECT_EQ(report[0], "autopilot: report state: 0, sub-state: 2");
    EXPECT_EQ(report[1].rfind("autopilot: report windows: ", 0), 0u);
    EXPECT_NE(report[1].find(" \"OptionsRoot\""), std::string::npos) << report[1];
    EXPECT_EQ(report[2].rfind("autopilot: report sounds: ", 0), 0u);
    // The demo's music object without tracks (--no-mp3): the ambient music, no track.
    EXPECT_EQ(report[3], "autopilot: report music: ambient none");
}

// A wait-text that runs out ends the run: the failure line names the command and nothing after it runs.
TEST_F(AutopilotRun, AWaitTextThatRunsOutEndsTheRunWithStatusThree) {
    runClient(
        "clock 33; wait-window Connect 120000; wait-text NewsEditBox \"no such news\" 500; report; close",
        kScriptFailed);
    EXPECT_NE(m_Err.find("autopilot: FAILED wait-text NewsEditBox \"no such news\" 500\n"), std::string::npos)
        << m_Err;
    EXPECT_TRUE(linesStarting(m_Out, "autopilot: report ").empty()) << m_Out;
}

// The player logic sends its state every 3 seconds of game time, also before the log-in, which settles a
// wait: with the clock stepped by 1 ms a frame those seconds take 3,000 frames, which no machine draws
// within the wait's 500 ms, so the wait runs out and ends the run (at 33 ms a frame, 91 frames, which a
// fast machine drew in time, and the run ended normally).
TEST_F(AutopilotRun, AWaitSettledThatRunsOutEndsTheRunWithStatusThree) {
    runClient("clock 33; wait-window Connect 120000; clock 1; wait-settled 500; report; close",
              kScriptFailed);
    EXPECT_NE(m_Err.find("autopilot: FAILED wait-settled 500\n"), std::string::npos) << m_Err;
    EXPECT_TRUE(linesStarting(m_Out, "autopilot: report ").empty()) << m_Out;
}

// Before the log-in there is no player and no world: a wait-ready, a wait-creature or a wait-pile runs
// out and ends the run; the wait for the player says what held it back (the player the log-in has not
// placed yet).
TEST_F(AutopilotRun, AWaitForTheWorldBeforeTheLogInRunsOutWithStatusThree) {
    const struct {
        const char* wait;
        const char* heldBack;
    } waits[] = {
        {"wait-ready 1120 500", "autopilot: wait-ready 1120 500 was held back last because "},
        {"wait-creature 5004 500", nullptr},
        {"wait-pile 6014 500", nullptr},
    };
    for (const auto& wait : waits) {
        SCOPED_TRACE(wait.wait);
        runClient(std::string("clock 33; wait-window Connect 120000; ") + wait.wait + "; report; close",
                  kScriptFailed);
        EXPECT_NE(m_Err.find(std::string("autopilot: FAILED ") + wait.wait + "\n"), std::string::npos)
            << m_Err;
        EXPECT_EQ(m_Err.find("held back") != std::string::npos, wait.heldBack != nullptr) << m_Err;
        if (wait.heldBack) {
            EXPECT_NE(m_Err.find(wait.heldBack), std::string::npos) << m_Err;
        }
        EXPECT_TRUE(linesStarting(m_Out, "autopilot: report ").empty()) << m_Out;
    }
}

// The screenshot is the menu as drawn: the display's size, rows top-down, the news area a flat panel
// colour below the news over the patterned background; written twice with no frame between, the files
// are the same.
TEST_F(AutopilotRun, AScreenshotIsTheBackBufferAsATga) {
    runClient(kNewsShown + "frames 20; screenshot menu.tga; screenshot again.tga; close",
              ClientProcess::kNormalEnd);
    const fs::path shot = s_Root / "game" / "menu.tga";
    TgaImage image{};
    ASSERT_TRUE(readTgaFile(shot.c_str(), &image)) << m_Err;
    const std::unique_ptr<uint8_t[]> pixels(image.pixels);
    ASSERT_EQ(image.width, 800);
    ASSERT_EQ(image.height, 600);
    ASSERT_EQ(image.bitsPerPixel, 24);
    EXPECT_EQ(readText(shot).at(17), 0x20) << "rows top-down";
    EXPECT_EQ(readText(shot), readText(s_Root / "game" / "again.tga"));
    const auto colour = [&](int x, int y) {
        const uint8_t* bgr = image.pixels + (static_cast<size_t>(y) * 800 + x) * 3;
        return static_cast<uint32_t>(bgr[2]) << 16 | static_cast<uint32_t>(bgr[1]) << 8 | bgr[0];
    };
    // The news area (78, 100, 442 x 260 in the layout) below the news text: one colour, near the first
    // scheme's panel colour 7CA070.
    const uint32_t panel = colour(300, 340);
    for (const auto& [x, y] : {std::pair{82, 340}, std::pair{515, 340}, std::pair{300, 355}}) {
        EXPECT_EQ(colour(x, y), panel) << x << ", " << y;
    }
    for (int shift : {16, 8, 0}) {
        EXPECT_NEAR(static_cast<int>(panel >> shift & 0xFF), static_cast<int>(0x7CA070u >> shift & 0xFF), 8)
            << std::hex << panel;
    }
    // The background around the menu is patterned: more than a few colours in its bottom rows.
    std::vector<uint32_t> background;
    for (int y = 500; y < 600; ++y) {
        for (int x = 0; x < 800; x += 7) {
            background.push_back(colour(x, y));
        }
    }
    std::sort(background.begin(), background.end());
    EXPECT_GT(std::unique(background.begin(), background.end()) - background.begin(), 20);
}

TEST_F(AutopilotRun, AScreenshotThatCannotBeWrittenEndsTheRunWithStatusThree) {
    runClient("clock 33; frames 5; screenshot no/such/folder/shot.tga; report; close", kScriptFailed);
    EXPECT_NE(m_Err.find("autopilot: FAILED screenshot no/such/folder/shot.tga\n"), std::string::npos)
        << m_Err;
    EXPECT_FALSE(fs::exists(s_Root / "game" / "no"));
    EXPECT_TRUE(linesStarting(m_Out, "autopilot: report ").empty()) << m_Out;
}

// A report tells the sounds started since the last one: the showcase's rain loop, started once the
// weather turns to rain, appears in the report after it and not in the next.
TEST_F(AutopilotRun, AReportTellsTheSoundsStartedSinceTheLastReport) {
    runClient("clock 33; seed 5; weather 3; frames 40; report; frames 40; report; close",
              ClientProcess::kNormalEnd, {{"VR_SHOWCASE", "1"}});
    const std::vector<std::string> sounds = linesStarting(m_Out, "autopilot: report sounds: ");
    ASSERT_EQ(sounds.size(), 2u) << m_Out;
    EXPECT_NE(sounds[0].find("\"env\\ambient-rain_"), std::string::npos) << sounds[0];
    EXPECT_NE(sounds[0].find("_loop.wav\" x1"), std::string::npos) << sounds[0];
    EXPECT_EQ(sounds[1].find("ambient-rain_"), std::string::npos) << sounds[1];
}

// In the world a held key keeps the player walking: its walk goes to the server again each second it
// lasts, where one press sends it once.
TEST_F(AutopilotRun, AHeldKeyKeepsThePlayerWalkingForItsFrames) {
    ASSERT_NO_FATAL_FAILURE(startGameServer());
    runClient(loginScript("demo") + "frames 30; hold Up 75; frames 30; close", ClientProcess::kNormalEnd);
    m_pServer->stop();
    const std::string walk = "<- value " + std::to_string(kStepWalkForward) + " ";
    int walks = 0;
    for (const std::string& line : m_pServer->logLines()) {
        walks += line.rfind(walk, 0) == 0 ? 1 : 0;
    }
    EXPECT_GE(walks, 2) << m_Err;
    EXPECT_NE(m_Err.find("autopilot: hold\n"), std::string::npos);
}

} // namespace
