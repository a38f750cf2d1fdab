// The melee attack handlers as rows of the handler harness: the checks, reach and approach, the cost
// charged, the weapon hit records and the trail colours, the simple attack and the weapon blow.

#include "logic/MeleeHandlers.h"
#include "logic/Action.h"
#include "logic/ActionInstance.h"
#include "logic/Model.h"
#include "logic/Race.h"
#include "logic/Thing.h"
#include "logic/ThingPreset.h"
#include "platform/sys/CrtRand.h"
#include "tests/logic/HandlerHarness.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// A step id is the action number times 16 plus the step's index: action 64 starts at 1024, and
// action 29 holds 464 (index 0) and 465 (index 1).
constexpr int32_t kSkillAttack = 64 << 4;
constexpr int32_t kReachAttack = 227 << 4;
constexpr int32_t kSimpleAttack = 138 << 4;
constexpr int32_t kBlow = 992;
constexpr int32_t kApproachWalk = 464;
constexpr int32_t kApproachRun = 465;
constexpr float kCost = 5.0f;
constexpr int32_t kSelf = Model::kLocalPlayerId;
const D3DXVECTOR3 kGapHalf{201.5f, 0.0f, 200.0f};       // radii 0.5: a gap of 0.5
const D3DXVECTOR3 kGapOneAndHalf{202.5f, 0.0f, 200.0f}; // a gap of 1.5
// The gap is the distance less both radii. With the performer at x = 200, this target gives 204 -
// 200 - 0.5 - 0.5 = 3.
const D3DXVECTOR3 kGapThree{204.0f, 0.0f, 200.0f};
const D3DXVECTOR3 kGapThreeAndHalf{204.5f, 0.0f, 200.0f};

// Loads a small set of actions in place of the game's data, so the costs and step values that the
// rows expect are the ones written in SetUp.
class MeleeHandlersTest : public HandlerHarness {
protected:
    // An attack action whose attack type 0 plays animation 4 for the races and the wolf, always drawn.
    static ActionFile attackAction(int32_t number, float cost) {
        ActionFile action = OneStepAction(number, 0.5f, cost);
        // Rows 0 and 1 serve the races and row 16 the creature made by Other(16); without row 16
        // the tests with another creature would have no attack animation set here.
        for (int32_t type : {0, 1, 16}) {
            action.animation[type][0] = 4;
            action.weight[type][0] = 2;
        }
        return action;
    }

    void SetUp() override {
        // Actions 61, 62 and 63 supply the steps 976, 992 and 1008 that the hit records point to
        // (61 x 16 = 976), and action 0 supplies the stance that disarms them.
        std::vector<ActionFile> actions = {OneStepAction(0),  OneStepAction(61),  OneStepAction(62),
                                           OneStepAction(63), OneStepAction(476), OneStepAction(480)};
        ActionFile approach = OneStepAction(29);
        approach.steps[0]->Param(52, 1.0f);
        // The second approach step is a copy of the first with its own id and the value 2 instead
        // of 1 at 52. The step count has to be raised with it to cover both.
        ActionFileStep run = *approach.steps[0];
        run.stepId = kApproachRun;
        run.Param(52, 2.0f);
        approach.steps[1] = run;
        approach.stepCount = 2;
        actions.push_back(approach);
        ActionFile skill = attackAction(64, kCost);
        // The 50 at 56 is the factor of the random spread that the trail colour test recomputes.
        // The 1 at 52 is not set for the reach attack, which has the shorter reach in the rows
        // below.
        skill.steps[0]->Param(52, 1.0f).Param(56, 50.0f);
        actions.push_back(skill);
        actions.push_back(attackAction(227, kCost));
        // The simple attack costs nothing here, so its rows check steps and movement rather than
        // the physical value.
        ActionFile simple = attackAction(138, 0.0f);
        simple.steps[0]->Param(72, 2.7f);
        actions.push_back(simple);
        LoadActions(actions);
    }

    // The performer in combat with radius 0.5, facing the target at the place.
    static CreatureStart Fighter(const D3DXVECTOR3& target) {
        // The heading is minus a quarter turn, which faces along positive x, where the gap
        // constants place the target.
        return CreatureStart().InCombat().Radius(0.5f).Heading(-1.5707964f).Target(target);
    }
};

