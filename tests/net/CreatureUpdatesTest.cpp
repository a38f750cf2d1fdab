// The creature updates (types 0 to 3) from the test server's builders: the records' decoding, the
// own player's state, piles, target point and party bytes, and the bookkeeping of creatures that come,
// get their meshes and bodies, and go.

#include "logic/ItemHolder.h"
#include "logic/MobClient.h"
#include "models/CreatureParams.h"
#include "tests/net/CreatureUpdatesFixture.h"
#include "tools/gamedata/CharacterRecords.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/testserver/BasicScenario.h"
#include "tools/testserver/ReportRecords.h"
#include "tools/testserver/WorldUpdates.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

TEST_F(CreatureUpdatesTest, ShortRecordsQueueMovesAndPlaceNewcomers) {
    Send(update(0, {moving(501, 33, 310.5f, 395.25f, true), mentioned(502)}));
    Model* first = Creature(501);
    ASSERT_NE(first, nullptr);
    // Heading code h: heading = h / 32 - 3.141592; coordinates: code / 128 + origin - 128.
    const float heading = std::lround((1.0f + 3.141592f) * 32.0f) / 32.0f - 3.141592f;
    EXPECT_EQ(first->m_aMoveQueue[0].iStepId, 33);
    EXPECT_FLOAT_EQ(first->m_aMoveQueue[0].fHeading, heading);
    EXPECT_FLOAT_EQ(first->m_aMoveQueue[0].vTarget.x, 310.5f);
    EXPECT_FLOAT_EQ(first->m_aMoveQueue[0].vTarget.y, 21.0f);
    EXPECT_FLOAT_EQ(first->m_aMoveQueue[0].vTarget.z, 395.25f);
    EXPECT_EQ(first->m_aMoveQueue[0].aiParams[0], 77);
    EXPECT_EQ(first->m_vPos, D3DXVECTOR3(310.5f, 21.0f, 395.25f));
    EXPECT_EQ(first->m_vLastUpdatePos, first->m_vPos);
    // Type 0 (a player race until its appearance says otherwise): the combat bit enters combat mode.
    EXPECT_EQ(first->m_bCombat, 1);
    ASSERT_NE(Creature(502), nullptr);
    EXPECT_EQ(Creature(502)->m_aMoveQueue[0].iStepId, 0);
    EXPECT_NE(DebugLog().find("Nowy gracz ID - 501 and 1 more\n"), std::string::npos); // one line a message
    EXPECT_NE(DebugLog().find("Packet 0\n"), std::string::npos);

    // Next moves go to the free places; a full queue has its last place replaced.
    for (int32_t step = 34; step < 34 + Model::kMoveQueue + 1; ++step) {
        Send(update(0, {moving(501, step, 311.0f, 396.0f, false), mentioned(502)}));
    }
    EXPECT_EQ(first->m_aMoveQueue[1].iStepId, 34);
    EXPECT_EQ(first->m_aMoveQueue[Model::kMoveQueue - 1].iStepId, 34 + Model::kMoveQueue);
    EXPECT_EQ(first->m_bCombat, 0);
    EXPECT_EQ(first->m_vPos, D3DXVECTOR3(310.5f, 21.0f, 395.25f));
}

