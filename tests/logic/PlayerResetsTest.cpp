// The local player's resets: the world limits, the revival after death or log-in, the reset of its
// items, and the removal of things its maps hold twice.

#include "logic/ItemHolder.h"
#include "logic/PlayerClient.h"
#include "logic/SnapshotWindow.h"
#include "logic/Tavern.h"
#include "logic/Transaction.h"
#include "tests/logic/ItemFixture.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Adds a local player to the fixture's world. The player is built from the world pointer, so
// ItemFixture::SetUp has to run first, and TearDown drops the player while the world still stands.
class PlayerResetsTest : public ItemFixture {
protected:
    void SetUp() override {
        ItemFixture::SetUp();
        player = std::make_unique<PlayerClient>(world.get());
    }
    void TearDown() override { player.reset(); }

    // A thing of the preset in the player's backpack.
    Thing* GiveToPlayer(ThingPreset& preset, int32_t id) {
        auto* thing = new Thing(preset, id);
        player->m_Backpack.Insert(thing);
        return thing;
    }
    // The ids in the map's own order, repeats included, as a map can hold two things of one id.
    std::vector<int32_t> Ids(const ThingMap& map) const {
        std::vector<int32_t> ids;
        for (const Thing* thing : map) {
            ids.push_back(thing->m_iId);
        }
        return ids;
    }

    std::unique_ptr<PlayerClient> player;
};

} // namespace

// Each row first clamps at a valid position, so that there is a place to go back to, then moves
// the player and clamps again. The rows mark out x from 10 to 10250, y from -100 to 511 and z up
// to 10250, ends included; the valid position itself sits on three ends. A position outside resets
// the position, its history, the motion and the camera together.
TEST_F(PlayerResetsTest, TheWorldLimitsKeepThePlayerInside) {
    const D3DXVECTOR3 valid{10250.0f, 511.0f, 10.0f};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        D3DXVECTOR3 position;
        bool inside;
    };
    // NaN compares false with every number, so the check has to ask whether a coordinate is
    // inside, not whether it is outside; otherwise the last row would pass as inside.
    const Row rows[] = {
        {{10.0f, -100.0f, 10250.0f}, true}, {{10251.0f, 0.0f, 100.0f}, false},
        {{100.0f, -100.5f, 100.0f}, false}, {{9.9f, 0.0f, 100.0f}, false},
        {{100.0f, 511.5f, 100.0f}, false},  {{100.0f, 0.0f, 10250.5f}, false},
        {{nan, 0.0f, 100.0f}, false},
    };
    for (const Row& row : rows) {
        player->m_vPos = valid;
        player->ClampToWorld();
        ASSERT_EQ(player->m_vLastValidPos, valid);
        player->m_vPos = row.position;
        // Values unlike those of a reset, so that the row inside shows them kept and the rows
        // outside show them cleared.
        player->m_vVelocity = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
        player->m_fHeading = 0.5f;
        player->m_fTurnRate = 0.25f;
        player->m_dSimTime = 12.0;
        player->m_iRingIndex = 4;
        g_Camera.m_fDistance = 30.0f;
        player->ClampToWorld();
        if (row.inside) {
            EXPECT_EQ(player->m_vLastValidPos, row.position);
            EXPECT_EQ(player->m_vPos, row.position);
            EXPECT_EQ(player->m_fHeading, 0.5f);
            EXPECT_EQ(g_Camera.m_fDistance, 30.0f);
            continue;
        }
        EXPECT_EQ(player->m_vPos, valid) << row.position.x << " " << row.position.y << " " << row.position.z;
        EXPECT_EQ(player->m_vLastValidPos, valid);
        EXPECT_EQ(player->m_vPrevPos, valid);
        EXPECT_EQ(player->m_avPosRing[4], valid);
        // The current index is 4, so slot 0 shows that the put-back reaches beyond the current
        // entry of the ring.
        EXPECT_EQ(player->m_avPosRing[0], valid);
        EXPECT_EQ(player->m_vVelocity, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(player->m_fHeading, 0.0f);
        EXPECT_EQ(player->m_fTurnRate, 0.0f);
        EXPECT_EQ(player->m_dSimTime, 0.0);
        EXPECT_EQ(g_Camera.m_fDistance, 6.0f); // the camera's default
    }
}

