// The projectiles and the ranged handlers on a scripted collision grid and fake effect presets: the
// launch delay, the ballistic step, the bounce, the end and removal, the aimed shots of a ranged attack
// with the ammunition they spend, the turn before shooting, the guided projectile's steering and the
// ammunition check of an equipped quiver.

#include "logic/RangedHandlers.h"
#include "logic/Action.h"
#include "logic/ActionInstance.h"
#include "logic/Model.h"
#include "logic/MotionGrid.h"
#include "logic/Shoot.h"
#include "logic/Thing.h"
#include "logic/ThingPreset.h"
#include "tests/logic/HandlerHarness.h"

#include <algorithm>
#include <memory>

namespace {

// Step ids here are the action number times 16, so action 451 gives 7216. The numbers must match
// the actions that SetUp loads.
constexpr int32_t kRanged = 451 << 4;
constexpr int32_t kRangedOtherKind = 452 << 4;
constexpr int32_t kGuided = 449 << 4;
constexpr int32_t kEquipAmmunition = 504 << 4;
constexpr int32_t kBowKind = 4;
constexpr int32_t kShootAnimation = 9;
// Heading 0 looks along negative z, as the launch velocities below show, so the smaller z is in
// front and kBehind is directly at the back.
const D3DXVECTOR3 kAhead{200.0f, 0.0f, 180.0f}; // 20 units ahead of the heading 0
const D3DXVECTOR3 kBehind{200.0f, 0.0f, 220.0f};

// A grid whose sweep leaves the shot as it is, cuts its path at a surface, or finds it off the grid.
class ScriptedGrid : public MotionGrid {
public:
    // Passes the whole requested move through, so nothing on this grid ever holds a creature back.
    int MoveObject(Model&, const D3DXVECTOR3&, const D3DXVECTOR3& delta, D3DXVECTOR3& outDelta,
                   const float*) override {
        outDelta = delta;
        return 0;
    }
    // Counts each sweep, on or off the grid, so a test can tell how often a shot was checked.
    // Leaving the grid is reported by setting the life time to 0, which makes the next Step end
    // the shot.
    void SweepMove(Shoot& shot) override {
        ++sweeps;
        if (offGrid) {
            shot.m_dLifeTime = 0.0;
        }
    }
    int sweeps = 0;
    bool offGrid = false;
};

class RangedHandlersTest : public HandlerHarness {
protected:
    void SetUp() override {
        std::vector<ActionFile> actions = {OneStepAction(0), OneStepAction(63), OneStepAction(456)};
        // Both ranged actions carry the same fields except 92, the weapon kind: 4 for action 451,
        // which the bow meets, and 1 for 452, which it does not. The presets in 52, 56 and 60 are
        // all different, so the recorded events show which field started which effect.
        for (int32_t number : {451, 452}) {
            ActionFile ranged = OneStepAction(number);
            ranged.steps[0]
                ->Param(52, 11.0f)
                .Param(56, 13.0f)
                .Param(60, 12.0f)
                .Param(76, 10.0f)
                .Param(80, 1.5f)
                .Param(84, 1.0f)
                .Param(88, 3.0f)
                .Param(92, number == 451 ? kBowKind : 1.0f)
                .Param(96, 7.0f);
            actions.push_back(Attacking(ranged));
        }
        // The values differ from one another so that GuidedShotLaunch can recognise them on the
        // shot: preset 21, a life of 3 seconds and five hits. Field 92 holds a whole step id, not
        // an action number, which is why action 456 is loaded too.
        ActionFile guided = OneStepAction(449);
        guided.steps[0]
            ->Param(52, 21.0f)
            .Param(80, 10.0f)
            .Param(84, 0.5f)
            .Param(88, 3.0f)
            .Param(92, 456 << 4)
            .Param(96, 5.0f);
        actions.push_back(Attacking(guided));
        ActionFile guide = OneStepAction(450);
        // The guided tests reckon flight times with this speed: 25 units at 10 take 2.5 seconds.
        guide.steps[0]->Param(80, 10.0f);
        actions.push_back(guide);
        ActionFile equip = OneStepAction(504);
        equip.steps[0]->Param(56, kBowKind);
        actions.push_back(equip);
        LoadActions(actions);
        // The world keeps plain pointers to members of this fixture. They are destroyed before the
        // base class part, so TearDown has to take the pointers out again.
        world->m_pMapBoxes = &grid;
        world->m_pEffectPresets = &presets;
        archer.lengths[kShootAnimation] = 1000;
        // Event times are in milliseconds and each one stands for a shot: these give launch delays
        // of 0.1, 0.2 and 0.3 seconds.
        archer.events[kShootAnimation] = {100, 200, 300};
        bow.m_iKind = kBowKind;
        club.m_iKind = 1;
        arrows.m_fUseCost = 1.0f;
        // With a use cost of 1 per shot, a condition of 2 pays for exactly two shots, one fewer
        // than the animation has events.
        quiver.m_fCondition = 2.0f;
        Hold(&bowThing, &quiver);
    }
    void TearDown() override {
        // The slots hold bare addresses of fixture members, so they are emptied before those
        // members go away.
        Hold(nullptr, nullptr);
        TakeMeshes();
        world->m_pMapBoxes = &world->Ground();
        world->m_pEffectPresets = nullptr;
    }

