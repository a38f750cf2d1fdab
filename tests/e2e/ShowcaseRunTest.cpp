// The client on the generated demo directory with the showcase on (VR_SHOWCASE=1), headless on the
// OpenGL back end, logged in to the test server (scenario "basic") through its autopilot: once in the
// world, the showcase's view (and K) takes the local player to the place and the camera follows it.
// A few seconds into heavy rain (the autopilot's weather state 3), an F4 screenshot holds rain streaks
// beside the creatures (without rain, none is found there); its creatures stand in the lower middle of
// the picture before and after a lost device; the terrain is drawn under the player and comes back
// after a device loss; midnight is darker than noon; K shows the town's kiosks with their red roofs.
// The kiosks, the creatures and the day's times need no setting of their own, so one client run shows
// them one after another and their tests read its pictures. Every script steps the process clock by a fixed
// time a frame, so that each picture shows the showcase's timed turns (the effects from the 8th second after
// the view, the creatures' steps) at the same moment on a fast machine and on a slow one, and fixes the
// random numbers once in the world, whose seed is otherwise the time of day: how many of the rain's drops
// fall close enough to the camera to cross the picture depends on them (from 5 to 170 of the counted columns
// over the first dozen seeds).

#include "engine/JpegImage.h"
#include "tests/support/LoginServer.h"
#include "tools/gamedata/DemoContent.h"

#include "ClientProcess.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The log-in's frames are not looked at: 100 ms steps, about 80 frames.
constexpr int kLoginClockStep = 100;
// At the map's middle, where the stand-in starts, looking north: 4.8 seconds of heavy rain at 60 frames
// a second (the drops fall from an emitter that emits on each frame).
constexpr const char* kShowcaseScript =
    "clock 16; seed 1; view 400 400 0; weather 3; frames 300; key F4; frames 5; close";
// Noon, then midnight, at the same place.
constexpr const char* kDayNightScript =
    "clock 16; seed 1; view 400 200 0; time 12 0; frames 120; key F4; frames 5; "
    "wait 1100; time 0 0; frames 60; key F4; frames 5; ";
// On the plain hills south of the map's middle, looking north; a picture before and one after a device
// loss, both before the effects begin in front of the camera. The camera settles behind the player
// before each picture, and the pictures, named by the second, lie more than a second apart.
constexpr const char* kTerrainScript =
    "clock 16; seed 1; view 400 200 0; frames 150; key F4; frames 5; lose-device; frames 10; "
    "regain-device; frames 150; wait 1100; key F4; frames 5; close";
// At the map's middle; a picture before and one after a device loss.
constexpr const char* kCreaturesScript =
    "clock 33; seed 1; wait-settled 120000; view 400 400 0; wait-settled 120000; frames 90; key F4; frames "
    "5; "
    "lose-device; frames 10; regain-device; frames 30; wait 1100; key F4; "
    "frames 5; ";
// K takes the player east of the town, looking west over its four kiosks.
constexpr const char* kKioskScript = "clock 16; frames 10; key K; frames 60; key F4; frames 5; ";
// The run of the default settings: the kiosks right after the log-in, then the creatures, then noon and
// midnight (the darkest last). The pictures are named by the second, so a second passes between parts.
const std::string kDefaultSettingsScript =
    std::string(kKioskScript) + "wait 1100; " + kCreaturesScript + "wait 1100; " + kDayNightScript + "close";
// The pictures of the run in their order: the kiosks', the creatures' two, noon's and midnight's.
constexpr size_t kKioskShot = 0;
constexpr size_t kCreaturesShots = 1;
constexpr size_t kDayNightShots = 3;
constexpr size_t kDefaultSettingsShots = 5;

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
    ASSERT_EQ(writeDemoGame(root), 0) << readLogText(root / "demogen.err");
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

