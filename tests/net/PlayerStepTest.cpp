// The player logic's frame with chosen time steps: the request resend, the state packet, routing of the
// frame's movement and action, the start-up requests and the traffic rates.

#include "logic/ActionInstance.h"
#include "logic/ActionSubject.h"
#include "logic/BallManager.h"
#include "logic/Model.h"
#include "logic/StepProtocol.h"
#include "net/ChatSystem.h"
#include "tests/net/PlayerLogicFixture.h"
#include "tools/gamedata/DemoCharacters.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/testserver/BasicScenario.h"

#include <algorithm>
#include <cstring>
#include <functional>

using testserver::ClientPacket;

namespace {

class PlayerStepTest : public PlayerLogicTest {
protected:
    // Frames of dt seconds up to the logic time `until`.
    void RunFrames(float dt, double until, int32_t move = 0, int32_t action = 0) {
        while (logic->m_dGameTime + dt <= until + 1e-6) {
            logic->Step(dt, move, 0, action, 0, 0, 0);
        }
    }
    // The packets of a kind, once at least `expected` of them have come (waiting up to 3 s on a busy
    // machine) and a moment more for any beyond.
    std::vector<ClientPacket> OfKind(ClientPacket::Kind kind, size_t expected = 0) {
        server->waitUntil([&] { return Count(kind) >= expected; });
        server->waitUntil([] { return false; }, 30);
        std::vector<ClientPacket> out;
        for (const ClientPacket& packet : Packets()) {
            if (packet.kind == kind) {
                out.push_back(packet);
            }
        }
        return out;
    }
    size_t Count(ClientPacket::Kind kind) const {
        const auto packets = Packets();
        return static_cast<size_t>(std::count_if(
            packets.begin(), packets.end(), [&](const ClientPacket& packet) { return packet.kind == kind; }));
    }
};

TEST_F(PlayerStepTest, PendingRequestIsResentOncePerLogicSecondAndNoStateMeanwhile) {
    LogIn();
    // Stage 5 arms the character-list request every frame; nobody answers it.
    RunFrames(0.4f, 4.0);
    const auto requests = OfKind(ClientPacket::Kind::Request, 3);
    ASSERT_EQ(requests.size(), 3u); // at 1.2, 2.4 and 3.6 s
    for (const ClientPacket& request : requests) {
        EXPECT_EQ(request.stepId, PlayerLogic::kCharacterListStep);
        EXPECT_EQ(request.value, 0);
    }
    EXPECT_TRUE(OfKind(ClientPacket::Kind::State).empty());
    EXPECT_NEAR(logic->LastRequestTime(), 3.6, 1e-4);
    EXPECT_NEAR(logic->LastStateTime(), 3.6, 1e-4);
    EXPECT_NE(DebugLog().find("Send Request g_iStartInforamtionsStatus = 5 \n"), std::string::npos);
}

// In the world with nothing to ask for (out of it the state packet waits for the entry).
TEST_F(PlayerStepTest, StatePacketAfterThreeSecondsOfSilence) {
    LogIn();
    g_iStartInforamtionsStatus = 0;
    DetachSectorGrid();
    const double quiet = 0.0;
    RunFrames(0.5f, quiet + 3.0);
    EXPECT_TRUE(OfKind(ClientPacket::Kind::State).empty());
    RunFrames(0.5f, quiet + 3.5);
    EXPECT_EQ(OfKind(ClientPacket::Kind::State, 1).size(), 1u);
    RunFrames(0.5f, quiet + 7.0);
    EXPECT_EQ(OfKind(ClientPacket::Kind::State, 2).size(), 2u);
}

// Logged in with no entry yet (also again after a leave), left for the character choice, or back at it
// after a refused entry (the choice refused, no place on the map for the character, the entry's request
// unanswered), the world's own packets wait: no state packet after three seconds of silence, no
// movement, no sector query (it waits), until a character is in the world. The leave asks for the
// character list again and clears the entry flag; a refused entry stays at the choice and keeps the flag
// of the list, so that the next entry is confirmed. A refused log-in starts no session in the world.
TEST_F(PlayerStepTest, AfterALeaveOrARefusedEntryTheWorldsStepsWaitForTheNextEntry) {
    constexpr int32_t kQuery = (1 << 16) | 2;
    const D3DXVECTOR3 offTheMap{321.0f, 4.0f, 1e12f};
    // The record with its place (three floats at T+5) replaced.
    const auto placed = [](std::vector<uint8_t> record, const D3DXVECTOR3& place) {
        std::memcpy(record.data() + 5, &place.x, 4);
        std::memcpy(record.data() + 9, &place.y, 4);
        std::memcpy(record.data() + 13, &place.z, 4);
        return testserver::serverMessage(record);
    };
    const auto dispatch = [&](const std::vector<uint8_t>& message) {
        logic->Dispatch(message.data(), static_cast<int>(message.size()));
    };
    const auto refusals = [] {
        return std::count(Screens().begin(), Screens().end(), "choice The character could not be chosen.\n");
    };
    PlayerClient* player = logic->Player();
    const struct {
        const char* name;
        std::function<void()> leave;
        int stage;
        uint8_t entered;
    } rows[] = {
        {"logged in, no entry yet", [] {}, 5, 0},
        {"leave",
         [&] {
             g_iStartInforamtionsStatus = 0;
             player->m_bEntered = 1;
             leaveRequest(*player, PlayerLogic::kEntryStep >> 4, 2);
             logic->LeaveWorld();
         },
         5, 0},
        {"choice refused",
         [&] {
             g_iStartInforamtionsStatus = 4;
             player->m_bEntered = 1;
             ChooseCharacter(*logic, kDemoCharacterId);
             dispatch(testserver::resultMessage(72, 0));
         },
         4, 1},
        {"no place on the map",
         [&] {
             g_iStartInforamtionsStatus = 5;
             dispatch(placed(demoCharacterList(), offTheMap));
             g_iStartInforamtionsStatus = 3;
             dispatch(placed(demoPlayerInfo(), offTheMap));
             dispatch(placed(demoOwnCharacter(), offTheMap));
         },
         4, 1},
        {"entry unanswered",
         [&] {
             g_iStartInforamtionsStatus = 3;
             player->m_bEntered = 1;
             leaveRequest(*player, PlayerLogic::kStartupDataStep >> 4, 1);
             const auto before = refusals();
             for (int i = 0; i <= PlayerLogic::kMostEntrySends && refusals() == before; ++i) {
                 logic->Step(1.1f, 0, 0, 0, 0, 0, 0);
             }
         },
         4, 1},
        {"logged in again after a leave",
         [&] {
             logic->LeaveWorld();
             logic->Login("demo", "demo");
         },
         5, 0},
    };
    LogIn();
    BallManager* sectors = logic->m_pBallManager;
    ASSERT_NE(sectors, nullptr);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto refused = refusals();
        row.leave();
        EXPECT_EQ(refusals(), refused + (row.stage == 4 ? 1 : 0));
        EXPECT_TRUE(logic->HasLeftWorld());
        EXPECT_EQ(g_iStartInforamtionsStatus, row.stage);
        EXPECT_EQ(player->m_bRequestPending, 0);
        EXPECT_EQ(player->m_bEntered, row.entered);
        // The character list has come: the choice, with nothing waiting, and a sector to ask for.
        g_iStartInforamtionsStatus = 4;
        sectors->m_bQueryPending = 1;
        sectors->m_iQueryWord = kQuery;
        server->waitUntil([] { return false; }, 30);
        const size_t states = Count(ClientPacket::Kind::State);
        const size_t values = Count(ClientPacket::Kind::Value);
        const double left = logic->m_dGameTime;
        RunFrames(0.5f, left + 7.0);
        RunFrames(0.5f, left + 8.0, demo::kStepWalk);
        server->waitUntil([] { return false; }, 30);
        EXPECT_EQ(Count(ClientPacket::Kind::State), states);
        EXPECT_EQ(Count(ClientPacket::Kind::Value), values);
        EXPECT_EQ(sectors->m_bQueryPending, 1);
        // In the world again (its entry confirmed): the query goes at once and, with no sector left to
        // ask for, the state packet after three seconds of silence.
        player->m_bEntered = 0;
        g_iStartInforamtionsStatus = 0;
        RunFrames(0.5f, left + 8.5);
        EXPECT_FALSE(logic->HasLeftWorld());
        const auto queries = OfKind(ClientPacket::Kind::Value, values + 1);
        EXPECT_TRUE(std::any_of(queries.begin() + static_cast<std::ptrdiff_t>(values), queries.end(),
                                [&](const ClientPacket& packet) {
                                    return packet.stepId == PlayerLogic::kSectorQueryStep &&
                                           packet.value == kQuery;
                                }));
        logic->m_pBallManager = nullptr;
        RunFrames(0.5f, left + 12.5);
        logic->m_pBallManager = sectors;
        EXPECT_GE(OfKind(ClientPacket::Kind::State, states + 1).size(), states + 1);
    }
    server->scriptLogin({testserver::LoginReply::withStatus(11)});
    logic->Login("demo", "demo");
    EXPECT_FALSE(logic->Client()->IsConnected());
    EXPECT_TRUE(logic->HasLeftWorld());
}

