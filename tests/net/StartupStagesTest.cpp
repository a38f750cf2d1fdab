// The log-in and the start-up stages against the test server's scenario "basic": each log-in text, an
// account played by one client at a time, stages 6 to 0 and the entry confirmation, a character created
// and deleted (kept in an account file, refused when the file cannot keep it), wrong-stage packets, the
// tavern's pages and the known characters by tens, an entry refused when its answers never come, and
// the whole start-up with half the datagrams dropped and the others duplicated.

#include "engine/ClientVersion.h"
#include "logic/StepProtocol.h"
#include "logic/Tavern.h"
#include "logic/Thing.h"
#include "logic/ThingLimit.h"
#include "logic/ThingPreset.h"
#include "net/CharacterNames.h"
#include "net/ChatSystem.h"
#include "platform/net/WinSock.h"
#include "platform/sys/SysClock.h"
#include "tests/net/PlayerLogicFixture.h"
#include "tools/gamedata/CharacterRecords.h"
#include "tools/gamedata/DemoCharacters.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/gamedata/StructureRecords.h"
#include "tools/testserver/BasicScenario.h"
#include "tools/testserver/ReportRecords.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <netinet/in.h>
#include <set>
#include <sys/resource.h>
#include <thread>

using testserver::ClientPacket;
using testserver::LoginReply;