// Whether the debug output says that the showcase's view took the local player to (x, z).
bool movedTo(const std::string& err, float x, float z) {
    char line[96];
    std::snprintf(line, sizeof line, "showcase: the local player is at %.1f ", x);
    char end[32];
    std::snprintf(end, sizeof end, " %.1f\n", z);
    for (size_t at = err.find(line); at != std::string::npos; at = err.find(line, at + 1)) {
        const size_t eol = err.find('\n', at);
        if (eol != std::string::npos && err.compare(eol + 1 - std::strlen(end), std::strlen(end), end) == 0) {
            return true;
        }
    }
    return false;
}

// Whether the server was told a state within a unit of (x, z) (the log gives hundredths); the player
// may slide a little on a slope.
bool stateAt(const std::vector<std::string>& log, float x, float z) {
    for (const std::string& line : log) {
        long counter = 0;
        long at[3] = {};
        if (std::sscanf(line.c_str(), "<- state counter %ld at %ld %ld %ld", &counter, &at[0], &at[1],
                        &at[2]) == 4 &&
            std::abs(at[0] * 0.01f - x) <= 1.0f && std::abs(at[2] * 0.01f - z) <= 1.0f) {
            return true;
        }
    }
    return false;
}

// The server's log lines of state packets, for a failure's message.
std::string stateLines(const std::vector<std::string>& log) {
    std::string lines;
    for (const std::string& line : log) {
        lines += line.rfind("<- state ", 0) == 0 ? line + "\n" : "";
    }
    return lines;
}

class ShowcaseRun : public ::testing::Test {
protected:
    void TearDown() override {
        if (m_pServer) {
            m_pServer->stop();
        }
        if (!m_Root.empty()) {
            removeRunDirectory(m_Root, HasFailure());
        }
    }

    // The demo directory under a root named after the test, with the server it logs in to.
    void prepare(const std::string& name) {
        m_Root = fs::temp_directory_path() / ("vr_e2e_" + name + "_" + std::to_string(getpid()));
        fs::remove_all(m_Root);
        fs::create_directories(m_Root);
        writeDemo(m_Root);
        m_pServer =
            startLoginServer("test_e2e_showcase", 1, m_Root / "words", m_Root / "game" / "connection.ini");
        ASSERT_NE(m_pServer, nullptr);
    }

    // Runs the client with the showcase on: the log-in, then the script. Its debug output, the server's
    // log and the screenshots in order; the run ended by the script's close, in the world. Returns the
    // client's exit status.
    int run(const std::string& script, std::chrono::milliseconds limit) {
        ClientProcess client;
        client.start(VR_CLIENT_PATH, m_Root / "game", {buildLaunchToken()},
                     {{"VR_AUTOPILOT", loginScript("demo", kLoginClockStep) + script}, {"VR_SHOWCASE", "1"}},
                     m_Root / "client.out", m_Root / "client.err");
        const int status = client.wait(limit);
        m_Err = readLogText(m_Root / "client.err");
        m_pServer->stop();
        m_Log = m_pServer->logLines();
        EXPECT_EQ(status, ClientProcess::kNormalEnd) << m_Err;
        EXPECT_NE(m_Err.find("autopilot: stage 0 reached"), std::string::npos) << m_Err;
        m_Shots.clear();
        if (fs::exists(m_Root / "game" / "screenshots")) {
            for (const auto& entry : fs::directory_iterator(m_Root / "game" / "screenshots")) {
                m_Shots.push_back(entry.path());
            }
        }
        std::sort(m_Shots.begin(), m_Shots.end());
        return status;
    }

    // A picture of a run, read from its screenshot.
    struct Picture {
        std::vector<uint8_t> pixels;
        int width = 0;
        int height = 0;
    };