TEST_F(CreatureUpdatesTest, FullAndStillRecordsSetStateAndStats) {
    WorldUpdate body = update(1, {moving(601, 40, 301.0f, 402.0f, true), mentioned(602)});
    body.creatures[0].partMask = 0x12345;
    body.creatures[0].health = 50;
    body.creatures[0].stats = {{0, 0x21}, {21, 0x35}};
    body.creatures[1].motion = CreatureRecord::Motion::kStill;
    body.creatures[1].heading = -1.0f;
    body.creatures[1].x = 299.0f;
    body.creatures[1].y = 19.0f;
    body.creatures[1].z = 401.0f;
    body.creatures[1].health = 25;
    body.creatures[1].stats = {{15, 0x40}};
    Send(body);
    Model* full = Creature(601);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->m_aMoveQueue[0].iStepId, 40);
    EXPECT_EQ(full->m_uPartMask, 0x12345u);
    EXPECT_FLOAT_EQ(full->m_Health.fCurrent, 0.5f * full->m_Health.Maximum());
    // Stat bit k fills slot s(k): bit 0 slot 11, bit 21 slot 16.
    EXPECT_EQ(full->m_BodyParts.aParts[11].uInjury, 0x21);
    EXPECT_EQ(full->m_BodyParts.aParts[16].uInjury, 0x35);
    EXPECT_EQ(full->m_BodyParts.aParts[1].uInjury, 0);
    Model* still = Creature(602);
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->m_aMoveQueue[0].iStepId, 0);
    EXPECT_EQ(still->m_vPos, D3DXVECTOR3(299.0f, 19.0f, 401.0f));
    EXPECT_EQ(still->m_vLastUpdatePos, still->m_vPos);
    EXPECT_NEAR(still->m_fHeading, -1.0f, 1.0f / 32.0f);
    EXPECT_EQ(still->m_BodyParts.aParts[1].uInjury, 0x40);
    EXPECT_FLOAT_EQ(still->m_Health.fCurrent, 0.25f * still->m_Health.Maximum());
    // A new block replaces the whole of the old one.
    body.creatures[1].stats = {};
    Send(body);
    EXPECT_EQ(still->m_BodyParts.aParts[1].uInjury, 0);
}

TEST_F(CreatureUpdatesTest, OwnStateByStage) {
    WorldUpdate body = update(1, {});
    body.health = 40;
    body.experience = 5000;
    body.fame = 321;
    body.secondMask = 0xABCD;
    body.partState = 0xFFFFF0;
    body.stats = {{3, 0x17}};
    g_iStartInforamtionsStatus = 2;
    const int32_t before = logic->Player()->m_iExperienceTotal;
    Send(body);
    // Stage 2: the experience is skipped and the fame behind it still read.
    EXPECT_EQ(logic->Player()->m_iExperienceTotal, before);
    EXPECT_EQ(logic->Player()->m_iFame, 321);
    EXPECT_EQ(logic->Player()->m_uSecondPartMask, 0xABCDu);
    EXPECT_EQ(logic->Player()->m_iPartState, 0xFFFFF0);
    EXPECT_EQ(logic->Player()->m_BodyParts.aParts[9].uInjury, 0x17);
    EXPECT_FLOAT_EQ(logic->Player()->m_Health.fCurrent, 0.4f * logic->Player()->m_Health.Maximum());
    g_iStartInforamtionsStatus = 0;
    Send(body);
    EXPECT_EQ(logic->Player()->m_iExperienceTotal, 5000);
    // Type 3 takes the experience in any stage and has no fame.
    body.type = 3;
    body.experience = 6000;
    body.fame = 999;
    body.step = 0;
    g_iStartInforamtionsStatus = 2;
    Send(body);
    EXPECT_EQ(logic->Player()->m_iExperienceTotal, 6000);
    EXPECT_EQ(logic->Player()->m_iFame, 321);
}

TEST_F(CreatureUpdatesTest, TheOwnPartStateBreaksAndHealsParts) {
    Model* player = logic->Player();
    GiveBreakableParts(*player);
    fakes.events.clear();
    // Type 1 with the arm's bit (1) clear: the arm breaks, its hand (a sub-part) stays.
    WorldUpdate body = update(1, {});
    body.partState = 0xFFFFFD;
    Send(body);
    EXPECT_EQ(player->m_iPartState, 0xFFFFFD);
    EXPECT_EQ(player->m_uPartMask, kArmPartMask);
    EXPECT_EQ(player->m_Health.regeneration.fBase, -3.0f);
    EXPECT_EQ(fakes.events, EventList{"start arm break 3000"});
    // Type 3 heals it, after its step.
    body.type = 3;
    body.partState = 0xFFFFFF;
    body.step = 0;
    Send(body);
    EXPECT_EQ(player->m_iPartState, 0xFFFFFF);
    EXPECT_EQ(player->m_uPartMask, 0u);
    EXPECT_EQ(player->m_Health.regeneration.fBase, 0.0f);
}

