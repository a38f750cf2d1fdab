// The demo's tour (data/demo/tour.autopilot, as tools/demo.sh plays it) on a generated demo game
// directory against the test server's scenario "basic" in process, headless on a stepped clock: the run
// ends normally, each station's picture shows what the station is about, the reports tell the sounds and
// the music, and the server read the tour's packets in their order. A second, shorter run (log in, play,
// fight) gets through the server's dropped and duplicated datagrams by the client's resends.

#include "engine/TgaImage.h"
#include "tests/support/LoginServer.h"
#include "tools/gamedata/CharacterRecords.h"
#include "tools/gamedata/DemoCharacters.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/testserver/BasicScenario.h"
#include "tools/testserver/CorpsePiles.h"
#include "tools/testserver/HttpResponder.h"
#include "tools/testserver/WorldScript.h"

#include "ClientProcess.h"
#include "TourScript.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kProgram = "test_e2e_demo";
const fs::path kTour = VR_SOURCE_ROOT "/data/demo/tour.autopilot";
constexpr int kClockStep = 33;
constexpr int kDayHour = 10;
const fs::path kNews = VR_SOURCE_ROOT "/data/update/info.txt";

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> linesStarting(const std::string& text, const std::string& start) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(start, 0) == 0) {
            lines.push_back(line.substr(start.size()));
        }
    }
    return lines;
}

// The script on the stepped clock of `step` ms a frame: each "wait MS" (frames on the real clock) becomes
// the frames that make that time, so that the screens move on as they do in the demo.
std::string onSteppedClock(const std::string& script, int step) {
    std::string stepped = "clock " + std::to_string(step);
    size_t start = 0;
    while (start < script.size()) {
        const size_t end = std::min(script.find("; ", start), script.size());
        const std::string command = script.substr(start, end - start);
        start = end + 2;
        if (command.rfind("wait ", 0) == 0 &&
            command.find_first_not_of("0123456789", 5) == std::string::npos) {
            const int ms = std::stoi(command.substr(5));
            stepped += "; frames " + std::to_string((ms + step - 1) / step);
        } else {
            stepped += "; " + command;
        }
    }
    return stepped;
}

// A picture of the tour, its colours as 0xRRGGBB.
class Picture {
public:
    explicit Picture(const fs::path& file) {
        TgaImage image{};
        if (!readTgaFile(file.c_str(), &image)) {
            return;
        }
        const std::unique_ptr<uint8_t[]> pixels(image.pixels);
        m_iWidth = image.width;
        m_iHeight = image.height;
        m_Colours.resize(static_cast<size_t>(m_iWidth) * m_iHeight);
        for (size_t i = 0; i < m_Colours.size(); ++i) {
            const uint8_t* bgr = image.pixels + i * 3;
            m_Colours[i] = static_cast<uint32_t>(bgr[2]) << 16 | static_cast<uint32_t>(bgr[1]) << 8 | bgr[0];
        }
    }
    bool empty() const { return m_Colours.empty(); }
    int width() const { return m_iWidth; }
    int height() const { return m_iHeight; }
    uint32_t at(int x, int y) const { return m_Colours[static_cast<size_t>(y) * m_iWidth + x]; }
    // The number of different colours in the rectangle.
    size_t colours(int left, int top, int right, int bottom) const {
        std::vector<uint32_t> seen;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                seen.push_back(at(x, y));
            }
        }
        std::sort(seen.begin(), seen.end());
        return static_cast<size_t>(std::unique(seen.begin(), seen.end()) - seen.begin());
    }
    // The pixels in the rectangle within `tolerance` of the colour on each channel.
    int near(uint32_t colour, int tolerance, int left, int top, int right, int bottom) const {
        int count = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                bool close = true;
                for (int shift : {16, 8, 0}) {
                    close = close && std::abs(static_cast<int>(at(x, y) >> shift & 0xFF) -
                                              static_cast<int>(colour >> shift & 0xFF)) <= tolerance;
                }
                count += close ? 1 : 0;
            }
        }
        return count;
    }

    // The pixels within `radius` of the point (clipped to the picture) whose red leads green by 20 and
    // blue by 10: the blood red of a corpse, which neither the ground nor the plants have.
    int reddish(int x, int y, int radius) const {
        int count = 0;
        for (int v = std::max(0, y - radius); v < std::min(m_iHeight, y + radius + 1); ++v) {
            for (int u = std::max(0, x - radius); u < std::min(m_iWidth, x + radius + 1); ++u) {
                const int r = static_cast<int>(at(u, v) >> 16 & 0xFF);
                const int g = static_cast<int>(at(u, v) >> 8 & 0xFF);
                const int b = static_cast<int>(at(u, v) & 0xFF);
                count += r > g + 20 && r > b + 10 ? 1 : 0;
            }
        }
        return count;
    }