    // The run of the default settings once per program: the first test that needs it runs the client,
    // the others read that run's debug output, server log and pictures.
    void runDefaultSettings() {
        struct Outputs {
            int status = ClientProcess::kNoExit;
            std::string err;
            std::vector<std::string> log;
            std::vector<Picture> pictures;
        };
        static std::unique_ptr<Outputs> s_Run;
        if (!s_Run) {
            prepare("defaults");
            // Three scripts' frames in one run.
            const int status = run(kDefaultSettingsScript, 3 * ClientProcess::kScriptedRunLimit);
            s_Run = std::make_unique<Outputs>();
            s_Run->status = status;
            s_Run->err = m_Err;
            s_Run->log = m_Log;
            for (const fs::path& shot : m_Shots) {
                Picture picture;
                picture.pixels = loadPicture(shot, picture.width, picture.height);
                s_Run->pictures.push_back(std::move(picture));
            }
        }
        EXPECT_EQ(s_Run->status, ClientProcess::kNormalEnd) << s_Run->err;
        m_Err = s_Run->err;
        m_Log = s_Run->log;
        m_Pictures = s_Run->pictures;
    }

    fs::path m_Root;
    std::unique_ptr<testserver::TestServer> m_pServer;
    std::string m_Err;
    std::vector<std::string> m_Log;
    std::vector<fs::path> m_Shots;
    // The pictures of the default settings' run.
    std::vector<Picture> m_Pictures;
};

} // namespace

TEST_F(ShowcaseRun, RainFallsBeforeTheCamera) {
    prepare("showcase");
    // Weather detail 3: the rain's 200 drops fall within 30 units of the player (detail 4 spreads them
    // over 50, and the few near the camera vary with the random numbers).
    setConfigValue(m_Root, "Weather= ", "3");
    run(kShowcaseScript, ClientProcess::kScriptedRunLimit);
    EXPECT_TRUE(movedTo(m_Err, 400.0f, 400.0f)) << m_Err;
    EXPECT_TRUE(stateAt(m_Log, 400.0f, 400.0f)) << stateLines(m_Log);
    ASSERT_EQ(m_Shots.size(), 1u) << m_Err;
    int width = 0;
    int height = 0;
    const std::vector<uint8_t> pixels = loadPicture(m_Shots[0], width, height);
    ASSERT_FALSE(pixels.empty());
    EXPECT_GE(streakColumns(pixels, width, height, height / 30), 10);
}

TEST_F(ShowcaseRun, CreaturesStandBeforeTheCameraThroughADeviceLoss) {
    runDefaultSettings();
    EXPECT_EQ(m_Err.find("HRESULT failed"), std::string::npos);
    EXPECT_NE(m_Err.find("Recreating VBs for hirudon.msh...DONE"), std::string::npos);
    EXPECT_TRUE(movedTo(m_Err, 400.0f, 400.0f)) << m_Err;
    EXPECT_TRUE(stateAt(m_Log, 400.0f, 400.0f)) << stateLines(m_Log);
    ASSERT_EQ(m_Pictures.size(), kDefaultSettingsShots) << m_Err;
    int areas[2] = {};
    for (size_t i = 0; i < 2; ++i) {
        const Picture& picture = m_Pictures[kCreaturesShots + i];
        ASSERT_FALSE(picture.pixels.empty());
        areas[i] = warmPixels(picture.pixels, picture.width, picture.height);
    }
    EXPECT_GT(areas[0], 1000);
    EXPECT_GT(areas[1], 1000);
    EXPECT_LT(areas[0], 3 * areas[1]);
    EXPECT_LT(areas[1], 3 * areas[0]);
}