namespace {

constexpr int32_t kDeleteStep = 960;

class StartupStagesTest : public PlayerLogicTest {
protected:
    // Frames of a third of a logic second (the requests go out once a logic second) until the stage.
    bool StepToStage(int stage, int frames = 400) {
        return StepUntil([&] { return g_iStartInforamtionsStatus == stage; }, 0.35f, frames);
    }
    void Choose(int32_t id) { ChooseCharacter(*logic, id); }
    // The names the choice screen is given for its slots, once ListSlots has connected it.
    static std::map<int, std::string>& Listed() {
        static std::map<int, std::string> listed;
        return listed;
    }
    void ListSlots() {
        LogicServices services = logicServices();
        services.setCharacterSlot = [](int slot, int32_t, const char* name, int32_t) {
            Listed()[slot] = name;
        };
        setLogicServices(services);
    }
    // Logs in under the account and steps to the character choice: the names of its slots.
    std::map<int, std::string> LogInAndList(const std::string& account) {
        Listed().clear();
        Screens().clear();
        logic->Login(account.c_str(), "secret");
        EXPECT_EQ(g_iStartInforamtionsStatus, 5);
        EXPECT_TRUE(StepToStage(4));
        return Listed();
    }
    // A character of that name created as the creation screens do (stage 7), up to the choice again.
    void CreateCharacter(const char* name) {
        Screens().clear();
        g_iStartInforamtionsStatus = 7;
        ASSERT_NO_FATAL_FAILURE(SendCharacterRecord(0, name));
        ASSERT_TRUE(StepUntil([&] { return g_iStartInforamtionsStatus != 7; }, 0.35f, 400));
        ASSERT_TRUE(StepToStage(4));
    }
    // The creations refused since the last one began.
    long CreationRefusals() const {
        return std::count(Screens().begin(), Screens().end(), "choice The character could not be created.\n");
    }
    // Command 752 with the player's record at the present stage: id 0 creates (the creation screens send it
    // at stage 7), an empty name with a character's id deletes.
    void SendCharacterRecord(int32_t id, const char* name) {
        PlayerClient* player = logic->Player();
        player->m_iId = id;
        std::snprintf(player->m_szName, sizeof player->m_szName, "%s", name);
        uint8_t record[512];
        uint8_t* cursor = record;
        int32_t length = 0;
        ASSERT_TRUE(player->WriteNewCharacter(cursor, record + sizeof(record), &length));
        logic->SendCommand(PlayerLogic::kNewCharacterStep, 0, record, length);
    }
    std::vector<ClientPacket> Requests() const {
        std::vector<ClientPacket> out;
        for (const ClientPacket& packet : Packets()) {
            if (packet.kind == ClientPacket::Kind::Request) {
                out.push_back(packet);
            }
        }
        return out;
    }
    // The requests in order, each distinct request once (resends of the same request folded).
    std::vector<std::pair<int32_t, uint32_t>> DistinctRequests() const {
        std::vector<std::pair<int32_t, uint32_t>> out;
        for (const ClientPacket& packet : Requests()) {
            std::pair<int32_t, uint32_t> request{packet.stepId, static_cast<uint32_t>(packet.value)};
            if (out.empty() || out.back() != request) {
                out.push_back(request);
            }
        }
        return out;
    }
    // Frames of a third of a logic second until the pending delivery request is answered, then frames
    // without logic time (no request goes out) for a quarter of a second. The delivery answer names no
    // token, so a copy of an answer that arrives after the next request went out counts as that
    // request's answer: each frame waits long enough for a duplicated answer's second copy, and the
    // copies still on their way when the answer came arrive, and are ignored, before the next line.
    bool AwaitDelivery() {
        const auto answered = [&] { return logic->Player()->m_bRequestPending == 0; };
        for (int i = 0; i < 2000 && !answered(); ++i) {
            logic->Step(0.35f, 0, 0, 0, 0, 0, 0);
            server->waitUntil([] { return false; }, 20);
        }
        if (!answered()) {
            return false;
        }
        const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
        while (std::chrono::steady_clock::now() < settled) {
            logic->Step(0.0f, 0, 0, 0, 0, 0, 0);
            server->waitUntil([] { return false; }, 5);
        }
        return true;
    }
    size_t Count(const std::string& line) const {
        size_t n = 0;
        for (const std::string& logged : server->logLines()) {
            n += logged == line ? 1 : 0;
        }
        return n;
    }
};

TEST_F(StartupStagesTest, LoginTexts) {
    struct Case {
        LoginReply reply;
        const char* text;
    };
    const uint8_t shortReply[] = {0x37, 0x12, 0x34, 1, 2, 3, 4, 0};
    const Case cases[] = {
        {LoginReply::withStatus(11), "Bad login or password!\n"},
        {LoginReply::withStatus(12), "You are already logged in.\n"},
        {LoginReply::withStatus(13),
         "Incorrect version of client. Please exit game and run VelkariUpdate.\n"},
        {LoginReply::withStatus(17), "Too many users at server.\n"},
        {LoginReply::withStatus(18), "Game is currently not available for players.\n"},
        {LoginReply::withStatus(77), "Game server is down. Try later.\n"},
        {LoginReply::withStatus(99), "Please report this error on our site.\n"},
        {LoginReply::rawDatagram(testserver::Bytes(std::begin(shortReply), std::end(shortReply))),
         "Error during logging. Try later.\n"},
    };
    StartServer();
    for (const Case& c : cases) {
        Screens().clear();
        server->scriptLogin({c.reply});
        logic->Login("demo", "demo");
        EXPECT_EQ(Screens(), std::vector<std::string>{std::string("message ") + c.text});
        EXPECT_EQ(g_iStartInforamtionsStatus, 6) << c.text;
        EXPECT_FALSE(logic->Client()->IsConnected());
    }
    EXPECT_NE(DebugLog().find("DUPA:99"), std::string::npos);
    EXPECT_EQ(DebugLog().find("DUPA:11"), std::string::npos);
    EXPECT_TRUE(Chat().empty());
    // The login name reaches the server; the password is in no log.
    EXPECT_EQ(server->lastLogin().texts[1], testserver::Bytes({'d', 'e', 'm', 'o'}));
    EXPECT_EQ(DebugLog().find("demo"), std::string::npos);

    Screens().clear();
    logic->Login("demo", "demo");
    EXPECT_EQ(Screens(), std::vector<std::string>{"message OK. YOU ARE ZADOZU.\n"});
    EXPECT_EQ(g_iStartInforamtionsStatus, 5);
    ASSERT_EQ(Chat().size(), 7u);
    EXPECT_EQ(Chat()[0], "1               ,.\n");
    EXPECT_EQ(Chat()[6], "1mrau :)\n");
    EXPECT_EQ(logic->Player()->m_Health.fCurrent, 50.0f);
    EXPECT_EQ(logic->Player()->m_bActive, 1);
}

TEST_F(StartupStagesTest, UnreachableServer) {
    StartServer();
    server->scriptLogin(std::deque<LoginReply>(10, LoginReply::silent()));
    ManualClock clock;
    std::atomic<bool> done{false};
    // The clock jumps over each try's time-out once the client waits for its reply.
    std::thread mover([&] {
        for (int k = 1; k <= 10 && !done; ++k) {
            server->waitUntil(
                [&] {
                    return done || (server->loginAttempts() >= k && winsock::winsockWaitsInProgress() == 1);
                },
                10000);
            clock.advance(PlayerLogic::kConnectTimeoutMs);
        }
    });
    logic->Login("demo", "demo");
    done = true;
    mover.join();
    EXPECT_EQ(Screens(), std::vector<std::string>{"message Game server is unreachable. Try later.\n"});
    EXPECT_EQ(g_iStartInforamtionsStatus, 6);
}

TEST_F(StartupStagesTest, FromLogInToTheWorld) {
    LogIn("basic");
    ASSERT_TRUE(StepToStage(4));
    EXPECT_EQ(logic->Player()->m_bEntered, 1);
    Choose(kDemoCharacterId);
    ASSERT_TRUE(StepToStage(0));
    // In the world the entry request goes out until message 110 clears the flag.
    ASSERT_TRUE(StepUntil([&] { return logic->Player()->m_bEntered == 0; }, 0.35f, 400));
    const uint32_t top = 0x80000000u;
    const std::vector<std::pair<int32_t, uint32_t>> expected = {
        {928, 0},       {944, 70001},   {880, 1},   {880, 0},          {880, 2},  {880, 2 + 256},
        {880, 2 + 512}, {880, 2 + 768}, {880, top}, {880, top | 4110}, {7520, 2},
    };
    EXPECT_EQ(DistinctRequests(), expected);
    // The tavern's four pages each set the portrait (a page answered twice, when its request was resent
    // before the answer came, sets it again); the known characters arrived by ten and two.
    EXPECT_GE(std::count(Screens().begin(), Screens().end(), "portrait 0"), 4);
    // The pages read back: each thing of the room in the goods list of its item category, which the
    // room's tabs Weapon, Armour, Healing and Misc show.
    const Tavern* room = logic->Player()->m_pTavern;
    ASSERT_NE(room, nullptr);
    const std::vector<int32_t> stored[Tavern::kLists] = {{802, 803}, {804}, {801}, {805}};
    for (int list = 0; list < Tavern::kLists; ++list) {
        std::vector<int32_t> ids;
        for (auto* node = room->m_aGoods[list].Head(); node != nullptr; node = node->next) {
            ids.push_back(node->value->m_iId);
            EXPECT_EQ(Tavern::ListOfCategory(node->value->m_pPreset->m_iCategory), list)
                << node->value->m_iId;
        }
        EXPECT_EQ(ids, stored[list]) << "list " << list;
    }
    auto* names = dynamic_cast<CharacterNames*>(logic->m_pCharacterNames);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->IdByName("Arvel"), 4101);
    EXPECT_EQ(names->IdByName("Jorun"), 4110);
    EXPECT_EQ(names->IdByName("Lowri"), 4112);
    EXPECT_EQ(logic->Player()->m_iId, kDemoCharacterId);
    EXPECT_EQ(logic->Player()->m_bRequestPending, 0);
    // A stage packet that arrives in another stage is ignored.
    ASSERT_TRUE(server->sendData(testserver::serverMessage(demoPlayerInfo())));
    ASSERT_TRUE(
        StepUntil([&] { return DebugLog().find("Message 94 ignored in stage 0") != std::string::npos; }));
    EXPECT_EQ(g_iStartInforamtionsStatus, 0);
}