// Handlers of owed steps: one that takes its step and leaves a request (as the invitation's answer
// does), one that takes it with the parameter doubled, one that refuses.
int leavesARequest(ActionSubject* subject, ActionStep*, int32_t* params, RecordReader*) {
    leaveRequest(*subject->AsModel(), 51, params[0]);
    return 0;
}
int doubles(ActionSubject*, ActionStep*, int32_t* params, RecordReader*) {
    params[0] *= 2;
    return 0;
}
int refuses(ActionSubject*, ActionStep*, int32_t*, RecordReader*) {
    return 1;
}

// The steps the screens owe go out only while no request waits, in the order owed, a step owed again
// replacing the one still owed; one that leaves a request stops the rest until that is answered; a
// refused one sends nothing. With none waiting an owed step goes out at once.
TEST_F(PlayerStepTest, OwedStepsWaitForTheRequestThatWaits) {
    LogIn();
    g_iStartInforamtionsStatus = 4;
    DetachSectorGrid();
    PlayerClient* player = logic->Player();
    constexpr int32_t kRequesting = 7000;
    constexpr int32_t kDoubling = 7100;
    constexpr int32_t kRefused = 7200;
    leaveRequest(*player, 50, 9001);
    logic->OweStep(kDoubling, 1, doubles);
    logic->OweStep(kRequesting, 5, leavesARequest);
    logic->OweStep(kRefused, 6, refuses);
    logic->OweStep(kDoubling, 3, doubles);
    EXPECT_EQ(logic->OwedStepCount(), 3u);
    RunFrames(0.25f, 2.0);
    EXPECT_EQ(logic->PendingRequestStep(), 50 << 4);
    EXPECT_TRUE(OfKind(ClientPacket::Kind::Value).empty());
    // The sale answered: the first step goes and leaves its request; the others wait for its answer.
    player->m_bRequestPending = 0;
    RunFrames(0.25f, 2.25);
    EXPECT_EQ(logic->PendingRequestStep(), 51 << 4);
    EXPECT_EQ(logic->OwedStepCount(), 2u);
    player->m_bRequestPending = 0;
    RunFrames(0.25f, 2.5);
    EXPECT_EQ(logic->OwedStepCount(), 0u);
    const auto values = OfKind(ClientPacket::Kind::Value, 2);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].stepId, kRequesting);
    EXPECT_EQ(values[0].value, 5);
    EXPECT_EQ(values[1].stepId, kDoubling);
    EXPECT_EQ(values[1].value, 6);
    // Nothing waits: at once.
    logic->OweStep(kDoubling, 4, doubles);
    EXPECT_EQ(logic->OwedStepCount(), 0u);
    ASSERT_EQ(OfKind(ClientPacket::Kind::Value, 3).size(), 3u);
    EXPECT_EQ(OfKind(ClientPacket::Kind::Value).back().value, 8);
}