// Before its first position inside, the local player stands at the origin, outside the limits: there is
// no valid position to go back to, so the frame's clamp leaves it, its motion and the camera alone (the
// camera may follow another view meanwhile). Its first position inside arms the clamp.
TEST_F(PlayerResetsTest, ThePlayerNotYetInsideIsLeftAlone) {
    ASSERT_EQ(player->m_vLastValidPos, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    player->m_vPos = D3DXVECTOR3(0.0f, -0.25f, 0.0f);
    player->m_vVelocity = D3DXVECTOR3(0.0f, -1.0f, 0.0f);
    player->m_fHeading = 0.5f;
    player->m_dSimTime = 3.0;
    g_Camera.m_fDistance = 30.0f;
    // x and z at about 0 are below 10, so each of these calls finds the player outside; with no
    // valid position stored yet, none of them may change anything.
    for (int frame = 0; frame < 3; ++frame) {
        player->ClampToWorld();
    }
    EXPECT_EQ(player->m_vPos, D3DXVECTOR3(0.0f, -0.25f, 0.0f));
    EXPECT_EQ(player->m_vLastValidPos, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(player->m_vVelocity, D3DXVECTOR3(0.0f, -1.0f, 0.0f));
    EXPECT_EQ(player->m_fHeading, 0.5f);
    EXPECT_EQ(player->m_dSimTime, 3.0);
    EXPECT_EQ(g_Camera.m_fDistance, 30.0f);

    const D3DXVECTOR3 inside{500.0f, 20.0f, 500.0f};
    player->m_vPos = inside;
    player->ClampToWorld();
    // Only x is outside now. The clamp goes back to the position stored by the call before, and
    // the velocity left from the start is cleared with it.
    player->m_vPos = D3DXVECTOR3(0.0f, 20.0f, 500.0f);
    player->ClampToWorld();
    EXPECT_EQ(player->m_vPos, inside);
    EXPECT_EQ(player->m_vVelocity, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(g_Camera.m_fDistance, 6.0f);
}

// Pools below 5 are raised to 5 and higher ones are kept: health goes from 2 to 5 or stays 7,
// physical fatigue goes from 1 to 5, mental fatigue stays 9. Both rows use the same player, so the
// second also shows that a respawned player can go through it again.
TEST_F(PlayerResetsTest, RespawnRaisesLowPoolsAndStartsAfresh) {
    ThingPreset& preset = Preset(3);
    struct Row {
        float before;
        float after;
    };
    for (const Row& row : {Row{2.0f, 5.0f}, Row{7.0f, 7.0f}}) {
        player->m_Health.fCurrent = row.before;
        player->m_PhysicalFatigue.fCurrent = 1.0f;
        player->m_MentalFatigue.fCurrent = 9.0f;
        player->m_fStepTimer = 3.0f;
        player->m_bActive = 0;
        player->m_uTilt = 2;
        player->EnterCombatMode();
        ASSERT_EQ(player->m_bCombat, 1);
        // The player holds its tavern by a plain pointer, so the old one is deleted before the
        // pointer is overwritten.
        delete player->m_pTavern;
        player->m_pTavern = new Tavern(player.get());
        player->m_pTavern->m_aGoods[1].Append(new Thing(preset, 40));
        player->m_iTavernRequest = 6;
        // Moves the window off its start; Respawn has to bring it back to sequence 0 with mask 1.
        player->m_pSnapshots->Acknowledge(9);
        player->m_BodyParts.aParts[3].uInjury = 2;
        player->m_BodyParts.aParts[3].fCondition = 0.25f;
        Thing* piled = new Thing(preset, 41);
        player->m_pHolder->m_Things.Insert(piled);

        player->Respawn();
        EXPECT_EQ(player->m_Health.fCurrent, row.after);
        EXPECT_EQ(player->m_PhysicalFatigue.fCurrent, 5.0f);
        EXPECT_EQ(player->m_MentalFatigue.fCurrent, 9.0f);
        EXPECT_EQ(player->m_fStepTimer, 0.0f);
        EXPECT_EQ(player->m_bActive, 1);
        EXPECT_EQ(player->m_uTilt, 0);
        EXPECT_EQ(player->m_bCombat, 0);
        ASSERT_NE(player->m_pTavern, nullptr);
        for (int i = 0; i < Tavern::kLists; ++i) {
            EXPECT_EQ(player->m_pTavern->m_aGoods[i].Count(), 0);
        }
        EXPECT_EQ(player->m_iTavernRequest, 0);
        EXPECT_EQ(player->m_pSnapshots->Sequence(), 0);
        EXPECT_EQ(player->m_pSnapshots->Mask(), 1u);
        EXPECT_EQ(player->m_BodyParts.aParts[3].uInjury, 0);
        EXPECT_EQ(player->m_BodyParts.aParts[3].fCondition, 1.0f);
        EXPECT_EQ(player->m_pHolder->m_Things.Count(), 0);
        // The pile's thing is kept with the player until it goes.
        EXPECT_NE(std::find(player->m_ReleasedThings.begin(), player->m_ReleasedThings.end(), piled),
                  player->m_ReleasedThings.end());
    }
    // The tavern's own things went with the old tavern; the pile's stay alive.
    EXPECT_EQ(preset.m_iInstanceCounter, -2);
}

TEST_F(PlayerResetsTest, ResetItemsTakesEverythingButTheBackpack) {
    ThingPreset& helmet = Preset(0, -1, 0x0001);
    ThingPreset& plain = Preset(3);
    Thing* worn = GiveToPlayer(helmet, 10);
    // The thing leaves the backpack before Place puts it into slot 0, so that it is not held in
    // two places.
    eraseThing(player->m_Backpack, worn);
    ASSERT_EQ(worn->Place(*player), 0);
    ASSERT_EQ(player->m_Slots.At(0), worn);
    // A second pointer to the worn thing. ResetItems deletes that thing, so the quick slot has to
    // be cleared too or it would dangle.
    player->m_apQuickSlots[2] = worn;
    Thing* kept = GiveToPlayer(plain, 11);
    Thing* offered = GiveToPlayer(plain, 12);
    player->m_pTransaction = new Transaction(player.get(), 1, 1, 77);
    player->m_iTradePartner = 77;
    ASSERT_EQ(player->m_pTransaction->OfferThing(12), 0);
    // Offering takes the thing out of the backpack, so when the reset drops the trade the thing
    // has to be handed back or it would be lost.
    ASSERT_EQ(findThing(player->m_Backpack, 12), nullptr);
    Thing* piled = new Thing(plain, 13);
    player->m_pHolder->m_Things.Insert(piled);
    auto* timed = new TimedEffect;
    timed->m_iKey = 1;
    timed->m_aiKinds[0] = 1; // STR
    timed->m_afAmounts[0] = 2.0f;
    // The test applies the effect's amount by hand. Kind 1 belongs to attribute 0, and ResetItems
    // has to take the 2 back from there when it removes the effect.
    player->m_aAttributes[0].fBonus += 2.0f;
    player->m_aAttributes[0].UpdateTotal();
    const float strength = player->m_aAttributes[0].fTotal;
    player->m_TimedEffects.Insert(timed);
    const int32_t values[4] = {1, 2, 3, 4};
    player->m_Effects.Insert(new EffectEntry(5, values));
    player->m_Health.fCurrent = 1.0f;
    player->m_fStepTimer = 2.0f;
    ASSERT_EQ(helmet.m_iInstanceCounter, -1);

    player->ResetItems();
    EXPECT_EQ(player->m_TimedEffects.Count(), 0);
    EXPECT_FLOAT_EQ(player->m_aAttributes[0].fTotal, strength - 2.0f);
    EXPECT_EQ(player->m_Slots.At(0), nullptr);
    EXPECT_EQ(player->m_Worn.Count(), 0);
    EXPECT_EQ(helmet.m_iInstanceCounter, 0); // the worn thing is deleted
    EXPECT_EQ(player->m_apQuickSlots[2], nullptr);
    EXPECT_EQ(player->m_Effects.Count(), 0);
    EXPECT_EQ(player->m_Health.fCurrent, 5.0f);
    EXPECT_EQ(player->m_fStepTimer, 0.0f);
    EXPECT_EQ(player->m_pTransaction, nullptr);
    EXPECT_EQ(player->m_iTradePartner, 0);
    EXPECT_EQ(player->m_pHolder->m_Things.Count(), 0);
    EXPECT_NE(std::find(player->m_ReleasedThings.begin(), player->m_ReleasedThings.end(), piled),
              player->m_ReleasedThings.end());
    // The backpack keeps its thing and gets the offered one back.
    EXPECT_EQ(Ids(player->m_Backpack), (std::vector<int32_t>{11, 12}));
    EXPECT_EQ(findThing(player->m_Backpack, 11), kept);
    EXPECT_EQ(findThing(player->m_Backpack, 12), offered);
    // Things 11 and 12 in the backpack and 13 among the released ones are all alive.
    EXPECT_EQ(plain.m_iInstanceCounter, -3);
}

// Worn things win over the backpack, and the backpack over the pile. Thing 7 is in all three and
// stays in m_Worn alone, which also costs its twin the place in the backpack. Of the two things
// with id 8 one stays in the backpack, and the pile loses its entry.
TEST_F(PlayerResetsTest, ThingsHeldTwiceAreRemoved) {
    ThingPreset& plain = Preset(3);
    Thing* seven = new Thing(plain, 7);
    player->m_Worn.Insert(seven);
    player->m_Backpack.Insert(seven);
    player->m_pHolder->m_Things.Insert(seven);
    Thing* twin = new Thing(plain, 7); // another thing of the same id in the backpack
    player->m_Backpack.Insert(twin);
    Thing* eight = GiveToPlayer(plain, 8);
    Thing* eightAgain = GiveToPlayer(plain, 8);
    player->m_pHolder->m_Things.Insert(eight);
    Thing* nine = GiveToPlayer(plain, 9);

    player->RemoveDuplicateThings();
    EXPECT_EQ(Ids(player->m_Worn), (std::vector<int32_t>{7}));
    EXPECT_EQ(player->m_Worn.First()->Value(), seven);
    EXPECT_EQ(Ids(player->m_Backpack), (std::vector<int32_t>{8, 9}));
    EXPECT_EQ(findThing(player->m_Backpack, 9), nine);
    EXPECT_EQ(player->m_pHolder->m_Things.Count(), 0);
    // What left every map stays alive with the player; what is still held is not released.
    const std::vector<Thing*>& released = player->m_ReleasedThings;
    EXPECT_EQ(std::count(released.begin(), released.end(), twin), 1);
    EXPECT_EQ(std::count(released.begin(), released.end(), seven), 0);
    // Which of the two things with id 8 stays is left open; the other has to be released exactly
    // once.
    const Thing* keptEight = player->m_Backpack.First()->Value();
    const Thing* droppedEight = keptEight == eight ? eightAgain : eight;
    EXPECT_EQ(std::count(released.begin(), released.end(), droppedEight), 1);
    EXPECT_EQ(std::count(released.begin(), released.end(), keptEight), 0);
    player.reset();
    EXPECT_EQ(plain.m_iInstanceCounter, 0); // every thing deleted once when the player goes
}

// Step does the removal by itself, with no direct call to RemoveDuplicateThings.
TEST_F(PlayerResetsTest, TheFrameStepRemovesThingsHeldTwice) {
    ThingPreset& plain = Preset(3);
    Thing* seven = new Thing(plain, 7);
    player->m_Worn.Insert(seven);
    player->m_Backpack.Insert(seven);
    player->m_vPos = D3DXVECTOR3(200.0f, 0.0f, 200.0f);
    player->Step(0.01f);
    EXPECT_EQ(player->m_Backpack.Count(), 0);
    EXPECT_EQ(player->m_Worn.Count(), 1);
}