private:
    int m_iWidth = 0;
    int m_iHeight = 0;
    std::vector<uint32_t> m_Colours;
};

// A run of the client against the in-process server, whose world ticks ten times a second meanwhile.
struct ClientRun {
    int status = -1;
    std::string out;
    std::string err;
    std::vector<std::string> log;
    std::vector<testserver::ClientPacket> packets;
    testserver::LoginRequest login;
};

class DemoPlay : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_Root = fs::temp_directory_path() / ("vr_e2e_demo_play_" + std::to_string(getpid()));
        fs::remove_all(s_Root);
        fs::create_directories(s_Root);
        s_DemogenStatus = writeDemoGame(s_Root);
        if (s_DemogenStatus != 0) {
            return;
        }
        s_Http =
            std::make_unique<testserver::HttpResponder>(loopback::address(loopback::blockOf(kProgram), 1));
        s_Http->setText(readText(kNews));
        if (!s_Http->start()) {
            return;
        }
        s_Tour = play("tour", onSteppedClock(readAutopilotScript(kTour), kClockStep) + "; close", "");
    }
    static void TearDownTestSuite() {
        s_Http.reset();
        removeRunDirectory(s_Root, currentSuiteFailed());
    }

    void SetUp() override {
        ASSERT_EQ(s_DemogenStatus, 0) << readText(s_Root / "demogen.err");
        ASSERT_NE(s_Tour.status, ClientProcess::kTimedOut) << "the tour did not end in time\n" << s_Tour.err;
    }

    // Runs the script against a fresh server with the faults (none when empty); the client's output goes
    // to NAME.out and NAME.err, kept with the run's files when a test fails.
    static ClientRun play(const std::string& name, const std::string& script, const std::string& faults) {
        ClientRun run;
        std::unique_ptr<testserver::TestServer> server =
            startLoginServer(kProgram, 2, s_Root / "words", s_Root / "server.ini");
        if (!server) {
            return run;
        }
        // The day stands at mid-morning: the pictures' colours must not hang on how long the run took.
        server->setDayHour(kDayHour);
        if (!faults.empty()) {
            testserver::SendFaults sent;
            uint32_t seed = 0;
            if (!testserver::TestServer::parseFaults(faults, sent, seed)) {
                return run;
            }
            server->setFaults(sent);
            server->setFaultSeed(seed);
        }
        const std::string named = readText(s_Root / "server.ini");
        std::ofstream(s_Root / "game" / "connection.ini", std::ios::trunc)
            << named.substr(0, named.find('\n')) << "\nUpdateHost= " << s_Http->hostAndPort() << "\n";
        std::atomic<bool> ticking{true};
        std::thread ticks([&] {
            auto next = std::chrono::steady_clock::now();
            while (ticking) {
                next += std::chrono::milliseconds(100);
                std::this_thread::sleep_until(next);
                server->stepWorld();
            }
        });
        ClientProcess client;
        client.start(VR_CLIENT_PATH, s_Root / "game", {buildLaunchToken()}, {{"VR_AUTOPILOT", script}},
                     s_Root / (name + ".out"), s_Root / (name + ".err"));
        run.status = client.wait(ClientProcess::kScriptedRunLimit);
        ticking = false;
        ticks.join();
        server->stop();
        run.out = readText(s_Root / (name + ".out"));
        run.err = readText(s_Root / (name + ".err"));
        run.log = server->logLines();
        run.packets = server->receivedPackets();
        run.login = server->lastLogin();
        return run;
    }

    static Picture picture(const std::string& name) { return Picture(s_Root / "game" / name); }

    static inline fs::path s_Root;
    static inline int s_DemogenStatus = -1;
    static inline std::unique_ptr<testserver::HttpResponder> s_Http;
    static inline ClientRun s_Tour;
};