TEST_F(StartupStagesTest, CreationAndDeletion) {
    LogIn("basic");
    ASSERT_TRUE(StepToStage(4));
    const auto slot = [&](int index) {
        std::pair<int32_t, std::string> held;
        EXPECT_TRUE(server->withScenario([&](testserver::BasicScenario& scenario) {
            held = {scenario.slotId(index), scenario.slotCharacter(index).name};
        }));
        return held;
    };
    // The creation screens: stage 7, the new character's record for the free slot (id 0) as a command.
    g_iStartInforamtionsStatus = 7;
    ASSERT_NO_FATAL_FAILURE(SendCharacterRecord(0, "Wren"));
    // Created: the list is asked for again and holds the new character.
    ASSERT_TRUE(StepToStage(5));
    EXPECT_NE(DebugLog().find("Odebralem poprawna wiadomosc oi nowej postaci"), std::string::npos);
    ASSERT_TRUE(StepToStage(4));
    EXPECT_EQ(slot(2), std::make_pair(testserver::BasicScenario::kCreatedId, std::string("Wren")));
    // (A request resent before its answer came is answered again.)
    EXPECT_GE(Count("-> message 93, " +
                    std::to_string(testserver::serverMessage(demoCharacterList()).size()) + " bytes"),
              2u);
    // Deleted: the record with the emptied name and the character's id, and the request left behind
    // it, which is answered alike without acting again.
    ASSERT_NO_FATAL_FAILURE(SendCharacterRecord(testserver::BasicScenario::kCreatedId, ""));
    leaveRequest(*logic->Player(), kDeleteStep >> 4, testserver::BasicScenario::kCreatedId);
    ASSERT_TRUE(StepToStage(5));
    ASSERT_TRUE(StepToStage(4));
    EXPECT_GE(Count("-> message 74, 14 bytes"), 2u);
    EXPECT_EQ(slot(2), std::make_pair(0, std::string()));
    EXPECT_EQ(slot(1), std::make_pair(70002, std::string("Brannoc")));
}

// A character created is the account's while the server runs: the client logs out, logs in again under
// the same name from another port (a session of its own on the server) and the list holds it in its
// slot; another account's list has the third slot free.
TEST_F(StartupStagesTest, ACreatedCharacterStaysWithItsAccountAcrossLogIns) {
    static std::map<int, std::string> s_Listed;
    LogicServices services = logicServices();
    services.setCharacterSlot = [](int slot, int32_t, const char* name, int32_t) { s_Listed[slot] = name; };
    setLogicServices(services);
    const auto logInAndList = [&](const char* account) {
        s_Listed.clear();
        logic->Login(account, "secret");
        EXPECT_EQ(g_iStartInforamtionsStatus, 5);
        EXPECT_TRUE(StepToStage(4));
        return s_Listed;
    };
    const auto port = [&] {
        sockaddr_in peer{};
        EXPECT_TRUE(server->peerAddress(&peer));
        return ntohs(peer.sin_port);
    };
    StartServer("basic");
    EXPECT_EQ(logInAndList("demo")[2], "");
    const uint16_t firstPort = port();
    g_iStartInforamtionsStatus = 7;
    ASSERT_NO_FATAL_FAILURE(SendCharacterRecord(0, "Wren"));
    ASSERT_TRUE(StepToStage(5));
    ASSERT_TRUE(StepToStage(4));
    logic->DeleteClient();

    const std::map<int, std::string> again = logInAndList("demo");
    EXPECT_NE(port(), firstPort) << "the second log-in came from the first one's port";
    EXPECT_EQ(again, (std::map<int, std::string>{{0, kDemoCharacterName}, {1, "Brannoc"}, {2, "Wren"}}));
    logic->DeleteClient();

    EXPECT_EQ(logInAndList("other"),
              (std::map<int, std::string>{{0, kDemoCharacterName}, {1, "Brannoc"}, {2, ""}}));
}

