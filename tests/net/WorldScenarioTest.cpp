// Scenario "basic"'s world against the client on loopback: the test server's world ticks (the cast and
// the wolves walking, one wolf leaving and coming back, appearances in the reports) reach the player
// logic, with and without seeded faults on the server's datagrams.

#include "logic/Action.h"
#include "logic/ItemHolder.h"
#include "logic/Model.h"
#include "logic/ModelSkill.h"
#include "logic/StepProtocol.h"
#include "logic/Thing.h"
#include "net/CharacterNames.h"
#include "net/ChatSystem.h"
#include "platform/net/WinSock.h"
#include "platform/sys/SysClock.h"
#include "tests/net/CastIds.h"
#include "tests/net/PlayerLogicFixture.h"
#include "tools/gamedata/DemoCharacters.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/gamedata/ShopRecords.h"
#include "tools/testserver/BasicScenario.h"
#include "tools/testserver/CorpsePiles.h"
#include "tools/testserver/MessageFaults.h"
#include "tools/testserver/ReportRecords.h"
#include "tools/testserver/WorldCombat.h"
#include "tools/testserver/WorldScript.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <set>
#include <thread>

namespace {

// The action of the pick-up request (step 896) and of the answer to a party invitation (step 7936).
constexpr int kPickUpAction = 56;
constexpr int kMembershipAnswerAction = 496;

class WorldScenarioTest : public PlayerLogicTest {
protected:
    // Logs in to scenario "basic" and plays the demo character into the world: the server sends the
    // world's records once the client has asked to enter.
    void EnterWorld() { ASSERT_NO_FATAL_FAILURE(PlayInWorld(kDemoCharacterId)); }

    // Logs in to scenario "basic" through the start-up stages as the character (its requests answered).
    void PlayInWorld(int32_t character) {
        StartServer("basic");
        ASSERT_TRUE(PlayCharacter(*logic, character));
        DetachSectorGrid();
    }

    // Leaves the world for the character choice and plays the character again (the Escape menu's
    // Disconnect, then Play on the choice): true once it is in the world again with its entry confirmed.
    bool PlayAgain(int32_t character) {
        logic->LeaveWorld();
        const auto stage = [](int wanted) {
            return [wanted] { return g_iStartInforamtionsStatus == wanted; };
        };
        if (!StepUntil(stage(4), 0.35f, 400)) {
            return false;
        }
        ChooseCharacter(*logic, character);
        PlayerClient* player = logic->Player();
        return StepUntil(stage(0), 0.35f, 400) &&
               StepUntil([&] { return player->m_bEntered == 0 && player->m_bRequestPending == 0; }, 0.35f,
                         400);
    }

    // One blow of the step at the wolf, answered and settled.
    void Strike(int32_t step, int32_t wolf) {
        const size_t before = Packets().size();
        logic->SendValue(step, wolf);
        ASSERT_TRUE(WaitForPackets(before + 1));
        ASSERT_TRUE(Settle());
    }

    // The ids of the creatures the client holds, with and without their meshes.
    std::set<int32_t> ClientCreatures() {
        std::set<int32_t> ids;
        Model* player = nullptr;
        CreatureMap* mobs = nullptr;
        logic->GetMobs(&player, &mobs);
        for (Model* creature : *mobs) {
            ids.insert(creature->m_iId);
        }
        for (auto* node = logic->Appearing().Head(); node != nullptr; node = node->next) {
            ids.insert(node->value->m_iId);
        }
        return ids;
    }

    int MeshedCreatures() {
        Model* player = nullptr;
        CreatureMap* mobs = nullptr;
        logic->GetMobs(&player, &mobs);
        return mobs->Count();
    }

    // Ticks without faults up to and including the next full update, then frames until the client has
    // read that update's report and holds exactly the server's creatures, each with its mesh.
    bool Settle() {
        server->setFaults({});
        // The world ticks only while a session is in it: without one the full update never comes.
        int steps = 0;
        do {
            server->stepWorld();
        } while (server->worldTicks() % testserver::WorldScript::kFullEvery != 1 &&
                 ++steps <= testserver::WorldScript::kFullEvery);
        if (server->worldTicks() % testserver::WorldScript::kFullEvery != 1) {
            ADD_FAILURE() << "the world does not tick: no session is in it";
            return false;
        }
        const bool settled = StepUntil([&] {
            const std::set<int32_t> expected = server->worldInView();
            return logic->HighestSequence() == static_cast<int32_t>(server->worldSequence()) &&
                   ClientCreatures() == expected && MeshedCreatures() == static_cast<int>(expected.size());
        });
        if (!settled) {
            ADD_FAILURE() << "client sequence " << logic->HighestSequence() << ", server "
                          << server->worldSequence() << ", client creatures " << ClientCreatures().size()
                          << " (" << MeshedCreatures() << " with meshes), server "
                          << server->worldInView().size() << ", connected " << logic->Client()->IsConnected()
                          << " reason " << logic->Client()->GetDisconnectReason() << ", bytes in "
                          << logic->BytesIn();
        }
        return settled;
    }

