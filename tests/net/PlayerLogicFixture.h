#pragma once
// The player logic's fixture: the demo's game data in a scratch game directory (the current directory
// while a test runs, so "connection.ini" and "marker.txt" are found there), the network's services,
// the screen calls and the chat output recorded, the debug log in a file, and a test server on its own
// loopback address that the client logs in to.

#include "engine/InputStep.h"
#include "engine/Log.h"
#include "logic/BallManager.h"
#include "logic/CreatureEffect.h"
#include "logic/LogicServices.h"
#include "logic/MeshObject.h"
#include "logic/PlayerClient.h"
#include "logic/StepProtocol.h"
#include "net/ChatOutput.h"
#include "net/GameClient.h"
#include "net/NetLogicServices.h"
#include "net/NetScreens.h"
#include "net/PlayerLogic.h"
#include "tests/logic/LogicFakes.h"
#include "tests/logic/LogicFiles.h"
#include "tests/support/LoopbackBlocks.h"
#include "tools/chatdict/ChatWordLists.h"
#include "tools/gamedata/DemoGameData.h"
#include "tools/testserver/TestServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

class PlayerLogicTest : public ::testing::Test {
public:
    static std::vector<std::string>& Screens() {
        static std::vector<std::string> calls;
        return calls;
    }
    static std::vector<std::string>& Chat() {
        static std::vector<std::string> lines;
        return lines;
    }

protected:
    void SetUp() override {
        Screens().clear();
        Chat().clear();
        dir.writeGameData(demoLogicInfo(), demoProfilesArchive());
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir.path(""));
        setDebugLogPath(dir.path("debug.log").c_str());
        LogicServices table = fakes.Table();
        addNetLogicServices(table);
        setLogicServices(table);
        setNetChatOutput(
            [](const char* text, int style, int) { Chat().push_back(std::to_string(style) + text); });
        setNetScreenCalls(RecordingScreens());
        g_iPendingAction = 0;
        g_aPendingActionParams[0] = 0;
        logic = std::make_unique<PlayerLogic>();
        g_pPlayerLogic = logic.get();
        g_pPlayer = logic->Player();
    }

    void TearDown() override {
        grid.reset();
        logic.reset();
        server.reset();
        setNetScreenCalls({});
        setNetChatOutput(nullptr);
        setLogicServices({});
        setDebugLogPath("");
        std::filesystem::current_path(previous);
    }

    static NetScreenCalls RecordingScreens() {
        NetScreenCalls calls;
        calls.showMessage = [](const char* text) { Screens().push_back(std::string("message ") + text); };
        calls.addNews = [](const char* text) { Screens().push_back(std::string("news ") + text); };
        calls.showChoiceRefusal = [](const char* text) {
            Screens().push_back(std::string("choice ") + text);
        };
        calls.showTarget = [](bool shown, Structure*) {
            Screens().push_back(shown ? "target on" : "target off");
        };
        calls.openShop = [](bool open) { Screens().push_back(open ? "shop open" : "shop closed"); };
        calls.showTavernLeaveButton = [](bool shown) {
            Screens().push_back(shown ? "leave button on" : "leave button off");
        };
        calls.shopRefresh = [](bool shown, const void*) {
            Screens().push_back(shown ? "shop refresh" : "shop list refresh");
        };
        calls.tavernSetOffer = [](const void*, int mode) {
            Screens().push_back("offer " + std::to_string(mode));
        };
        calls.tradeUpdate = [] { Screens().push_back("trade update"); };
        calls.tradeClose = [] { Screens().push_back("trade close"); };
        calls.inventoryRefresh = [] { Screens().push_back("inventory refresh"); };
        calls.partyRefresh = [] { Screens().push_back("party refresh"); };
        calls.inventoryShow = [] { Screens().push_back("inventory show"); };
        calls.equipmentRefresh = [] { Screens().push_back("equipment refresh"); };
        calls.setPortraitByRace = [](int32_t race) {
            Screens().push_back("portrait " + std::to_string(race));
        };
        return calls;
    }

    // Starts the test server on the next free address of the program's block and names it in
    // "connection.ini".
    void StartServer(const std::string& scenario = "") {
        static int next = 0;
        ++next;
        address = loopback::takeAddress(loopback::blockOf(kProgram), next, [&](const std::string& candidate) {
            server = std::make_unique<testserver::TestServer>(candidate, GAME_SERVER_PORT);
            std::string error;
            return server->loadChatWords(ChatWordsDirectory(), error) && server->start();
        });
        ASSERT_FALSE(address.empty());
        ASSERT_TRUE(server->setScenario(scenario));
        std::ofstream("connection.ini") << "GameServer= " << address << "\n";
    }

    // The demo's chat dictionaries as chatdict writes them, for the server's codec.
    std::string ChatWordsDirectory() const {
        const std::string words = dir.path("words");
        std::string error;
        std::filesystem::create_directories(words);
        chatdict::writeDictionaries(words, chatdict::demoDictionaries(), error);
        return words;
    }

    // Starts the server and logs in; the stage is 5 afterwards.
    void LogIn(const std::string& scenario = "") {
        StartServer(scenario);
        logic->Login("demo", "demo");
        ASSERT_EQ(g_iStartInforamtionsStatus, 5);
    }

    // The packets the server has read.
    std::vector<testserver::ClientPacket> Packets() const { return server->receivedPackets(); }
    // Waits (real time) until the server has read n packets.
    bool WaitForPackets(size_t n) const {
        return server->waitUntil([&] { return server->receivedPackets().size() >= n; });
    }
    // Frames of dt logic seconds without input until the condition holds (at most `frames` frames,
    // each waiting up to 3 ms for the server's answers).
    bool StepUntil(const std::function<bool()>& condition, float dt = 0.0f, int frames = 2000) {
        return StepClientUntil(*logic, condition, dt, frames);
    }
    // The same for another client of the server.
    bool StepClientUntil(PlayerLogic& client, const std::function<bool()>& condition, float dt = 0.0f,
                         int frames = 2000) {
        for (int i = 0; i < frames; ++i) {
            client.Step(dt, 0, 0, 0, 0, 0, 0);
            if (condition()) {
                return true;
            }
            server->waitUntil([] { return false; }, 2);
        }
        return false;
    }

    // What the choose-character screen's step does: the choice as a value, then its request with the
    // character's id.
    static void ChooseCharacter(PlayerLogic& client, int32_t id) {
        client.SendValue(PlayerLogic::kChooseCharacterStep, id);
        leaveRequest(*client.Player(), kChoiceRequestStep >> 4, id);
    }
    static constexpr int32_t kChoiceRequestStep = PlayerLogic::kChoiceRequestStep;

    // Logs the client in to the running server under the account and takes it through the start-up
    // stages into the world as the character, in frames of a third of a logic second (the requests go
    // out once a logic second); true once it is in the world with its entry confirmed and no request
    // pending.
    bool PlayCharacter(PlayerLogic& client, int32_t id, const char* account = "demo") {
        client.Login(account, "demo");
        const auto stage = [](int wanted) {
            return [wanted] { return g_iStartInforamtionsStatus == wanted; };
        };
        if (g_iStartInforamtionsStatus != 5 || !StepClientUntil(client, stage(4), 0.35f, 400)) {
            return false;
        }
        ChooseCharacter(client, id);
        return StepClientUntil(client, stage(0), 0.35f, 400) &&
               StepClientUntil(
                   client,
                   [&] {
                       return client.Player()->m_bEntered == 0 && client.Player()->m_bRequestPending == 0;
                   },
                   0.35f, 400);
    }

    // Takes the sector grid away: it asks for the sectors around the player as the frame's action until
    // the server sends them, which tests of other things do not want.
    void DetachSectorGrid() {
        grid.reset(logic->m_pBallManager);
        logic->m_pBallManager = nullptr;
    }

    // Gives the creature's fake mesh breakable parts and rebuilds its effect lists: 0 the torso, 1 an arm
    // with its hand (2) as sub-part, each with a break effect on its bone.
    static void GiveBreakableParts(Model& creature) {
        auto* mesh = dynamic_cast<FakeCreatureMesh*>(creature.m_pMesh);
        ASSERT_NE(mesh, nullptr);
        mesh->parts = {CreaturePart{0, 0x2, false, {}, {}}, CreaturePart{4, kArmPartMask, true, {}, {2}},
                       CreaturePart{5, kHandPartMask, true, {}, {}}};
        mesh->partBones = {0, 4, 5};
        mesh->boneEffects = {{"arm break", CreatureEffect::kMesh, 4},
                             {"hand break", CreatureEffect::kMesh, 5}};
        creature.CreateFXLists();
    }
    static constexpr uint32_t kArmPartMask = 0x10;
    static constexpr uint32_t kHandPartMask = 0x20;

    std::string DebugLog() const {
        std::ifstream in(dir.path("debug.log"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // How many times the line stands in the debug output.
    int DebugLogCount(const std::string& line) const {
        const std::string log = DebugLog();
        int count = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) {
            ++count;
        }
        return count;
    }

    static constexpr const char* kProgram = "test_net_player";

    ScratchGameDir dir{"player_logic"};
    std::filesystem::path previous;
    FakeServices fakes;
    std::unique_ptr<PlayerLogic> logic;
    std::unique_ptr<BallManager> grid;
    std::unique_ptr<testserver::TestServer> server;
    std::string address;
};