// With an account file the characters an account created or deleted outlive the server: the next server
// object, started on the same file, lists them in their slots, and a deletion there lasts into a third.
// Without one the next server starts with the account as new, and nothing was written into the game
// directory.
TEST_F(StartupStagesTest, AnAccountFileKeepsTheAccountsCharactersAcrossServers) {
    static std::map<int, std::string> s_Listed;
    LogicServices services = logicServices();
    services.setCharacterSlot = [](int slot, int32_t, const char* name, int32_t) { s_Listed[slot] = name; };
    setLogicServices(services);
    const auto files = [] {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
            names.insert(entry.path().string());
        }
        return names;
    };
    const auto serveAndList = [&](const std::string& accountFile) {
        StartServer("basic");
        if (!accountFile.empty()) {
            server->setAccountFile(accountFile);
        }
        s_Listed.clear();
        logic->Login("demo", "secret");
        EXPECT_EQ(g_iStartInforamtionsStatus, 5);
        EXPECT_TRUE(StepToStage(4));
        return s_Listed;
    };
    // Command 752 with the record of that id and name (an empty name deletes).
    const auto change = [&](int32_t id, const char* name) {
        g_iStartInforamtionsStatus = 7;
        ASSERT_NO_FATAL_FAILURE(SendCharacterRecord(id, name));
        ASSERT_TRUE(StepToStage(5));
        ASSERT_TRUE(StepToStage(4));
    };
    const auto endServer = [&] {
        logic->DeleteClient();
        server.reset();
    };
    using Slots = std::map<int, std::string>;
    const Slots start = {{0, kDemoCharacterName}, {1, "Brannoc"}, {2, ""}};
    const std::string kept = dir.path("kept/accounts.txt");
    std::filesystem::create_directories(dir.path("kept"));

    EXPECT_EQ(serveAndList(""), start);
    const std::set<std::string> before = files();
    ASSERT_NO_FATAL_FAILURE(change(0, "Wren"));
    endServer();
    EXPECT_EQ(serveAndList(""), start);
    endServer();
    EXPECT_EQ(files(), before);

    EXPECT_EQ(serveAndList(kept), start);
    ASSERT_NO_FATAL_FAILURE(change(0, "Wren"));
    ASSERT_NO_FATAL_FAILURE(change(70002, ""));
    endServer();
    EXPECT_EQ(serveAndList(kept), (Slots{{0, kDemoCharacterName}, {1, ""}, {2, "Wren"}}));
    ASSERT_NO_FATAL_FAILURE(change(testserver::BasicScenario::kCreatedId, ""));
    endServer();
    EXPECT_EQ(serveAndList(kept), (Slots{{0, kDemoCharacterName}, {1, ""}, {2, ""}}));
}

// With an account file the server refuses what the file could not keep: a log-in under a name whose lines
// the file could not take back (as a bad log-in), and a change of the slots that it cannot write (the
// creation's refusal, the slot as it was). A name at that bound plays and its character is kept.
TEST_F(StartupStagesTest, AnAccountFileRefusesWhatItCouldNotKeep) {
    ListSlots();
    const std::string kept = dir.path("kept/accounts.txt");
    std::filesystem::create_directories(dir.path("kept"));
    StartServer("basic");
    ASSERT_TRUE(server->setAccountFile(kept).has_value());
    // The longest line an account writes: slot 2 holding the longest record under the longest id.
    const size_t longestRest = std::string(" 2 -2147483648 ").size() + 2 * character::kNewCharacterMaxBytes;
    const std::string longest(testserver::AccountFile::kMaxLineBytes - longestRest, 'n');

    Screens().clear();
    logic->Login((longest + "n").c_str(), "secret");
    EXPECT_EQ(Screens(), std::vector<std::string>{"message Bad login or password!\n"});
    EXPECT_FALSE(logic->Client()->IsConnected());
    EXPECT_EQ(Count("   an account name of " + std::to_string(longest.size() + 1) +
                    " bytes: its lines would be too long for the accounts file"),
              1u);

    EXPECT_EQ(LogInAndList(longest)[2], "");
    ASSERT_NO_FATAL_FAILURE(CreateCharacter("Wren"));
    EXPECT_EQ(CreationRefusals(), 0);
    EXPECT_EQ(LogInAndList(longest)[2], "Wren");

    // The file's place taken by a folder: the new file cannot be put there.
    std::filesystem::rename(kept, dir.path("kept/held.txt"));
    std::filesystem::create_directories(kept + "/inside");
    EXPECT_EQ(LogInAndList("demo")[2], "");
    ASSERT_NO_FATAL_FAILURE(CreateCharacter("Ash"));
    EXPECT_EQ(CreationRefusals(), 1);
    EXPECT_EQ(LogInAndList("demo")[2], "");
    const std::vector<std::string> lines = server->logLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& line) {
                                return line.rfind("accounts: cannot replace " + kept + ": ", 0) == 0 &&
                                       line.find("; the change is refused") != std::string::npos;
                            }),
              1);

    std::filesystem::remove_all(kept);
    std::filesystem::rename(dir.path("kept/held.txt"), kept);
    ASSERT_NO_FATAL_FAILURE(CreateCharacter("Ash"));
    EXPECT_EQ(CreationRefusals(), 0);
    EXPECT_EQ(LogInAndList("demo")[2], "Ash");
    testserver::AccountMap accounts;
    const testserver::AccountFile::Reading reading = testserver::AccountFile(kept).read(accounts);
    EXPECT_TRUE(reading.problems.empty());
    EXPECT_EQ(reading.slots, 2);
    ASSERT_EQ(accounts.count(longest), 1u);
    EXPECT_EQ(accounts[longest]->slot(2).character.name, "Wren");
    EXPECT_EQ(accounts["demo"]->slot(2).character.name, "Ash");
}

// Under a file size limit smaller than what the accounts file must now hold, the write fails instead of
// ending the server by its signal: the creation is refused with its text and a log line that says why,
// the file stays as it was and no temporary file is left. Without the limit the server takes the next
// creation and keeps it.
TEST_F(StartupStagesTest, AnAccountFileOverTheFileSizeLimitRefusesTheChange) {
    ListSlots();
    const std::string kept = dir.path("kept/accounts.txt");
    std::filesystem::create_directories(dir.path("kept"));
    const std::string before = "# held before\n";
    std::ofstream(kept) << before;
    StartServer("basic");
    ASSERT_TRUE(server->setAccountFile(kept).has_value());
    EXPECT_EQ(LogInAndList("demo")[2], "");

    rlimit unlimited{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    rlimit small = unlimited;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    CreateCharacter("Wren");
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &unlimited), 0);
    EXPECT_EQ(CreationRefusals(), 1);
    std::ifstream in(kept);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path("kept"))) {
        files.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"accounts.txt", "accounts.txt.lock"}));
    EXPECT_EQ(Count("accounts: cannot write " + kept + "." + std::to_string(getpid()) +
                    ".new: File too large; the change is refused"),
              1u);

    CreateCharacter("Wren");
    EXPECT_EQ(CreationRefusals(), 0);
    EXPECT_EQ(LogInAndList("demo")[2], "Wren");
}