TEST_F(DemoPlay, TheTourEndsNormally) {
    EXPECT_EQ(s_Tour.status, ClientProcess::kNormalEnd) << s_Tour.err;
    EXPECT_EQ(s_Tour.err.find("autopilot: FAILED"), std::string::npos) << s_Tour.err;
    const std::string startup = readText(s_Root / "game" / "startup.log");
    EXPECT_NE(startup.find("Initialization succeeded !!! Ready to play !!!"), std::string::npos) << startup;
    const std::string last = "Closing direct-x\n";
    EXPECT_TRUE(startup.size() >= last.size() &&
                startup.compare(startup.size() - last.size(), last.size(), last) == 0)
        << startup;
    // Every wait ended on its condition.
    for (const char* reached :
         {"wait-text NewsEditBox", "wait-state 1 ", "wait-text ChooseCreatureName",
          "wait-window RaceDescription", "wait-window PlayerName", "wait-window StatsDescription",
          "wait-text ChooseCreatureName \"Tester\"", "wait-state 5 ", "wait-window HeadIcon",
          "wait-text ChatWindow \"The deal is done !\"", "wait-text PartyMemberInfo \"Bessa\"",
          "wait-window itemicon"}) {
        const size_t at = s_Tour.err.find(std::string("autopilot: ") + reached);
        ASSERT_NE(at, std::string::npos) << reached;
        EXPECT_NE(s_Tour.err.find(" reached\n", at), std::string::npos) << reached;
    }
}

// The main menu shows the update host's news in its box, on the first panel colour scheme's colour.
TEST_F(DemoPlay, TheMenuShowsTheNews) {
    const Picture menu = picture("tour-menu.tga");
    ASSERT_FALSE(menu.empty());
    ASSERT_EQ(menu.width(), 800);
    ASSERT_EQ(menu.height(), 600);
    // The news area (78, 100, 442 x 260) below the text: the panel colour 7CA070.
    EXPECT_GT(menu.near(0x7CA070, 8, 82, 300, 515, 355), (515 - 82) * 55 * 9 / 10);
    // The news lines: dark text pixels in the box's top part.
    EXPECT_GT(menu.near(0x101010, 0x30, 90, 105, 480, 195), 500);
}

// The race screen's 3D preview shows the character, not one colour; the statistics screen its rows
// on the panel colour.
TEST_F(DemoPlay, TheCreationScreensShowThePreviewAndTheStatistics) {
    const Picture race = picture("tour-race.tga");
    ASSERT_FALSE(race.empty());
    EXPECT_GT(race.colours(465, 165, 603, 450), 20u);
    const Picture stats = picture("tour-stats.tga");
    ASSERT_FALSE(stats.empty());
    EXPECT_GT(stats.near(0x7CA070, 8, 0, 0, 800, 600), 20000);
    EXPECT_GT(stats.colours(0, 0, 800, 600), 50u);
}