TEST_F(CreatureUpdatesTest, PilesTargetAndPartyBytes) {
    WorldUpdate body = update(1, {});
    body.piles = {{7001, 3, 310.0f, 21.5f, 390.0625f}, {7002, 1, 290.0f, 20.0f, 410.0f}};
    body.hasTarget = true;
    body.target[0] = 1000;
    body.target[1] = 20;
    body.target[2] = -5;
    body.partyStates = {1, 2, 3};
    Send(body);
    ItemHolder* pile = logic->m_ItemHolders.Find(7001);
    ASSERT_NE(pile, logic->m_ItemHolders.Sentinel());
    // code / 16 + origin - 128
    EXPECT_EQ(pile->m_vPos, D3DXVECTOR3(310.0f, 21.5f, 390.0625f));
    EXPECT_EQ(pile->m_iCreatorValue, 3);
    EXPECT_EQ(logic->m_ItemHolders.Count(), 2);
    EXPECT_EQ(logic->Player()->m_bHasDestination, 1);
    EXPECT_EQ(logic->Player()->m_aiDestination[2], -5);
    EXPECT_NE(DebugLog().find("NumberOfBackPack  2\n"), std::string::npos);

    // 7001 moves to the second list with a new kind; 7002 is not mentioned and goes.
    body.piles.clear();
    body.markedPiles = {{{7001, 9, 0.0f, 0.0f, 0.0f}, 1}};
    body.hasTarget = false;
    body.partyStates.clear();
    Send(body);
    EXPECT_EQ(logic->m_ItemHolders.Find(7001), pile);
    EXPECT_EQ(pile->m_iCreatorValue, 9);
    EXPECT_EQ(pile->m_vPos, D3DXVECTOR3(310.0f, 21.5f, 390.0625f));
    EXPECT_EQ(logic->m_ItemHolders.Count(), 1);
    EXPECT_EQ(logic->Player()->m_bHasDestination, 0);
}

// Id 0 is the pile map's "not found" key: such a record would make a new pile at every update that no
// later update could find or remove. It is passed over, with one log line for the message however many
// there are (there was one for each, up to 510 a message).
TEST_F(CreatureUpdatesTest, APileWithIdZeroIsPassedOver) {
    WorldUpdate body = update(1, {});
    body.piles = {{0, 3, 310.0f, 21.5f, 390.0f}, {7001, 3, 310.0f, 21.5f, 390.0f}};
    body.markedPiles = {{{0, 2, 311.0f, 21.5f, 391.0f}, 1}};
    for (int i = 0; i < 5; ++i) {
        Send(body);
    }
    EXPECT_EQ(logic->m_ItemHolders.Count(), 1);
    EXPECT_NE(logic->m_ItemHolders.Find(7001), logic->m_ItemHolders.Sentinel());
    EXPECT_EQ(DebugLogCount("Update 1: 2 piles with id 0 are passed over\n"), 5);
    body.piles.assign(255, {0, 3, 310.0f, 21.5f, 390.0f});
    body.markedPiles.assign(255, {{0, 2, 311.0f, 21.5f, 391.0f}, 1});
    Send(body);
    EXPECT_EQ(DebugLogCount("Update 1: 510 piles with id 0 are passed over\n"), 1);
    EXPECT_EQ(DebugLogCount("piles with id 0 are passed over"), 6);
    Send(update(1, {}));
    EXPECT_EQ(logic->m_ItemHolders.Count(), 0);
}

