// The spell handlers as rows of the handler harness: the checks of the hostile and friendly families,
// the range, the target kept and the compound effects started on the caster and the target.

#include "logic/SpellHandlers.h"
#include "logic/Model.h"
#include "tests/logic/HandlerHarness.h"

namespace {

// A step id is the action number times 16, here 291 * 16 = 4656. SetUp must load the same action
// numbers, or the rows would name steps that do not exist.
constexpr int32_t kHostile = 291 << 4;
constexpr int32_t kHostileWithoutEffects = 297 << 4;
constexpr int32_t kFriendly = 293 << 4;
constexpr int32_t kSelfSpell = 262 << 4;
constexpr int32_t kSentinel = 34;
// Five units from the caster, who stands at x 200, z 200, so well inside the range of 10 set in
// SetUp.
const D3DXVECTOR3 kNear{205.0f, 0.0f, 200.0f};

// Builds on the harness: SetUp loads one-step actions for the spells and puts recording effect
// managers on the caster and on one wolf, which the rows use as their target.
class SpellHandlersTest : public HandlerHarness {
protected:
    void SetUp() override {
        std::vector<ActionFile> actions = {OneStepAction(0)};
        for (int32_t number : {291, 297, 293}) {
            ActionFile spell = OneStepAction(number);
            // Parameter 52 is the range the rows measure against.
            spell.steps[0]->Param(52, 10.0f);
            if (number != 297) {
                // Parameters 96 and 92 hold the effect ids, and the one in 96 starts first: the
                // rows expect 7, then 8. Action 297 gets neither, which gives the row with ids 0
                // and 0.
                spell.steps[0]->Param(92, 8.0f).Param(96, 7.0f);
            }
            actions.push_back(spell);
        }
        ActionFile self = OneStepAction(262);
        // Both ids are set although a spell on oneself uses just the one in 96. The id 8 is there
        // to show that it is not started.
        self.steps[0]->Param(96, 9.0f).Param(92, 8.0f);
        actions.push_back(self);
        LoadActions(actions);
        // Both fakes write to the same event list, so a row can check the order of effects across
        // caster and target.
        world->Local()->m_pCfxManager = new FakeCompoundEffects(services.events, "caster");
        Model* target = world->AddCreature(kTargetId, demo::kCreatureWolf, kNear);
        target->m_pCfxManager = new FakeCompoundEffects(services.events, "target");
    }
};

TEST_F(SpellHandlersTest, HostileSpells) {
    // An answer of 500 is a refusal, and a refused spell must not keep the target: inside the zone
    // its id stays 0. The zone counts for the caster and for the target, except that a caster of
    // type 34 passes. The range is exclusive: from x 200 a target at 210 is 10 away and refused,
    // one at 209.99 is accepted. An unknown target and a running timer are refused without a range
    // message.
    const HandlerRow rows[] = {
        HandlerRow("a hostile spell", CreatureStart().Target(kNear).Moving({1.0f, 0.0f, 1.0f}), kHostile,
                   {kTargetId})
            .Fields({{"target id", kTargetId}, {"velocity x", 0.0}, {"current step", kHostile}})
            .Events({"effect 7", "effect 8"}),
        HandlerRow("inside the protected zone", CreatureStart().InTown().Target(kNear), kHostile, {kTargetId})
            .Answer(500)
            .Fields({{"target id", 0}})
            .Chat({{"Zezereza'v Iredu Deru blocks you from doing that.\n", 0, 0}})
            .Events({}),
        HandlerRow("at a target inside the zone", CreatureStart().TargetInTown().Target(kNear), kHostile,
                   {kTargetId})
            .Answer(500)
            .Chat({{"Zezereza'v Iredu Deru blocks you from doing that.\n", 0, 0}}),
        HandlerRow("a sentinel casts inside the zone", CreatureStart().Type(kSentinel).InTown().Target(kNear),
                   kHostile, {kTargetId})
            .Events({"effect 7", "effect 8"}),
        HandlerRow("at a party member", CreatureStart().Friends().Target(kNear), kHostile, {kTargetId})
            .Answer(500)
            .Chat({{"H's your friends.\n", 0, 0}}),
        HandlerRow("exactly at the range", CreatureStart().Target({210.0f, 0.0f, 200.0f}), kHostile,
                   {kTargetId})
            .Answer(500)
            .Chat({{"Your target is out of range.\n", 0, 0}})
            .Events({}),
        HandlerRow("just inside the range", CreatureStart().Target({209.99f, 0.0f, 200.0f}), kHostile,
                   {kTargetId}),
        HandlerRow("no such target", CreatureStart(), kHostile, {999}).Answer(500).Chat({}),
        HandlerRow("while the timer runs", CreatureStart().Timer(0.2f).Target(kNear), kHostile, {kTargetId})
            .Answer(500),
        HandlerRow("effect ids 0 and 0 play only the animation", CreatureStart().Target(kNear),
                   kHostileWithoutEffects, {kTargetId})
            .Fields({{"target id", kTargetId}})
            .Events({}),
    };
    for (const HandlerRow& row : rows) {
        RunRow(row);
    }
}

TEST_F(SpellHandlersTest, FriendlyAndSelfSpells) {
    // Friendly spells skip the zone check but share the range check: a target at x 230 is 30 away,
    // beyond 10. Casting one on oneself is refused silently, so that row expects an empty chat as
    // well as no effects. The spell on oneself needs no target and keeps the id at 0, yet it still
    // waits for the timer.
    const HandlerRow rows[] = {
        HandlerRow("a friendly spell", CreatureStart().InTown().Target(kNear), kFriendly, {kTargetId})
            .Fields({{"target id", kTargetId}})
            .Events({"effect 7", "effect 8"}),
        HandlerRow("a friendly spell on oneself", CreatureStart(), kFriendly, {Model::kLocalPlayerId})
            .Answer(500)
            .Chat({})
            .Events({}),
        HandlerRow("a friendly spell without a target", CreatureStart(), kFriendly, {0}).Answer(500),
        HandlerRow("a friendly spell out of range", CreatureStart().Target({230.0f, 0.0f, 200.0f}), kFriendly,
                   {kTargetId})
            .Answer(500)
            .Chat({{"Your target is out of range.\n", 0, 0}}),
        HandlerRow("a spell on oneself", CreatureStart(), kSelfSpell, {0})
            .Fields({{"target id", 0}, {"current step", kSelfSpell}})
            .Events({"effect 9"}),
        HandlerRow("a spell on oneself while the timer runs", CreatureStart().Timer(0.1f), kSelfSpell, {0})
            .Answer(500)
            .Events({}),
    };
    for (const HandlerRow& row : rows) {
        RunRow(row);
    }
}

} // namespace