// In the world every picture shows the world beside the screens; the Gear page shows the sword put on, the
// chat window the say's echo in the say colour, the fight the skills lists with the steps.
TEST_F(DemoPlay, TheWorldPicturesShowTheWorldAndTheScreens) {
    for (const char* name : {"tour-world.tga", "tour-skills.tga", "tour-gear.tga", "tour-trade.tga",
                             "tour-party.tga", "tour-chat.tga", "tour-fight.tga"}) {
        SCOPED_TRACE(name);
        const Picture shot = picture(name);
        ASSERT_FALSE(shot.empty());
        // A strip of the world between the main panel and the inventory.
        EXPECT_GT(shot.colours(396, 150, 450, 380), 30u);
    }
    // The sword's icon on the Gear page's left hand (its "Sw" caption over the icon's picture).
    EXPECT_GT(picture("tour-gear.tga").colours(82, 267, 110, 295), 8u);
    // The main panel's pages with their contents: the trade page with both offers' things and texts, the
    // party page with its members' rows; each more than a few colours over the panel's.
    for (const char* name : {"tour-trade.tga", "tour-party.tga"}) {
        SCOPED_TRACE(name);
        const Picture page = picture(name);
        ASSERT_FALSE(page.empty());
        EXPECT_GT(page.colours(14, 75, 388, 500), 40u);
        EXPECT_GT(page.near(0x7CA070, 8, 14, 75, 388, 500), 5000);
    }
    // Both offers' things: Bessa's potion above, the player's dagger below.
    const Picture trade = picture("tour-trade.tga");
    EXPECT_GT(trade.colours(37, 165, 69, 197), 8u);
    EXPECT_GT(trade.colours(37, 285, 69, 317), 8u);
    // The party page's two rows, each with its text (dark pixels on the panel colour).
    const Picture party = picture("tour-party.tga");
    EXPECT_GT(party.near(0x101010, 0x30, 40, 150, 300, 180), 100);
    EXPECT_GT(party.near(0x101010, 0x30, 40, 203, 300, 245), 100);
    // The say's echo, "You say:" in the say style's green, in the chat window.
    EXPECT_GT(picture("tour-chat.tga").near(0x60FF60, 0x30, 10, 505, 200, 550), 20);
    // The shop page's goods list with the potion's icon, and the tavern page's rows and stored things,
    // on the main panel.
    for (const char* name : {"tour-shop.tga", "tour-tavern.tga"}) {
        SCOPED_TRACE(name);
        const Picture shot = picture(name);
        ASSERT_FALSE(shot.empty());
        EXPECT_GT(shot.colours(30, 176, 370, 400), 8u);
    }
}

// The wolf's corpse is drawn where the click found it: its dark red heap around the point the autopilot
// clicked (the centre of its picking box) in the picture taken just before.
TEST_F(DemoPlay, TheCorpseIsDrawnWhereItIsClicked) {
    const std::string clicked = "autopilot: click-pile 6014 clicked at ";
    const size_t at = s_Tour.err.find(clicked);
    ASSERT_NE(at, std::string::npos) << s_Tour.err;
    int x = -1;
    int y = -1;
    std::istringstream(s_Tour.err.substr(at + clicked.size())) >> x >> y;
    const Picture shot = picture("tour-corpse.tga");
    ASSERT_FALSE(shot.empty());
    EXPECT_GT(shot.reddish(x, y, 40), 300) << "at " << x << " " << y;
}

