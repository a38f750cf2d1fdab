// The client program on a generated demo game directory, headless on the OpenGL back end, driven by
// its autopilot: frames, one device loss and restore, an F4 screenshot and the window's close; then
// the exit status, the start-up log, the screenshot and the debug log are checked. The test server's
// HTTP responder beside it serves the update text.

#include "engine/JpegImage.h"
#include "tests/support/LoopbackBlocks.h"
#include "tools/testserver/HttpResponder.h"

#include "ClientProcess.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <numeric>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kUpdateText = "News of the end-to-end run.\n";

constexpr const char* kDemoScript =
    "frames 30; lose-device; frames 10; regain-device; frames 30; key F4; frames 10; "
    "close";

// The start-up log of a run that started with sound and was closed, step by step as the client writes
// it: every step of the start-up in its order (the larger steps with their own lines), then the
// shut-down.
const char* const kStartupLog[] = {
    "Game initialization\n",
    "Initializing game archives\n",
    "Initalizing sound system ...\n",
    "Initializing graphics system ...\n",
    "\t. Direct3D\n",
    "\t. Videocard vendor\n",
    "\t. Direct3D rendering device\n",
    "\tDone!\n",
    "Initializing start graphics thread ...\n",
    "Initializing ambient music system ...\n",
    "Starting home server data receiver thread ...\n",
    "Initializing world ...\n",
    "\t. loading map\n",
    "\t. loading shops\n",
    "\t. loading spheres\n",
    "\t. loading holograms\n",
    "\tDone\n",
    "Initializing locals ...\n",
    "\t. atmospherics\n",
    "\t. dynamic fog map\n",
    "\t. particles\n",
    "\t. projective shadows\n",
    "\t\tShadows\n",
    "\t\t. circle texture\n",
    "\t\t. state-blocks\n",
    "\t\t. projective texture rt\n",
    "\t\t. projective texture ds\n",
    "\t\t. done!\n",
    "\t. player selection\n",
    "\tDone !\n",
    "Initializing logic ...\n",
    "\t. constructing\n",
    "\t. acquiring\n",
    "\tDone !\n",
    "Initializing plants system ...\n",
    "Initializing players appearance ...\n",
    "Initializing user-interface system ...\n",
    "Stopping start graphics threads ...\n",
    "Initialization succeeded !!! Ready to play !!!",
    // The shadows' render target made again after each reset of the device: into the configured mode,
    // then after the autopilot's loss.
    "\t\t. state-blocks\n",
    "\t\t. projective texture rt\n",
    "\t\t. projective texture ds\n",
    "\t\t. done!\n",
    "\t\t. state-blocks\n",
    "\t\t. projective texture rt\n",
    "\t\t. projective texture ds\n",
    "\t\t. done!\n",
    "Exiting game:\n",
    "Closing ambient music system\n",
    "Closing sounds system\n",
    "Closing archive (1)\n",
    "Closing user-interface system\n",
    "Closing font manager\n",
    "Closing texture manager system\n",
    "Closing archive (2)\n",
    "Closing plants system\n",
    "Closing logic\n",
    "Closing locals\n",
    "Closing world\n",
    "Closing direct-x\n",
};

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The display mode the device had last ("resolution: WxH" of the wrapper's mode blocks).
bool lastResolution(const std::string& log, int& width, int& height) {
    const std::regex pattern("resolution: ([0-9]+)x([0-9]+)");
    bool found = false;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), pattern); it != std::sregex_iterator();
         ++it) {
        width = std::stoi((*it)[1]);
        height = std::stoi((*it)[2]);
        found = true;
    }
    return found;
}

