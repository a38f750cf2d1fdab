// The body parts of a creature on a recording mesh: the spurt of a hit, another creature's and the
// local player's broken parts, and the server's part-state mask breaking and healing parts with their
// hidden mesh parts, blocked slots and health regeneration.

#include "logic/Model.h"
#include "logic/Thing.h"
#include "logic/ThingPresetCache.h"
#include "tests/logic/LogicFakes.h"
#include "tests/logic/LogicFiles.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/gamedata/DemoGameData.h"
#include "tools/logicprobe/OfflineWorld.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr uint32_t kArmMask = 0x10;
constexpr uint32_t kHandMask = 0x20;
constexpr uint32_t kLegMask = 0x40;

class ModelBodyPartsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.writeGameData(demoLogicInfo(), demoProfilesArchive());
        world = std::make_unique<OfflineWorld>(demo::kRaceHirudon, D3DXVECTOR3(200.0f, 0.0f, 200.0f));
        model = world->Local();
        // Part 0 the torso (cannot break), 1 the right arm with its hand (2) as sub-part, 3 a leg, each
        // on its own bone; their effects sorted into the part lists by those bones.
        mesh.parts = {
            CreaturePart{0, 0x2, false, {1}, {}},
            CreaturePart{4, kArmMask, true, {2, 10}, {2}},
            CreaturePart{5, kHandMask, true, {CSlots::kSecondHand}, {}},
            CreaturePart{7, kLegMask, true, {6}, {}},
        };
        for (const CreaturePart& part : mesh.parts) {
            mesh.partBones.push_back(part.bone);
        }
        mesh.boneEffects = {
            {"torso spurt", CreatureEffect::kSpurt, 0}, {"arm trail", CreatureEffect::kTrail, 4},
            {"arm spurt", CreatureEffect::kSpurt, 4},   {"arm break", CreatureEffect::kMesh, 4},
            {"arm break 2", CreatureEffect::kMesh, 4},  {"hand break", CreatureEffect::kMesh, 5},
            {"leg spurt", CreatureEffect::kSpurt, 7}};
        model->m_pMesh = &mesh;
        model->CreateFXLists();
        ASSERT_EQ(model->m_PartFxLists.size(), mesh.parts.size());
        model->m_Health.regeneration.fBase = 1.0f;
        model->m_Health.regeneration.UpdateTotal();
        services.events.clear();
    }
    void TearDown() override { model->m_pMesh = nullptr; }
    Thing* WearSword(int32_t id) {
        model->m_Level.fTotal = 5.0f;
        for (StatValue& attribute : model->m_aAttributes) {
            attribute.fTotal = 20.0f;
        }
        auto* thing = new Thing(*world->m_pThingPresetCache->Get(demo::kPresetSword), id);
        EXPECT_EQ(thing->Place(*model), 0);
        return thing;
    }

    ScratchGameDir dir{"body-parts"};
    FakeServices services;
    FakeCreatureMesh mesh{services.events, "body"}; // outlives the world, whose player has it
    std::unique_ptr<OfflineWorld> world;
    Model* model = nullptr;
};