// One account is played by one client at a time: while a client's session plays it, a log-in under its
// name from another client is refused with "You are already logged in." (the stage stays); another
// account, the name in other case among them, is taken. After the playing client's log-out, or once its
// session has heard nothing from it for the server's time-out (a client that crashed), the name is
// taken again.
TEST_F(StartupStagesTest, AnAccountIsPlayedByOneClientAtATime) {
    StartServer("basic");
    const auto play = [&] {
        auto client = std::make_unique<GameClient>();
        EXPECT_EQ(client->Connect(address.c_str(), GAME_SERVER_PORT, "demo", "secret",
                                  formatClientVersion().c_str(), PlayerLogic::kConnectTimeoutMs),
                  0);
        return client;
    };
    // The log-in's texts; the stage that it leaves in the second.
    const auto logIn = [&](const char* account, int& stage) {
        Screens().clear();
        g_iStartInforamtionsStatus = 6;
        logic->Login(account, "secret");
        stage = g_iStartInforamtionsStatus;
        logic->DeleteClient();
        EXPECT_TRUE(server->waitUntil([&] { return server->sessionCount() == 1; }));
        return Screens();
    };
    int stage = 0;
    const std::vector<std::string> refused = {"message You are already logged in.\n"};
    const std::vector<std::string> taken = {"message OK. YOU ARE ZADOZU.\n"};
    std::unique_ptr<GameClient> playing = play();
    EXPECT_EQ(logIn("demo", stage), refused);
    EXPECT_EQ(stage, 6);
    EXPECT_EQ(logIn("Demo", stage), taken);
    EXPECT_EQ(stage, 5);
    EXPECT_EQ(logIn("other", stage), taken);
    EXPECT_TRUE(playing->IsConnected());

    playing->Disconnect();
    ASSERT_TRUE(server->waitUntil([&] { return server->sessionCount() == 0; }));
    Screens().clear();
    logic->Login("demo", "secret");
    EXPECT_EQ(Screens(), taken);
    logic->DeleteClient();
    ASSERT_TRUE(server->waitUntil([&] { return server->sessionCount() == 0; }));

    playing = play();
    EXPECT_EQ(logIn("demo", stage), refused);
    EXPECT_EQ(
        server->endSilentSessions(std::chrono::steady_clock::now() + testserver::TestServer::kSessionTimeout),
        1);
    Screens().clear();
    logic->Login("demo", "secret");
    EXPECT_EQ(Screens(), taken);
    const std::vector<std::string> lines = server->logLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.rfind("   the account is played by the session of ", 0) == 0;
                            }),
              2);
}

// The creation screens' finish: step 752 for the chosen slot's id. The first creation takes the free
// slot; with none left the server refuses the next ones (74, result 0): each refusal shows its text and
// goes back to the character choice, and each attempt sent its record once.
TEST_F(StartupStagesTest, ARefusedCreationReturnsToTheChoice) {
    DetachSectorGrid();
    LogIn("basic");
    ASSERT_TRUE(StepToStage(4));
    std::snprintf(logic->Player()->m_szName, sizeof logic->Player()->m_szName, "%s", "Wren");
    const auto records = [&] {
        size_t n = 0;
        for (const ClientPacket& packet : Packets()) {
            n +=
                packet.kind == ClientPacket::Kind::Command && packet.stepId == PlayerLogic::kNewCharacterStep;
        }
        return n;
    };
    for (size_t attempt = 1; attempt <= 3; ++attempt) {
        Screens().clear();
        g_iStartInforamtionsStatus = 7;
        logic->Step(0.35f, 0, 0, PlayerLogic::kNewCharacterStep, 0, 0, 0);
        ASSERT_TRUE(StepToStage(attempt == 1 ? 5 : 4)) << attempt;
        ASSERT_TRUE(StepToStage(4)) << attempt;
        // Some logic seconds more: nothing goes again.
        StepUntil([] { return false; }, 0.35f, 12);
        EXPECT_EQ(records(), attempt);
        EXPECT_EQ(g_iStartInforamtionsStatus, 4) << attempt;
        const std::vector<std::string> refused = {"choice The character could not be created.\n"};
        EXPECT_EQ(Screens(), attempt == 1 ? std::vector<std::string>{} : refused) << attempt;
    }
    EXPECT_EQ(logic->Player()->m_bRequestPending, 0);
}

// The choice's value lost on the way: it goes again with the next resend of its request, and the
// character enters the world (the request was resent for ever, answered by 72 with result 0).
TEST_F(StartupStagesTest, ALostChoiceGoesAgainWithItsRequest) {
    LogIn("basic");
    ASSERT_TRUE(StepToStage(4));
    testserver::ReceiveFaults lost;
    lost.dropStep = PlayerLogic::kChooseCharacterStep;
    lost.dropStepCount = 1;
    server->setReceiveFaults(lost);
    Choose(kDemoCharacterId);
    ASSERT_TRUE(StepToStage(0));
    EXPECT_EQ(Count("<- step 736 dropped"), 1u);
    EXPECT_EQ(logic->Player()->m_iId, kDemoCharacterId);
    EXPECT_EQ(std::count(Screens().begin(), Screens().end(), "choice The character could not be chosen.\n"),
              0);
}