TEST_F(MeleeHandlersTest, SkillAttackChecks) {
    // An answer of 500 means the attack did not start. Where such a row also expects physical 100,
    // it pins that the check comes before the cost is charged. Out of combat, the local player
    // only gets the enter-combat step queued, while another creature is switched into combat and
    // attacks in the same call.
    const HandlerRow rows[] = {
        HandlerRow("a local player out of combat enters it first", CreatureStart().Target(kGapHalf),
                   kSkillAttack, {kTargetId})
            .Answer(500)
            .Fields({{"queued step", kStepEnterCombatMode},
                     {"step timer", 0.1},
                     {"combat", 0},
                     {"physical", 100}}),
        HandlerRow("another creature is put into combat and attacks",
                   CreatureStart().Other(16).Radius(0.5f).Target(kGapHalf), kSkillAttack, {kTargetId})
            .Fields({{"combat", 1}, {"current step", kSkillAttack}, {"queued step", 0}}),
        HandlerRow("a party member", Fighter(kGapHalf).Friends(), kSkillAttack, {kTargetId})
            .Answer(500)
            .Fields({{"physical", 100}})
            .Chat({{"H's your friends.\n", 0, 0}}),
        HandlerRow("the protected zone", Fighter(kGapHalf).InTown(), kSkillAttack, {kTargetId})
            .Answer(500)
            .Chat({{"Zezereza'v Iredu Deru blocks you from doing that.\n", 0, 0}}),
        HandlerRow("no such target", Fighter(kGapHalf), kSkillAttack, {999}).Answer(500),
        HandlerRow("the performer itself", Fighter(kGapHalf), kSkillAttack, {kSelf}).Answer(500),
        HandlerRow("a target at negative x", Fighter({-2.0f, 0.0f, 200.0f}), kSkillAttack, {kTargetId})
            .Answer(500),
        HandlerRow("while the timer runs", Fighter(kGapHalf).Timer(0.2f), kSkillAttack, {kTargetId})
            .Answer(500)
            .Fields({{"physical", 100}}),
    };
    for (const HandlerRow& row : rows) {
        RunRow(row);
    }
}

TEST_F(MeleeHandlersTest, ReachApproachAndCost) {
    // An attack in reach leaves 100 - 5 = 95. Out of reach, the approach step is queued and the
    // attack becomes the pending step, with the target's id kept beside it. A gap of 3 selects the
    // run (465) and a gap of 1.5 the walk (464). The gap of 1.5 is tried with both attacks because
    // it is in reach for one and not for the other.
    const HandlerRow rows[] = {
        // The first parameter, which goes to the server with the step, keeps the target's id.
        HandlerRow("skill attack at a gap of 1.5 is in reach",
                   Fighter(kGapOneAndHalf).Moving({1.0f, 0.0f, 1.0f}), kSkillAttack, {kTargetId})
            .Fields({{"physical", 100 - kCost},
                     {"velocity x", 0.0},
                     {"velocity z", 0.0},
                     {"queued step", 0},
                     {"current step", kSkillAttack},
                     {"param 0", kTargetId}}),
        // The added cost pays the approach, which Execute charges: the walk is free.
        HandlerRow("skill attack out of reach walks up for free",
                   Fighter(kGapThree).Knows({kApproachWalk, kApproachRun}), kSkillAttack, {kTargetId})
            .Fields({{"physical", 100},
                     {"queued step", kApproachRun},
                     {"pending step", kSkillAttack},
                     {"approach target", kTargetId}}),
        HandlerRow("reach attack at a gap of 0.5", Fighter(kGapHalf), kReachAttack, {kTargetId})
            .Fields({{"physical", 100 - kCost}, {"queued step", 0}, {"param 0", kTargetId}}),
        HandlerRow("reach attack at a gap of 1.5 walks up and pays",
                   Fighter(kGapOneAndHalf).Knows({kApproachWalk, kApproachRun}), kReachAttack, {kTargetId})
            .Fields({{"physical", 100 - kCost},
                     {"queued step", kApproachWalk},
                     {"pending step", kReachAttack},
                     {"approach target", kTargetId}}),
    };
    for (const HandlerRow& row : rows) {
        RunRow(row);
    }
}