TEST_F(CreatureUpdatesTest, AnEmptyUpdateRemovesEveryCreatureAndPile) {
    WorldUpdate body = update(1, {moving(801, 33, 300.0f, 400.0f), mentioned(802)});
    body.piles = {{7001, 3, 310.0f, 21.5f, 390.0f}};
    Send(body);
    Appear(801, 20);
    logic->StepNewAppear();
    EXPECT_EQ(Models(), 1);
    EXPECT_EQ(logic->Appearing().Count(), 1);
    Send(update(1, {}));
    EXPECT_EQ(Models(), 0);
    EXPECT_EQ(logic->Appearing().Count(), 0);
    EXPECT_EQ(logic->m_ItemHolders.Count(), 0);
    EXPECT_EQ(Creature(801), nullptr);
}

// The lookup by id in its order: 0 none; the creature map; 65535 the first creature of a non-zero id in
// key order; only then the own player by its id or its low 16 bits; nothing else, not the map's
// placeholder.
TEST_F(CreatureUpdatesTest, FindingACreatureByIdLooksInTheMapFirstAndTheOwnPlayerLast) {
    PlayerClient* own = logic->Player();
    own->m_iId = 0x12345;
    Model* player = nullptr;
    CreatureMap* mobs = nullptr;
    logic->GetMobs(&player, &mobs);
    EXPECT_EQ(logic->FindCreatureById(65535), nullptr) << "no creatures";
    EXPECT_EQ(logic->FindCreatureById(777), nullptr) << "not the placeholder";
    Send(update(0, {mentioned(0x12345), mentioned(903), mentioned(904)}));
    for (int32_t id : {0x12345, 903, 904}) {
        Appear(id, 20);
    }
    for (int frame = 0; frame < 3; ++frame) {
        logic->StepNewAppear();
    }
    ASSERT_EQ(mobs->Count(), 3);
    Model* sharing = mobs->Find(0x12345);
    ASSERT_NE(sharing, mobs->Sentinel());
    ASSERT_NE(sharing, static_cast<Model*>(own));
    struct Row {
        int32_t id;
        Model* found;
    };
    for (const Row& row : {Row{0, nullptr}, Row{903, mobs->Find(903)}, Row{0x12345, sharing},
                           Row{0x2345, own}, Row{65535, mobs->Find(903)}, Row{777, nullptr}}) {
        EXPECT_EQ(logic->FindCreatureById(row.id), row.found) << row.id;
    }
    // Without the creature that shares its id, the own player is found by its whole id too.
    Send(update(0, {mentioned(903)}));
    EXPECT_EQ(logic->FindCreatureById(0x12345), own);
    EXPECT_EQ(findPlayerLogicCreature(0x2345), own);
}

