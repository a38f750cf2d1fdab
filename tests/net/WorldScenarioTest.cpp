// Scenario "basic"'s world against the client on loopback: the test server's world ticks (the cast and
// the wolves walking, one wolf leaving and coming back, appearances in the reports) reach the player
// logic, with and without seeded faults on the server's datagrams.

#include "logic/Model.h"
#include "tests/net/PlayerLogicFixture.h"
#include "tools/testserver/WorldScript.h"

#include <set>

namespace {

class WorldScenarioTest : public PlayerLogicTest {
protected:
    // Logs in to scenario "basic" and stands the client in the world.
    void EnterWorld() {
        LogIn("basic");
        DetachSectorGrid();
        ASSERT_TRUE(StepUntil([&] { return !Packets().empty(); }, 0.1f));
        g_iStartInforamtionsStatus = 0;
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
        do {
            server->stepWorld();
        } while (server->worldTicks() % testserver::WorldScript::kFullEvery != 1);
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
    // and the socket keep only so much). True when the leaving wolf was seen to go and to come back.
    bool Run(int ticks, int waits) {
        bool gone = false;
        bool back = false;
        for (int i = 0; i < ticks; ++i) {
            server->stepWorld();
            const int32_t before = logic->BytesIn();
            logic->Step(0.1f, 0, 0, 0, 0, 0, 0);
            for (int wait = 0; wait < waits && logic->BytesIn() == before; ++wait) {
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

TEST_F(WorldScenarioTest, TheClientHoldsTheServersCreatures) {
    EnterWorld();
    // 360 ticks: the leaving wolf is back when the world settles.
    EXPECT_TRUE(Run(360, 200));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(MeshedCreatures(), 5);
    EXPECT_NE(DebugLog().find("Create mesh ID 5001\n"), std::string::npos);
    EXPECT_NE(DebugLog().find("Weldowanie gracza ID 4101\n"), std::string::npos);
}

TEST_F(WorldScenarioTest, SeededFaultsStillEndInTheServersCreatures) {
    EnterWorld();
    // 2,000 ticks of debug lines would cost more than the ticks themselves.
    setDebugLogMuted(true);
    testserver::SendFaults faults;
    faults.dropPercent = 20;
    faults.duplicate = true;
    server->setFaultSeed(77);
    server->setFaults(faults);
    Run(2000, 2);
    setDebugLogMuted(false);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(MeshedCreatures(), static_cast<int>(server->worldInView().size()));
    EXPECT_GE(MeshedCreatures(), 4);
}

} // namespace

namespace {

TEST(TestServerFaults, ParsesTheList) {
    testserver::SendFaults faults;
    uint32_t seed = 1;
    ASSERT_TRUE(
        testserver::TestServer::parseFaults("drop=20,dup,delay=5,every=7,corrupt=2,seed=99", faults, seed));
    EXPECT_EQ(faults.dropPercent, 20);
    EXPECT_TRUE(faults.duplicate);
    EXPECT_EQ(faults.delayMs, 5);
    EXPECT_EQ(faults.dropEvery, 7);
    EXPECT_EQ(faults.corruptNext, 2);
    EXPECT_EQ(seed, 99u);
    for (const char* bad : {"drop=101", "drop=", "drop=x", "dup=1", "loud", "seed=-1"}) {
        testserver::SendFaults untouched;
        uint32_t keptSeed = 5;
        EXPECT_FALSE(testserver::TestServer::parseFaults(bad, untouched, keptSeed)) << bad;
        EXPECT_EQ(keptSeed, 5u) << bad;
        EXPECT_EQ(untouched.dropPercent, 0) << bad;
    }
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