// Every choice lost: the first request the server answers with 72, result 0, is the refused choice:
// its text, the request cleared (nothing goes any more), the stage kept at the choice.
TEST_F(StartupStagesTest, ARefusedChoiceReturnsToTheChoice) {
    DetachSectorGrid();
    LogIn("basic");
    ASSERT_TRUE(StepToStage(4));
    testserver::ReceiveFaults lost;
    lost.dropStep = PlayerLogic::kChooseCharacterStep;
    lost.dropStepCount = 1000;
    server->setReceiveFaults(lost);
    Screens().clear();
    Choose(kDemoCharacterId);
    ASSERT_TRUE(StepUntil([&] { return !Screens().empty(); }, 0.35f, 400));
    EXPECT_EQ(Screens(), std::vector<std::string>{"choice The character could not be chosen.\n"});
    EXPECT_EQ(logic->Player()->m_bRequestPending, 0);
    const size_t requests = Requests().size();
    StepUntil([] { return false; }, 0.35f, 12);
    EXPECT_EQ(Requests().size(), requests);
    EXPECT_EQ(g_iStartInforamtionsStatus, 4);
    // The player chooses again on a clean line.
    server->setReceiveFaults({});
    Choose(kDemoCharacterId);
    ASSERT_TRUE(StepToStage(0));
}

// 72 and 74 count only while their request waits in the stage that sent it: in the world, a late or
// unsolicited answer of either result changes nothing and logs one line (74 stopped the world's
// drawing, 72 with result 1 ran the start-up again).
TEST_F(StartupStagesTest, AnswersWithoutTheirRequestChangeNothing) {
    DetachSectorGrid();
    StartServer("basic");
    ASSERT_TRUE(PlayCharacter(*logic, kDemoCharacterId));
    Screens().clear();
    int sent = 0;
    for (uint8_t type : {72, 74}) {
        for (uint8_t result : {0, 1}) {
            ASSERT_TRUE(server->sendData(testserver::resultMessage(type, result)));
            ++sent;
            ASSERT_TRUE(StepUntil([&] {
                const std::string log = DebugLog();
                size_t lines = 0;
                for (size_t at = log.find("without its request in stage 0"); at != std::string::npos;
                     at = log.find("without its request in stage 0", at + 1)) {
                    ++lines;
                }
                return lines == static_cast<size_t>(sent);
            })) << int(type)
                << " " << int(result);
            EXPECT_EQ(g_iStartInforamtionsStatus, 0);
            EXPECT_EQ(logic->Player()->m_bRequestPending, 0);
        }
    }
    EXPECT_TRUE(Screens().empty());
    // Before any choice, in the choice stage, neither counts either.
    logic->Login("demo", "demo");
    ASSERT_TRUE(StepToStage(4));
    for (uint8_t type : {72, 74}) {
        const testserver::Bytes answer = testserver::resultMessage(type, 1);
        logic->Dispatch(answer.data(), static_cast<int>(answer.size()));
        EXPECT_EQ(g_iStartInforamtionsStatus, 4);
    }
    EXPECT_NE(DebugLog().find("Message 74 without its request in stage 4: ignored"), std::string::npos);
}

TEST_F(StartupStagesTest, ShortStagePacketKeepsTheStage) {
    LogIn();
    std::vector<uint8_t> list = testserver::serverMessage(demoCharacterList());
    list.resize(list.size() - 3);
    logic->Dispatch(list.data(), static_cast<int>(list.size()));
    EXPECT_EQ(g_iStartInforamtionsStatus, 5);
    EXPECT_NE(DebugLog().find("Message 93 cut short"), std::string::npos);
}

// The next page's request carries the page's continuation in its top 16 bits, all of them.
TEST_F(StartupStagesTest, TavernPageWithTheHighestContinuation) {
    LogIn();
    g_iStartInforamtionsStatus = 1;
    logic->Player()->m_pTavern = new Tavern(logic->Player());
    const std::vector<uint8_t> page = testserver::serverMessage(structure::tavernContents(3, 1, 0xFFFF, {}));
    logic->Dispatch(page.data(), static_cast<int>(page.size()));
    ASSERT_TRUE(StepUntil([&] { return WaitForPackets(2) && !Requests().empty(); }, 1.1f, 20));
    EXPECT_EQ(static_cast<uint32_t>(Requests().back().value), 0xFFFF0000u + 2u + 256u);
}

// Tavern pages whose continuation never ends, each with things of fresh ids: a list takes what the best
// room holds, the pages stop at the most a tavern has, the known characters are asked for and the
// start-up ends in the world (the loading screen stayed up for ever, and the list grew without bound).
TEST_F(StartupStagesTest, AnEndlessTavernStopsAtItsLimitsAndTheStartUpGoesOn) {
    LogIn("basic");
    g_iStartInforamtionsStatus = 1;
    logic->Player()->m_pTavern = new Tavern(logic->Player());
    int32_t next = 500000;
    const int received = DebugLogCount("Size packet ");
    const int pages = PlayerLogic::kMostTavernPages + 6;
    for (int page = 1; page <= pages; ++page) {
        std::vector<structure::StoredThing> things;
        for (int i = 0; i < 255; ++i) {
            things.push_back({next++, demo::kPresetDagger, 1.0f});
        }
        const std::vector<uint8_t> message =
            testserver::serverMessage(structure::tavernContents(3, 0, static_cast<uint16_t>(page), things));
        ASSERT_TRUE(server->sendData(message));
        // Frames without logic time: no request goes out meanwhile.
        ASSERT_TRUE(StepUntil([&] { return DebugLogCount("Size packet ") >= received + page; })) << page;
    }
    EXPECT_EQ(logic->Player()->m_pTavern->m_aGoods[0].Count(), ThingLimit::kMostStored);
    EXPECT_EQ(DebugLogCount("Record 86: 255 things refused, the list holds at most 2295\n"),
              PlayerLogic::kMostTavernPages - ThingLimit::kMostStored / 255);
    EXPECT_EQ(
        DebugLogCount("Tavern contents: 64 pages, the most a tavern has: the known characters are asked "
                      "for\n"),
        1);
    EXPECT_EQ(DebugLogCount("Tavern contents: a page beyond the 64 a tavern has: ignored\n"), 6);
    ASSERT_TRUE(StepToStage(0));
    bool askedForKnown = false;
    for (const auto& [step, value] : DistinctRequests()) {
        askedForKnown = askedForKnown || (step == 880 && value == 0x80000000u);
    }
    EXPECT_TRUE(askedForKnown);
}