    // Attack type 0 plays the shooting animation for the races and the wolf.
    static ActionFile Attacking(ActionFile action) {
        // Type 16 is the one used for the other creature in the ammunition test. Without an
        // animation for it, that row would have no events to shoot on.
        for (int32_t type : {0, 1, 16}) {
            action.animation[type][0] = kShootAnimation;
            action.weight[type][0] = 2;
        }
        return action;
    }
    // The local player's weapon in hand 10 and ammunition in slot 44.
    void Hold(Thing* weapon, Thing* ammunition) {
        // A slot stores the address as an integer and does not own the item. A null pointer
        // becomes 0, an empty slot.
        world->Local()->m_Slots.m_aSlots[10] = reinterpret_cast<uintptr_t>(weapon);
        world->Local()->m_Slots.m_aSlots[44] = reinterpret_cast<uintptr_t>(ammunition);
    }
    // Copies the world's list into a vector so tests can index it. The pointers are borrowed and
    // must not be deleted here.
    std::vector<Shoot*> Shots() {
        std::vector<Shoot*> shots;
        for (Shoot* shot : world->m_Shoots) {
            shots.push_back(shot);
        }
        return shots;
    }
    static CreatureStart Archer(FakeCreatureMesh& mesh, const D3DXVECTOR3& target) {
        return CreatureStart().Mesh(&mesh).Target(target);
    }