TEST_F(CreatureUpdatesTest, NewcomersGetTheirMeshesOneAFrameAndKeepTheirBodies) {
    Send(update(0, {mentioned(901), mentioned(902)}));
    Appear(901, 3);
    Appear(902, 20);
    const int freeBodies = logic->FreeBodies();
    logic->Step(0.0f, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(Models(), 1);
    Model* player = Creature(901);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->m_pBody, nullptr);
    EXPECT_EQ(logic->FreeBodies(), freeBodies - 1);
    logic->Step(0.0f, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(Models(), 2);
    EXPECT_EQ(Creature(902)->m_pBody, nullptr);
    EXPECT_NE(DebugLog().find("Create mesh ID 902\n"), std::string::npos);
    EXPECT_NE(DebugLog().find("Weldowanie gracza ID 901\n"), std::string::npos);
    // Mentioned again: the same creature with the same body.
    CCreatureParams* body = player->m_pBody;
    Send(update(0, {mentioned(901), mentioned(902)}));
    EXPECT_EQ(Creature(901), player);
    EXPECT_EQ(player->m_pBody, body);
    // Gone: its pooled body returns.
    Send(update(0, {mentioned(902)}));
    EXPECT_EQ(Creature(901), nullptr);
    EXPECT_EQ(logic->FreeBodies(), freeBodies);
}

// A character is composed from its appearance into the body it takes; a monster goes back to the
// plain mesh of its type with its tilt and radius, and nothing is composed for it.
TEST_F(CreatureUpdatesTest, NewcomersAreComposedOrResetFromTheirTypes) {
    Send(update(0, {mentioned(911), mentioned(912)}));
    Appear(911, demo::kRaceHumanM);
    Appear(912, demo::kCreatureGreyWolf);
    const auto composed = [this] {
        return std::count_if(fakes.events.begin(), fakes.events.end(),
                             [](const std::string& e) { return e.starts_with("compose "); });
    };
    fakes.events.clear();
    logic->StepNewAppear();
    Model* character = Creature(911);
    ASSERT_NE(character, nullptr);
    ASSERT_NE(character->m_pMesh, nullptr);
    EXPECT_EQ(character->m_pMesh, logic->m_apCreatureMeshes[demo::kRaceHumanM]);
    ASSERT_NE(character->m_pBody, nullptr);
    EXPECT_EQ(composed(), 1);
    EXPECT_FLOAT_EQ(character->m_vRadius.x, 0.5f);

    fakes.events.clear();
    logic->StepNewAppear();
    Model* wolf = Creature(912);
    ASSERT_NE(wolf, nullptr);
    ASSERT_NE(wolf->m_pMesh, nullptr);
    EXPECT_EQ(wolf->m_pMesh, logic->m_apCreatureMeshes[demo::kCreatureGreyWolf]);
    EXPECT_EQ(wolf->m_pBody, nullptr);
    EXPECT_EQ(composed(), 0);
    EXPECT_FLOAT_EQ(wolf->m_vRadius.x, 0.7f);
    EXPECT_FLOAT_EQ(wolf->m_vRadius.z, 0.7f);
    EXPECT_EQ(wolf->m_uTilt, 1);
}

TEST_F(CreatureUpdatesTest, TheBodyBeyondThePoolIsNumbered) {
    std::vector<CreatureRecord> crowd;
    for (int32_t id = 1001; id <= 1001 + PlayerLogic::kPooledBodies; ++id) {
        crowd.push_back(mentioned(id));
    }
    Send(update(0, crowd));
    // The own player holds one of the 20 pooled bodies: the 20th and 21st characters get numbers.
    for (const CreatureRecord& creature : crowd) {
        Appear(creature.id, 3);
    }
    for (size_t i = 0; i < crowd.size(); ++i) {
        logic->StepNewAppear();
    }
    EXPECT_EQ(Models(), static_cast<int>(crowd.size()));
    EXPECT_EQ(logic->FreeBodies(), 0);
    ASSERT_EQ(logic->NumberedBodies().Count(), 2);
    EXPECT_EQ(Creature(1021)->m_pBody->GetNumber(), 2);
    // The numbered ones are deleted when their creatures go; the pooled ones return.
    Send(update(0, {}));
    EXPECT_EQ(logic->NumberedBodies().Count(), 0);
    EXPECT_EQ(logic->FreeBodies(), PlayerLogic::kPooledBodies - 1);
}

// Known creatures are met in the map's order first: every order of the records, and an id listed
// twice, still moves each creature by its own record and makes none anew.
TEST_F(CreatureUpdatesTest, EveryOrderOfTheRecordsFindsEachCreature) {
    const std::vector<int32_t> ids = {1001, 1002, 1003, 1004, 1005, 1006};
    std::vector<CreatureRecord> all;
    for (int32_t id : ids) {
        all.push_back(mentioned(id));
    }
    Send(update(0, all));
    for (int32_t id : ids) {
        Appear(id, 20);
        logic->StepNewAppear();
    }
    ASSERT_EQ(Models(), static_cast<int>(ids.size()));
    std::vector<Model*> creatures;
    for (int32_t id : ids) {
        creatures.push_back(Creature(id));
    }
    const std::vector<std::vector<int>> orders = {{0, 1, 2, 3, 4, 5},
                                                  {5, 4, 3, 2, 1, 0},
                                                  {2, 0, 5, 1, 4, 3},
                                                  {1, 2, 2, 3, 5, 0, 4},
                                                  {4, 5, 0, 1, 3, 2}};
    const std::string logBefore = DebugLog();
    for (const std::vector<int>& order : orders) {
        std::vector<CreatureRecord> records;
        for (int k : order) {
            // The step names the creature the record is for.
            records.push_back(moving(ids[k], 40 + k, 300.0f, 400.0f));
        }
        for (Model* creature : creatures) {
            creature->m_aMoveQueue[0].iStepId = 0;
            creature->m_aMoveQueue[1].iStepId = 0;
        }
        Send(update(0, records));
        ASSERT_EQ(Models(), static_cast<int>(ids.size()));
        for (size_t k = 0; k < ids.size(); ++k) {
            ASSERT_EQ(Creature(ids[k]), creatures[k]);
            EXPECT_EQ(creatures[k]->m_aMoveQueue[0].iStepId, 40 + static_cast<int>(k));
            const bool twice = std::count(order.begin(), order.end(), static_cast<int>(k)) == 2;
            EXPECT_EQ(creatures[k]->m_aMoveQueue[1].iStepId, twice ? 40 + static_cast<int>(k) : 0);
        }
    }
    EXPECT_EQ(DebugLog().find("Nowy gracz", logBefore.size()), std::string::npos);
}

TEST_F(CreatureUpdatesTest, ObjectsAndLastPositionRunTheOwnStep) {
    WorldUpdate body = update(2, {moving(1101, 33, 300.0f, 400.0f)});
    body.step = 0;
    Send(body);
    EXPECT_NE(Creature(1101), nullptr);
    EXPECT_EQ(DebugLog().find("Packet 2"), std::string::npos);
    WorldUpdate last = update(3, {mentioned(1102)});
    last.creatures[0].motion = CreatureRecord::Motion::kStill;
    last.creatures[0].x = 305.0f;
    Send(last);
    EXPECT_EQ(Creature(1101), nullptr);
    ASSERT_NE(Creature(1102), nullptr);
    EXPECT_FLOAT_EQ(Creature(1102)->m_vPos.x, 305.0f);
    EXPECT_NE(DebugLog().find("LastPOsition=Position\n"), std::string::npos);
}

TEST_F(CreatureUpdatesTest, CountsBeyondTheMessageEndIt) {
    Send(update(0, {mentioned(1201), mentioned(1202)}));
    Bytes message = testserver::worldUpdateMessage(update(0, {mentioned(1201)}));
    // n says 1000 records: nothing read, nothing removed.
    message[5] = 0xE8;
    message[6] = 0x03;
    logic->Dispatch(message.data(), static_cast<int>(message.size()));
    EXPECT_NE(Creature(1202), nullptr);
    EXPECT_NE(DebugLog().find("Update 0 cut short"), std::string::npos);
    message[5] = 0xFF;
    message[6] = 0xFF;
    message[7] = 0xFF;
    message[8] = 0xFF;
    logic->Dispatch(message.data(), static_cast<int>(message.size()));
    EXPECT_NE(Creature(1202), nullptr);
}

// A rich update with a report, cut at every length: no fault; a cut body makes no creature and no pile
// and removes nothing; a body read whole makes them all.
TEST_F(CreatureUpdatesTest, CutAtEveryByte) {
    WorldUpdate body =
        update(1, {moving(1301, 33, 301.0f, 401.0f), mentioned(1302), moving(1303, 50, 302.0f, 402.0f)});
    body.creatures[0].stats = {{1, 2}, {5, 6}};
    body.piles = {{7001, 3, 310.0f, 21.5f, 390.0f}};
    body.markedPiles = {{{7002, 2, 311.0f, 21.5f, 391.0f}, 200}};
    body.hasTarget = true;
    body.partyStates = {1, 2};
    const Bytes report =
        testserver::extendedReport(0x301, {testserver::weatherRecord(1, 2, 3, 4),
                                           testserver::gameMessageRecord(5), testserver::thingLostRecord(9)});
    const Bytes whole = testserver::worldUpdateMessage(body, report);
    const Bytes keeper = testserver::worldUpdateMessage(update(0, {mentioned(1400)}));
    // The pile the logic starts with, which the first update of type 1 read whole removes.
    const int startPiles = logic->m_ItemHolders.Count();
    for (size_t length = 0; length <= whole.size(); ++length) {
        logic->Dispatch(keeper.data(), static_cast<int>(keeper.size()));
        const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(length));
        logic->Dispatch(cut.data(), static_cast<int>(cut.size()));
        const bool bodyWhole = length >= whole.size() - report.size();
        EXPECT_EQ(Creature(1400) != nullptr, !bodyWhole) << length;
        for (int32_t id : {1301, 1302, 1303}) {
            EXPECT_EQ(Creature(id) != nullptr, bodyWhole) << length << " " << id;
        }
        if (!bodyWhole) {
            EXPECT_EQ(logic->m_ItemHolders.Count(), startPiles) << length;
        }
    }
    EXPECT_EQ(logic->m_ItemHolders.Count(), 2);
    EXPECT_NE(Creature(1303), nullptr);
    EXPECT_EQ(logic->HighestSequence(), 0x301);
}