// The reports tell each station's screen state and the windows shown: the menu, the race, the world, the
// skills lists, the wolf selected, the first strike, the wolf killed, the potion picked up, and the potion
// drunk with the sword put away.
TEST_F(DemoPlay, TheReportsTellTheStations) {
    constexpr size_t kReports = 9;
    constexpr size_t kDrink = 8;
    constexpr size_t kTarget = 4;
    constexpr size_t kFight = 5;
    const std::vector<std::string> states = linesStarting(s_Tour.out, "autopilot: report state: ");
    std::vector<std::string> expected(kReports, "5, sub-state: 2");
    expected[0] = "0, sub-state: 2";
    expected[1] = "1, sub-state: 2";
    EXPECT_EQ(states, expected) << s_Tour.out;
    const std::vector<std::string> windows = linesStarting(s_Tour.out, "autopilot: report windows: ");
    ASSERT_EQ(windows.size(), kReports) << s_Tour.out;
    EXPECT_EQ(windows[0], "\"OptionsRoot\"");
    EXPECT_NE(windows[2].find("\"ComputerPanel\""), std::string::npos);
    EXPECT_NE(windows[2].find("\"ChatPanel\""), std::string::npos);
    EXPECT_NE(windows[3].find("\"SkillsLists\""), std::string::npos);
    // The clicked wolf in the target view.
    EXPECT_NE(windows[kTarget].find("\"TargetStatsView\""), std::string::npos);
    // The demo data holds no music tracks: the ambient kind plays, the battle kind from the first blow
    // asked for at the wolf on (it outlasts the fight while the sword is drawn), the ambient kind again
    // once the Battle Mode key has put the sword away after the drink.
    const std::vector<std::string> music = linesStarting(s_Tour.out, "autopilot: report music: ");
    ASSERT_EQ(music.size(), kReports) << s_Tour.out;
    for (size_t i = 0; i < kReports; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(music[i], i >= kFight && i < kDrink ? "battle none" : "ambient none");
    }
    // While fighting, the sword's swing: in the report after the first two clicks at the wolf or in the one
    // after its death (the first click's blow is sometimes lost, and the clicks after it strike).
    const std::vector<std::string> sounds = linesStarting(s_Tour.out, "autopilot: report sounds: ");
    ASSERT_EQ(sounds.size(), kReports) << s_Tour.out;
    const std::string fight = sounds[kFight] + " " + sounds[kFight + 1];
    EXPECT_NE(fight.find("\\swing.wav\""), std::string::npos) << fight;
}

// The steps of the tour, ids and values the server read, in their order.
struct Read {
    testserver::ClientPacket::Kind kind;
    int32_t step;
    int32_t value; // checked when not kAny
};
constexpr int32_t kAny = INT32_MIN;

// The index after the packets matched in order; the first not found is named in `missing`.
bool readInOrder(const std::vector<testserver::ClientPacket>& packets, const std::vector<Read>& expected,
                 std::string& missing) {
    size_t next = 0;
    for (const testserver::ClientPacket& packet : packets) {
        if (next < expected.size() && packet.kind == expected[next].kind &&
            packet.stepId == expected[next].step &&
            (expected[next].value == kAny || packet.value == expected[next].value)) {
            ++next;
        }
    }
    missing = next < expected.size() ? std::to_string(expected[next].step) + " among" : std::string();
    for (const testserver::ClientPacket& packet : packets) {
        missing += next < expected.size() ? " " + std::to_string(packet.stepId) : std::string();
    }
    return next == expected.size();
}

