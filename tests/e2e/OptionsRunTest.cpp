// The option pages in the client program on a generated demo game directory, headless: a first run's
// autopilot opens the Options tab and its Video page, clicks the panel colours' "Next" and quits through
// the System tab's Quit; "config.ini" then holds the scheme, and a second run starts in it: its F4
// picture shows the news area in the scheme's panel colour.

#include "engine/JpegImage.h"

#include "ClientProcess.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The value buttons before the panel colours' "Next": four resolutions and the colour depth, five levels
// of five details, "Prev".
constexpr int kNextButton = 5 + 5 * 5 + 2;
// A patch of the news area (78, 100 to 520, 360 on the 800 x 600 screen) right of the news box.
constexpr int kPatchLeft = 490;
constexpr int kPatchTop = 320;
constexpr int kPatchSize = 20;
// JPEG's loss on a flat colour.
constexpr int kJpegTolerance = 12;
// The panel colour of the scheme after the start-up one.
constexpr uint32_t kSecondSchemePanel = 0xFFD7CCB3;

std::string readRunFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class OptionsRun : public ::testing::Test {
protected:
    void SetUp() override {
        m_Root = fs::temp_directory_path() / ("vr_e2e_options_" + std::to_string(getpid()));
        fs::remove_all(m_Root);
        fs::create_directories(m_Root);
        ASSERT_EQ(writeDemoGame(m_Root), 0) << readRunFile(m_Root / "demogen.err");
        // No server and no update host are needed before the log-in: a refused address ends the download.
        std::ofstream(m_Root / "game" / "connection.ini", std::ios::trunc)
            << "GameServer= 127.0.0.1\nUpdateHost= 127.0.0.1:1\n";
    }

    void TearDown() override { removeRunDirectory(m_Root, HasFailure()); }

    // Runs the client with the script; it must end normally. Its debug output.
    std::string runClient(const std::string& script) {
        ClientProcess client;
        client.start(VR_CLIENT_PATH, m_Root / "game", {buildLaunchToken()}, {{"VR_AUTOPILOT", script}},
                     m_Root / "client.out", m_Root / "client.err");
        const int status = client.wait(ClientProcess::kScriptedRunLimit);
        const std::string err = readRunFile(m_Root / "client.err");
        EXPECT_EQ(status, ClientProcess::kNormalEnd) << err;
        return err;
    }

    fs::path m_Root;
};

TEST_F(OptionsRun, ThePanelColourChosenOnTheVideoPageIsTheNextRunsScheme) {
    const std::string next = "click VideoSelectButton " + std::to_string(kNextButton);
    runClient("clock 33; wait-window Options 60000; frames 10; click Options; "
              "wait-window Video 60000; frames 15; click Video; "
              "wait-window VideoOptionsMainWnd 60000; frames 15; " +
              next +
              "; frames 10; click System; wait-window Quit 60000; frames 15; "
              "click Quit; frames 300; close");
    const std::string config = readRunFile(m_Root / "game" / "config.ini");
    EXPECT_NE(config.find("PanelColors= 1\r\n"), std::string::npos) << config;

    runClient("clock 33; frames 30; key F4; frames 5; close");
    std::vector<fs::path> shots;
    if (fs::exists(m_Root / "game" / "screenshots")) {
        for (const auto& entry : fs::directory_iterator(m_Root / "game" / "screenshots")) {
            shots.push_back(entry.path());
        }
    }
    ASSERT_EQ(shots.size(), 1u);
    uint8_t* rgb = nullptr;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(LoadJpegRgb(shots[0].c_str(), &rgb, &width, &height));
    const std::vector<uint8_t> pixels(rgb, rgb + static_cast<size_t>(width) * height * 3);
    delete[] rgb;
    ASSERT_EQ(width, 800);
    ASSERT_EQ(height, 600);
    const uint32_t panel = kSecondSchemePanel;
    int unlike = 0;
    // The rows are stored bottom first.
    for (int y = kPatchTop; y < kPatchTop + kPatchSize; ++y) {
        for (int x = kPatchLeft; x < kPatchLeft + kPatchSize; ++x) {
            const uint8_t* p = &pixels[(static_cast<size_t>(height - 1 - y) * width + x) * 3];
            const int expected[3] = {static_cast<int>((panel >> 16) & 0xFF),
                                     static_cast<int>((panel >> 8) & 0xFF), static_cast<int>(panel & 0xFF)};
            for (int c = 0; c < 3; ++c) {
                unlike += std::abs(p[c] - expected[c]) > kJpegTolerance ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(unlike, 0);
}

} // namespace