// What one update may make is bounded, and so is what all make together: each message beyond the
// bounds makes what they allow and logs one line with the count it refused.
TEST_F(CreatureUpdatesTest, NewCreaturesAndPilesAreBoundedByMessageAndInAll) {
    WorldUpdate crowd = update(0, {});
    for (int32_t id = 2001; id <= 2500; ++id) {
        crowd.creatures.push_back(mentioned(id));
    }
    WorldUpdate heaps = update(1, {});
    for (int32_t id = 9001; id <= 9200; ++id) {
        heaps.piles.push_back({id, 3, 310.0f, 21.5f, 390.0f});
        heaps.markedPiles.push_back({{id + 1000, 2, 311.0f, 21.5f, 391.0f}, 1});
    }
    // Made in each message: the bound of a message until the bound in all is reached.
    for (int made : {128, 256, 384, 384}) {
        Send(crowd);
        EXPECT_EQ(logic->Appearing().Count(), made);
    }
    // One line for the new creatures of a message, with their count (there was one for each).
    EXPECT_EQ(DebugLogCount("Nowy gracz"), 3);
    EXPECT_EQ(DebugLogCount("Nowy gracz ID - 2001 and 127 more\n"), 1);
    EXPECT_EQ(DebugLogCount("Nowy gracz ID - 2257 and 127 more\n"), 1);
    for (int made : {128, 256, 384, 384}) {
        Send(heaps);
        EXPECT_EQ(logic->m_ItemHolders.Count(), made);
    }
    EXPECT_EQ(DebugLogCount("Update 0: 372 new creatures and 0 new piles refused"), 1);
    EXPECT_EQ(DebugLogCount("Update 0: 116 new creatures and 0 new piles refused"), 2);
    EXPECT_EQ(DebugLogCount("Update 1: 0 new creatures and 16 new piles refused"), 2);
    EXPECT_EQ(DebugLogCount("new piles refused"), 8);
    // Those made are the first of their messages; a type 1 update without creatures removed them all,
    // and the next crowd begins again.
    EXPECT_NE(logic->m_ItemHolders.Find(9001), logic->m_ItemHolders.Sentinel());
    EXPECT_EQ(logic->m_ItemHolders.Find(10200), logic->m_ItemHolders.Sentinel());
    Send(crowd);
    EXPECT_NE(Creature(2001), nullptr);
    EXPECT_EQ(Creature(2500), nullptr);
    Send(update(0, {mentioned(2001)}));
    EXPECT_EQ(logic->Appearing().Count(), 1);
}