class DemoRun : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_Root = fs::temp_directory_path() / ("vr_e2e_demo_" + std::to_string(getpid()));
        fs::remove_all(s_Root);
        fs::create_directories(s_Root);
        s_DemogenStatus = writeDemoGame(s_Root);
        if (s_DemogenStatus != 0) {
            return;
        }
        // The update host: the responder on a free port of this program's own loopback block.
        s_Http = std::make_unique<testserver::HttpResponder>(
            loopback::address(loopback::blockOf("test_e2e_client"), 1));
        s_Http->setText(kUpdateText);
        s_HttpStarted = s_Http->start();
        std::ofstream(s_Root / "game" / "connection.ini", std::ios::trunc)
            << "GameServer= 127.0.0.1\nUpdateHost= " << s_Http->hostAndPort() << "\n";
        ClientProcess client;
        client.start(VR_CLIENT_PATH, s_Root / "game", {buildLaunchToken()}, {{"VR_AUTOPILOT", kDemoScript}},
                     s_Root / "client.out", s_Root / "client.err");
        // Generous for sanitizer builds on a busy machine; a hang is killed and fails the run.
        s_ClientStatus = client.wait(ClientProcess::kScriptedRunLimit);
        s_Err = readText(s_Root / "client.err");
    }
    static void TearDownTestSuite() {
        s_Http.reset();
        removeRunDirectory(s_Root, currentSuiteFailed());
    }

    void SetUp() override {
        ASSERT_EQ(s_DemogenStatus, 0) << readText(s_Root / "demogen.err");
        ASSERT_TRUE(s_HttpStarted);
        ASSERT_NE(s_ClientStatus, ClientProcess::kTimedOut) << "the client did not end in time\n" << s_Err;
    }

    static inline fs::path s_Root;
    static inline int s_DemogenStatus = -1;
    static inline int s_ClientStatus = -1;
    static inline std::string s_Err;
    static inline std::unique_ptr<testserver::HttpResponder> s_Http;
    static inline bool s_HttpStarted = false;
};

TEST_F(DemoRun, EndsNormallyAfterTheWindowIsClosed) {
    // The program's status after the message loop ended normally.
    EXPECT_EQ(s_ClientStatus, ClientProcess::kNormalEnd) << s_Err;
}

TEST_F(DemoRun, StartUpDownloadsTheUpdateTextFromTheUpdateHost) {
    const std::string size =
        "HTTP: downloading file of size " + std::to_string(std::strlen(kUpdateText)) + " ...\n";
    const size_t start = s_Err.find("HTTP: startDownload ...\n");
    ASSERT_NE(start, std::string::npos) << s_Err;
    const size_t sized = s_Err.find(size, start);
    ASSERT_NE(sized, std::string::npos) << s_Err;
    EXPECT_NE(s_Err.find("HTTP: download complete !\n", sized), std::string::npos) << s_Err;
    const std::vector<std::string> requests = s_Http->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].rfind("GET /update/info.txt HTTP/1.1\r\n", 0), 0u) << requests[0];
}

TEST_F(DemoRun, TheInterfaceLoadsItsScreensAndTheMousePointer) {
    // One line per screen module that is not built yet, each naming its layout; the computer screen,
    // the medic panel, the inventory, the attack skills bar and the skills lists, the top bar, the party
    // panel, the main menu, the log-in window, the chat panel, the main panel, the equipment page, the
    // trade page, the statistics pages, the arena panel and the shop and tavern pages are built and load
    // their layouts from the demo archive (the missions page and the statistics switch have none).
    const std::string skipped = " is not built yet: skipped\n";
    int count = 0;
    for (size_t at = s_Err.find(skipped); at != std::string::npos; at = s_Err.find(skipped, at + 1)) {
        ++count;
    }
    EXPECT_EQ(count, 0) << s_Err;
    for (const char* file :
         {"ui\\computer.ui", "ui\\medic.ui", "ui\\inventory.ui", "ui\\dings.ui", "ui\\skillslists.ui",
          "ui\\toppierdolnik.ui", "ui\\party.ui", "ui\\options.ui", "ui\\loginwindow.ui", "ui\\chat.ui",
          "ui\\statsbase.ui", "ui\\statsprotection.ui", "ui\\arena.ui", "ui\\mainpanel.ui",
          "ui\\equipment.ui", "ui\\trade.ui", "ui\\shopwindow.ui", "ui\\tavern.ui"}) {
        EXPECT_EQ(s_Err.find(std::string("(") + file + ")" + skipped), std::string::npos) << file;
        EXPECT_EQ(s_Err.find(std::string("Failed while opening file ") + file), std::string::npos) << file;
    }
    EXPECT_EQ(s_Err.find("module: layout entry"), std::string::npos) << s_Err;
    EXPECT_EQ(s_Err.find("Computer screen: no "), std::string::npos) << s_Err;
    // The demo's pointer layout ends with its cursor.
    EXPECT_NE(s_Err.find("Loading interface... "), std::string::npos) << s_Err;
    EXPECT_EQ(s_Err.find("ui\\mouseptr.ui ends with no cursor window"), std::string::npos) << s_Err;
    EXPECT_EQ(s_Err.find("Failed while opening file ui\\mouseptr.ui"), std::string::npos) << s_Err;
}