// The player logic hands a step its one parameter: a blow in reach reads no further (under the address
// sanitizer a read past the single value fails).
TEST_F(MeleeHandlersTest, ABlowInReachReadsOnlyItsOneParameter) {
    for (const int32_t stepId : {kSkillAttack, kReachAttack}) {
        Model& model = Prepare(Fighter(kGapHalf), stepId);
        // The heap block holds exactly one value, so reading a second word leaves the allocation.
        // The arrays of three used in other tests would hide such a read.
        const auto param = std::make_unique<int32_t>(kTargetId);
        EXPECT_EQ(model.m_Steps.Find(stepId)->Execute(10.0, param.get()), ActionInstance::kDone) << stepId;
        EXPECT_EQ(*param, kTargetId) << stepId;
    }
}

TEST_F(MeleeHandlersTest, SimpleAttack) {
    // The limit is 2.7 + 0.4 = 3.1, so a gap of 3.5 queues an approach and a gap of 3 attacks at
    // once. Step 466 is index 2 of action 29, which SetUp does not load, so the row checks only
    // that it is queued. Refusals also tidy up: the inactive target stops the movement, and a
    // running timer clears the queued and pending steps. Unlike the skill attack, being in town is
    // refused without a chat line.
    const HandlerRow rows[] = {
        HandlerRow("reach 2.7 out of reach queues 466", Fighter(kGapThreeAndHalf), kSimpleAttack, {kTargetId})
            .Fields({{"queued step", 466}, {"pending step", kSimpleAttack}, {"approach target", kTargetId}}),
        HandlerRow("reach 2.7 with 0.4 to spare", Fighter(kGapThree), kSimpleAttack, {kTargetId})
            .Fields({{"queued step", 0}, {"current step", kSimpleAttack}}),
        HandlerRow("no target id", Fighter(kGapThree), kSimpleAttack, {0}).Answer(500),
        HandlerRow("the target in town", Fighter(kGapThree).TargetInTown(), kSimpleAttack, {kTargetId})
            .Answer(500),
        HandlerRow("the performer in town", Fighter(kGapThree).InTown(), kSimpleAttack, {kTargetId})
            .Answer(500)
            .Chat({}),
        HandlerRow("an inactive target", Fighter(kGapThree).TargetInactive().Moving({2.0f, 0.0f, 2.0f}),
                   kSimpleAttack, {kTargetId})
            .Answer(500)
            .Fields({{"velocity x", 0.0}}),
        HandlerRow("while the timer runs", Fighter(kGapThree).Timer(0.2f).Queued(96).Pending(96),
                   kSimpleAttack, {kTargetId})
            .Answer(500)
            .Fields({{"queued step", 0}, {"pending step", 0}, {"turn rate", 0.0}}),
    };
    for (const HandlerRow& row : rows) {
        RunRow(row);
    }
}

TEST_F(MeleeHandlersTest, WeaponBlowAddsExperience) {
    Model& model = Prepare(CreatureStart(), kBlow);
    // Starting from 250 shows that the blow adds to the total instead of setting it: 250 + 1000 =
    // 1250.
    model.m_iExperienceTotal = 250;
    int32_t params[3] = {};
    EXPECT_EQ(model.m_Steps.Find(kBlow)->Execute(10.0, params), 0);
    EXPECT_FLOAT_EQ(model.m_fStepTimer, 2.0f);
    EXPECT_EQ(model.m_iExperienceTotal, 1250);
}