// A server that sends only cut updates with fresh ids: through the network, a hundred of them make no
// creature and no pile (each made every creature and pile before its cut, without bound), and a whole
// update afterwards is read as ever. Each waits for the one before (the client's ring holds 16).
TEST_F(CreatureUpdatesTest, CutUpdatesWithFreshIdsMakeNothing) {
    LogIn();
    g_iStartInforamtionsStatus = 0;
    DetachSectorGrid();
    const auto cutLines = [this] {
        const std::string line = "cut short: no creature or pile made or removed";
        const std::string log = DebugLog();
        int count = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) {
            ++count;
        }
        return count;
    };
    const int startPiles = logic->m_ItemHolders.Count();
    int32_t next = 100000;
    for (int i = 0; i < 100; ++i) {
        WorldUpdate body = update(i % 2, {});
        for (int k = 0; k < (i % 2 == 0 ? 400 : 100); ++k) {
            body.creatures.push_back(mentioned(next++));
        }
        if (i % 2 == 1) {
            for (int k = 0; k < 150; ++k) {
                body.piles.push_back({next++, 3, 310.0f, 21.5f, 390.0f});
            }
            body.partyStates = {1, 2, 3};
        }
        Bytes message = testserver::worldUpdateMessage(body);
        message.resize(message.size() - 2);
        ASSERT_TRUE(server->sendData(message));
        ASSERT_TRUE(StepUntil([&] { return cutLines() == i + 1; })) << i;
    }
    EXPECT_EQ(logic->Appearing().Count(), 0);
    EXPECT_EQ(logic->m_ItemHolders.Count(), startPiles);
    ASSERT_TRUE(server->sendData(testserver::worldUpdateMessage(update(0, {mentioned(1601)}))));
    ASSERT_TRUE(StepUntil([&] { return Creature(1601) != nullptr; }));
    EXPECT_EQ(logic->Appearing().Count(), 1);
}

