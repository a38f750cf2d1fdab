// The client on the generated demo directory with the showcase on (VR_SHOWCASE=1), headless on the
// OpenGL back end: a few seconds into heavy rain (the autopilot's weather state 3), an F4 screenshot
// holds rain streaks beside the creatures (without rain, none is found there); its creatures
// stand in the lower middle of the picture before and after a lost device; the terrain is drawn under
// the stand-in and comes back after a device loss; midnight is darker than noon; K shows the town's
// kiosks with their red roofs. Every script steps the
// process clock by a fixed time a frame, so that each picture shows the showcase's timed turns (the
// effects from the 8th second, the creatures' steps) at the same moment on a fast machine and on a slow
// one, and fixes the random numbers, whose seed is otherwise the time of day: how many of the rain's
// drops fall close enough to the camera to cross the picture depends on them (from 5 to 170 of the
// counted columns over the first dozen seeds).

#include "engine/JpegImage.h"

#include "ClientProcess.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// 4.8 seconds of heavy rain at 60 frames a second: the drops fall from an emitter that emits on each frame.
constexpr const char* kShowcaseScript = "clock 16; seed 1; weather 3; frames 300; key F4; frames 5; close";
// Noon, then midnight, at the same place.
constexpr const char* kDayNightScript =
    "clock 16; seed 1; view 400 200 0; time 12 0; frames 120; key F4; frames 5; "
    "wait 1100; time 0 0; frames 60; key F4; frames 5; close";
// The stand-in on the plain hills south of the map's middle, looking north; a picture before and one
// after a device loss, both before the effects begin in front of the camera. The camera settles behind
// the stand-in before each picture, and the pictures, named by the second, lie more than a second apart.
constexpr const char* kTerrainScript =
    "clock 16; seed 1; view 400 200 0; frames 150; key F4; frames 5; lose-device; frames 10; "
    "regain-device; frames 150; wait 1100; key F4; frames 5; close";

// K takes the stand-in east of the town, looking west over its four kiosks.
constexpr const char* kKioskScript = "clock 16; frames 10; key K; frames 60; key F4; frames 5; close";

std::string readLogText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A raindrop's streak at (x, y): bluish and, being thin, bluer by kStreakContrast than the picture
// kStreakSide pixels to its left and to its right. The ground, the sky and the creatures' wide bodies are
// not.
constexpr int kStreakSide = 8;
constexpr int kStreakContrast = 15;
bool streakPixel(const std::vector<uint8_t>& rgb, int width, int x, int y) {
    const auto at = [&](int column) { return &rgb[(static_cast<size_t>(y) * width + column) * 3]; };
    const uint8_t* p = at(x);
    return p[2] > p[0] && p[2] >= at(x - kStreakSide)[2] + kStreakContrast &&
           p[2] >= at(x + kStreakSide)[2] + kStreakContrast;
}

// Columns of the picture that hold an unbroken vertical run of at least `run` streak pixels; the middle
// half of the columns, where the creatures stand (the sword is thin and bright), is left out. Only the
// drops that fall close to the camera reach far into the picture's lower half: the whole height counts.
int streakColumns(const std::vector<uint8_t>& rgb, int width, int height, int run) {
    int columns = 0;
    for (int x = kStreakSide; x < width - kStreakSide; ++x) {
        if (x >= width / 4 && x < 3 * width / 4) {
            continue;
        }
        int length = 0;
        int longest = 0;
        for (int y = 0; y < height; ++y) {
            length = streakPixel(rgb, width, x, y) ? length + 1 : 0;
            longest = std::max(longest, length);
        }
        columns += longest >= run ? 1 : 0;
    }
    return columns;
}

