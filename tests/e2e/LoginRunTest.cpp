// The client program on a generated demo game directory, headless, logging in through its autopilot
// against the test server (scenario "basic") named in "connection.ini", choosing the demo character
// and entering the world: the log-in text and the greeting reach the debug output, the server's log
// holds the start-up stages' requests and answers in order and the log-out at the close; the password
// appears in no log. With the showcase on, the movement keys go to the local player once it is in the
// world.

#include "engine/InputStep.h"
#include "tests/support/LoginServer.h"

#include "ClientProcess.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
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

// The log-in through the window until the character list is there.
std::string logInScript() {
    return std::string(
               "clock 33; frames 10; click Connect; frames 15; click LogIn; frames 20; type \"demo\"; ") +
           "key Tab; frames 2; type \"" + kPassword + "\"; key Return; wait-state 1 60000; stage 4 120000; ";
}

// The first slot on the choice screen and Play, until the game's screens are up.
std::string playFirstSlotScript() {
    return logInScript() +
           "click ChooseCreatureButton; click ChooseCreatureAction; wait-state 5 120000; frames 60; ";
}

// The log-in and the entry into the world by the autopilot, a said and a told line there: one run for
// the tests of the way in and of the chat.
std::string sayAndTellScript() {
    return loginScript(kPassword) +
           "chat hello everyone; frames 1; chat #sparrow \\tell how are you; wait-settled 120000; close";
}

// The log-in window, the first slot, Play, and the helmet taken off on the Gear page: one run for the
// tests of the log-in window, the first slot and the Gear page.
std::string firstSlotAndGearScript() {
    return "timings; " + playFirstSlotScript() +
           "type \"e\"; wait-window HeadIcon 20000; frames 30; click Weapon; frames 10; dblclick HeadIcon; "
           "frames 90; close";
}

class LoginRun : public ::testing::Test {
protected:
    void SetUp() override {
        m_Root = fs::temp_directory_path() / ("vr_e2e_login_" + std::to_string(getpid()));
        fs::remove_all(m_Root);
        fs::create_directories(m_Root);
        ASSERT_EQ(writeDemoGame(m_Root), 0) << readFile(m_Root / "demogen.err");
        // The first address of the block is the demo run's responder.
        m_pServer =
            startLoginServer("test_e2e_client", 2, m_Root / "words", m_Root / "game" / "connection.ini");
        ASSERT_NE(m_pServer, nullptr);
    }

    void TearDown() override {
        if (m_pServer) {
            m_pServer->stop();
        }
        removeRunDirectory(m_Root, HasFailure());
    }