TEST_F(DemoPlay, TheServerReadsTheToursPacketsInOrder) {
    ASSERT_FALSE(s_Tour.login.texts.empty());
    EXPECT_EQ(std::string(s_Tour.login.texts[0].begin(), s_Tour.login.texts[0].end()).c_str(),
              std::string("demo"));
    using Kind = testserver::ClientPacket::Kind;
    // The tour plays the created character and puts on the sword it starts with in its backpack.
    constexpr int32_t kTester = testserver::BasicScenario::kCreatedId;
    const int32_t sword = createdCarriedThings().front().id;
    // On the road: the sword's first step at the wolf by clicks until it dies, then the pick-up from its
    // corpse, a potion put on the belt and drunk from its first slot.
    constexpr int32_t kWolf = testserver::WorldScript::kRoadWolf;
    const int32_t corpse = testserver::CorpsePiles::corpseOf(kWolf);
    std::string missing;
    EXPECT_TRUE(readInOrder(s_Tour.packets,
                            {{Kind::Request, 928, kAny},  {Kind::Command, 752, kAny},
                             {Kind::Value, 736, kTester}, {Kind::Request, 848, sword},
                             {Kind::Request, 7344, kAny}, {Kind::Request, 7936, kAny},
                             {Kind::Command, 7360, kAny}, {Kind::Request, 7376, kAny},
                             {Kind::Request, 7408, kAny}, {Kind::Request, 7904, kTester},
                             {Kind::Request, 7952, 4102}, {Kind::Chat, 544, kAny},
                             {Kind::Chat, 512, kAny},     {Kind::Chat, 544, kAny},
                             {Kind::Request, 7456, 501},  {Kind::Value, 768, 0x10000},
                             {Kind::Request, 784, 601},   {Kind::Request, 800, kAny},
                             {Kind::Request, 832, kAny},  {Kind::Chat, 544, kAny},
                             {Kind::Request, 7696, 502},  {Kind::Request, 7760, 2},
                             {Kind::Request, 7856, kAny}, {Kind::Request, 7824, kAny},
                             {Kind::Request, 7728, kAny}, {Kind::Chat, 544, kAny},
                             {Kind::Value, 1120, kWolf},  {Kind::Value, 1120, kWolf},
                             {Kind::Value, 1120, kWolf},  {Kind::Request, 896, corpse},
                             {Kind::Request, 848, kAny},  {Kind::Value, demo::kStepDrinkPotion, 0}},
                            missing))
        << "missing " << missing;
    // The new character's record named "Tester".
    const auto created = std::find_if(s_Tour.packets.begin(), s_Tour.packets.end(), [](const auto& packet) {
        return packet.kind == testserver::ClientPacket::Kind::Command && packet.stepId == 752;
    });
    ASSERT_NE(created, s_Tour.packets.end());
    character::NewCharacter made;
    ASSERT_TRUE(character::readNewCharacter(created->payload, made));
    EXPECT_EQ(made.name, "Tester");
    EXPECT_EQ(made.title, "the Bold");
    EXPECT_EQ(made.modelId, 0u);
    // The chat lines as the server read them.
    for (const char* line :
         {"HELLO EVERYONE", "HOW ARE YOU", "TO THE SHOP", "TO THE TAVERN", "TO THE ROAD"}) {
        EXPECT_TRUE(std::any_of(s_Tour.log.begin(), s_Tour.log.end(), [&](const std::string& logged) {
            return logged.rfind("   chat ", 0) == 0 && logged.find(line) != std::string::npos;
        })) << line;
    }
}

// The short run: log in, play the demo character of the first slot (the run creates none), say the way to
// the road, click the wolf, arm the sword skill's first step in the skills lists (the last of the steps of
// its only skill, Light Weapon) and strike the wolf by clicks until it dies. The server's answer to "TO THE
// ROAD" is a message of its own, which nothing resends: the line is said four times more before the
// tour's road, so that one of the answers arrives through dropped datagrams (with a fifth of them dropped,
// three answers were all lost in about one run of a hundred).
// The kill's text comes once, in the answer to the last blow; with dropped datagrams it may never come,
// so a run with faults waits instead for the wolf's corpse, which every update names until it is gone,
// and for the player to be ready again (see its checks).
std::string shortRunScript(bool waitForKillText = true) {
    const std::string playFirst =
        "click ChooseCreatureButton; frames 15; click ChooseCreatureAction; wait-state 5 60000; frames 60; ";
    const std::string arm = "click itemicon 1; wait-window itemicon 20000; wait 1500; click itemicon -1; "
                            "wait 1000; click SkillList1; "
                            "wait 1500";
    const std::string road = "click InputBox; frames 2; type \"TO THE ROAD\"; key Return; wait 2000; ";
    const std::string script = readAutopilotScript(kTour, {"The main menu", "Log in"}) + "; " + playFirst +
                               readAutopilotScript(kTour, {"The attack skills"}) + "; " + road + road + road +
                               road + readAutopilotScript(kTour, {"The road"}) + "; " + arm + "; " +
                               readAutopilotScript(kTour, {"The strikes"});
    const std::string killText = "wait-text ChatWindow \"You have killed\" 20000";
    std::string ending = script;
    if (!waitForKillText) {
        const size_t at = ending.find(killText);
        EXPECT_NE(at, std::string::npos) << "the strikes no longer wait for the kill's text";
        if (at != std::string::npos) {
            ending.replace(at, killText.size(), "wait-pile 6014 30000; wait-ready 1120 20000");
        }
    }
    return onSteppedClock(ending, kClockStep) + "; close";
}