    ScriptedGrid grid;
    FakeEffectPresets presets{services.events};
    FakeCreatureMesh archer{services.events, "archer"};
    ThingPreset bow{600};
    ThingPreset club{601};
    ThingPreset arrows{602};
    // The things are built from the presets above, and members are constructed in declaration
    // order, so they have to stay below them.
    Thing bowThing{bow, 1};
    Thing clubThing{club, 2};
    Thing quiver{arrows, 3};
};

// Each row breaks one condition and must be answered with 500 and launch nothing. In the first row
// the bow of kind 4 is held while action 452 asks for kind 1.
TEST_F(RangedHandlersTest, RangedAttackChecks) {
    const HandlerRow rows[] = {
        HandlerRow("a wrong weapon kind", Archer(archer, kAhead), kRangedOtherKind, {kTargetId})
            .Answer(500)
            .Chat({{"Wrong weapon or armmo.\n", 0, 5}}),
        HandlerRow("a party member", Archer(archer, kAhead).Friends(), kRanged, {kTargetId})
            .Answer(500)
            .Chat({{"H's your friends.\n", 0, 0}}),
        HandlerRow("the protected zone", Archer(archer, kAhead).InTown(), kRanged, {kTargetId})
            .Answer(500)
            .Chat({{"Zezereza'v Iredu Deru blocks you from doing that.\n", 0, 0}}),
        HandlerRow("no target id", Archer(archer, kAhead), kRanged, {0}).Answer(500),
        HandlerRow("the shooter itself", Archer(archer, kAhead), kRanged, {Model::kLocalPlayerId})
            .Answer(500),
        HandlerRow("while the timer runs", Archer(archer, kAhead).Timer(0.2f), kRanged, {kTargetId})
            .Answer(500),
    };
    for (const HandlerRow& row : rows) {
        RunRow(row);
        // Checked after every row, so a stray shot is reported against the row that made it.
        EXPECT_EQ(world->m_Shoots.Count(), 0);
    }
}

// The first two events take the condition from 2 to 1 to 0. The third finds nothing left, so it
// only brings the reload line, and the event list holds one blend and two sets of three presets
// instead of three. The step itself still counts as done, with its timer set to 1 second.
TEST_F(RangedHandlersTest, ThreeShotsWithAmmunitionForTwo) {
    RunRow(HandlerRow("three shots, two arrows", Archer(archer, kAhead), kRanged, {kTargetId})
               .Fields({{"step timer", 1.0}, {"param 0", kTargetId}})
               .Chat({{"Time to reload.\n", 0, 2}})
               .Events({"blend 300", "preset 11 shot 3.50", "preset 12 model 65201 mode 1 3.50",
                        "preset 13 shot 3.50", "preset 11 shot 3.50", "preset 12 model 65201 mode 1 3.50",
                        "preset 13 shot 3.50"}));
    EXPECT_FLOAT_EQ(quiver.m_fCondition, 0.0f);
    const std::vector<Shoot*> shots = Shots();
    ASSERT_EQ(shots.size(), 2u);
    double delays[2] = {};
    for (size_t i = 0; i < shots.size(); ++i) {
        const Shoot& shot = *shots[i];
        SCOPED_TRACE(i);
        // Speed 10 (20 in flight) toward a target 20 units away at the same height: T = 1,
        // vy = -1 / 1 + 3 x 1 x 1.
        EXPECT_NEAR(shot.m_vVelocity.x, 0.0f, 1e-5);
        EXPECT_NEAR(shot.m_vVelocity.z, -20.0f, 1e-5);
        EXPECT_NEAR(shot.m_vVelocity.y, 2.0f, 1e-5);
        EXPECT_NEAR(shot.m_dLifeTime, 1.1, 1e-6);
        EXPECT_EQ(shot.m_uFlags, 3);
        EXPECT_EQ(shot.m_iKindValue, 7);
        EXPECT_EQ(shot.m_iTarget, kTargetId);
        EXPECT_EQ(shot.m_iStepId, kRanged);
        EXPECT_EQ(shot.m_pHitStep, findStep(kStepShotDoesNothing));
        EXPECT_EQ(shot.m_pEndStep, findStep(kStepShotDoesNothing));
        EXPECT_EQ(shot.m_bLaunched, 0);
        EXPECT_EQ(shot.m_pOwner, world->Local());
        EXPECT_GE(shot.m_iId, 50000);
        // The game clock stands at 10 when the row runs, so the difference is the delay alone.
        delays[i] = shot.m_dStartTime - 10.0;
    }
    // Sorted so that the test does not depend on the order in which the world lists its shots. The
    // delays come from the events at 100 and 200 ms.
    std::sort(delays, delays + 2);
    EXPECT_NEAR(delays[0], 0.1, 1e-9);
    EXPECT_NEAR(delays[1], 0.2, 1e-9);
    EXPECT_EQ(grid.sweeps, 4) << "made, then aimed";
}

// An empty quiver only brings the reload line, while a missing weapon is refused with 500. The
// rows share one world, so their order matters for the shot counts.
TEST_F(RangedHandlersTest, WithoutAmmunitionNothingIsLaunched) {
    Hold(&bowThing, nullptr);
    RunRow(HandlerRow("an empty quiver slot", Archer(archer, kAhead), kRanged, {kTargetId})
               .Chat({{"Time to reload.\n", 0, 2}}));
    EXPECT_EQ(world->m_Shoots.Count(), 0);
    // Another creature shoots one projectile per event and needs no quiver.
    RunRow(HandlerRow("another creature", Archer(archer, kAhead).Other(16), kRanged, {kTargetId}).Chat({}));
    // The row before left no shots, so all three belong to this creature, one for each animation
    // event. The quiver slot is still empty here.
    EXPECT_EQ(world->m_Shoots.Count(), 3);
    // Without a weapon the local player does not shoot at all.
    Hold(nullptr, &quiver);
    RunRow(HandlerRow("no weapon", Archer(archer, kAhead), kRanged, {kTargetId}).Answer(500).Chat({}));
}

// The ranged step accepts the call but does not shoot yet: it marks itself as pending, queues the
// turn and remembers the target. Neither a shot nor ammunition may be spent before the turn is
// done.
TEST_F(RangedHandlersTest, ATargetOutOfSightIsFacedFirst) {
    Model& model = Prepare(Archer(archer, kBehind).Knows({kStepTurnToFaceTarget}), kRanged);
    ActionInstance* turn = model.m_Steps.Find(kStepTurnToFaceTarget);
    turn->m_dLastUse = 9.9; // within its cooldown: only the reset lets it run
    world->m_dGameTime = 10.0;
    int32_t params[3] = {kTargetId, 0, 0};
    EXPECT_EQ(model.m_Steps.Find(kRanged)->Execute(10.0, params), 0);
    // The last use moves from 9.9 to the current time, which proves that the turn really ran.
    EXPECT_EQ(turn->m_dLastUse, 10.0);
    EXPECT_EQ(model.m_iApproachTarget, kTargetId);
    EXPECT_EQ(model.m_iPendingStep, kRanged);
    EXPECT_EQ(model.m_iQueuedStep, kStepTurnToFaceTarget);
    EXPECT_EQ(world->m_Shoots.Count(), 0);
    EXPECT_FLOAT_EQ(quiver.m_fCondition, 2.0f);
}

TEST_F(RangedHandlersTest, ADelayedShotLeavesFromTheShootersFirstCollisionBody) {
    Model& shooter = *world->Local();
    FakeCreatureMesh mesh(services.events, "archer");
    MeshPointSet hand;
    hand.iKind = kBodySegment;
    hand.iValueD = 1; // list 2: the first list (hand field 0) stays empty
    // The launch point is the middle of these two points, (0, 1, -1) relative to the shooter.
    hand.Points = {{0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, -2.0f}};
    mesh.partPoints = {hand};
    const LentMesh lent(shooter, mesh);
    shooter.m_vPos = D3DXVECTOR3(100.0f, 5.0f, 100.0f);
    // Sine 0 and cosine 1 leave the hand points unrotated, so they can simply be added to the
    // position.
    shooter.m_fSin = 0.0f;
    shooter.m_fCos = 1.0f;
    world->m_dGameTime = 10.0;
    // No speed and no gravity: the shot stays where it leaves from.
    Shoot later(&shooter, 0.0f, 0.0f, 5.0, 0.3);
    // Until launch the shot waits 1.2 above the shooter's position: 5 + 1.2 = 6.2.
    EXPECT_EQ(later.m_vPos, D3DXVECTOR3(100.0f, 6.2f, 100.0f));
    world->m_dGameTime = 10.3;
    EXPECT_EQ(later.Step(0.1f), 0);
    EXPECT_EQ(later.m_bLaunched, 1);
    // The shooter's position (100, 5, 100) plus the middle of the hand (0, 1, -1).
    EXPECT_EQ(later.m_vPos, D3DXVECTOR3(100.0f, 6.0f, 99.0f));
    // Without collision bodies it leaves from where it was made.
    mesh.partPoints.clear();
    Shoot bare(&shooter, 0.0f, 0.0f, 5.0, 0.3);
    // The second shot was made at 10.3 with a delay of 0.3, so it is due at 10.6 and this frame
    // launches it.
    world->m_dGameTime = 10.7;
    EXPECT_EQ(bare.Step(0.1f), 0);
    EXPECT_EQ(bare.m_vPos, D3DXVECTOR3(100.0f, 6.2f, 100.0f));
}

TEST_F(RangedHandlersTest, AShotWaitsForItsDelayAndFliesBallistically) {
    Model& shooter = *world->Local();
    shooter.m_vPos = D3DXVECTOR3(100.0f, 5.0f, 100.0f);
    shooter.m_fHeading = 0.0f;
    world->m_dGameTime = 10.0;
    Shoot now(&shooter, 10.0f, 1.0f, 5.0, 0.0);
    EXPECT_EQ(now.m_bLaunched, 1);
    EXPECT_EQ(now.m_vPos, D3DXVECTOR3(100.0f, 6.2f, 100.0f));
    EXPECT_EQ(now.m_vStartPos, now.m_vPos);
    EXPECT_NEAR(now.m_vVelocity.z, -10.0f, 1e-6);
    EXPECT_NEAR(now.m_vVelocity.y, 1.0f, 1e-6);
    EXPECT_EQ(now.m_iOwnerValue, Model::kLocalPlayerId);
    EXPECT_EQ(now.m_iHitsLeft, 1);
    // A shot without delay is launched and swept while it is being constructed, before any Step.
    EXPECT_EQ(grid.sweeps, 1);

    Shoot later(&shooter, 10.0f, 1.0f, 5.0, 0.3);
    EXPECT_EQ(later.m_bLaunched, 0);
    // The shot is due at 10.3. A step at 10.25 leaves it unlaunched and unmoved, and reaching the
    // start time is enough to release it.
    world->m_dGameTime = 10.25;
    EXPECT_EQ(later.Step(0.05f), 0);
    EXPECT_EQ(later.m_bLaunched, 0);
    EXPECT_EQ(later.m_vPos, later.m_vStartPos) << "waits in the hand";
    world->m_dGameTime = 10.3;
    EXPECT_EQ(later.Step(0.1f), 0);
    EXPECT_EQ(later.m_bLaunched, 1);

    // x += dt vx, y += dt (vy - dt g 3), vy += -6 g dt.
    Shoot shot(&shooter, 10.0f, 1.0f, 5.0, 0.0);
    // Set by hand to give round numbers. With g = 1 and dt = 0.1, x gains 1, y gains 0.1 x (2 -
    // 0.3) = 0.17 and vy drops by 0.6 to 1.4.
    shot.m_vVelocity = D3DXVECTOR3(10.0f, 2.0f, 0.0f);
    EXPECT_EQ(shot.Step(0.1f), 0);
    EXPECT_NEAR(shot.m_vPos.x, 101.0f, 1e-5);
    EXPECT_NEAR(shot.m_vPos.y, 6.2f + 0.17f, 1e-5);
    EXPECT_NEAR(shot.m_vVelocity.y, 1.4f, 1e-5);
    EXPECT_NEAR(shot.m_vLastMove.x, 1.0f, 1e-5);
    // This is one over the squared length of the last move, not over the length itself: 1 / (1 +
    // 0.0289), about 0.972.
    EXPECT_NEAR(shot.m_fInverseMove, 1.0f / (1.0f + 0.17f * 0.17f), 1e-4);
    EXPECT_NEAR(shot.m_dLifeTime, 4.9, 1e-6);
}

TEST_F(RangedHandlersTest, ImpactBounceEndAndRemoval) {
    Model& shooter = *world->Local();
    Shoot shot(&shooter, 10.0f, 1.0f, 5.0, 0.0);
    // Only the address is used, to give the shot a contact surface that is not null.
    const int marker = 0;
    shot.m_pContactSurface = &marker;
    shot.m_vContactNormal = D3DXVECTOR3(0.6f, 0.8f, 0.0f);
    shot.m_vContactPoint = D3DXVECTOR3(50.0f, 1.0f, 60.0f);
    shot.m_vVelocity = D3DXVECTOR3(3.0f, -4.0f, 0.0f);
    shot.m_iHitsLeft = 3;
    EXPECT_FALSE(shot.Impact());
    // v' = (0.6, -0.8, 0), n . v' = -0.28: v = (v' + 0.56 n) x 5 x 0.8.
    EXPECT_NEAR(shot.m_vVelocity.x, 3.744f, 1e-5);
    EXPECT_NEAR(shot.m_vVelocity.y, -1.408f, 1e-5);
    // The impact overwrites the normal with itself times n . v' = -0.28, so afterwards it is no
    // longer a unit vector.
    EXPECT_NEAR(shot.m_vContactNormal.x, -0.168f, 1e-5);
    EXPECT_NEAR(shot.m_vContactNormal.y, -0.224f, 1e-5);
    EXPECT_EQ(shot.m_vPos, D3DXVECTOR3(50.0f, 1.0f, 60.0f));
    EXPECT_EQ(shot.m_dLifeTime, 8.0);
    EXPECT_EQ(shot.m_iHitsLeft, 2);

    // A shot at rest on the surface stays at the contact point, unreflected.
    shot.m_vVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    shot.m_vContactPoint = D3DXVECTOR3(51.0f, 1.0f, 60.0f);
    // A negative life time, so the check below would notice if an impact at rest renewed it as the
    // bounce did.
    shot.m_dLifeTime = -0.5;
    EXPECT_FALSE(shot.Impact());
    EXPECT_EQ(shot.m_vPos, D3DXVECTOR3(51.0f, 1.0f, 60.0f));
    EXPECT_EQ(shot.m_vVelocity, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(shot.m_dLifeTime, -0.5);

    // The last impact runs the end step; the shot goes on the next frame.
    Shoot last(&shooter, 10.0f, 1.0f, 0.05, 0.0);
    last.m_pEndStep = findStep(kStepShotDoesNothing);
    EXPECT_EQ(last.Step(0.1f), 0);
    EXPECT_EQ(last.m_iHitsLeft, -1);
    EXPECT_EQ(last.Step(0.1f), 1);
}

TEST_F(RangedHandlersTest, AShotOffTheGridEndsAtItsFirstStep) {
    // Has to be set before the shot is made, because the constructor already sweeps it. The life
    // of 5 passed in is therefore 0 at once, and the shot ends the same way as one whose time ran
    // out.
    grid.offGrid = true;
    Shoot shot(world->Local(), 10.0f, 1.0f, 5.0, 0.0);
    EXPECT_EQ(shot.m_dLifeTime, 0.0);
    EXPECT_EQ(shot.Step(0.05f), 0);
    EXPECT_EQ(shot.m_iHitsLeft, -1);
    EXPECT_EQ(shot.Step(0.05f), 1);
}

TEST_F(RangedHandlersTest, GuidedShotLaunch) {
    // A single event gives a single shot, due 0.15 seconds after the clock's 10.
    archer.events[kShootAnimation] = {150};
    RunRow(HandlerRow("a guided shot", Archer(archer, {225.0f, 0.0f, 200.0f}), kGuided, {kTargetId})
               .Fields({{"approach target", kTargetId}, {"step timer", 1.1}, {"param 0", kTargetId}})
               .Events({"blend 300", "preset 21 shot 20.00"}));
    const std::vector<Shoot*> shots = Shots();
    ASSERT_EQ(shots.size(), 1u);
    const Shoot& shot = *shots[0];
    EXPECT_EQ(shot.m_iHitsLeft, 5);
    EXPECT_EQ(shot.m_dLifeTime, 3.0);
    EXPECT_EQ(shot.m_pHitStep, findStep(kStepGuideShot));
    EXPECT_EQ(shot.m_pEndStep, findStep(kStepShotDoesNothing));
    EXPECT_EQ(shot.m_uFlags, 3);
    EXPECT_NEAR(shot.m_dStartTime, 10.15, 1e-9);
}

class GuidedShotTest : public RangedHandlersTest {
protected:
    // A guided shot of five hits at (200, 1.2, 200) flying along x at 10, its shooter aiming at a
    // target at the place.
    std::unique_ptr<Shoot> Guided(const D3DXVECTOR3& aim) {
        Model& shooter = Prepare(CreatureStart().Approach(kTargetId).Target(aim), 0);
        shooter.m_fHeading = -1.5707964f;
        auto shot = std::make_unique<Shoot>(&shooter, 10.0f, 0.5f, 3.0, 0.0);
        shot->m_vVelocity = D3DXVECTOR3(10.0f, 0.0f, 0.0f);
        shot->m_iHitsLeft = 5;
        shot->m_pHitStep = findStep(kStepGuideShot);
        shot->m_pEndStep = findStep(kStepShotDoesNothing);
        return shot;
    }
};

// The aim is more than a second away, so the life is cut to 1 second and the guide step stays in
// place to steer again when it ends. One of the five hits is used for this.
TEST_F(GuidedShotTest, SteersAgainAfterASecond) {
    auto shot = Guided({225.0f, 0.0f, 200.0f}); // 25 units at speed 10: 2.5 s
    const int marker = 0;
    shot->m_pContactSurface = &marker;
    EXPECT_FALSE(shot->Impact());
    EXPECT_EQ(shot->m_dLifeTime, 1.0);
    EXPECT_EQ(shot->m_pContactSurface, nullptr);
    EXPECT_EQ(shot->m_pHitStep, findStep(kStepGuideShot));
    EXPECT_EQ(shot->m_iHitsLeft, 4);
    // The needed speed, 25 units in 2.5 s, is the one it already has, so nothing is added along x.
    EXPECT_NEAR(shot->m_vAcceleration.x, 0.0f, 1e-5);
    // The shot must fall 1.2 in 2.5 s: -1.2 / 6.25 = -0.192, and times -1/3 that is 0.064.
    EXPECT_NEAR(shot->m_fGravityFactor, (-1.2f / 6.25f) * -0.33333334f, 1e-6);
}

TEST_F(GuidedShotTest, WithinASecondItFliesOnToItsEnd) {
    auto shot = Guided({208.0f, 0.0f, 200.0f}); // 0.8 s
    EXPECT_FALSE(shot->Impact());
    // 8 units at speed 10. Only the horizontal distance counts; including the height of 1.2 would
    // give about 0.81.
    EXPECT_NEAR(shot->m_dLifeTime, 0.8, 1e-6);
    EXPECT_EQ(shot->m_pHitStep, nullptr);
    // All remaining hits are dropped at once, yet a count of 0 does not end the shot: it flies on
    // until its life is used up.
    EXPECT_EQ(shot->m_iHitsLeft, 0);
    for (int frame = 0; frame < 7; ++frame) {
        EXPECT_EQ(shot->Step(0.1f), 0);
        EXPECT_EQ(shot->m_iHitsLeft, 0) << "flies on at frame " << frame;
    }
    // Seven frames used 0.7 of the 0.8 seconds, so this longer step runs past the end.
    EXPECT_EQ(shot->Step(0.2f), 0);
    EXPECT_EQ(shot->m_iHitsLeft, -2) << "the last impact and the end step";
    EXPECT_EQ(shot->Step(0.1f), 1);
}

// The horizontal distance is 0 and so is the flight time. The life becomes 0 and the next step
// finishes the shot, with the same count of -2 as after a full flight.
TEST_F(GuidedShotTest, RightAboveItsAimItEndsAtOnce) {
    auto shot = Guided({200.0f, 0.0f, 200.0f});
    EXPECT_FALSE(shot->Impact());
    EXPECT_EQ(shot->m_dLifeTime, 0.0);
    EXPECT_EQ(shot->m_iHitsLeft, 0);
    EXPECT_EQ(shot->Step(0.05f), 0);
    EXPECT_EQ(shot->m_iHitsLeft, -2);
    EXPECT_EQ(shot->Step(0.05f), 1);
}

// The action asks for weapon kind 4 in field 56. The club has kind 1 and is turned down, the bow
// matches and brings no chat line. The weapon alone decides these rows, since the ammunition slot
// stays empty throughout.
TEST_F(RangedHandlersTest, EquippingAmmunition) {
    const struct {
        const char* name;
        Thing* weapon;
        std::vector<ChatLine> chat;
    } cases[] = {
        {"no weapon", nullptr, {{"You need a weapon to equip ammo.\n", 0, 5}}},
        {"a weapon of another kind", &clubThing, {{"Ammunition not designed for this weapon.\n", 0, 5}}},
        {"the bow", &bowThing, {}},
    };
    for (const auto& c : cases) {
        Hold(c.weapon, nullptr);
        RunRow(HandlerRow(c.name, CreatureStart(), kEquipAmmunition).Chat(c.chat));
    }
}

} // namespace