    // Ticks the world, a client frame of a tenth of a second after each, then short frames until the
    // tick's message has been read (at most `waits` of them, a millisecond apart: the client's ring
    // and the socket keep only so much). `before` runs ahead of each tick and answers the frame's action
    // (0 none). True when the leaving wolf was seen to go and to come back.
    bool Run(int ticks, int waits, const std::function<int32_t(int)>& before = {}) {
        bool gone = false;
        bool back = false;
        for (int i = 0; i < ticks; ++i) {
            const int32_t action = before ? before(i) : 0;
            server->stepWorld();
            const int32_t bytes = logic->BytesIn();
            logic->Step(0.1f, 0, 0, action, 0, 0, 0);
            for (int wait = 0; wait < waits && logic->BytesIn() == bytes; ++wait) {
                server->waitUntil([] { return false; }, 1);
                logic->Step(0.0f, 0, 0, 0, 0, 0, 0);
            }
            const bool present = ClientCreatures().count(testserver::WorldScript::kLeavingWolf) != 0;
            gone = gone || !present;
            back = back || (gone && present);
        }
        return gone && back;
    }
};

// Before the client asks to enter (on the log-in and choice screens) the world sends it nothing: no
// creatures and none of the script's records (its potion would open the inventory over those screens).
TEST_F(WorldScenarioTest, TheWorldWaitsForTheClientToEnter) {
    LogIn("basic");
    DetachSectorGrid();
    for (int tick = 0; tick < testserver::WorldScript::kScriptCycle; ++tick) {
        ASSERT_EQ(server->stepWorld(), 0) << tick;
    }
    const auto stage = [](int wanted) { return [wanted] { return g_iStartInforamtionsStatus == wanted; }; };
    ASSERT_TRUE(StepUntil(stage(4), 0.35f, 400));
    ChooseCharacter(*logic, kDemoCharacterId);
    PlayerClient* player = logic->Player();
    ASSERT_TRUE(StepUntil(
        [&] {
            return g_iStartInforamtionsStatus == 0 && player->m_bEntered == 0 &&
                   player->m_bRequestPending == 0;
        },
        0.35f, 400));
    EXPECT_GT(server->stepWorld(), 0);
}

TEST_F(WorldScenarioTest, TheClientHoldsTheServersCreatures) {
    ASSERT_NO_FATAL_FAILURE(PlayInWorld(kDemoCharacterId));
    // 360 ticks: the leaving wolf is back when the world settles. Two seconds in, the player accepts
    // Arvel's invitation (it came a second after the entry) and is in his party when the party line comes.
    EXPECT_TRUE(Run(360, 200, [&](int tick) {
        if (tick == 2 * testserver::WorldScript::kTicksPerSecond) {
            EXPECT_EQ(logic->Player()->m_iInvitingId, 4101);
            leaveRequest(*logic->Player(), kMembershipAnswerAction, 0);
        }
        return 0;
    }));
    ASSERT_TRUE(Settle());
    ASSERT_NE(logic->Player()->m_pParty, nullptr);
    // The cast's script of the first minute: each line once on its channel (the party line from the
    // party's leader), a known character, a thing gained and lost again; no skill raised, as no blow was
    // struck (time alone trains none).
    for (const char* line : {"12Arvel tells you: ", "0 WELCOME TO THE FOREST", "10Arvel tells party: ",
                             "0 FIRE AT THE CAMP TONIGHT", "10Bessa says: ", "0 THE RIVER IS NORTH",
                             "11Arvel shouts: ", "0WOLVES AT THE GATE"}) {
        EXPECT_EQ(std::count(Chat().begin(), Chat().end(), line), 1) << line;
    }
    EXPECT_EQ(std::count(Chat().begin(), Chat().end(), "10Bessa tells party: "), 0);
    // Standing dry at the start position, the player is told of no drowning and no fall: no game message
    // (style 5) in the whole minute.
    for (const std::string& line : Chat()) {
        EXPECT_NE(line.rfind("5", 0), 0u) << line;
    }
    auto* names = dynamic_cast<CharacterNames*>(logic->m_pCharacterNames);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->IdByName("Maelis"), 4113);
    EXPECT_NE(DebugLog().find("okradles 1"), std::string::npos);
    EXPECT_EQ(findThing(logic->Player()->m_Backpack, testserver::WorldScript::kScriptedThing), nullptr);
    const ModelSkill* skill = logic->Player()->FindSkill(demo::kSkillLightWeapon);
    ASSERT_NE(skill, nullptr);
    EXPECT_FLOAT_EQ(skill->m_fLevel, 2.0f);
    EXPECT_EQ(MeshedCreatures(), 5);
    EXPECT_NE(DebugLog().find("Create mesh ID 5001\n"), std::string::npos);
    EXPECT_NE(DebugLog().find("Weldowanie gracza ID 4101\n"), std::string::npos);
}

// The player left the world on the road, out of the cast's sight, and plays the character again; the
// cast speaks while the entry's known characters are still to come (its player record emptied the
// names), and no creature of the speaker is there to name it either: the line waits for its speaker's
// name and shows with it once the list is read, never without it (it read " says: THE RIVER IS
// NORTH").
TEST_F(WorldScenarioTest, TheCastsLineBeforeTheKnownListShowsWithItsSpeaker) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    // Past Bessa's trade request, which names her, a second after the entry.
    Run(30, 200);
    logic->Chat()->ProcessLine("TO THE ROAD");
    const int32_t say = g_iPendingAction;
    g_iPendingAction = 0;
    logic->Step(0.1f, 0, 0, say, 0, 0, 0);
    PlayerClient* own = logic->Player();
    ASSERT_TRUE(StepUntil([&] { return own->m_vPos.x == demo::kTownRoadPosition.x; }, 0.01f));
    ASSERT_TRUE(Settle());
    ASSERT_EQ(ClientCreatures().count(kBessa), 0u);
    logic->LeaveWorld();
    const auto stage = [](int wanted) { return [wanted] { return g_iStartInforamtionsStatus == wanted; }; };
    ASSERT_TRUE(StepUntil(stage(4), 0.35f, 400));
    testserver::SendFaults unread;
    unread.loseAnswerType = 96;
    unread.loseAnswers = 1000;
    server->setFaults(unread);
    ChooseCharacter(*logic, kDemoCharacterId);
    ASSERT_TRUE(StepUntil(stage(1), 0.35f, 400));
    Chat().clear();
    // The world's ticks up to Bessa's say, each read in frames without logic time (no request resent).
    using testserver::WorldScript;
    while (server->worldTicks() % WorldScript::kScriptCycle != WorldScript::kSayAt + 1) {
        server->stepWorld();
        const int32_t bytes = logic->BytesIn();
        StepUntil([&] { return logic->BytesIn() != bytes; }, 0.0f, 200);
    }
    StepUntil([] { return false; }, 0.0f, 20);
    for (const std::string& line : Chat()) {
        EXPECT_EQ(line.find("says: "), std::string::npos) << line;
    }
    server->setFaults({});
    ASSERT_TRUE(StepUntil(stage(0), 0.35f, 400));
    EXPECT_EQ(std::count(Chat().begin(), Chat().end(), "10Bessa says: "), 1);
    EXPECT_EQ(std::count(Chat().begin(), Chat().end(), "0 THE RIVER IS NORTH"), 1);
    for (const std::string& line : Chat()) {
        EXPECT_TRUE(line.find("says: ") == std::string::npos || line == "10Bessa says: ") << line;
    }
}

// A server held at night sends the night at every entry, not only at the first: after the character is
// left and played again, the first report after the entry gives the held hour, which the player record's
// morning would otherwise keep on the screen until the next weather report, 20 s later.
TEST_F(WorldScenarioTest, ANightServerSendsTheNightAtEveryEntry) {
    StartServer("basic");
    server->setDayHour(23);
    ASSERT_TRUE(PlayCharacter(*logic, kDemoCharacterId));
    DetachSectorGrid();
    const std::string night = "Weather Info 1 23 0 0\n";
    Run(30, 200);
    ASSERT_EQ(DebugLogCount(night), 1);
    ASSERT_TRUE(PlayAgain(kDemoCharacterId));
    Run(3, 200);
    EXPECT_EQ(DebugLogCount(night), 2);
}

// Blows train the skill that strikes them: every fifth blade blow raises the demo character's Light
// Weapon a level, from its record's 2, and the report tells the client so.
TEST_F(WorldScenarioTest, EveryFifthBladeBlowRaisesLightWeapon) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    ASSERT_TRUE(Settle());
    const auto level = [&] { return logic->Player()->FindSkill(demo::kSkillLightWeapon)->m_fLevel; };
    // Two blows at each of two wolves, then the third at the first, which kills it.
    for (int32_t wolf : {5001, 5002, 5001, 5002}) {
        ASSERT_NO_FATAL_FAILURE(Strike(demo::kStepBladeAttack, wolf));
        EXPECT_FLOAT_EQ(level(), 2.0f) << wolf;
    }
    ASSERT_NO_FATAL_FAILURE(Strike(demo::kStepBladeAttack, 5001));
    EXPECT_FLOAT_EQ(level(), 3.0f);
    EXPECT_TRUE(std::any_of(fakes.chat.begin(), fakes.chat.end(), [](const ChatLine& line) {
        return line.text.find("Your Light Weapon skills improve.") != std::string::npos;
    }));
}