TEST_F(ModelBodyPartsTest, TheSpurtStartsOnlyForAPartAbove0WithAnEffectList) {
    const struct {
        int part;
        EventList events;
    } cases[] = {
        {0, {}}, {1, {"start arm spurt 150"}}, {2, {}}, {3, {"start leg spurt 150"}}, {-1, {}}, {40, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        services.events.clear();
        model->PlayPartSpurt(c.part);
        EXPECT_EQ(services.events, c.events);
    }
    // Fewer effect lists than parts: a part beyond them has no spurt.
    model->m_PartFxLists.resize(3);
    services.events.clear();
    model->PlayPartSpurt(3);
    EXPECT_TRUE(services.events.empty());
}

TEST_F(ModelBodyPartsTest, AnotherCreaturesBrokenPartIsHidden) {
    model->PlayPartEffect(0);
    model->PlayPartEffect(4);
    model->PlayPartEffect(-3);
    EXPECT_EQ(model->m_uPartMask, 0u) << "a part that cannot break and parts outside the list";
    EXPECT_TRUE(services.events.empty());
    model->PlayPartEffect(1);
    EXPECT_EQ(model->m_uPartMask, kArmMask | kHandMask);
    EXPECT_EQ(services.events, EventList{"start arm break 3000"});
    EXPECT_EQ(model->m_iPartState, -1) << "another creature's part state stays";
    // A part without a break effect, or beyond the effect lists, is still hidden.
    model->m_PartFxLists.resize(3);
    services.events.clear();
    model->PlayPartEffect(3);
    EXPECT_TRUE(services.events.empty());
    EXPECT_EQ(model->m_uPartMask, kArmMask | kHandMask | kLegMask);
}

TEST_F(ModelBodyPartsTest, TheLocalPlayersBrokenArmBlocksItsSlotsAndItsHand) {
    Thing* sword = WearSword(77);
    ASSERT_EQ(model->m_Slots.At(10), sword);
    services.events.clear();
    model->PlayOwnPartEffect(1);
    EXPECT_EQ(services.events, (EventList{"start arm break 3000", "start hand break 3000"}));
    EXPECT_EQ(model->m_uPartMask, kArmMask | kHandMask);
    EXPECT_EQ(model->m_Slots.m_aSlots[2], CSlots::kBlocked);
    EXPECT_EQ(model->m_Slots.m_aSlots[10], CSlots::kBlocked);
    EXPECT_EQ(model->m_Slots.m_aSlots[11], CSlots::kBlocked);
    EXPECT_EQ(findThing(model->m_Backpack, 77), sword) << "the sword left the blocked hand";
    EXPECT_EQ(model->m_iPartState, ~0x6);
    EXPECT_EQ(model->m_Health.regeneration.fBase, -5.0f);
    EXPECT_EQ(model->m_Health.Rate(), -5.0f + model->m_Health.regeneration.fBonus);
}

TEST_F(ModelBodyPartsTest, NoOwnPartsAboveType20) {
    model->m_iType = 21;
    model->PlayOwnPartEffect(1);
    EXPECT_EQ(model->m_uPartMask, 0u);
    EXPECT_EQ(model->m_iPartState, -1);
    EXPECT_TRUE(services.events.empty());
    model->m_iType = 20;
    model->PlayOwnPartEffect(2);
    EXPECT_EQ(model->m_uPartMask, kHandMask);
}

TEST_F(ModelBodyPartsTest, ThePartStateBreaksAndHealsParts) {
    Thing* sword = WearSword(78);
    services.events.clear();
    const int32_t armBroken = ~0x2;
    model->SetPartState(armBroken);
    EXPECT_EQ(model->m_iPartState, armBroken);
    EXPECT_EQ(model->m_uPartMask, kArmMask) << "the hand, a sub-part, is not broken by the mask";
    EXPECT_EQ(model->m_Slots.m_aSlots[10], CSlots::kBlocked);
    EXPECT_EQ(model->m_Slots.m_aSlots[2], CSlots::kBlocked);
    EXPECT_EQ(findThing(model->m_Backpack, 78), sword);
    EXPECT_EQ(model->m_Health.regeneration.fBase, -3.0f);
    EXPECT_EQ(services.events, EventList{"start arm break 3000"});
    // The same mask again: nothing breaks anew, the regeneration penalty goes.
    services.events.clear();
    model->SetPartState(armBroken);
    EXPECT_TRUE(services.events.empty());
    EXPECT_EQ(model->m_Health.regeneration.fBase, 0.0f);
    // Healed: shown again, the slots free (the race's defaults).
    model->SetPartState(-1);
    EXPECT_EQ(model->m_uPartMask, 0u);
    EXPECT_EQ(model->m_Slots.m_aSlots[10], CSlots::kEmpty);
    EXPECT_EQ(model->m_Slots.m_aSlots[2], CSlots::kEmpty);
    EXPECT_EQ(model->m_iPartState, -1);
}

TEST_F(ModelBodyPartsTest, BitsBeyondThePartsAreIgnored) {
    model->m_uPartMask = 0x1;
    model->SetPartState(0x0000000F);
    EXPECT_EQ(model->m_uPartMask, 0x1u);
    EXPECT_EQ(model->m_iPartState, 0x0000000F);
    EXPECT_TRUE(services.events.empty());
    model->m_pMesh = nullptr;
    model->SetPartState(0);
    EXPECT_EQ(model->m_iPartState, 0) << "without a mesh only the mask is kept";
    EXPECT_EQ(model->m_uPartMask, 0x1u);
}

} // namespace