    // Runs the client with the script and the environment; its debug output, and the server's log. The
    // run must end with the exit status, which it returns.
    int runClient(const std::string& script, std::vector<std::pair<std::string, std::string>> environment,
                  int exitStatus = ClientProcess::kNormalEnd) {
        environment.emplace_back("VR_AUTOPILOT", script);
        ClientProcess client;
        client.start(VR_CLIENT_PATH, m_Root / "game", {buildLaunchToken()}, environment,
                     m_Root / "client.out", m_Root / "client.err");
        // The world ticks ten times a second, as the test server's program lets it, while asked to.
        std::atomic<bool> running{true};
        std::thread ticker;
        if (m_bWorldTicks) {
            ticker = std::thread([&] {
                while (running) {
                    m_pServer->stepWorld();
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
            });
        }
        const int status = client.wait(ClientProcess::kScriptedRunLimit);
        running = false;
        if (ticker.joinable()) {
            ticker.join();
        }
        m_Err = readFile(m_Root / "client.err");
        m_Out = readFile(m_Root / "client.out");
        m_pServer->stop();
        m_Log = m_pServer->logLines();
        EXPECT_EQ(status, exitStatus) << m_Err;
        return status;
    }

    // Runs the client once per program for the tests that check one path: the first test of the path
    // runs its script, the others read that run's outputs.
    void runSharedClient(const std::string& path, const std::string& script) {
        struct Outputs {
            int status = 0;
            std::string err;
            std::string out;
            std::vector<std::string> log;
        };
        static std::map<std::string, Outputs> s_Runs;
        const auto found = s_Runs.find(path);
        if (found != s_Runs.end()) {
            EXPECT_EQ(found->second.status, ClientProcess::kNormalEnd) << found->second.err;
            m_Err = found->second.err;
            m_Out = found->second.out;
            m_Log = found->second.log;
            return;
        }
        const int status = runClient(script, {});
        s_Runs[path] = {status, m_Err, m_Out, m_Log};
    }

    // The autopilot's script failed.
    static constexpr int kScriptFailed = 3;

    // The scenario's world ticks while the client runs (its cast, their popups, the party's records).
    bool m_bWorldTicks = false;

    fs::path m_Root;
    std::unique_ptr<testserver::TestServer> m_pServer;
    std::string m_Err;
    std::string m_Out;
    std::vector<std::string> m_Log;
};

TEST_F(LoginRun, LogsInChoosesTheCharacterAndEntersTheWorld) {
    runSharedClient("say and tell", sayAndTellScript());
    // The greeting after it ("mrau :)") lands in the chat window (tests/screens/ChatModuleTest.cpp).
    const size_t ok = m_Err.find("OK. YOU ARE ZADOZU.\n");
    ASSERT_NE(ok, std::string::npos) << m_Err;
    EXPECT_NE(m_Err.find("autopilot: stage 4 reached", ok), std::string::npos) << m_Err;
    EXPECT_NE(m_Err.find("autopilot: stage 0 reached", ok), std::string::npos) << m_Err;
    EXPECT_EQ(m_Err.find(kPassword), std::string::npos);
    EXPECT_EQ(m_Out.find(kPassword), std::string::npos);
    const std::vector<std::string> start = {
        "<- log-in demo version 1.22",
        "-> log-in reply",
        "<- request 928 parameter 0 counter 0",
        "-> message 93, 93 bytes",
    };
    ASSERT_GE(m_Log.size(), start.size() + 1);
    EXPECT_EQ(std::vector<std::string>(m_Log.begin(), m_Log.begin() + 4), start);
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
    EXPECT_TRUE(holdsInOrder(m_Log, stages, &missing)) << "missing \"" << missing << "\"";
    EXPECT_EQ(m_Log.back(), "<- log-out");
    for (const std::string& line : m_Log) {
        EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
    }
}

// In the world the autopilot says a line and tells one to Sparrow of the cast, typed in small letters
// as the chat box would not: the server reads both lines on their channels (the echoes land in the chat
// window, which tests/screens/ChatModuleTest.cpp reads). The lines are typed as soon as the world is
// reached, while the request of the entry may still be pending, and one frame apart: a line held for a
// request goes out once it is over.
TEST_F(LoginRun, SaysAndTellsALineInTheWorld) {
    runSharedClient("say and tell", sayAndTellScript());
    // Game texts no longer reach the debug output once the chat window exists.
    EXPECT_EQ(m_Err.find("chat [10 0] You say: "), std::string::npos) << m_Err;
    const auto logged = [&](const std::string& start, const std::string& text) {
        for (const std::string& line : m_Log) {
            if (line.rfind(start, 0) == 0 && line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(logged("   chat say from ", "HELLO EVERYONE"));
    EXPECT_TRUE(logged("   chat tell from ", " to 4111: "));
    EXPECT_TRUE(logged("   chat tell from ", "HOW ARE YOU"));
}

// Before the log-in the showcase's stand-in takes the movement keys; in the world (once the step of the
// arrival has ended) the local player does: its walk goes to the server as a value packet.
TEST_F(LoginRun, WithTheShowcaseTheLocalPlayerWalksOnceInTheWorld) {
    // The log-in's frames with the showcase drawn are many and slow: 100 ms steps, then 33 ms again.
    runClient("clock 33; frames 5; key Up; frames 60; " + loginScript(kPassword, 100) +
                  "clock 33; frames 60; key Up; frames 60; close",
              {{"VR_SHOWCASE", "1"}});
    ASSERT_NE(m_Err.find("autopilot: stage 0 reached"), std::string::npos) << m_Err;
    const std::string walk = "<- value " + std::to_string(kStepWalkForward) + " ";
    std::string missing;
    EXPECT_TRUE(holdsInOrder(m_Log, {"<- request 7520 parameter 2", walk}, &missing))
        << "missing \"" << missing << "\"";
    int walks = 0;
    for (const std::string& line : m_Log) {
        walks += line.rfind(walk, 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(walks, 1);
}

// The player's way in: the main menu's first tab, its log-in button, the two fields typed and Enter; the
// UI reaches the connected menu once the server has accepted. The password appears in no log.
TEST_F(LoginRun, LogsInThroughTheLogInWindow) {
    runSharedClient("first slot", firstSlotAndGearScript());
    EXPECT_NE(m_Err.find("autopilot: wait-state 1 60000 reached"), std::string::npos) << m_Err;
    EXPECT_NE(m_Err.find("OK. YOU ARE ZADOZU.\n"), std::string::npos) << m_Err;
    ASSERT_GE(m_Log.size(), 1u);
    EXPECT_EQ(m_Log.front(), "<- log-in demo version 1.22");
    EXPECT_EQ(m_Log.back(), "<- log-out");
    EXPECT_EQ(m_Err.find(kPassword), std::string::npos);
    EXPECT_EQ(m_Out.find(kPassword), std::string::npos);
    for (const std::string& line : m_Log) {
        EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
    }
}

// The player's way into the world: the log-in window, the character list on the choice screen, the
// first slot and Play; the UI reaches the game (state 5) with the character the server read.
TEST_F(LoginRun, PlaysTheCharacterOfTheFirstSlot) {
    runSharedClient("first slot", firstSlotAndGearScript());
    EXPECT_NE(m_Err.find("autopilot: wait-state 5 120000 reached"), std::string::npos) << m_Err;
    // With "timings": the click on Play, then the first frame of the world, then the reads since the
    // click, the map's segments among them.
    const size_t play = m_Out.find("autopilot: clicked ChooseCreatureAction ");
    const size_t world = m_Out.find("autopilot: first world frame presented ");
    ASSERT_NE(play, std::string::npos) << m_Out;
    ASSERT_NE(world, std::string::npos) << m_Out;
    EXPECT_LT(play, world);
    // The line gives the world frame's own time and the frames presented since the click, itself one.
    double at = 0.0;
    double frameMs = 0.0;
    int frames = 0;
    ASSERT_EQ(
        std::sscanf(m_Out.c_str() + world,
                    "autopilot: first world frame presented %lf ms after the start (the frame took %lf ms, "
                    "%d frames presented since the click)",
                    &at, &frameMs, &frames),
        3)
        << m_Out.substr(world, 200);
    EXPECT_GT(frameMs, 0.0);
    EXPECT_GE(frames, 1);
    EXPECT_NE(m_Out.find("kgb.gm\tsegment", world), std::string::npos) << m_Out;
    const std::string id = std::to_string(kDemoCharacterId);
    std::string missing;
    EXPECT_TRUE(
        holdsInOrder(m_Log,
                     {"<- log-in demo version 1.22", "-> message 93", "<- value 736 " + id,
                      "<- request 944 parameter " + id, "-> message 72", "<- request 7520 parameter 2"},
                     &missing))
        << "missing \"" << missing << "\"";
    EXPECT_EQ(m_Log.back(), "<- log-out");
}

// In the world the Gear key slides the main panel out on the equipment page; a click shows the sword's
// statistics and a double click on the helmet asks the server to take it off (request 864 with its id),
// which the server answers.
TEST_F(LoginRun, TheGearPageTakesTheHelmetOffByADoubleClick) {
    runSharedClient("first slot", firstSlotAndGearScript());
    EXPECT_NE(m_Err.find("autopilot: wait-window HeadIcon 20000 reached"), std::string::npos) << m_Err;
    std::string missing;
    EXPECT_TRUE(holdsInOrder(
        m_Log, {"<- request 7520 parameter 2", "<- request 864 parameter 503", "-> message 64"}, &missing))
        << "missing \"" << missing << "\"";
}

// The main panel's pages in the world: the cast's trade request refused and Arvel's invitation accepted
// with their popups' buttons; the Gear key ("e") brings the panel out; by clicks, the Statistics tab and a
// value's explanation, the Party tab with his party and Leave; Bessa selected in the chat, invited, and
// removed again. The server reads the party's steps in order.
TEST_F(LoginRun, LeavesArvelsPartyAndInvitesAndRemovesBessaThroughThePartyPage) {
    m_bWorldTicks = true;
    runClient(playFirstSlotScript() +
                  "wait-window CancelButton 120000; frames 40; click CancelButton; "
                  "wait-window TextButton 120000; frames 40; click TextButton; frames 40; "
                  "type \"e\"; frames 45; click MainPanelButton 2; frames 45; click Strength; frames 10; "
                  "click MainPanelButton 3; wait-text PartyMemberInfo \"Arvel\" 120000; frames 40; "
                  "click PartyMemberTextButton; wait-window PlayerPartyActions 120000; frames 40; "
                  "chat ##BESSA; frames 10; click PlayerPartyActions; "
                  "wait-text PartyMemberInfo \"Bessa\" 120000; frames 40; "
                  "click PartyMemberTextButton 2; frames 60; close",
              {});
    const std::string own = std::to_string(kDemoCharacterId);
    std::string missing;
    EXPECT_TRUE(holdsInOrder(m_Log,
                             {"<- value 7984 ", "<- request 7936 ", "<- value 7888 " + own,
                              "<- request 7904 parameter " + own, "<- value 7968 4102", "<- value 8000 4102",
                              "<- request 7952 parameter 4102"},
                             &missing))
        << "missing \"" << missing << "\"";
}

// A character made through the creation screens as the demo makes it: New on the third slot, the other
// race, the name and the title typed, a head, the points dealt, Finish. The server reads the name in
// command 752's record and the next character list holds the new character.
TEST_F(LoginRun, CreatesACharacterInTheThirdSlot) {
    std::string deal;
    // "+" of each attribute (the first of its row's four "ModifyStats"), ten in all, then "+10" on the
    // experience of the first three; more than the double-click time passes before a button is clicked
    // again.
    for (int row : {0, 1, 2, 3, 4, 5, 6, 0, 1, 2}) {
        deal += std::string(row == 0 ? "frames 20; " : "") + "click ModifyStats " +
                std::to_string(4 * row + 1) + "; frames 2; ";
    }
    for (int row : {0, 1, 2}) {
        deal += "click ModifyStats " + std::to_string(4 * row + 3) + "; frames 2; ";
    }
    runClient(
        logInScript() + "click ChooseCreatureButton 3; click ChooseCreatureAction 2; " +
            "wait-window RaceDescription 20000; frames 20; click ArrowRight1; frames 20; click Next; " +
            "wait-window PlayerName 20000; frames 20; type \"Tester\"; key Tab; type \"the Bold\"; " +
            "frames 20; click ArrowRight1; frames 20; click Next; wait-window StatsDescription 20000; " +
            deal + "click Finish; stage 4 120000; frames 30; close",
        {});
    EXPECT_NE(m_Err.find("autopilot: stage 4 reached"), std::string::npos) << m_Err;
    std::string missing;
    EXPECT_TRUE(holdsInOrder(m_Log,
                             {"-> message 93", "<- command 752, ",
                              "   new character id 0 race 1 \"Tester\" \"the Bold\"", "-> message 74",
                              "<- request 928 parameter 0", "-> message 93"},
                             &missing))
        << "missing \"" << missing << "\"";
    // The list the client read after it: the new character's id in a slot.
    const size_t stored = m_Err.find("Odebralem poprawna wiadomosc oi nowej postaci");
    ASSERT_NE(stored, std::string::npos) << m_Err;
    EXPECT_NE(m_Err.find("Character ID " + std::to_string(testserver::BasicScenario::kCreatedId), stored),
              std::string::npos)
        << m_Err;
    EXPECT_EQ(m_Log.back(), "<- log-out");
}

// The shop and the tavern by clicks, as the tour visits them: taken to the shop by a line typed in the
// chat field, its Shop button, the Medical tab, a potion bought and the dagger chosen in the inventory
// sold, Leave; taken to the tavern, its Tavern button, the second room rented, the potion stored by a
// double click in the inventory and taken back from the room's Healing tab, Leave. The server reads the
// steps in order.
TEST_F(LoginRun, VisitsTheShopAndTheTavernByClicks) {
    runClient(
        playFirstSlotScript() +
            "key Return; frames 5; type \"TO THE SHOP\"; key Return; wait-window ShopView 120000; "
            "frames 45; click TextButton; wait-window ShopMedical 120000; frames 45; click OtherItems; "
            "frames 30; click ShopMedical; frames 45; click itemicon 1; frames 30; click Buy; frames 45; "
            "click Weapons; frames 30; click itemicon 1; frames 30; click Sell; frames 45; click Leave; "
            "frames 60; key Return; frames 5; type \"TO THE TAVERN\"; key Return; "
            "wait-window TavernView 120000; frames 45; click TextButton; "
            "wait-window AcceptRoomQuality 120000; frames 60; click AcceptRoomQuality 2; frames 45; "
            "click MedicalEquipment; frames 30; dblclick itemicon 1; frames 45; click OtherItems; "
            "frames 30; click TavernInventoryButton 3; frames 45; dblclick itemicon 2; frames 45; "
            "click Leave; frames 60; close",
        {});
    std::string missing;
    EXPECT_TRUE(
        holdsInOrder(m_Log,
                     {"<- request 7456 parameter 501", "<- value 768 65536", "<- value 768 0",
                      "<- request 784 parameter 601", "<- request 800 parameter 506", "<- request 832 ",
                      "<- request 7696 parameter 502", "<- request 7760 parameter 2",
                      "<- request 7856 parameter 505", "<- request 7824 parameter 505", "<- request 7728 "},
                     &missing))
        << "missing \"" << missing << "\"";
}

// A wait of the autopilot that runs out ends the run: the failure line names the command, nothing after
// it runs, and the exit status tells it.
TEST_F(LoginRun, AWaitThatRunsOutEndsTheRunWithStatusThree) {
    runClient("clock 33; frames 5; wait-window Nowhere 100; login demo demo; frames 5; close", {},
              kScriptFailed);
    EXPECT_NE(m_Err.find("autopilot: FAILED wait-window Nowhere 100\n"), std::string::npos) << m_Err;
    EXPECT_EQ(m_Err.find("autopilot: login"), std::string::npos) << m_Err;
    EXPECT_EQ(m_pServer->loginAttempts(), 0);
}

} // namespace