// The demo character holds Survival: its step "drink potion" drinks the health potion in her belt, and the
// step goes to the server with the belt's slot.
TEST_F(WorldScenarioTest, TheDemoCharacterDrinksThePotionInHerBelt) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    PlayerClient* own = logic->Player();
    const Thing* potion = findThing(own->m_Worn, 504);
    ASSERT_NE(potion, nullptr);
    const float before = potion->m_fCondition;
    logic->Step(0.1f, 0, 0, demo::kStepDrinkPotion, 0, 0, 0);
    EXPECT_TRUE(server->waitUntil([&] {
        const std::vector<testserver::ClientPacket> packets = Packets();
        return std::any_of(packets.begin(), packets.end(), [](const testserver::ClientPacket& packet) {
            return packet.kind == testserver::ClientPacket::Kind::Value &&
                   packet.stepId == demo::kStepDrinkPotion && packet.value == 0;
        });
    }));
    const Thing* drunk = findThing(own->m_Worn, 504);
    EXPECT_TRUE(drunk == nullptr || drunk->m_fCondition < before);
}

TEST_F(WorldScenarioTest, BrokenMessagesStillEndInTheServersCreatures) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    setDebugLogMuted(true);
    // Cut messages, counts beyond their records, unknown message types and report records, and pairs
    // of datagrams swapped: 1,000 ticks, then the world settles on the server's creatures.
    testserver::SendFaults faults;
    faults.reorder = true;
    faults.messages.truncatePercent = 10;
    faults.messages.badCountPercent = 5;
    faults.messages.unknownPercent = 5;
    faults.messages.badRecordPercent = 10;
    server->setFaultSeed(78);
    server->setFaults(faults);
    Run(1000, 2);
    setDebugLogMuted(false);
    ASSERT_TRUE(Settle());
    EXPECT_GE(MeshedCreatures(), 4);
}

TEST_F(WorldScenarioTest, TheWorldAnswersAttacksOnItsWolvesWithCombat) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    ASSERT_TRUE(Settle());
    constexpr int32_t kWolf = 5001;
    for (int attack = 1; attack <= testserver::WorldCombat::kHitsToKill; ++attack) {
        const size_t before = Packets().size();
        logic->SendValue(demo::kStepMeleeAttack, kWolf);
        ASSERT_TRUE(WaitForPackets(before + 1));
        server->stepWorld();
        ASSERT_TRUE(StepUntil(
            [&] { return logic->HighestSequence() == static_cast<int32_t>(server->worldSequence()); }));
    }
    // Each attack: the hit, the bite back, the cast's blow and its shot, which ends the report; the
    // third also the kill and another wolf's death.
    const std::string log = DebugLog();
    for (const char* record : {"Packet Type 2\n", "Packet Type 1\n", "Packet Type 3\n", "Packet Type 7\n",
                               "Packet Type 9\n", "Packet Type 10\n"}) {
        EXPECT_NE(log.find(record), std::string::npos) << record;
    }
    EXPECT_EQ(logic->Player()->m_aiKills[0], 1);
    EXPECT_TRUE(std::any_of(Chat().begin(), Chat().end(), [](const std::string& line) {
        return line.find("You hit") != std::string::npos;
    }));
    // An attack on the cast, or on an id that is not in view, is not answered.
    const auto hits = [&] {
        const std::string text = DebugLog();
        size_t count = 0;
        for (size_t at = text.find("Packet Type 2\n"); at != std::string::npos;
             at = text.find("Packet Type 2\n", at + 1)) {
            ++count;
        }
        return count;
    };
    const size_t before = hits();
    const size_t packets = Packets().size();
    logic->SendValue(demo::kStepMeleeAttack, 4101);
    logic->SendValue(demo::kStepMeleeAttack, 5999);
    ASSERT_TRUE(WaitForPackets(packets + 2));
    server->stepWorld();
    ASSERT_TRUE(
        StepUntil([&] { return logic->HighestSequence() == static_cast<int32_t>(server->worldSequence()); }));
    EXPECT_EQ(hits(), before);
}

// A wolf the player kills leaves its corpse where the client saw it last: a pile of kind 2 with the
// corpse's id in the next full update, whose pick-up fills the player's holder with a health potion.
TEST_F(WorldScenarioTest, AWolfThePlayerKillsLeavesItsCorpseWithAPotion) {
    ASSERT_NO_FATAL_FAILURE(PlayInWorld(kDemoCharacterId));
    ASSERT_TRUE(Settle());
    constexpr int32_t kWolf = 5002;
    constexpr int32_t kCorpse = 6012;
    for (int attack = 1; attack <= testserver::WorldCombat::kHitsToKill; ++attack) {
        const size_t before = Packets().size();
        logic->SendValue(demo::kStepMeleeAttack, kWolf);
        ASSERT_TRUE(WaitForPackets(before + 1));
        EXPECT_EQ(logic->m_ItemHolders.Find(kCorpse), logic->m_ItemHolders.Sentinel()) << attack;
        ASSERT_TRUE(Settle());
    }
    ItemHolder* corpse = logic->m_ItemHolders.Find(kCorpse);
    ASSERT_NE(corpse, logic->m_ItemHolders.Sentinel());
    EXPECT_EQ(corpse->m_iCreatorValue, testserver::CorpsePiles::kCorpseKind);
    // The corpse takes the corpse's marker, the pile of things beside the start the pile's.
    EXPECT_EQ(corpse->m_uMarkerIndex, demo::kMarkerCorpse);
    const ItemHolder* things = logic->m_ItemHolders.Find(testserver::WorldScript::kThingsPile);
    ASSERT_NE(things, logic->m_ItemHolders.Sentinel());
    EXPECT_EQ(things->m_uMarkerIndex, demo::kMarkerPile);
    // Where the server laid it, in the sixteenths of a pile's place.
    const std::vector<testserver::PileRecord> laid = server->worldCorpses();
    ASSERT_EQ(laid.size(), 1u);
    EXPECT_NEAR(corpse->m_vPos.x, laid[0].x, 1.0f / 32);
    EXPECT_NEAR(corpse->m_vPos.y, laid[0].y, 1.0f / 32);
    EXPECT_NEAR(corpse->m_vPos.z, laid[0].z, 1.0f / 32);

    PlayerClient* own = logic->Player();
    ASSERT_EQ(own->m_bRequestPending, 0);
    leaveRequest(*own, kPickUpAction, kCorpse);
    ASSERT_TRUE(StepUntil([&] { return own->m_pHolder->m_Things.Count() != 0; }, 0.05f));
    ASSERT_EQ(own->m_pHolder->m_Things.Count(), 1);
    const Thing* potion = findThing(own->m_pHolder->m_Things, testserver::CorpsePiles::kFirstPotion + 2);
    ASSERT_NE(potion, nullptr);
    EXPECT_EQ(potion->m_iPresetId, demo::kPresetHealthPotion);
}