// Pixels of the picture's lower middle in the creatures' warm colours (skin, hair, leather): red clearly
// above blue and not far below green, which neither the dusk sky, the rain nor the grass under them
// has. The rows are stored bottom first.
int warmPixels(const std::vector<uint8_t>& rgb, int width, int height) {
    int count = 0;
    for (int y = 0; y < height / 2; ++y) {
        for (int x = width / 4; x < 3 * width / 4; ++x) {
            const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            count += p[0] > p[2] + 25 && p[0] + 20 >= p[1] ? 1 : 0;
        }
    }
    return count;
}

// Pixels of the picture's upper 40 percent (above the creatures' heads) in the kiosks' roof red: red
// well above green and blue, which neither the sky, the fog nor the ground has. The rows are stored
// bottom first.
int roofPixels(const std::vector<uint8_t>& rgb, int width, int height) {
    int count = 0;
    for (int y = height - height * 2 / 5; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            count += p[0] >= 100 && p[0] > p[1] + 50 && p[0] > p[2] + 60 ? 1 : 0;
        }
    }
    return count;
}

// Replaces the value of a "config.ini" key ("Weather= ") in the game directory under the root.
void setConfigValue(const fs::path& root, const std::string& key, const std::string& value) {
    const fs::path path = root / "game" / "config.ini";
    std::string text = readLogText(path);
    const size_t at = text.find(key);
    ASSERT_NE(at, std::string::npos) << key;
    const size_t end = text.find_first_of("\r\n", at);
    text.replace(at + key.size(), end - at - key.size(), value);
    std::ofstream(path, std::ios::binary) << text;
}

// The game directory that demogen writes under the root.
void writeDemo(const fs::path& root) {
    ClientProcess demogen;
    demogen.start(DEMOGEN_PATH, fs::temp_directory_path(), {(root / "game").string(), "--no-mp3"}, {},
                  root / "demogen.out", root / "demogen.err");
    ASSERT_EQ(demogen.wait(std::chrono::seconds(60)), 0) << readLogText(root / "demogen.err");
}

// The lower half's pixels in the ground's hues (green, brown or grey, not black: blue at most a little
// stronger than red or green), out of all of them; the dusk-blue background and the rain are not.
double groundShare(const std::vector<uint8_t>& rgb, int width, int height) {
    size_t ground = 0;
    size_t all = 0;
    // The picture's rows are stored bottom-up: its lower half comes first.
    for (int y = 0; y < height / 2; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            const int strongest = std::max(p[0], p[1]);
            ground += strongest > 16 && p[2] <= strongest + 12 ? 1 : 0;
            ++all;
        }
    }
    return static_cast<double>(ground) / static_cast<double>(all);
}

// The darkest tenth of each channel over a 32 x 32 block: the ground there, even where raindrops
// (which only brighten) cross the block.
std::array<int, 3> blockGround(const std::vector<uint8_t>& rgb, int width, int bx, int by, int block) {
    std::array<int, 3> ground{};
    std::vector<uint8_t> values;
    for (int c = 0; c < 3; ++c) {
        values.clear();
        for (int y = by; y < by + block; ++y) {
            for (int x = bx; x < bx + block; ++x) {
                values.push_back(rgb[(static_cast<size_t>(y) * width + x) * 3 + c]);
            }
        }
        std::nth_element(values.begin(), values.begin() + values.size() / 10, values.end());
        ground[c] = values[values.size() / 10];
    }
    return ground;
}

// The share of 32 x 32 blocks of the lower half whose ground colours differ by at most `tolerance` in
// every channel.
double sameShare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width, int height,
                 int tolerance) {
    constexpr int kBlock = 32;
    size_t same = 0;
    size_t all = 0;
    for (int by = 0; by + kBlock <= height / 2; by += kBlock) {
        for (int bx = 0; bx + kBlock <= width; bx += kBlock) {
            const std::array<int, 3> first = blockGround(a, width, bx, by, kBlock);
            const std::array<int, 3> second = blockGround(b, width, bx, by, kBlock);
            bool close = true;
            for (int c = 0; c < 3; ++c) {
                close = close && std::abs(first[c] - second[c]) <= tolerance;
            }
            same += close ? 1 : 0;
            ++all;
        }
    }
    return static_cast<double>(same) / static_cast<double>(all);
}