// The demo character, with its sword skill's step armed, strikes the wolf of the road's pack by clicks
// until it dies.
TEST_F(DemoPlay, TheDemoCharacterStrikesTheWolfOnTheRoad) {
    const ClientRun run = play("strike", shortRunScript(), "");
    EXPECT_EQ(run.status, ClientProcess::kNormalEnd) << run.err;
    EXPECT_EQ(run.err.find("autopilot: FAILED"), std::string::npos) << run.err;
    using Kind = testserver::ClientPacket::Kind;
    std::string missing;
    EXPECT_TRUE(readInOrder(run.packets,
                            {{Kind::Value, 736, kDemoCharacterId},
                             {Kind::Request, 944, kDemoCharacterId},
                             {Kind::Chat, 544, kAny},
                             {Kind::Value, demo::kStepBladeAttack, testserver::WorldScript::kRoadWolf},
                             {Kind::Value, demo::kStepBladeAttack, testserver::WorldScript::kRoadWolf},
                             {Kind::Value, demo::kStepBladeAttack, testserver::WorldScript::kRoadWolf}},
                            missing))
        << "missing " << missing;
    EXPECT_NE(run.err.find("autopilot: wait-text ChatWindow \"You have killed\" 20000 reached"),
              std::string::npos)
        << run.err;
}

// With a fifth of the server's datagrams dropped and every one sent twice, the client still logs in,
// plays, says its way to the road and fights the wolf to the end: its requests are resent until answered,
// and each click waits until the player can take the step (a click while a request waits for its answer,
// such as the client's own answer to Arvel's invitation left behind in the town, would be dropped).
TEST_F(DemoPlay, AShortRunGetsThroughDroppedAndDuplicatedDatagrams) {
    const ClientRun run = play("faults", shortRunScript(false), "drop=20,dup,seed=7");
    EXPECT_EQ(run.status, ClientProcess::kNormalEnd) << run.err;
    EXPECT_EQ(run.err.find("autopilot: FAILED"), std::string::npos) << run.err;
    using Kind = testserver::ClientPacket::Kind;
    std::string missing;
    EXPECT_TRUE(readInOrder(run.packets,
                            {{Kind::Value, 736, kDemoCharacterId},
                             {Kind::Request, 944, kDemoCharacterId},
                             {Kind::Request, 7520, kAny},
                             {Kind::Chat, 544, kAny},
                             {Kind::Value, demo::kStepBladeAttack, testserver::WorldScript::kRoadWolf},
                             {Kind::Value, demo::kStepBladeAttack, testserver::WorldScript::kRoadWolf},
                             {Kind::Value, demo::kStepBladeAttack, testserver::WorldScript::kRoadWolf}},
                            missing))
        << "missing " << missing;
    // The third blow killed the wolf on the server; its corpse, which every update names again until it
    // is gone, reached the client after that blow.
    const std::string blow = "Action 1120   Paramter 5004";
    size_t thirdBlow = 0;
    for (int i = 0; i < 3; ++i) {
        thirdBlow = run.err.find(blow, i == 0 ? 0 : thirdBlow + 1);
        ASSERT_NE(thirdBlow, std::string::npos) << run.err;
    }
    EXPECT_NE(run.err.find("NumberOfBackPack  1", thirdBlow), std::string::npos) << run.err;
}

} // namespace