// The town protects its creatures: the player's blow with its sword is refused there, where the road's
// wolves are not even in view. A say "TO THE ROAD" puts the player on the east road outside the town,
// among the road's pack, where the same step goes out and the world answers it with combat.
TEST_F(WorldScenarioTest, OnTheRoadOutsideTheTownThePlayersBladeStrikesAWolf) {
    StartServer("basic");
    ASSERT_TRUE(PlayCharacter(*logic, kDemoCharacterId));
    PlayerClient* own = logic->Player();
    ASSERT_TRUE(Settle());
    constexpr int32_t kWolf = testserver::WorldScript::kRoadWolf;
    // Attempts of the step a second apart (the first draws the sword); true once one went out.
    const auto attack = [&] {
        for (int attempt = 0; attempt < 8; ++attempt) {
            logic->Step(0.1f, 0, 0, demo::kStepBladeAttack, 0, 0, kWolf);
            StepUntil([] { return false; }, 0.1f, 9);
            server->waitUntil([] { return false; }, 20);
            for (const auto& packet : Packets()) {
                if (packet.kind == testserver::ClientPacket::Kind::Value &&
                    packet.stepId == demo::kStepBladeAttack) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_EQ(own->m_iCoreInfluence, 1);
    EXPECT_FALSE(attack());

    logic->Chat()->ProcessLine("TO THE ROAD");
    const int32_t say = g_iPendingAction;
    g_iPendingAction = 0;
    logic->Step(0.1f, 0, 0, say, 0, 0, 0);
    ASSERT_TRUE(StepUntil([&] { return own->m_vPos.x == demo::kTownRoadPosition.x; }, 0.01f));
    // The town's protection ends once the player moves there; the road's pack comes into view.
    ASSERT_TRUE(StepUntil([&] { return own->m_iCoreInfluence == 0; }, 0.1f, 100));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(server->worldInView().count(kWolf), 1u);
    ASSERT_TRUE(attack());
    server->stepWorld();
    ASSERT_TRUE(
        StepUntil([&] { return logic->HighestSequence() == static_cast<int32_t>(server->worldSequence()); }));
    EXPECT_TRUE(std::any_of(Chat().begin(), Chat().end(), [](const std::string& line) {
        return line.find("You hit") != std::string::npos;
    }));
}

// On the east road, 140 units from the town, the road's wolves are where the server puts them (their
// codes taken against the player's place there); a killed one plays its death and stands where it fell,
// walks no more, and leaves the world while its corpse lies where it fell.
TEST_F(WorldScenarioTest, OnTheRoadAWolfIsWhereItIsAndAKilledOneNoLongerWalks) {
    ASSERT_NO_FATAL_FAILURE(PlayInWorld(kDemoCharacterId));
    ASSERT_TRUE(server->sendOwnPosition(demo::kTownRoadPosition.x, 40.0f, demo::kTownRoadPosition.z));
    ASSERT_TRUE(StepUntil([&] { return logic->Player()->m_vPos.x == demo::kTownRoadPosition.x; }, 0.01f));
    ASSERT_TRUE(Settle());
    constexpr int32_t kWolf = testserver::WorldScript::kRoadWolf;
    EXPECT_EQ(server->worldInView().count(kWolf), 1u);
    EXPECT_EQ(server->worldInView().count(4101), 0u) << "the town's cast is out of view";
    const auto wolf = [&]() -> Model* {
        Model* player = nullptr;
        CreatureMap* mobs = nullptr;
        logic->GetMobs(&player, &mobs);
        Model* found = mobs->Find(kWolf);
        return found != nullptr && found->m_iId == kWolf ? found : nullptr;
    };
    ASSERT_NE(wolf(), nullptr);
    // On its circle of 4 units around the den.
    const D3DXVECTOR3 den(demo::kWolfDen.x, 0.0f, demo::kWolfDen.z);
    EXPECT_NEAR(groundDistance(wolf()->m_vPos, den), 4.0f, 1.0f);

    for (int attack = 1; attack <= testserver::WorldCombat::kHitsToKill; ++attack) {
        const size_t before = Packets().size();
        logic->SendValue(demo::kStepMeleeAttack, kWolf);
        ASSERT_TRUE(WaitForPackets(before + 1));
        ASSERT_TRUE(Settle());
    }
    ASSERT_NE(wolf(), nullptr) << "it falls where it stands first";
    EXPECT_EQ(wolf()->m_bAlive, 0);
    const std::vector<testserver::PileRecord> laid = server->worldCorpses();
    ASSERT_EQ(laid.size(), 1u);
    const D3DXVECTOR3 fell = wolf()->m_vPos;
    Run(5, 200);
    ASSERT_NE(wolf(), nullptr);
    EXPECT_EQ(wolf()->m_vPos, fell) << "it no longer walks";
    Run(testserver::WorldScript::kDownTicks, 200);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(wolf(), nullptr);
    EXPECT_EQ(server->worldInView().count(kWolf), 0u);
    // The corpse lies where the wolf fell, on the ground, under the corpse's marker.
    const ItemHolder* corpse = logic->m_ItemHolders.Find(testserver::CorpsePiles::corpseOf(kWolf));
    ASSERT_NE(corpse, logic->m_ItemHolders.Sentinel());
    EXPECT_NEAR(corpse->m_vPos.x, laid[0].x, 1.0f / 32);
    EXPECT_NEAR(corpse->m_vPos.y, laid[0].y, 1.0f / 32);
    EXPECT_NEAR(corpse->m_vPos.z, laid[0].z, 1.0f / 32);
    EXPECT_EQ(corpse->m_uMarkerIndex, demo::kMarkerCorpse);
}

// The armed one of the cast changes weapons: each change's appearance reaches it, and its look is
// rebuilt with the new held mesh.
TEST_F(WorldScenarioTest, TheArmedCastChangesWeapons) {
    using testserver::WorldScript;
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    ASSERT_TRUE(Settle());
    const auto tick = [&] {
        server->stepWorld();
        return StepUntil(
            [&] { return logic->HighestSequence() == static_cast<int32_t>(server->worldSequence()); });
    };
    std::set<int32_t> weapons;
    for (int change = 0; change < 2; ++change) {
        while (server->worldTicks() % WorldScript::kWeaponChangeEvery != 0) {
            ASSERT_TRUE(tick());
        }
        const int32_t weapon = WorldScript::armedCastWeapon(server->worldTicks());
        ASSERT_TRUE(tick());
        Model* armed = logic->FindCreatureById(WorldScript::kArmedCast);
        ASSERT_NE(armed, nullptr);
        ASSERT_EQ(armed->m_iId, WorldScript::kArmedCast);
        ASSERT_TRUE(StepUntil([&] { return armed->m_bAppearanceChanged == 0; }));
        EXPECT_EQ(armed->m_aHeldItems[0].iMeshId, weapon);
        EXPECT_NE(armed->m_apHeldMesh[0], nullptr);
        EXPECT_NE(armed->m_pBody, nullptr);
        EXPECT_EQ(armed->m_bCombat, 1);
        weapons.insert(weapon);
    }
    EXPECT_EQ(weapons, (std::set<int32_t>{demo::kMeshSword, demo::kMeshAxe}));
}

TEST_F(WorldScenarioTest, ThirtySecondsOfSilenceKeepTheSessionAndFortyOneEndIt) {
    ManualClock clock;
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    ASSERT_TRUE(Settle());
    testserver::SendFaults silence;
    silence.silent = true;
    // The clock moves once the reader waits, so its time-out counts from before the move.
    const auto readerWaits = [&] {
        server->waitUntil([] { return false; }, 20);
        return server->waitUntil([] { return winsock::winsockWaitsInProgress() == 1; });
    };
    server->setFaults(silence);
    server->stepWorld();
    ASSERT_TRUE(readerWaits());
    clock.advance(30000);
    EXPECT_FALSE(server->waitUntil([&] { return !logic->Client()->IsConnected(); }, 150));
    // The server speaks again and the world goes on.
    ASSERT_TRUE(Settle());
    server->setFaults(silence);
    ASSERT_TRUE(server->sendPing());
    ASSERT_TRUE(readerWaits());
    clock.advance(41000);
    EXPECT_TRUE(server->waitUntil([&] { return !logic->Client()->IsConnected(); }));
    EXPECT_EQ(logic->Client()->GetDisconnectReason(), 0);
}

TEST_F(WorldScenarioTest, SeededFaultsStillEndInTheServersCreatures) {
    ASSERT_NO_FATAL_FAILURE(PlayInWorld(kDemoCharacterId));
    logic->m_pCharacterNames->Add(kSparrow, "Sparrow", "of the cast");
    // 2,000 ticks of debug lines would cost more than the ticks themselves.
    setDebugLogMuted(true);
    testserver::SendFaults faults;
    faults.dropPercent = 20;
    faults.duplicate = true;
    server->setFaultSeed(77);
    server->setFaults(faults);
    // Every 50 s a ping and a tell, whose delivery the client asks for until the server confirms it.
    int tells = 0;
    int pings = 0;
    Run(2000, 2, [&](int tick) {
        if (tick % 500 != 250) {
            return 0;
        }
        server->sendPing();
        ++pings;
        ++tells;
        logic->Chat()->ProcessLine("#SPARROW \\TELL ARE YOU THERE");
        const int32_t pending = g_iPendingAction;
        g_iPendingAction = 0;
        return pending;
    });
    setDebugLogMuted(false);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(MeshedCreatures(), static_cast<int>(server->worldInView().size()));
    EXPECT_GE(MeshedCreatures(), 4);
    // Each of the cast's tells shown once, though each came in three reports and some twice.
    const std::vector<int32_t> scripted = server->worldTells();
    EXPECT_GE(scripted.size(), 3u);
    const auto told = std::count_if(Chat().begin(), Chat().end(), [](const std::string& line) {
        return line.find(" tells you: ") != std::string::npos;
    });
    EXPECT_EQ(told, static_cast<std::ptrdiff_t>(scripted.size()));
    // Every request answered: each tell's delivery confirmed. Every ping that reached the client
    // answered (a duplicated ping twice).
    ASSERT_TRUE(StepUntil([&] { return logic->Player()->m_bRequestPending == 0; }, 0.01f));
    EXPECT_EQ(server->chatTokens().size(), static_cast<size_t>(tells));
    EXPECT_GT(server->pingsDelivered(), 0);
    EXPECT_LE(server->pingsDelivered(), 2 * pings);
    EXPECT_TRUE(server->waitUntil([&] { return server->pingAnswers() == server->pingsDelivered(); }));
}

// A session ends with its world at the client's log-out, and when nothing came from the client for the
// session's time-out (here its log-out lost on the way): no more of the world, and no ping, goes to the
// address.
TEST_F(WorldScenarioTest, ALogOutOrASilenceEndsTheSessionAndItsWorld) {
    using testserver::TestServer;
    ASSERT_NO_FATAL_FAILURE(PlayInWorld(kDemoCharacterId));
    EXPECT_GT(server->stepWorld(), 0);
    EXPECT_EQ(server->sessionCount(), 1u);
    EXPECT_EQ(server->pingSessions(), 1);
    logic->DeleteClient();
    ASSERT_TRUE(server->waitUntil([&] { return server->logouts() == 1; }));
    EXPECT_EQ(server->sessionCount(), 0u);
    EXPECT_EQ(server->stepWorld(), 0);
    EXPECT_EQ(server->worldTicks(), 0);
    EXPECT_EQ(server->pingSessions(), 0);

    ASSERT_TRUE(PlayCharacter(*logic, kDemoCharacterId));
    EXPECT_GT(server->stepWorld(), 0);
    testserver::ReceiveFaults lost;
    lost.dropNext = 1;
    server->setReceiveFaults(lost);
    logic->DeleteClient();
    const auto heard = std::chrono::steady_clock::now();
    EXPECT_EQ(server->endSilentSessions(heard + TestServer::kSessionTimeout / 2), 0);
    EXPECT_GT(server->stepWorld(), 0);
    EXPECT_EQ(server->endSilentSessions(heard + TestServer::kSessionTimeout), 1);
    EXPECT_EQ(server->sessionCount(), 0u);
    EXPECT_EQ(server->stepWorld(), 0);
    EXPECT_EQ(server->pingSessions(), 0);
    EXPECT_EQ(server->logouts(), 1);
    const std::vector<std::string> lines = server->logLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.rfind("session of ", 0) == 0 &&
                                       line.find(" ended: nothing from it for 40 s") != std::string::npos;
                            }),
              1);
}