std::vector<uint8_t> loadPicture(const fs::path& path, int& width, int& height) {
    uint8_t* rgb = nullptr;
    if (!LoadJpegRgb(path.c_str(), &rgb, &width, &height)) {
        return {};
    }
    std::vector<uint8_t> pixels(rgb, rgb + static_cast<size_t>(width) * height * 3);
    delete[] rgb;
    return pixels;
}

} // namespace

TEST(ShowcaseRun, RainFallsBeforeTheCamera) {
    const fs::path root = fs::temp_directory_path() / ("vr_e2e_showcase_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    writeDemo(root);
    // Weather detail 3: the rain's 200 drops fall within 30 units of the stand-in (detail 4 spreads them
    // over 50, and the few near the camera vary with the random numbers).
    setConfigValue(root, "Weather= ", "3");
    ClientProcess client;
    client.start(VR_CLIENT_PATH, root / "game", {buildLaunchToken()},
                 {{"VR_AUTOPILOT", kShowcaseScript}, {"VR_SHOWCASE", "1"}}, root / "client.out",
                 root / "client.err");
    const int status = client.wait(ClientProcess::kScriptedRunLimit);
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
    EXPECT_GE(streakColumns(pixels, width, height, height / 30), 10);
    fs::remove_all(root);
}

TEST(ShowcaseRun, CreaturesStandBeforeTheCameraThroughADeviceLoss) {
    const fs::path root = fs::temp_directory_path() / ("vr_e2e_creatures_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    writeDemo(root);
    ClientProcess client;
    client.start(VR_CLIENT_PATH, root / "game", {buildLaunchToken()},
                 {{"VR_AUTOPILOT", "clock 33; seed 1; frames 90; key F4; frames 5; lose-device; frames 10; "
                                   "regain-device; frames 30; wait 1100; key F4; frames 5; close"},
                  {"VR_SHOWCASE", "1"}},
                 root / "client.out", root / "client.err");
    const int status = client.wait(ClientProcess::kScriptedRunLimit);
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

// The stand-in looks north over the plain hills west of the map's middle; the picture before a device
// loss and the one after it both show the terrain, and the same terrain (without the clouds' shadows,
// which drift over it).
TEST(ShowcaseRun, TheTerrainIsDrawnAndComesBackAfterADeviceLoss) {
    const fs::path root = fs::temp_directory_path() / ("vr_e2e_terrain_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    writeDemo(root);
    // Weather detail 2: no drifting cloud shadows on the ground.
    setConfigValue(root, "Weather= ", "2");
    ClientProcess client;
    client.start(VR_CLIENT_PATH, root / "game", {buildLaunchToken()},
                 {{"VR_AUTOPILOT", kTerrainScript}, {"VR_SHOWCASE", "1"}}, root / "client.out",
                 root / "client.err");
    const int status = client.wait(ClientProcess::kScriptedRunLimit);
    const std::string err = readLogText(root / "client.err");
    EXPECT_EQ(status, 1) << err;
    EXPECT_NE(err.find(":: info :: map "), std::string::npos) << err;
    EXPECT_NE(err.find("kgb.gm opened succesfully !\n"), std::string::npos) << err;
    EXPECT_EQ(err.find("HRESULT failed"), std::string::npos) << err;
    EXPECT_EQ(err.find("board texture"), std::string::npos) << err;
    const std::string startup = readLogText(root / "game" / "startup.log");
    EXPECT_NE(startup.find("Initialization succeeded !!! Ready to play !!!"), std::string::npos) << startup;
    EXPECT_TRUE(startup.ends_with("Closing world\nClosing direct-x\n")) << startup;

    std::vector<fs::path> shots;
    for (const auto& entry : fs::directory_iterator(root / "game" / "screenshots")) {
        shots.push_back(entry.path());
    }
    std::sort(shots.begin(), shots.end());
    ASSERT_EQ(shots.size(), 2u) << err;
    int width = 0;
    int height = 0;
    const std::vector<uint8_t> before = loadPicture(shots[0], width, height);
    int widthAfter = 0;
    int heightAfter = 0;
    const std::vector<uint8_t> after = loadPicture(shots[1], widthAfter, heightAfter);
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(widthAfter, width);
    ASSERT_EQ(heightAfter, height);
    EXPECT_GT(groundShare(before, width, height), 0.7);
    EXPECT_GT(groundShare(after, width, height), 0.7);
    // The weather's particles move between the two pictures (drops near the camera are wide); the ground
    // stays.
    EXPECT_GT(sameShare(before, after, width, height, 12), 0.7);
    fs::remove_all(root);
}

// The same view at noon and at midnight: the night's picture is much darker.
TEST(ShowcaseRun, MidnightIsDarkerThanNoon) {
    const fs::path root = fs::temp_directory_path() / ("vr_e2e_daynight_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    writeDemo(root);
    ClientProcess client;
    client.start(VR_CLIENT_PATH, root / "game", {buildLaunchToken()},
                 {{"VR_AUTOPILOT", kDayNightScript}, {"VR_SHOWCASE", "1"}}, root / "client.out",
                 root / "client.err");
    const int status = client.wait(ClientProcess::kScriptedRunLimit);
    const std::string err = readLogText(root / "client.err");
    EXPECT_EQ(status, 1) << err;
    EXPECT_NE(err.find(":: info :: atmoshperices created !\n"), std::string::npos) << err;
    EXPECT_NE(err.find("showcase: the time is 00:00\n"), std::string::npos) << err;
    std::vector<fs::path> shots;
    for (const auto& entry : fs::directory_iterator(root / "game" / "screenshots")) {
        shots.push_back(entry.path());
    }
    std::sort(shots.begin(), shots.end());
    ASSERT_EQ(shots.size(), 2u) << err;
    double mean[2] = {};
    for (size_t i = 0; i < 2; ++i) {
        int width = 0;
        int height = 0;
        const std::vector<uint8_t> pixels = loadPicture(shots[i], width, height);
        ASSERT_FALSE(pixels.empty());
        for (uint8_t value : pixels) {
            mean[i] += value;
        }
        mean[i] /= static_cast<double>(pixels.size());
    }
    EXPECT_LT(mean[1], 0.6 * mean[0]) << mean[0] << " " << mean[1];
    fs::remove_all(root);
}

// The kiosks' red roofs stand out above the creatures (with an empty shops file the same picture has
// no pixel of that red).
TEST(ShowcaseRun, KShowsTheTownsKiosks) {
    const fs::path root = fs::temp_directory_path() / ("vr_e2e_kiosks_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    writeDemo(root);
    ClientProcess client;
    client.start(VR_CLIENT_PATH, root / "game", {buildLaunchToken()},
                 {{"VR_AUTOPILOT", kKioskScript}, {"VR_SHOWCASE", "1"}}, root / "client.out",
                 root / "client.err");
    const int status = client.wait(std::chrono::seconds(120));
    const std::string err = readLogText(root / "client.err");
    EXPECT_EQ(status, 1) << err;
    EXPECT_NE(err.find("::info:: shops rendering data initialized succesfully !\n"), std::string::npos)
        << err;
    EXPECT_EQ(err.find("HRESULT failed"), std::string::npos) << err;
    std::vector<fs::path> shots;
    for (const auto& entry : fs::directory_iterator(root / "game" / "screenshots")) {
        shots.push_back(entry.path());
    }
    ASSERT_EQ(shots.size(), 1u) << err;
    int width = 0;
    int height = 0;
    const std::vector<uint8_t> pixels = loadPicture(shots[0], width, height);
    ASSERT_FALSE(pixels.empty());
    EXPECT_GT(roofPixels(pixels, width, height), 1000);
    fs::remove_all(root);
}