TEST_F(DemoRun, StartupLogFollowsTheStartUpAndShutDownOrder) {
    std::string expected;
    for (const char* line : kStartupLog) {
        expected += line;
    }
    EXPECT_EQ(readText(s_Root / "game" / "startup.log"), expected);
}

TEST_F(DemoRun, DeviceLossReleasesAndRestoresTheDevice) {
    // After the autopilot's loss Present reports it; after the device can be reset again, the device is
    // reset (a new mode block), which succeeds only when nothing is left in the default pool.
    const size_t lose = s_Err.find("autopilot: lose-device\n");
    ASSERT_NE(lose, std::string::npos) << s_Err;
    const size_t lost = s_Err.find("D3DERR_DEVICELOST\n", lose);
    const size_t regain = s_Err.find("autopilot: regain-device\n", lose);
    ASSERT_NE(lost, std::string::npos) << s_Err;
    ASSERT_NE(regain, std::string::npos) << s_Err;
    EXPECT_LT(lost, regain) << s_Err;
    EXPECT_NE(s_Err.find("D3DWrapper::ChangeCurrentMode:\n", regain), std::string::npos) << s_Err;
    EXPECT_EQ(s_Err.find("default-pool objects still held"), std::string::npos) << s_Err;
    // The frames went on to the screenshot and the close.
    EXPECT_NE(s_Err.find("autopilot: close\n", regain), std::string::npos) << s_Err;
}

TEST_F(DemoRun, F4WritesAScreenshotOfTheBackBuffer) {
    std::vector<fs::path> shots;
    for (const auto& entry : fs::directory_iterator(s_Root / "game" / "screenshots")) {
        shots.push_back(entry.path());
    }
    ASSERT_EQ(shots.size(), 1u) << s_Err;
    const std::string name = shots[0].filename().string();
    EXPECT_TRUE(std::regex_match(name, std::regex("[0-9]{2}_[0-9]{2}_[0-9]{2}_[0-9]{2}_[0-9]{2}\\.jpg")))
        << name;

    uint8_t* rgb = nullptr;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(LoadJpegRgb(shots[0].c_str(), &rgb, &width, &height));
    std::vector<uint8_t> pixels(rgb, rgb + static_cast<size_t>(width) * height * 3);
    delete[] rgb;
    int modeWidth = 0;
    int modeHeight = 0;
    ASSERT_TRUE(lastResolution(s_Err, modeWidth, modeHeight)) << s_Err;
    EXPECT_EQ(width, modeWidth);
    EXPECT_EQ(height, modeHeight);
    // The log-in background was drawn: the picture is not one cleared colour.
    const auto [darkest, brightest] = std::minmax_element(pixels.begin(), pixels.end());
    EXPECT_GT(*brightest - *darkest, 40);
}

} // namespace