// Pages of known characters that never end (ten fresh names each, no end) would keep the loading screen
// up for ever: after the most pages a start-up reads the world is entered as after the last page, and
// the pages after it are ignored.
TEST_F(StartupStagesTest, AnEndlessKnownListEndsAtItsLimitAndTheWorldIsEntered) {
    LogIn("basic");
    g_iStartInforamtionsStatus = 1;
    auto* names = dynamic_cast<CharacterNames*>(logic->m_pCharacterNames);
    ASSERT_NE(names, nullptr);
    int32_t next = 600000;
    const int received = DebugLogCount("Size packet ");
    const int pages = PlayerLogic::kMostKnownPages + 6;
    for (int page = 1; page <= pages; ++page) {
        std::vector<testserver::KnownCharacter> chunk;
        for (int i = 0; i < 10; ++i) {
            chunk.push_back({next++, "Endless", "of the list"});
        }
        testserver::Bytes body = {96, 0, 0, 0, 0};
        const testserver::Bytes list = testserver::knownCharactersList(chunk, false);
        body.insert(body.end(), list.begin(), list.end());
        ASSERT_TRUE(server->sendData(testserver::serverMessage(body)));
        // Frames without logic time: no request goes out meanwhile.
        ASSERT_TRUE(StepUntil([&] { return DebugLogCount("Size packet ") >= received + page; })) << page;
        EXPECT_EQ(g_iStartInforamtionsStatus, page < PlayerLogic::kMostKnownPages ? 1 : 0) << page;
    }
    EXPECT_EQ(DebugLogCount("Known characters: 64 pages, the most a start-up reads: the world is entered\n"),
              1);
    EXPECT_EQ(DebugLogCount("Message 96 ignored in stage 0\n"), 6);
    EXPECT_EQ(names->Count(), 10 * PlayerLogic::kMostKnownPages);
    // No continuation waits to be asked for.
    EXPECT_EQ(logic->Player()->m_bRequestPending, 0);
}

// Records 93, 94 and 95 that all name places off the map (or no number) leave the character no place on
// the map: the entry is refused with the choice's refusal text, back at the choice. One record with a
// place on the map is enough: the character enters there.
TEST_F(StartupStagesTest, AnEntryWithoutAPlaceOnTheMapIsRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const D3DXVECTOR3 far{321.0f, 4.0f, 1e12f};
    const D3DXVECTOR3 list{300.0f, 5.0f, 310.0f};
    const D3DXVECTOR3 player{320.0f, 6.0f, 330.0f};
    const D3DXVECTOR3 own{340.0f, 7.0f, 350.0f};
    const struct {
        const char* name;
        D3DXVECTOR3 places[3];
        bool entered;
        D3DXVECTOR3 at;
    } rows[] = {
        {"all off the map", {far, {9.0f, 4.0f, 123.0f}, {321.0f, 512.0f, 123.0f}}, false, {}},
        {"none a number", {{nan, 4.0f, 123.0f}, {321.0f, -inf, 123.0f}, {inf, inf, inf}}, false, {}},
        {"the list's place", {list, far, {nan, 0.0f, 0.0f}}, true, list},
        {"the player record's place", {far, player, {nan, 0.0f, 0.0f}}, true, player},
        {"the own character's place", {{0.0f, 0.0f, 0.0f}, far, own}, true, own},
    };
    // The record with its place (three floats at T+5) replaced.
    const auto placed = [](std::vector<uint8_t> record, const D3DXVECTOR3& place) {
        std::memcpy(record.data() + 5, &place.x, 4);
        std::memcpy(record.data() + 9, &place.y, 4);
        std::memcpy(record.data() + 13, &place.z, 4);
        return testserver::serverMessage(record);
    };
    const std::vector<uint8_t> records[3] = {demoCharacterList(), demoPlayerInfo(), demoOwnCharacter()};
    int refused = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Screens().clear();
        g_iStartInforamtionsStatus = 5;
        for (int i = 0; i < 3; ++i) {
            const testserver::Bytes message = placed(records[i], row.places[i]);
            logic->Dispatch(message.data(), static_cast<int>(message.size()));
            // The choice accepted between the list and the player record.
            if (i == 0) {
                ASSERT_EQ(g_iStartInforamtionsStatus, 4);
                g_iStartInforamtionsStatus = 3;
            }
        }
        refused += row.entered ? 0 : 1;
        EXPECT_EQ(DebugLogCount("Own character record: no place on the map for the entry: refused\n"),
                  refused);
        if (!row.entered) {
            EXPECT_EQ(g_iStartInforamtionsStatus, 4);
            EXPECT_EQ(logic->Player()->m_bRequestPending, 0);
            EXPECT_EQ(Screens(), std::vector<std::string>{"choice The character could not be chosen.\n"});
            continue;
        }
        EXPECT_EQ(g_iStartInforamtionsStatus, 1);
        EXPECT_EQ(logic->Player()->m_vPos, row.at);
        EXPECT_TRUE(Screens().empty());
    }
}