TEST_F(PlayerStepTest, NothingIsExecutedWhilePending) {
    LogIn();
    g_iStartInforamtionsStatus = 4;
    logic->Player()->m_bRequestPending = 1;
    logic->Player()->m_iRequestLength = 11;
    RunFrames(0.25f, 2.0, demo::kStepWalk, PlayerLogic::kSayStep);
    EXPECT_TRUE(OfKind(ClientPacket::Kind::Value).empty());
    EXPECT_TRUE(OfKind(ClientPacket::Kind::Chat).empty());
    EXPECT_EQ(OfKind(ClientPacket::Kind::Request, 1).size(), 1u);
}

TEST_F(PlayerStepTest, CreatingACharacterClearsThePendingFlag) {
    LogIn();
    g_iStartInforamtionsStatus = 7;
    logic->Player()->m_bRequestPending = 1;
    logic->Step(0.1f, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(logic->Player()->m_bRequestPending, 0);
}

TEST_F(PlayerStepTest, EntryFlagInTheWorldArmsTheEntryRequest) {
    g_iStartInforamtionsStatus = 0;
    logic->Player()->m_bEntered = 1;
    logic->Step(0.1f, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(logic->Player()->m_bRequestPending, 1);
    EXPECT_EQ(logic->Player()->m_iRequestLength, 11);
    // Bits 11 to 23 of bytes 4 to 6: the step id; then the parameter.
    const uint8_t* slot = logic->Player()->m_abRequest;
    const uint32_t word = slot[4] | slot[5] << 8 | slot[6] << 16;
    EXPECT_EQ(word >> 11, static_cast<uint32_t>(PlayerLogic::kEntryStep));
    EXPECT_EQ(slot[7], 2);
}

TEST_F(PlayerStepTest, ChatStepsAreRoutedWithoutExecution) {
    LogIn();
    g_iStartInforamtionsStatus = 4;
    std::strcpy(logic->Chat()->PlainText(), "HELLO ALL");
    logic->Chat()->Encode();
    logic->Step(0.1f, 0, 0, PlayerLogic::kSayStep, 0, 0, 0);
    const auto chats = OfKind(ClientPacket::Kind::Chat, 1);
    ASSERT_EQ(chats.size(), 1u);
    EXPECT_EQ(chats[0].stepId, PlayerLogic::kSayStep);
    EXPECT_NEAR(logic->LastStateTime(), 0.1, 1e-6);
    EXPECT_NE(DebugLog().find("Action 544   Paramter 0 \n"), std::string::npos);
}

// In the world (out of it movement waits for the entry).
TEST_F(PlayerStepTest, MovementAcceptedOrRefused) {
    LogIn();
    g_iStartInforamtionsStatus = 0;
    DetachSectorGrid();
    const size_t queries = OfKind(ClientPacket::Kind::Value).size();
    PlayerClient* player = logic->Player();
    ActionInstance* walk = player->m_Steps.Find(demo::kStepWalk);
    ASSERT_NE(walk, nullptr);
    ASSERT_EQ(walk->m_iStepId, demo::kStepWalk);
    // Past the steps' cooldowns since the start of the logic time.
    RunFrames(0.5f, 5.0);
    player->m_fStepTimer = 0.0f;
    logic->Step(0.1f, demo::kStepWalk, 0, 0, 0, 0, 0);
    auto values = OfKind(ClientPacket::Kind::Value, queries + 1);
    ASSERT_EQ(values.size(), queries + 1);
    EXPECT_EQ(values.back().stepId, demo::kStepWalk);
    // While the step runs, the same step is refused; with more than 0.2 s left nothing is sent.
    player->m_fStepTimer = 1.0f;
    logic->Step(0.01f, demo::kStepWalk, 0, 0, 0, 0, 0);
    EXPECT_EQ(OfKind(ClientPacket::Kind::Value).size(), queries + 1);
    EXPECT_EQ(player->m_iQueuedStep, 0);
    // Refused near the end of the step (no fatigue left): the shadow tries it from the point the player
    // will reach; it accepts, so the step is queued and sent.
    player->m_fStepTimer = 0.1f;
    player->m_PhysicalFatigue.fCurrent = 0.0f;
    logic->ShadowPlayer()->m_PhysicalFatigue.fCurrent = 50.0f;
    logic->ShadowPlayer()->m_MentalFatigue.fCurrent = 50.0f;
    logic->Step(0.01f, demo::kStepWalk, 0, 0, 0, 0, 0);
    EXPECT_EQ(player->m_iQueuedStep, demo::kStepWalk);
    EXPECT_EQ(OfKind(ClientPacket::Kind::Value, queries + 2).size(), queries + 2);
    // With a step queued already, the shadow is not asked.
    logic->Step(0.01f, demo::kStepRun, 0, 0, 0, 0, 0);
    EXPECT_EQ(player->m_iQueuedStep, demo::kStepWalk);
    EXPECT_EQ(OfKind(ClientPacket::Kind::Value, queries + 2).size(), queries + 2);
}

TEST_F(PlayerStepTest, RefusedActionIsDroppedAndAnAcceptedOneWinsOverMovement) {
    LogIn();
    g_iStartInforamtionsStatus = 4;
    DetachSectorGrid();
    const size_t queries = OfKind(ClientPacket::Kind::Value).size();
    // A step the player has no instance of runs the default instance, which the test player refuses.
    logic->Player()->m_bActive = 1;
    logic->Step(0.1f, 0, 0, 4000 * 16 % 8192, 0, 0, 0);
    EXPECT_EQ(OfKind(ClientPacket::Kind::Value).size(), queries);
    // Movement and a chat step in one frame: only the chat line goes out.
    std::strcpy(logic->Chat()->PlainText(), "HI");
    logic->Chat()->Encode();
    logic->Step(0.1f, demo::kStepWalk, 0, PlayerLogic::kShoutStep, 0, 0, 0);
    EXPECT_EQ(OfKind(ClientPacket::Kind::Chat, 1).size(), 1u);
    EXPECT_EQ(OfKind(ClientPacket::Kind::Value).size(), queries);
}

TEST_F(PlayerStepTest, RatesAfterTenSeconds) {
    LogIn();
    g_iStartInforamtionsStatus = 4;
    logic->SendValue(96, 1);
    logic->SendValue(96, 2);
    const int32_t out = logic->BytesOut();
    EXPECT_EQ(out, 2 * (26 + 36));
    RunFrames(1.0f, 10.0);
    EXPECT_EQ(logic->BitsOutPerSecond(), 0);
    const int32_t before = logic->BytesOut();
    logic->Step(1.0f, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(logic->BitsOutPerSecond(), before * 8 / 10);
    EXPECT_LT(logic->BytesOut(), before); // started over, with what this frame sent
}

} // namespace