TEST_F(MeleeHandlersTest, HitRecordsTakeTheHeldWeaponOrTheRaceDefaults) {
    Model& model = Prepare(Fighter(kGapHalf), kSkillAttack);
    Race race(0);
    // The race pairs and the sword's values are all different numbers, so each expected value
    // below shows which source it came from.
    race.m_afCoefficients[24][0] = 1.5f;
    race.m_afCoefficients[24][1] = 2.5f;
    race.m_afCoefficients[25][0] = 0.25f;
    race.m_afCoefficients[25][1] = 0.75f;
    Race* ownRace = model.m_pRace;
    model.m_pRace = &race;
    ThingPreset sword(500);
    sword.m_fWeaponValue1 = 3.0f;
    sword.m_fWeaponValue2 = 4.0f;
    Thing held(sword, 77);
    // Slots store the thing's address as an integer, and 0 stands for an empty slot.
    model.m_Slots.m_aSlots[10] = reinterpret_cast<uintptr_t>(&held);

    int32_t params[3] = {kTargetId, 0, 0};
    ActionInstance* attack = model.m_Steps.Find(kSkillAttack);
    ASSERT_EQ(attack->Execute(10.0, params), 0);
    const WeaponHitRecord* records = model.m_aHitRecords;
    // Record 0 belongs to slot 11, record 1 to slot 10 and record 2 to slot 9. Only slot 10 is
    // filled, so the other two fall back to the race.
    EXPECT_EQ(records[0].hit.m_iStepId, 976);
    EXPECT_EQ(records[0].hit.m_pStep, findStep(976));
    EXPECT_EQ(records[0].pArming, attack);
    EXPECT_EQ(records[0].iCounter, 32);
    EXPECT_FLOAT_EQ(records[0].afWeaponValues[0], 1.5f) << "no thing in slot 11: the race's pair 24";
    EXPECT_FLOAT_EQ(records[0].afWeaponValues[1], 2.5f);
    EXPECT_EQ(records[1].hit.m_iStepId, 992);
    EXPECT_FLOAT_EQ(records[1].afWeaponValues[0], 3.0f) << "the sword in slot 10";
    EXPECT_FLOAT_EQ(records[1].afWeaponValues[1], 4.0f);
    EXPECT_FALSE(records[2].Armed()) << "the skill attack arms two records";

    model.ClearHitRecords();
    // The first attack leaves the step timer running, and an attack is refused with 500 while it
    // runs, so it is set back before each further step.
    model.m_fStepTimer = 0.0f;
    params[0] = kTargetId; // the attack type went into the parameter word
    ASSERT_EQ(Grant(model, kReachAttack)->Execute(10.0, params), 0);
    EXPECT_EQ(records[2].hit.m_iStepId, 1008);
    EXPECT_EQ(records[2].iCounter, 32);
    EXPECT_FLOAT_EQ(records[2].afWeaponValues[0], 0.25f) << "no thing in slot 9: the race's pair 25";
    EXPECT_FLOAT_EQ(records[2].afWeaponValues[1], 0.75f);

    // The combat stance disarms them.
    int32_t stance[3] = {};
    model.m_fStepTimer = 0.0f;
    model.m_Steps.Find(0)->Execute(10.0, stance);
    for (const WeaponHitRecord& record : model.m_aHitRecords) {
        EXPECT_FALSE(record.Armed());
        EXPECT_EQ(record.iCounter, 0);
    }
    // The thing and the race are locals of this test while the model belongs to the fixture, so
    // the model has to let go of both before they are destroyed.
    model.m_Slots.m_aSlots[10] = 0;
    model.m_pRace = ownRace;
}

TEST(WeaponTrailColourTest, ColoursOfTheBlowValue) {
    // For the local player the colour runs from 20767F7F at 0 to 20200000 at 1023. Halfway, at
    // 511.5, red is (0x76 + 0x20) / 2 = 0x4B and the others are 127 / 2 = 63.5, cut to 0x3F.
    // Values outside the range take the nearer end, and a NaN counts as 0. Another creature gets a
    // fixed grey.
    const struct {
        float v;
        bool local;
        uint32_t colour;
    } cases[] = {
        {0.0f, true, 0x20767F7F},    {1023.0f, true, 0x20200000}, {5000.0f, true, 0x20200000},
        {511.5f, true, 0x204B3F3F},  {-40.0f, true, 0x20767F7F},  {std::nanf(""), true, 0x20767F7F},
        {300.0f, false, 0x207F7F7F},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(weaponTrailColour(c.v, c.local), c.colour) << c.v << " local " << c.local;
    }
}

