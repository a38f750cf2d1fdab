// The client on the generated demo directory with the showcase on (VR_SHOWCASE=1), headless on the
// OpenGL back end: after a few seconds of the showcase's first rain, an F4 screenshot holds rain
// streaks below the horizon (the camera looks down on the stand-in player from above); and its creatures
// stand in the lower middle of the picture before and after a lost device.

#include "engine/JpegImage.h"

#include "ClientProcess.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kShowcaseScript = "frames 150; key F4; frames 5; close";

std::string readLogText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Columns of the picture's lower half that hold an unbroken vertical run of at least `run` bright,
// bluish pixels: a raindrop's streak (the fire and the smoke are not there yet, the sky is dusk blue).
int streakColumns(const std::vector<uint8_t>& rgb, int width, int height, int run) {
    int columns = 0;
    for (int x = 0; x < width; ++x) {
        int length = 0;
        int longest = 0;
        for (int y = height / 2; y < height; ++y) {
            const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            // Brighter than the dusk blue (blue 92) and not orange.
            const bool streak = p[2] > 115 && p[2] >= p[0];
            length = streak ? length + 1 : 0;
            longest = std::max(longest, length);
        }
        columns += longest >= run ? 1 : 0;
    }
    return columns;
}

// Pixels of the picture's lower middle in the creatures' warm colours (skin, leather): red or green
// clearly above blue, which neither the dusk sky nor the rain has. The rows are stored bottom first.
int warmPixels(const std::vector<uint8_t>& rgb, int width, int height) {
    int count = 0;
    for (int y = 0; y < height / 2; ++y) {
        for (int x = width / 4; x < 3 * width / 4; ++x) {
            const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            count += std::max(p[0], p[1]) > p[2] + 25 ? 1 : 0;
        }
    }
    return count;
}

// The game directory that demogen writes under the root.
void writeDemo(const fs::path& root) {
    ClientProcess demogen;
    demogen.start(DEMOGEN_PATH, fs::temp_directory_path(), {(root / "game").string(), "--no-mp3"}, {},
                  root / "demogen.out", root / "demogen.err");
    ASSERT_EQ(demogen.wait(std::chrono::seconds(60)), 0) << readLogText(root / "demogen.err");
}

} // namespace

TEST(ShowcaseRun, RainFallsBeforeTheCamera) {
    const fs::path root = fs::temp_directory_path() / ("vr_e2e_showcase_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    writeDemo(root);
    ClientProcess client;
    client.start(VR_CLIENT_PATH, root / "game", {buildLaunchToken()},
                 {{"VR_AUTOPILOT", kShowcaseScript}, {"VR_SHOWCASE", "1"}}, root / "client.out",
                 root / "client.err");
    const int status = client.wait(std::chrono::seconds(120));
    const std::string err = readLogText(root / "client.err");
    EXPECT_EQ(status, 1) << err;

    std::vector<fs::path> shots;
    for (const auto& entry : fs::directory_iterator(root / "game" / "screenshots")) {
        shots.push_back(entry.path());
    }
    ASSERT_EQ(shots.size(), 1u) << err;
    uint8_t* rgb = nullptr;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(LoadJpegRgb(shots[0].c_str(), &rgb, &width, &height));
    const std::vector<uint8_t> pixels(rgb, rgb + static_cast<size_t>(width) * height * 3);
    delete[] rgb;
    EXPECT_GE(streakColumns(pixels, width, height, height / 30), 3);
    fs::remove_all(root);
}

TEST(ShowcaseRun, CreaturesStandBeforeTheCameraThroughADeviceLoss) {
    const fs::path root = fs::temp_directory_path() / ("vr_e2e_creatures_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    writeDemo(root);
    ClientProcess client;
    client.start(VR_CLIENT_PATH, root / "game", {buildLaunchToken()},
                 {{"VR_AUTOPILOT", "frames 90; key F4; frames 5; lose-device; frames 10; regain-device; "
                                   "frames 30; wait 1100; key F4; frames 5; close"},
                  {"VR_SHOWCASE", "1"}},
                 root / "client.out", root / "client.err");
    const int status = client.wait(std::chrono::seconds(120));
    const std::string err = readLogText(root / "client.err");
    EXPECT_EQ(status, 1) << err;
    EXPECT_EQ(err.find("HRESULT failed"), std::string::npos);
    EXPECT_NE(err.find("Recreating VBs for hirudon.msh...DONE"), std::string::npos);
    std::vector<fs::path> shots;
    for (const auto& entry : fs::directory_iterator(root / "game" / "screenshots")) {
        shots.push_back(entry.path());
    }
    ASSERT_EQ(shots.size(), 2u) << err;
    std::sort(shots.begin(), shots.end());
    int areas[2] = {};
    for (size_t i = 0; i < 2; ++i) {
        uint8_t* rgb = nullptr;
        int width = 0;
        int height = 0;
        ASSERT_TRUE(LoadJpegRgb(shots[i].c_str(), &rgb, &width, &height));
        const std::vector<uint8_t> pixels(rgb, rgb + static_cast<size_t>(width) * height * 3);
        delete[] rgb;
        areas[i] = warmPixels(pixels, width, height);
    }
    EXPECT_GT(areas[0], 1000);
    EXPECT_GT(areas[1], 1000);
    EXPECT_LT(areas[0], 3 * areas[1]);
    EXPECT_LT(areas[1], 3 * areas[0]);
    fs::remove_all(root);
}