TEST_F(CreatureUpdatesTest, UpdatesArriveFromTheServer) {
    LogIn();
    g_iStartInforamtionsStatus = 0;
    DetachSectorGrid();
    ASSERT_TRUE(
        server->sendData(testserver::worldUpdateMessage(update(0, {moving(1501, 33, 301.0f, 401.0f)}))));
    ASSERT_TRUE(StepUntil([&] { return Creature(1501) != nullptr; }));
    EXPECT_FLOAT_EQ(Creature(1501)->m_vPos.x, 301.0f);
}

class MarkerPilesTest : public CreatureUpdatesTest {
protected:
    void SetUp() override {
        CreatureUpdatesTest::SetUp();
        logic.reset();
        std::ofstream("marker.txt") << "3\nmodels\\pile_a.msh models\\pile_b.msh models\\pile_c.msh\n";
        logic = std::make_unique<PlayerLogic>();
        g_pPlayerLogic = logic.get();
        g_pPlayer = logic->Player();
    }
};

TEST_F(MarkerPilesTest, MarkerIndexBeyondTheMarkersGivesTheFirst) {
    ASSERT_EQ(logic->Markers().Count(), 3);
    WorldUpdate body = update(1, {});
    body.markedPiles = {{{7001, 3, 310.0f, 21.5f, 390.0f}, 200}, {{7002, 3, 310.0f, 21.5f, 390.0f}, 2}};
    Send(body);
    EXPECT_EQ(logic->m_ItemHolders.Find(7001)->m_pMesh, logic->Markers()[0]);
    EXPECT_EQ(logic->m_ItemHolders.Find(7001)->m_uMarkerIndex, 200);
    EXPECT_EQ(logic->m_ItemHolders.Find(7002)->m_pMesh, logic->Markers()[2]);
}

} // namespace