// Adds held items with recording effects to the melee fixture, so a blow's trail colour can be
// read from the event list.
class TrailColourTest : public MeleeHandlersTest {
protected:
    // The local player (or another creature) holds a mesh in hand 1 with a trail and a spurt; hand 0 has
    // effects but no mesh. Returns the events of the blow.
    EventList Blow(bool local, float attributes) {
        CreatureStart start = Fighter(kGapHalf);
        if (!local) {
            start.Other(16).InCombat();
        }
        Model& model = Prepare(start, kSkillAttack);
        model.m_aAttributes[0].fTotal = attributes;
        model.m_aAttributes[1].fTotal = attributes;
        FakeMeshObject sword(services.events, "sword");
        model.m_apHeldMesh[1] = &sword;
        for (int hand : {0, 1}) {
            deleteCreatureEffects(model.m_aHeldItems[hand].pEffects);
            // The mark starts at 0 for both hands, so a 1 on hand 1 afterwards can only come from
            // this blow.
            model.m_aHeldItems[hand].bTrailMark = 0;
            auto* list = new PtrArray<CreatureEffect>;
            list->Append(new FakeCreatureEffect(services.events, "trail" + std::to_string(hand),
                                                CreatureEffect::kTrail));
            list->Append(new FakeCreatureEffect(services.events, "spurt" + std::to_string(hand),
                                                CreatureEffect::kSpurt));
            model.m_aHeldItems[hand].pEffects = list;
        }
        // Preparing the model and deleting old effects also record events. Clearing here leaves
        // those of the attack alone, so the tests can compare the whole list and so prove that the
        // spurts and the hand without a mesh were not touched.
        services.events.clear();
        int32_t params[3] = {kTargetId, 0, 0};
        EXPECT_EQ(model.m_Steps.Find(kSkillAttack)->Execute(10.0, params), 0);
        EXPECT_EQ(model.m_aHeldItems[0].bTrailMark, 0);
        EXPECT_EQ(model.m_aHeldItems[1].bTrailMark, 1);
        // The mesh is a local, so the model must drop the pointer before this function ends.
        model.m_apHeldMesh[1] = nullptr;
        // The list is copied before the local mesh is destroyed, so its "delete sword" event is
        // not in the result.
        return services.events;
    }
};

TEST_F(TrailColourTest, TheHeldTrailsTakeTheBlowsColour) {
    // Attributes 0 and skill level 0: V = 0.
    EXPECT_EQ(Blow(true, 0.0f), EventList{"trail trail1 20767F7F"});
    // sqrt(1000 x 2 x 5) x 32 = 3200: beyond 1023.
    EXPECT_EQ(Blow(true, 1000.0f), EventList{"trail trail1 20200000"});
    EXPECT_EQ(Blow(false, 10.0f), EventList{"trail trail1 207F7F7F"});

    // A middle value: the attack type's draw, then the spread's, from a seeded generator.
    crtSrand(7);
    // This discards the draw that the handler spends on the attack type. If the handler draws in
    // another order or number, these lines must follow.
    crtRand();
    const int spread = crtRand() % 20 - 10;
    // The spread runs from -10 to 9, so the factor lies between 0.5 and 1.45. With sqrt(10 x 2 x
    // 5) x 32 = 320, the value falls between 160 and 464, inside the range where the colour still
    // changes.
    const float v = (static_cast<float>(spread) * 50.0f * 0.001f + 1.0f) * std::sqrt(100.0f) * 32.0f;
    char expected[32];
    std::snprintf(expected, sizeof(expected), "trail trail1 %08X", weaponTrailColour(v, true));
    // The same seed replays the same draws, which holds only while nothing in Blow draws before
    // the handler does.
    crtSrand(7);
    const EventList events = Blow(true, 10.0f);
    EXPECT_EQ(events, EventList{expected});
    // These two checks make sure that the compared colour is a true middle one and not either end
    // of the range.
    EXPECT_NE(events[0], "trail trail1 20767F7F");
    EXPECT_NE(events[0], "trail trail1 20200000");
}

} // namespace