// The player looks north over the plain hills west of the map's middle; the picture before a device
// loss and the one after it both show the terrain, and the same terrain (without the clouds' shadows,
// which drift over it).
TEST_F(ShowcaseRun, TheTerrainIsDrawnAndComesBackAfterADeviceLoss) {
    prepare("terrain");
    // Weather detail 2: no drifting cloud shadows on the ground.
    setConfigValue(m_Root, "Weather= ", "2");
    run(kTerrainScript, ClientProcess::kScriptedRunLimit);
    EXPECT_NE(m_Err.find(":: info :: map "), std::string::npos) << m_Err;
    EXPECT_NE(m_Err.find("kgb.gm opened succesfully !\n"), std::string::npos) << m_Err;
    EXPECT_EQ(m_Err.find("HRESULT failed"), std::string::npos) << m_Err;
    EXPECT_EQ(m_Err.find("board texture"), std::string::npos) << m_Err;
    EXPECT_TRUE(movedTo(m_Err, 400.0f, 200.0f)) << m_Err;
    const std::string startup = readLogText(m_Root / "game" / "startup.log");
    EXPECT_NE(startup.find("Initialization succeeded !!! Ready to play !!!"), std::string::npos) << startup;
    EXPECT_TRUE(startup.ends_with("Closing world\nClosing direct-x\n")) << startup;

    ASSERT_EQ(m_Shots.size(), 2u) << m_Err;
    int width = 0;
    int height = 0;
    const std::vector<uint8_t> before = loadPicture(m_Shots[0], width, height);
    int widthAfter = 0;
    int heightAfter = 0;
    const std::vector<uint8_t> after = loadPicture(m_Shots[1], widthAfter, heightAfter);
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(widthAfter, width);
    ASSERT_EQ(heightAfter, height);
    EXPECT_GT(groundShare(before, width, height), 0.7);
    EXPECT_GT(groundShare(after, width, height), 0.7);
    // The weather's particles move between the two pictures (drops near the camera are wide); the ground
    // stays.
    EXPECT_GT(sameShare(before, after, width, height, 12), 0.7);
}

// The same view at noon and at midnight: the night's picture is much darker. The main menu stands over
// the world's upper part (the showcase draws the world under the log-in screens), so the lower third is
// compared.
TEST_F(ShowcaseRun, MidnightIsDarkerThanNoon) {
    runDefaultSettings();
    EXPECT_NE(m_Err.find(":: info :: atmoshperices created !\n"), std::string::npos) << m_Err;
    EXPECT_NE(m_Err.find("showcase: the time is 00:00\n"), std::string::npos) << m_Err;
    EXPECT_TRUE(movedTo(m_Err, 400.0f, 200.0f)) << m_Err;
    ASSERT_EQ(m_Pictures.size(), kDefaultSettingsShots) << m_Err;
    double mean[2] = {};
    for (size_t i = 0; i < 2; ++i) {
        const Picture& picture = m_Pictures[kDayNightShots + i];
        ASSERT_FALSE(picture.pixels.empty());
        // The picture's rows are stored bottom-up: its lower third comes first.
        const size_t lowerThird = static_cast<size_t>(picture.width) * (picture.height / 3) * 3;
        for (size_t at = 0; at < lowerThird; ++at) {
            mean[i] += picture.pixels[at];
        }
        mean[i] /= static_cast<double>(lowerThird);
    }
    EXPECT_LT(mean[1], 0.6 * mean[0]) << mean[0] << " " << mean[1];
}

// The kiosks' red roofs stand out above the creatures (with an empty shops file the same picture has
// no pixel of that red).
TEST_F(ShowcaseRun, KShowsTheTownsKiosks) {
    runDefaultSettings();
    EXPECT_NE(m_Err.find("::info:: shops rendering data initialized succesfully !\n"), std::string::npos)
        << m_Err;
    EXPECT_EQ(m_Err.find("HRESULT failed"), std::string::npos) << m_Err;
    EXPECT_TRUE(movedTo(m_Err, demo::kKioskViewPosition.x, demo::kKioskViewPosition.z)) << m_Err;
    ASSERT_EQ(m_Pictures.size(), kDefaultSettingsShots) << m_Err;
    const Picture& picture = m_Pictures[kKioskShot];
    ASSERT_FALSE(picture.pixels.empty());
    EXPECT_GT(roofPixels(picture.pixels, picture.width, picture.height), 1000);
}