using ActionTable = std::array<Action*, kActionCount>;

// Two clients of the same server: what one says and tells reaches the other (the server relays it by
// the characters the two chose), with the teller's name made known first.
TEST_F(WorldScenarioTest, ASayAndATellOfOneClientReachTheOther) {
    ASSERT_NO_FATAL_FAILURE(PlayInWorld(kDemoCharacterId));
    PlayerLogic* first = logic.get();
    // A world logic creates the global actions for itself (and deletes them when it goes), and each
    // client's steps point into its own: the action table is one of the globals switched per client,
    // so the second's creation and end leave the first's actions alone.
    ActionTable firstActions;
    std::copy(std::begin(g_apActions), std::end(g_apActions), firstActions.begin());
    std::fill(std::begin(g_apActions), std::end(g_apActions), nullptr);
    auto second = std::make_unique<PlayerLogic>();
    ActionTable secondActions;
    std::copy(std::begin(g_apActions), std::end(g_apActions), secondActions.begin());
    // The globals name the client that runs.
    const auto activate = [&](PlayerLogic& client) {
        g_pPlayerLogic = &client;
        g_pPlayer = client.Player();
        g_pChatSystem = client.Chat();
        const ActionTable& actions = &client == first ? firstActions : secondActions;
        std::copy(actions.begin(), actions.end(), std::begin(g_apActions));
    };
    // However the test ends, the second client goes with its own actions and the first's come back.
    const auto endSecond = [&] {
        if (second != nullptr) {
            activate(*second);
            second.reset();
        }
        activate(*first);
    };
    struct AtExit {
        std::function<void()> run;
        ~AtExit() { run(); }
    } secondGoes{endSecond};
    activate(*second);
    constexpr int32_t kSecondCharacter = 70002;
    // (An account is played by one client at a time: the second plays another one's cast.)
    ASSERT_TRUE(PlayCharacter(*second, kSecondCharacter, "second"));

    activate(*first);
    first->m_pCharacterNames->Add(kSecondCharacter, "Brannoc", "of the demo");
    const auto type = [&](const char* line) {
        first->Chat()->ProcessLine(line);
        const int32_t pending = g_iPendingAction;
        g_iPendingAction = 0;
        const size_t sent = Packets().size();
        first->Step(0.1f, 0, 0, pending, 0, 0, 0);
        return WaitForPackets(sent + 1);
    };
    ASSERT_TRUE(type("GOOD MORNING"));
    ASSERT_TRUE(type("#BRANNOC \\TELL FOLLOW THE RIVER"));
    server->stepWorld();

    activate(*second);
    Chat().clear();
    const auto shown = [&](const std::string& text) {
        return std::any_of(Chat().begin(), Chat().end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    const auto secondStep = [&] {
        for (int frame = 0; frame < 300; ++frame) {
            second->Step(0.01f, 0, 0, 0, 0, 0, 0);
            if (shown("tells you: ") && shown("says: ")) {
                return true;
            }
            server->waitUntil([] { return false; }, 2);
        }
        return false;
    };
    const bool reached = secondStep();
    endSecond();
    ASSERT_TRUE(reached);
    EXPECT_TRUE(shown("10Tessaly says: "));
    EXPECT_TRUE(shown("12Tessaly tells you: "));
    EXPECT_TRUE(shown("GOOD MORNING"));
    EXPECT_TRUE(shown("FOLLOW THE RIVER"));
}

} // namespace

namespace {

TEST(TestServerFaults, ParsesTheList) {
    testserver::SendFaults faults;
    uint32_t seed = 1;
    ASSERT_TRUE(testserver::TestServer::parseFaults("drop=20,dup,delay=5,every=7,corrupt=2,seed=99,silence,"
                                                    "reorder,truncate=10,count=5,unknown=3,record=4",
                                                    faults, seed));
    EXPECT_EQ(faults.dropPercent, 20);
    EXPECT_TRUE(faults.duplicate);
    EXPECT_EQ(faults.delayMs, 5);
    EXPECT_EQ(faults.dropEvery, 7);
    EXPECT_EQ(faults.corruptNext, 2);
    EXPECT_EQ(seed, 99u);
    EXPECT_TRUE(faults.silent);
    EXPECT_TRUE(faults.reorder);
    EXPECT_EQ(faults.messages.truncatePercent, 10);
    EXPECT_EQ(faults.messages.badCountPercent, 5);
    EXPECT_EQ(faults.messages.unknownPercent, 3);
    EXPECT_EQ(faults.messages.badRecordPercent, 4);
    for (const char* bad : {"drop=101", "drop=", "drop=x", "dup=1", "loud", "seed=-1", "silence=1",
                            "reorder=2", "truncate=101", "count", "unknown=-1"}) {
        testserver::SendFaults untouched;
        uint32_t keptSeed = 5;
        EXPECT_FALSE(testserver::TestServer::parseFaults(bad, untouched, keptSeed)) << bad;
        EXPECT_EQ(keptSeed, 5u) << bad;
        EXPECT_EQ(untouched.dropPercent, 0) << bad;
    }
}

TEST(MessageFaults, EachFaultChangesTheMessageWhenItsDrawFallsBelowItsChance) {
    const testserver::Bytes message = {0, 0, 0, 0, 1, 2, 0, 0, 0, 9, 9, 9, 9, 9, 9, 9};
    const auto never = [] { return 99; };
    const auto always = [] { return 0; };
    testserver::MessageFaults faults;
    faults.badCountPercent = 50;
    EXPECT_EQ(testserver::applyMessageFaults(message, faults, never), message);
    const testserver::Bytes counted = testserver::applyMessageFaults(message, faults, always);
    EXPECT_EQ(counted, (testserver::Bytes{0, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0x7F, 9, 9, 9, 9, 9, 9, 9}));
    faults = {};
    faults.truncatePercent = 50;
    int draws = 0;
    // The second draw places the cut: half of the 11 bytes after the type.
    const testserver::Bytes cut =
        testserver::applyMessageFaults(message, faults, [&] { return draws++ == 0 ? 0 : 50; });
    EXPECT_EQ(cut, testserver::Bytes(message.begin(), message.begin() + 5 + 5));
    faults = {};
    faults.unknownPercent = 1;
    EXPECT_NE(testserver::applyMessageFaults(message, faults, always)[4], message[4]);
    // A message too short for a count keeps its bytes.
    faults.unknownPercent = 0;
    faults.badCountPercent = 100;
    const testserver::Bytes shortMessage = {0, 0, 0, 0, 3, 1};
    EXPECT_EQ(testserver::applyMessageFaults(shortMessage, faults, always), shortMessage);
}

// The cast's tell and party line each ride in three consecutive reports, and nowhere else; the say and
// the shout come as a second message of their tick, of type 2.
TEST(WorldScriptTicks, LinesRideInThreeConsecutiveReportsAndHeardLinesInTypeTwo) {
    testserver::WorldScript world;
    const auto holds = [](const testserver::Bytes& message, uint8_t type, int32_t sender, int32_t id) {
        testserver::Bytes record = {type};
        for (int32_t value : {sender, id}) {
            for (int shift = 0; shift < 32; shift += 8) {
                record.push_back(static_cast<uint8_t>(value >> shift));
            }
        }
        return std::search(message.begin(), message.end(), record.begin(), record.end()) != message.end();
    };
    std::vector<int> tells;
    std::vector<int> partyLines;
    std::vector<std::pair<int, uint8_t>> seconds;
    world.setPartyLineSender(4102);
    for (int tick = 0; tick < testserver::WorldScript::kScriptCycle; ++tick) {
        const std::vector<testserver::Bytes> messages = world.tick();
        ASSERT_FALSE(messages.empty());
        if (holds(messages[0], 119, 4101, 7000)) {
            tells.push_back(tick);
        }
        if (holds(messages[0], 117, 4102, 7500)) {
            partyLines.push_back(tick);
        }
        for (size_t i = 1; i < messages.size(); ++i) {
            seconds.emplace_back(tick, messages[i].at(4));
        }
    }
    constexpr int kTell = testserver::WorldScript::kTellAt;
    constexpr int kParty = testserver::WorldScript::kPartyLineAt;
    EXPECT_EQ(tells, (std::vector<int>{kTell, kTell + 1, kTell + 2}));
    EXPECT_EQ(partyLines, (std::vector<int>{kParty, kParty + 1, kParty + 2}));
    EXPECT_EQ(seconds, (std::vector<std::pair<int, uint8_t>>{{testserver::WorldScript::kSayAt, 2},
                                                             {testserver::WorldScript::kShoutAt, 2}}));
    EXPECT_EQ(world.scriptedTells(), (std::vector<int32_t>{7000}));
}

// The script's party line goes only to a party the player is in, from the first of the cast among its
// members: none without a party, after a refused invitation, after leaving, or after the last member of
// the cast was removed.
TEST(WorldScriptTicks, PartyLinesGoOnlyToAPartyThePlayerIsIn) {
    using testserver::TradingPost;
    const auto request = [](int32_t step, int32_t parameter) {
        testserver::ClientPacket packet;
        packet.kind = testserver::ClientPacket::Kind::Request;
        packet.stepId = step;
        packet.value = parameter;
        return packet;
    };
    const auto join = [](TradingPost& post) { post.joinAnswered(0); };
    const auto inviteBessa = [](TradingPost& post) { post.inviteAnswered(TradingPost::kTrader, 0); };
    const struct {
        const char* what;
        std::function<void(TradingPost&)> play;
        int32_t sender;
    } rows[] = {
        {"no party", [](TradingPost&) {}, 0},
        {"the invitation refused", [](TradingPost& post) { post.joinAnswered(1); }, 0},
        {"in Arvel's party", join, TradingPost::kLeader},
        {"Arvel's party left",
         [&](TradingPost& post) {
             join(post);
             std::vector<testserver::Bytes> answers;
             post.answer(request(7904, 0), answers);
         },
         0},
        {"Bessa invited", inviteBessa, TradingPost::kTrader},
        {"Bessa invited and removed",
         [&](TradingPost& post) {
             inviteBessa(post);
             std::vector<testserver::Bytes> answers;
             post.answer(request(7952, TradingPost::kTrader), answers);
         },
         0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TradingPost post;
        row.play(post);
        EXPECT_EQ(post.partyLineSender(), row.sender);
        testserver::WorldScript world;
        world.setPartyLineSender(post.partyLineSender());
        std::set<int32_t> senders;
        // The ticks up to the party line's last report.
        constexpr int kTicks = testserver::WorldScript::kPartyLineAt + testserver::WorldScript::kLineRepeats;
        for (int tick = 0; tick < kTicks; ++tick) {
            const std::vector<testserver::Bytes> messages = world.tick();
            ASSERT_FALSE(messages.empty());
            for (int32_t cast : {TradingPost::kLeader, TradingPost::kTrader, TradingPost::kPartyMate}) {
                testserver::Bytes record = {117};
                for (int32_t value : {cast, 7500}) {
                    for (int shift = 0; shift < 32; shift += 8) {
                        record.push_back(static_cast<uint8_t>(value >> shift));
                    }
                }
                if (std::search(messages[0].begin(), messages[0].end(), record.begin(), record.end()) !=
                    messages[0].end()) {
                    senders.insert(cast);
                }
            }
        }
        EXPECT_EQ(senders, row.sender != 0 ? std::set<int32_t>{row.sender} : std::set<int32_t>{});
    }
}

// A wolf the player kills leaves its corpse for sixty seconds of ticks, listed while it lies; its
// pick-up answers with a health potion then and with nothing once it is gone. The wolf is dead as long
// as its corpse lies, then walks again.
TEST(WorldCorpses, AKilledWolfsCorpseHoldsAPotionForSixtySeconds) {
    using testserver::CorpsePiles;
    constexpr int32_t kWolf = 5002;
    constexpr int32_t kCorpse = 6012;
    testserver::ClientPacket attack;
    attack.kind = testserver::ClientPacket::Kind::Value;
    attack.stepId = demo::kStepMeleeAttack;
    attack.value = kWolf;
    testserver::ClientPacket pickUp;
    pickUp.kind = testserver::ClientPacket::Kind::Request;
    pickUp.stepId = kPickUpAction << 4;
    pickUp.value = kCorpse;
    const testserver::Bytes potion = testserver::serverMessage(
        shop::holderThings(1, {{CorpsePiles::kFirstPotion + 2, demo::kPresetHealthPotion, 1.0f}}));
    const testserver::Bytes nothing = testserver::serverMessage(shop::holderThings(0));

    testserver::WorldScript world;
    testserver::WorldCombat combat;
    world.tick();
    for (int hit = 1; hit < testserver::WorldCombat::kHitsToKill; ++hit) {
        combat.answer(attack, world);
        world.tick();
    }
    EXPECT_TRUE(world.corpses().empty());
    EXPECT_EQ(world.answerPickUp(pickUp), std::vector<testserver::Bytes>{nothing});
    combat.answer(attack, world);
    std::vector<testserver::PileRecord> corpses = world.corpses();
    ASSERT_EQ(corpses.size(), 1u);
    EXPECT_EQ(corpses[0].id, kCorpse);
    EXPECT_EQ(corpses[0].kind, CorpsePiles::kCorpseKind);
    const float x = corpses[0].x;
    EXPECT_EQ(world.answerPickUp(pickUp), std::vector<testserver::Bytes>{potion});
    // Other piles, and other packets, are not the corpses'.
    for (int32_t pile : {6001, 6002, 6011, 6013, 6020}) {
        pickUp.value = pile;
        const std::vector<testserver::Bytes> answer = world.answerPickUp(pickUp);
        const bool corpseId = pile > CorpsePiles::kFirstCorpse && pile < 6020;
        EXPECT_TRUE(corpseId ? answer == std::vector<testserver::Bytes>{nothing} : answer.empty()) << pile;
    }
    pickUp.value = kCorpse;
    EXPECT_TRUE(world.answerPickUp(attack).empty());

    for (int tick = 1; tick < CorpsePiles::kLyingTicks; ++tick) {
        world.tick();
    }
    ASSERT_EQ(world.corpses().size(), 1u);
    EXPECT_EQ(world.answerPickUp(pickUp), std::vector<testserver::Bytes>{potion});
    world.tick();
    EXPECT_TRUE(world.corpses().empty());
    EXPECT_EQ(world.answerPickUp(pickUp), std::vector<testserver::Bytes>{nothing});

    // Sixty seconds on, the wolf walks again at full health; killed again (three attacks on), it lies where
    // it fell. While it is dead there is no wolf to attack: the corpse lies sixty seconds from its kill.
    EXPECT_FALSE(world.alive(kWolf));
    world.tick();
    EXPECT_TRUE(world.alive(kWolf));
    EXPECT_EQ(world.inView().count(kWolf), 1u);
    for (int hit = 0; hit < testserver::WorldCombat::kHitsToKill; ++hit) {
        EXPECT_FALSE(combat.answer(attack, world).empty()) << hit;
    }
    ASSERT_EQ(world.corpses().size(), 1u);
    EXPECT_NE(world.corpses()[0].x, x) << "the wolf walked on";
    const float laid = world.corpses()[0].x;
    for (int tick = 0; tick < 100; ++tick) {
        world.tick();
    }
    EXPECT_TRUE(combat.answer(attack, world).empty()) << "a dead wolf";
    for (int tick = 101; tick < CorpsePiles::kLyingTicks; ++tick) {
        world.tick();
    }
    ASSERT_EQ(world.corpses().size(), 1u);
    EXPECT_EQ(world.corpses()[0].x, laid);
    world.tick();
    EXPECT_TRUE(world.corpses().empty());
}

// Nothing in the world follows the time: two worlds given the same attacks send the same messages.
TEST(WorldCorpses, TheWorldPlaysTheSameWheneverItRuns) {
    const auto play = [](std::chrono::milliseconds pause) {
        testserver::WorldScript world;
        testserver::WorldCombat combat;
        testserver::ClientPacket attack;
        attack.kind = testserver::ClientPacket::Kind::Value;
        attack.stepId = demo::kStepMeleeAttack;
        std::vector<testserver::Bytes> messages;
        for (int tick = 0; tick < 700; ++tick) {
            if (tick % 7 == 3 && tick < 300) {
                attack.value = 5001 + tick % 3;
                combat.answer(attack, world);
            }
            for (testserver::Bytes& message : world.tick()) {
                messages.push_back(std::move(message));
            }
            if (tick % 100 == 0) {
                std::this_thread::sleep_for(pause);
            }
        }
        return messages;
    };
    EXPECT_EQ(play(std::chrono::milliseconds(0)), play(std::chrono::milliseconds(3)));
}

// The weather reports (every 200 ticks from the first) name the hours of a day that runs from 8 on, an
// hour a report, or the hour held.
TEST(WorldScriptTicks, TheWeatherNamesTheDaysHourOrTheHourHeld) {
    const auto hours = [](testserver::WorldScript& world) {
        std::vector<int> found;
        for (int tick = 0; tick <= 400; ++tick) {
            const testserver::Bytes report = world.tick().at(0);
            for (int hour = 0; hour < 24; ++hour) {
                const testserver::Bytes weather =
                    testserver::weatherRecord(1, static_cast<int8_t>(hour), 0, 0);
                if (std::search(report.begin(), report.end(), weather.begin(), weather.end()) !=
                    report.end()) {
                    found.push_back(hour);
                }
            }
        }
        return found;
    };
    testserver::WorldScript running;
    EXPECT_EQ(hours(running), (std::vector<int>{8, 9, 10}));
    testserver::WorldScript held;
    held.holdHour(15);
    EXPECT_EQ(hours(held), (std::vector<int>{15, 15, 15}));
}

// A value packet of the step aimed at the creature, as the server reads a blow.
testserver::ClientPacket blowAt(int32_t step, int32_t creature) {
    testserver::ClientPacket packet;
    packet.kind = testserver::ClientPacket::Kind::Value;
    packet.stepId = step;
    packet.value = creature;
    return packet;
}

// A blow trains the skill whose sub-skills list its step, when the character holds it: every fifth
// raises it a level from the player record's. The demo character's blade blows train Light Weapon, her
// fists nothing (she has no Hand To Hand); a created character's fists train Hand To Hand from 1; a new
// entry counts afresh.
TEST(WorldCombatTraining, EveryFifthBlowRaisesTheSkillThatStrikesIt) {
    const struct {
        const char* name;
        std::vector<character::SkillEntry> skills;
        int32_t step;
        testserver::Bytes raised;
    } rows[] = {
        {"blade, Tessaly", demoCharacterSkills(), demo::kStepBladeAttack,
         testserver::skillLevelRecord(demo::kSkillLightWeapon, 3)},
        {"fists, Tessaly", demoCharacterSkills(), demo::kStepMeleeAttack, {}},
        {"fists, a created human", createdCharacterSkills(demo::kRaceHumanM), demo::kStepMeleeAttack,
         testserver::skillLevelRecord(demo::kSkillHandToHand, 2)},
    };
    const auto holds = [](const std::vector<testserver::Bytes>& records, const testserver::Bytes& record) {
        return std::find(records.begin(), records.end(), record) != records.end();
    };
    for (const auto& row : rows) {
        testserver::WorldScript world;
        world.tick();
        testserver::WorldCombat combat;
        combat.play(row.skills);
        // Blows at the town's three wolves, none a third at one wolf (which would kill it).
        const int32_t wolves[] = {5001, 5002, 5001, 5002, 5003};
        for (int blow = 0; blow < testserver::WorldCombat::kBlowsPerLevel; ++blow) {
            const std::vector<testserver::Bytes> records =
                combat.answer(blowAt(row.step, wolves[blow]), world);
            ASSERT_FALSE(records.empty()) << row.name << " " << blow;
            const bool last = blow + 1 == testserver::WorldCombat::kBlowsPerLevel;
            EXPECT_EQ(std::count_if(records.begin(), records.end(),
                                    [](const testserver::Bytes& record) { return record.at(0) == 95; }),
                      last && !row.raised.empty() ? 1 : 0)
                << row.name << " " << blow;
            if (last && !row.raised.empty()) {
                EXPECT_TRUE(holds(records, row.raised)) << row.name;
                EXPECT_EQ(records.back().at(0), 10) << "the shot still ends the report";
            }
        }
    }
    // Entering again counts afresh from the record's level: four blows raise nothing.
    testserver::WorldScript world;
    world.tick();
    testserver::WorldCombat combat;
    combat.play(demoCharacterSkills());
    for (int32_t wolf : {5001, 5002, 5001}) {
        combat.answer(blowAt(demo::kStepBladeAttack, wolf), world);
    }
    combat.play(demoCharacterSkills());
    for (int32_t wolf : {5002, 5003, 5003, 5002}) {
        const std::vector<testserver::Bytes> records =
            combat.answer(blowAt(demo::kStepBladeAttack, wolf), world);
        EXPECT_FALSE(holds(records, testserver::skillLevelRecord(demo::kSkillLightWeapon, 3))) << wolf;
    }
}

// Time alone trains no skill: three minutes of the world's script carry no skill level record, and the
// weather comes every 20 s and once more right after an entry, with the hour held.
TEST(WorldScriptTicks, TimeRaisesNoSkillAndAnEntryBringsTheWeather) {
    testserver::WorldScript world;
    world.holdHour(23);
    const testserver::Bytes night = testserver::weatherRecord(1, 23, 0, 0);
    std::vector<int> weather;
    for (int tick = 0; tick < 3 * testserver::WorldScript::kScriptCycle; ++tick) {
        if (tick == 250) {
            world.playerEntered();
        }
        const testserver::Bytes report = world.tick().at(0);
        for (int level = 0; level < 10; ++level) {
            const testserver::Bytes raised = testserver::skillLevelRecord(demo::kSkillLightWeapon, level);
            ASSERT_EQ(std::search(report.begin(), report.end(), raised.begin(), raised.end()), report.end())
                << tick;
        }
        if (std::search(report.begin(), report.end(), night.begin(), night.end()) != report.end()) {
            weather.push_back(tick);
        }
    }
    EXPECT_EQ(std::vector<int>(weather.begin(), weather.begin() + 4), (std::vector<int>{0, 200, 250, 400}));
}

TEST(WorldScriptTicks, SequenceLowBytesAreNeverZero) {
    testserver::WorldScript world;
    for (int i = 0; i < 3000; ++i) {
        world.tick();
        ASSERT_NE(world.lastSequence() & 0xFF, 0u) << i;
    }
    EXPECT_GT(world.lastSequence(), 256u);
}

} // namespace