// Answers the client never gets (lost, or pages it cannot read: cut, or larger than a datagram), one
// stage of the entry after the other: its request goes out as often as the entry allows, then the entry
// is refused with the choice's text, back at the choice, and nothing more is asked for (the request was
// sent for ever under "Loading game"). On a clean line the player chooses again and enters the world.
TEST_F(StartupStagesTest, AnEntryWhoseAnswerNeverComesIsRefused) {
    const uint32_t top = 0x80000000u;
    const struct {
        uint8_t lost;
        int stage;
        int32_t step;
        uint32_t parameter;
    } rows[] = {
        {72, 4, PlayerLogic::kChoiceRequestStep, kDemoCharacterId},
        {94, 3, PlayerLogic::kStartupDataStep, 1},
        {95, 2, PlayerLogic::kStartupDataStep, 0},
        {86, 1, PlayerLogic::kStartupDataStep, 2},
        {96, 1, PlayerLogic::kStartupDataStep, top},
    };
    LogIn("basic");
    ASSERT_TRUE(StepToStage(4));
    int refused = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.lost));
        testserver::SendFaults faults;
        faults.loseAnswerType = row.lost;
        faults.loseAnswers = 1000;
        server->setFaults(faults);
        Screens().clear();
        const auto sends = [&] {
            const auto requests = Requests();
            return std::count_if(requests.begin(), requests.end(), [&](const ClientPacket& packet) {
                return packet.stepId == row.step && static_cast<uint32_t>(packet.value) == row.parameter;
            });
        };
        const auto refusals = [] {
            return std::count(Screens().begin(), Screens().end(),
                              "choice The character could not be chosen.\n");
        };
        const auto before = sends();
        Choose(kDemoCharacterId);
        // Frames of a little more than a logic second: the request goes out again at each.
        ASSERT_TRUE(StepUntil([&] { return refusals() != 0; }, 1.1f, 3 * PlayerLogic::kMostEntrySends));
        EXPECT_EQ(refusals(), 1);
        EXPECT_EQ(g_iStartInforamtionsStatus, 4);
        EXPECT_EQ(logic->Player()->m_bRequestPending, 0);
        const std::string sent = " sent " + std::to_string(PlayerLogic::kMostEntrySends) + " times";
        EXPECT_EQ(DebugLogCount(sent + " without its answer: the entry is refused\n"), ++refused);
        EXPECT_NE(DebugLog().find("of stage " + std::to_string(row.stage) + sent), std::string::npos);
        ASSERT_TRUE(server->waitUntil([&] { return sends() - before == PlayerLogic::kMostEntrySends; }));
        const size_t requests = Requests().size();
        StepUntil([] { return false; }, 1.1f, 5);
        server->waitUntil([] { return false; }, 30);
        EXPECT_EQ(Requests().size(), requests);
        EXPECT_EQ(sends() - before, PlayerLogic::kMostEntrySends);
    }
    server->setFaults({});
    Screens().clear();
    Choose(kDemoCharacterId);
    ASSERT_TRUE(StepToStage(0));
    EXPECT_EQ(std::count(Screens().begin(), Screens().end(), "choice The character could not be chosen.\n"),
              0);
}

TEST_F(StartupStagesTest, DroppedAndDuplicatedDatagrams) {
    LogIn("basic");
    // Half the datagrams of either side dropped by the seeded schedule, the others duplicated.
    server->setFaultSeed(75);
    testserver::SendFaults faults;
    faults.dropPercent = 50;
    faults.duplicate = true;
    server->setFaults(faults);
    testserver::ReceiveFaults inbound;
    inbound.dropPercent = 50;
    inbound.duplicate = true;
    server->setReceiveFaults(inbound);
    ASSERT_TRUE(StepToStage(4, 2000));
    // The choice goes out on a clean line: a choice lost while its request arrives is refused, and the
    // screen offers the choice again.
    server->setReceiveFaults({});
    Choose(kDemoCharacterId);
    ASSERT_TRUE(server->waitUntil([&] {
        const auto packets = Packets();
        return std::any_of(packets.begin(), packets.end(), [](const ClientPacket& packet) {
            return packet.stepId == PlayerLogic::kChooseCharacterStep;
        });
    }));
    server->setReceiveFaults(inbound);
    ASSERT_TRUE(StepToStage(0, 2000));
    DetachSectorGrid();
    ChatSystem* chat = logic->Chat();
    const char* const lines[] = {"FIRST LINE", "SECOND LINE", "THIRD LINE"};
    std::map<testserver::Bytes, std::string> textOf;
    for (const char* line : lines) {
        ASSERT_TRUE(AwaitDelivery());
        std::strcpy(chat->PlainText(), line);
        chat->Encode();
        textOf[testserver::Bytes(chat->CodedMessage(), chat->CodedMessage() + chat->CodedLength())] = line;
        chat->SetTargetId(4101);
        logic->Step(0.35f, 0, 0, PlayerLogic::kTellStep, 0, 0, 0);
    }
    ASSERT_TRUE(AwaitDelivery());
    // Each line reached the server under exactly one token.
    const std::set<int32_t> delivered = server->chatTokens();
    std::map<std::string, std::set<int32_t>> tokensOf;
    for (const ClientPacket& packet : Packets()) {
        if (packet.kind == ClientPacket::Kind::Chat && delivered.count(packet.chatToken) != 0) {
            tokensOf[textOf[packet.chatText]].insert(packet.chatToken);
        }
    }
    ASSERT_EQ(tokensOf.size(), 3u);
    for (const auto& [text, tokens] : tokensOf) {
        EXPECT_EQ(tokens.size(), 1u) << text;
    }
}

} // namespace
