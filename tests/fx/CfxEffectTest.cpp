// Compound-effect scripts as they run: loops, waits, parameters, random placements, eased sizes,
// restarts and stops, the anchors of the effect and of its target, bones and animation events.

#include "CfxTestSupport.h"
#include "fx/FxFade.h"
#include "fx/FxRandom.h"
#include "platform/sys/CrtRand.h"

#include <cmath>
#include <limits>
#include <set>

namespace {

// An unknown name fails the test through a non-fatal check and yields id 0, so the script is still
// built and the failure message carries the misspelt name.
int32_t id(const char* name) {
    const CfxCommandInfo* info = cfxFindCommand(name);
    EXPECT_NE(info, nullptr) << name;
    return info != nullptr ? info->id : 0;
}

// Floats come before integers, so a command with only integer arguments passes an empty list
// first: command("Wait", -1, {}, {1000}). Slot -1 is for commands that address no emitter; the
// others give the index of an emitter slot.
CfxCommand command(const char* name, int32_t slot = -1, std::array<float, 3> f = {},
                   std::array<int32_t, 3> i = {}) {
    return cfxCommand(id(name), slot, f, i);
}

// Turns a uniform draw into an angle in radians, so 0.25 is a quarter turn.
constexpr float kTwoPi = 6.28318531f;

} // namespace

class CfxEffectTest : public CfxTest {};

// One Update must run the whole loop. The long Wait at the end parks the script there, so the
// particle count shows how often the body ran.
TEST_F(CfxEffectTest, ForRunsItsBodyTheCountedTimesInOneFrame) {
    // Counts of 0 or less run the body once, the lowest a file can give too.
    const int lowest = std::numeric_limits<int32_t>::min();
    // Each pair is the count given to For and the number of runs expected. The lowest integer is
    // included because a counter decremented before it is tested would overflow there.
    for (const auto& [count, runs] :
         std::vector<std::pair<int, int>>{{3, 3}, {1, 1}, {0, 1}, {-4, 1}, {lowest, 1}}) {
        auto effect = effectOf({command("For", -1, {}, {count}), command("RunOnce", 0), command("Next"),
                                command("Wait", -1, {}, {100000})});
        effect->Start(0, nullptr, 0, nullptr, 0);
        effect->Update(0);
        EXPECT_EQ(particleCount(), runs) << "For " << count;
        // No loop may stay open once the count is used up.
        EXPECT_EQ(effect->m_iForPosition, -1);
        // The manager is shared by all cases. Dropping the effect and updating once clears its
        // particles; otherwise the second case would count 3 + 1 instead of 1.
        effect.reset();
        manager->Update(1.0);
    }
}

// LoopEnd gives up the rest of the frame, so each Update adds exactly one particle. Without a
// LoopStart it still ends its frame, and the script finishes at the next Update.
TEST_F(CfxEffectTest, LoopRepeatsOnceAFrameAndALoneLoopEndEndsTheScript) {
    auto looping = effectOf({command("LoopStart"), command("RunOnce", 0), command("LoopEnd")});
    looping->Start(0, nullptr, 0, nullptr, 0);
    for (int frame = 1; frame <= 5; ++frame) {
        looping->Update(0);
        EXPECT_EQ(particleCount(), frame);
    }
    EXPECT_TRUE(looping->IsRunning());

    auto alone = effectOf({command("LoopEnd"), command("RunOnce", 0)});
    alone->Start(0, nullptr, 0, nullptr, 0);
    alone->Update(0);
    EXPECT_TRUE(alone->IsRunning());
    alone->Update(0);
    EXPECT_FALSE(alone->IsRunning());
    // All five particles are from the looping effect, which is no longer updated. The RunOnce
    // behind the lone LoopEnd was never reached.
    EXPECT_EQ(particleCount(), 5);
}

// The fetched 250 replaces the argument of Wait (0) and then that of ParticlesPerFrame (7). It is
// used up there, so FramesPerParticle keeps its own 3.
TEST_F(CfxEffectTest, FetchedParameterFeedsTheWaitAndTheCommandAfterIt) {
    auto effect = effectOf({command("GetiParam", -1, {}, {5}), command("Wait"),
                            command("ParticlesPerFrame", 0, {}, {7}),
                            command("FramesPerParticle", 0, {}, {3}), command("Wait", -1, {}, {100000})});
    // Index 5 is the last valid one of the six, so the fetch also covers the upper end of the
    // array.
    const int32_t ints[6] = {0, 0, 0, 0, 0, 250};
    effect->Start(0, ints, 6, nullptr, 0);
    effect->Update(0);
    clock.advance(249);
    effect->Update(0);
    EXPECT_EQ(emitterOf(*effect)->m_iParticlesPerEmission, 1) << "still waiting";
    clock.advance(1);
    effect->Update(0);
    EXPECT_EQ(emitterOf(*effect)->m_iParticlesPerEmission, 250);
    EXPECT_EQ(emitterOf(*effect)->m_iEmissionInterval, 3);
}

// The Set commands carry the parameter index in the first float and the value in the second: {2,
// 4} means parameter 2 becomes 4. Integer 2 and float 1 are locked and keep 9 and 2.5, while the
// unlocked integer 3 takes the script's 4.
TEST_F(CfxEffectTest, LockedParametersIgnoreTheScript) {
    auto effect = effectOf({command("SetiParam", -1, {2.0f, 4.0f}), command("SetiParam", -1, {3.0f, 4.0f}),
                            command("SetfParam", -1, {1.0f, 0.5f}), command("GetiParam", -1, {}, {2}),
                            command("ParticlesPerFrame", 0), command("GetiParam", -1, {}, {3}),
                            command("FramesPerParticle", 0), command("GetfParam", -1, {}, {1}),
                            command("MaxLife", 0), command("Wait", -1, {}, {100000})});
    // A loop start whose unused float is not a number is no parameter command.
    effect->m_Commands.insert(effect->m_Commands.begin(),
                              command("LoopStart", -1, {std::numeric_limits<float>::quiet_NaN()}));
    // The locks are set before Start, which is given no parameter arrays here and must not clear
    // them.
    effect->SetIntParam(2, 9);
    effect->SetFloatParam(1, 2.5f);
    effect->Start(0, nullptr, 0, nullptr, 0);
    effect->Update(0);
    EXPECT_EQ(emitterOf(*effect)->m_iParticlesPerEmission, 9);
    EXPECT_EQ(emitterOf(*effect)->m_iEmissionInterval, 4);
    EXPECT_FLOAT_EQ(emitterOf(*effect)->m_fParticleLifetime, 2.5f);
}

// The generator is seeded twice with the same number: once to record the draws, once for the
// effect to consume them. The test therefore fixes the order of the draws as well as the formulas,
// and nothing may draw between the second seeding and the commands.
TEST_F(CfxEffectTest, RandomWaitsAndPlacementsGiveTheHandComputedValues) {
    crtSrand(77);
    // A braced list is evaluated left to right, so u[0] is the first draw. The wait takes the raw
    // sixth number, not a uniform one.
    const float u[5] = {fxUniform(), fxUniform(), fxUniform(), fxUniform(), fxUniform()};
    const int wait = crtRand();
    crtSrand(77);
    auto effect =
        effectOf({command("RandomPoz", 0, {2.0f, 4.0f}), command("RandomPozEx2", 1, {1.0f, 3.0f, 2.0f}),
                  command("WaitRandom", -1, {}, {100, 50})},
                 2);
    effect->Start(0, nullptr, 0, nullptr, 0);
    effect->Update(0);
    // RandomPoz draws the radius first and the angle second. The radius lies between the two
    // floats: a draw of 0.5 gives 2 + 0.5 * 2 = 3.
    const float r0 = 2.0f + u[0] * 2.0f;
    const float a0 = u[1] * kTwoPi;
    const D3DXVECTOR3& p0 = emitterOf(*effect, 0)->m_vPosition;
    EXPECT_NEAR(p0.x, std::sin(a0) * r0, 1e-4f);
    EXPECT_NEAR(p0.y, 0.0f, 1e-6f);
    EXPECT_NEAR(p0.z, std::cos(a0) * r0, 1e-4f);
    // RandomPozEx2 draws the other way round, angle before radius, and then a third number for the
    // vertical speed. Position and horizontal velocity share the angle, so the emitter moves
    // straight outwards at the speed of the third float, 2.
    const float a1 = u[2] * kTwoPi;
    const float r1 = 1.0f + u[3] * 2.0f;
    const FxTestEmitter* e1 = emitterOf(*effect, 1);
    EXPECT_NEAR(e1->m_vVelocity.x, std::sin(a1) * 2.0f, 1e-4f);
    EXPECT_NEAR(e1->m_vVelocity.y, u[4] * 1.5f - 0.5f, 1e-5f);
    EXPECT_NEAR(e1->m_vVelocity.z, std::cos(a1) * 2.0f, 1e-4f);
    EXPECT_NEAR(e1->m_vPosition.x, std::sin(a1) * r1, 1e-4f);
    EXPECT_NEAR(e1->m_vPosition.z, std::cos(a1) * r1, 1e-4f);
    // The wait is 50 plus a random share of 100, computed in floats and then truncated: a draw of
    // 16383 gives 99.998 and so 99.
    EXPECT_EQ(effect->m_iWait, static_cast<int32_t>(100.0f * static_cast<float>(wait) / 32767.0f + 50.0f));

    // RandomPozEx1 also draws angle, then radius, but its vertical speed is a fixed 1, so two
    // draws are enough.
    crtSrand(5);
    const float v[2] = {fxUniform(), fxUniform()};
    crtSrand(5);
    auto first = effectOf({command("RandomPozEx1", 0, {3.0f, 5.0f, 2.0f}), command("Wait", -1, {}, {1000})});
    first->Start(0, nullptr, 0, nullptr, 0);
    first->Update(0);
    const float a = v[0] * kTwoPi;
    EXPECT_NEAR(emitterOf(*first)->m_vVelocity.x, std::sin(a) * 2.0f, 1e-4f);
    EXPECT_FLOAT_EQ(emitterOf(*first)->m_vVelocity.y, 1.0f);
    EXPECT_NEAR(emitterOf(*first)->m_vPosition.z, std::cos(a) * (3.0f + v[1] * 2.0f), 1e-4f);
}

// Size starts from the emitter's current 5 and moves to 20 over the 1000 ms set by Fade. Halfway
// the weight is 0.25, not 0.5, which gives 5 + 15 * 0.25 = 8.75.
TEST_F(CfxEffectTest, SizeEasesOverTheFadeTime) {
    auto effect = effectOf(
        {command("Fade", -1, {}, {1000}), command("Size", 0, {20.0f}), command("Wait", -1, {}, {100000})});
    emitterOf(*effect)->m_fParticleSize = 5.0f;
    effect->Start(0, nullptr, 0, nullptr, 0);
    effect->Update(0);
    EXPECT_FLOAT_EQ(emitterOf(*effect)->m_fParticleSize, 5.0f);
    clock.advance(500);
    effect->Update(0);
    EXPECT_NEAR(emitterOf(*effect)->m_fParticleSize, 5.0f + 15.0f * fxFadeWeight(0.5f), 1e-4f);
    EXPECT_NEAR(fxFadeWeight(0.5f), 0.25f, 1e-6f);
    // The clock is now at 1100 ms, past the end of the fade; the size must stop at 20 and not
    // overshoot.
    clock.advance(600);
    effect->Update(0);
    EXPECT_FLOAT_EQ(emitterOf(*effect)->m_fParticleSize, 20.0f);
}

TEST_F(CfxEffectTest, StartingARunningEffectRestartsItFromTheFirstCommand) {
    auto effect = effectOf({command("RunOnce", 0), command("Wait", -1, {}, {1000}), command("RunOnce", 0),
                            command("Wait", -1, {}, {100000})});
    effect->Start(0, nullptr, 0, nullptr, 0);
    effect->Update(0);
    clock.advance(1000);
    effect->Update(0);
    // While a Wait runs, the command index already points behind it: the second Wait is command 3,
    // so the index is 4. After the restart the script sits in the first Wait, at index 2.
    EXPECT_EQ(effect->m_iCommand, 4);
    EXPECT_EQ(particleCount(), 2);
    effect->Start(0, nullptr, 0, nullptr, 0);
    effect->Update(0);
    EXPECT_EQ(effect->m_iCommand, 2);
    // A restart rewinds the script only. The two particles already emitted stay, and the first
    // RunOnce adds a third.
    EXPECT_EQ(particleCount(), 3);
}

TEST_F(CfxEffectTest, StopReleasesTheEmittersAndKeepsThem) {
    auto effect = effectOf({command("RunOnce", 0), command("Wait", -1, {}, {100000})});
    int destroyed = 0;
    FxTestEmitter* emitter = emitterOf(*effect);
    // The counter tells a released emitter from a deleted one: it must stay 0 through Stop and
    // become 1 when the effect itself goes.
    emitter->m_pDestroyed = &destroyed;
    emitter->m_fParticleLifetime = 0.5f;
    emitter->m_bMove = 1;
    effect->Start(0, nullptr, 0, nullptr, 0);
    effect->Update(0);
    EXPECT_TRUE(emitter->m_bRegistered);
    effect->Stop();
    EXPECT_FALSE(effect->IsRunning());
    // Stopping marks the emitter as dying and ends its emission, but leaves it not self-owned, so
    // the manager only unregisters it when it is empty and the effect's slot stays valid for
    // another Start.
    EXPECT_EQ(emitter->m_bDying, 1);
    EXPECT_EQ(emitter->m_iParticlesPerEmission, 0);
    EXPECT_EQ(emitter->m_bSelfOwned, 0);
    // The bound of 50 frames turns an emitter that never leaves into a failed check instead of an
    // endless loop.
    for (int i = 0; i < 50 && emitter->m_bRegistered; ++i) {
        manager->Update(1.0);
    }
    EXPECT_FALSE(emitter->m_bRegistered) << "gone once its particles ran out";
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(effect->m_aSlots[0].emitter, emitter);
    // A new start registers it again with its loaded emission.
    effect->Start(0, nullptr, 0, nullptr, 0);
    EXPECT_TRUE(emitter->m_bRegistered);
    EXPECT_EQ(emitter->m_iParticlesPerEmission, 1);
    EXPECT_EQ(emitter->m_bDying, 0);
    effect.reset();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(CfxEffectTest, AnchorsFollowTheManagerTheCreatureAndTheTarget) {
    CfxManager owner;
    owner.m_vPosition = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
    auto effect = effectOf(
        {command("Poz", 0, {0.0f, 1.0f, 0.0f}), command("Fix2Target", 1), command("Wait", -1, {}, {100000})},
        2);
    effect->m_pManager = &owner;
    effect->Start(0, nullptr, 0, nullptr, 0);
    effect->Update(0);
    // The Poz offset is added to the manager's position: (1, 2, 3) + (0, 1, 0).
    EXPECT_EQ(emitterOf(*effect, 0)->m_vPosition, D3DXVECTOR3(1.0f, 3.0f, 3.0f));
    EXPECT_FLOAT_EQ(emitterOf(*effect, 0)->m_fGroundHeight, -3.0f);
    EXPECT_EQ(effect->m_vPosition, D3DXVECTOR3(1.0f, 2.0f, 3.0f));

    // With a creature: the world matrix's translation; the target: its position raised by 1.5.
    static FakeModel target;
    // The target is static so that the hook's lambda can use it without a capture.
    target.id = 9;
    target.position = D3DXVECTOR3(4.0f, 0.0f, 4.0f);
    FxGameHooks hooks;
    hooks.creatureById = [](int32_t wanted) -> const FxModelView* { return wanted == 9 ? &target : nullptr; };
    setFxGameHooks(hooks);
    FakeCreature creature;
    FakeModel model;
    model.creature = &creature;
    model.target = 9;
    effect->m_pModel = &model;
    effect->m_pCreature = &creature;
    D3DXMatrixTranslation(&effect->m_mWorld, 10.0f, 0.0f, 5.0f);
    effect->Update(0);
    EXPECT_EQ(emitterOf(*effect, 0)->m_vPosition, D3DXVECTOR3(10.0f, 1.0f, 5.0f));
    EXPECT_EQ(emitterOf(*effect, 1)->m_vPosition, D3DXVECTOR3(4.0f, 1.5f, 4.0f));
    // The hook knows no creature 3 and returns null. The target anchor then falls back to the
    // effect's own place, raised by the same 1.5.
    model.target = 3;
    effect->Update(0);
    EXPECT_EQ(emitterOf(*effect, 1)->m_vPosition, D3DXVECTOR3(10.0f, 1.5f, 5.0f));
    // Without a model the target anchor keeps its last point.
    effect->m_pModel = nullptr;
    effect->Update(0);
    EXPECT_EQ(emitterOf(*effect, 1)->m_vPosition, D3DXVECTOR3(10.0f, 1.5f, 5.0f));
}

// Bone positions are given in model space, not relative to another bone: the tests expect each one
// moved only by the world matrix.
class CfxBoneTest : public CfxEffectTest {
protected:
    void SetUp() override {
        CfxEffectTest::SetUp();
        creature.bones = {{"root", {0.0f, 0.0f, 0.0f}, -1},
                          {"spine", {0.0f, 1.0f, 0.0f}, 0},
                          {"head", {0.0f, 2.0f, 0.0f}, 1},
                          {"hand", {1.0f, 1.0f, 0.0f}, 1},
                          {"foot", {0.0f, -1.0f, 1.0f}, 0}};
        model.creature = &creature;
    }
    // Call this before the first Update. The shift of 10 along x exposes a bone used without the
    // world matrix. Creature and model are fixture members, so they outlive the effect of a test
    // body.
    void attach(CfxEffect& effect) {
        effect.m_pModel = &model;
        effect.m_pCreature = &creature;
        D3DXMatrixTranslation(&effect.m_mWorld, 10.0f, 0.0f, 0.0f);
    }

    FakeCreature creature;
    FakeModel model;
};

// Bone 2 is at (0, 2, 0); the 0.5 of pBone1 raises it to 2.5 and the matrix adds 10 to x. Bone 3
// at (1, 1, 0) becomes the target point (11, 1, 0).
TEST_F(CfxBoneTest, BonesPlaceTheEmitterAndItsTargetInTheWorld) {
    auto effect = effectOf({command("Bone1", 0, {}, {2}), command("pBone1", 0, {0.5f}),
                            command("Bone2", 0, {}, {3}), command("Wait", -1, {}, {100000})});
    attach(*effect);
    effect->Start(0, nullptr, 0, nullptr, 0);
    effect->Update(0);
    EXPECT_EQ(emitterOf(*effect)->m_vPosition, D3DXVECTOR3(10.0f, 2.5f, 0.0f));
    EXPECT_EQ(emitterOf(*effect)->m_vTargetPoint, D3DXVECTOR3(11.0f, 1.0f, 0.0f));
}

TEST_F(CfxBoneTest, BetweenAndBonesFlagsUseTheWorldPlacedBones) {
    auto effect =
        effectOf({command("Bone1", 0, {}, {2}), command("Bone2", 0, {}, {4}), command("Fix2Between", 0),
                  command("Bone1", 1, {}, {2}), command("Bone2", 1, {}, {1}), command("Fix2Bones", 1),
                  command("Wait", -1, {}, {100000})},
                 2);
    attach(*effect);
    emitterOf(*effect, 1)->m_fSpeed = 3.0f;
    effect->Start(0, nullptr, 0, nullptr, 0);
    effect->Update(0);
    // The midpoint of bones 2 and 4: (0, 2, 0) and (0, -1, 1) average to (0, 0.5, 0.5), then x is
    // shifted by 10.
    EXPECT_EQ(emitterOf(*effect, 0)->m_vPosition, D3DXVECTOR3(10.0f, 0.5f, 0.5f));
    // The direction runs from the second bone to the first, (0, 2, 0) - (0, 1, 0), and is scaled
    // by the speed of 3. The world shift cancels out in the difference.
    EXPECT_EQ(emitterOf(*effect, 1)->m_vVelocity, D3DXVECTOR3(0.0f, 3.0f, 0.0f));
    EXPECT_EQ(emitterOf(*effect, 1)->m_vAxisA, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
}

// Bone index -1 asks for a new random bone at each Update. A draw of 0 is turned into 1, so bone 0
// is never picked.
TEST_F(CfxBoneTest, ARandomBoneChangesEveryFrameAndOneBoneSkeletonsAreSkipped) {
    auto effect = effectOf({command("Bone1", 0, {}, {-1}), command("Wait", -1, {}, {100000})});
    attach(*effect);
    effect->Start(0, nullptr, 0, nullptr, 0);
    // Seeded after Start, so that the first recorded draw belongs to the first Update.
    crtSrand(3);
    std::vector<int> expected;
    for (int frame = 0; frame < 6; ++frame) {
        const int index = crtRand() % 5;
        expected.push_back(index == 0 ? 1 : index);
    }
    crtSrand(3);
    std::set<int> seen;
    for (int bone : expected) {
        effect->Update(0);
        const D3DXVECTOR3& p = creature.bones[static_cast<size_t>(bone)].position;
        EXPECT_EQ(emitterOf(*effect)->m_vPosition, D3DXVECTOR3(p.x + 10.0f, p.y, p.z));
        seen.insert(bone);
    }
    // Makes sure that the seed really gives different bones; a run of equal ones would prove
    // nothing about the change per frame.
    EXPECT_GT(seen.size(), 1u);

    // One bone: the random index 0 becomes 1, beyond the skeleton; no bone placement.
    creature.bones.resize(1);
    effect->Update(0);
    EXPECT_EQ(emitterOf(*effect)->m_vPosition, D3DXVECTOR3(10.0f, 0.0f, 0.0f));
    // An empty skeleton must be caught before a draw is reduced modulo the bone count, which would
    // divide by zero.
    creature.bones.clear();
    effect->Update(0);
    EXPECT_EQ(emitterOf(*effect)->m_vPosition, D3DXVECTOR3(10.0f, 0.0f, 0.0f));
}

// The events lie 100 and 300 ms into animation 3. Each wait is checked one millisecond early and
// then on time, at 99 and 100 and at 299 and 300.
TEST_F(CfxBoneTest, WaitForNextKeyWaitsForTheAnimationsEffectEvents) {
    creature.events[3] = {100, 300};
    model.animation = 3;
    auto effect = effectOf({command("Wait4NextKey"), command("RunOnce", 0), command("Wait4NextKey"),
                            command("RunOnce", 0), command("Wait4NextKey"), command("RunOnce", 0),
                            command("Wait", -1, {}, {100000})});
    attach(*effect);
    effect->Start(0, nullptr, 0, nullptr, 0);
    effect->Update(0);
    clock.advance(99);
    effect->Update(0);
    EXPECT_EQ(particleCount(), 0);
    clock.advance(1);
    effect->Update(0);
    EXPECT_EQ(particleCount(), 1);
    clock.advance(199);
    effect->Update(0);
    EXPECT_EQ(particleCount(), 1);
    clock.advance(1);
    effect->Update(0);
    // No third event: the script goes on at once.
    EXPECT_EQ(particleCount(), 3);
}

TEST_F(CfxBoneTest, HideDisablesTheEmittersWhileTheScriptRuns) {
    auto effect = effectOf({command("LoopStart"), command("RunOnce", 0), command("LoopEnd")});
    attach(*effect);
    effect->Start(0, nullptr, 0, nullptr, 0);
    // An argument of 1 hides the effect. The script still runs its frame, so it is not behind when
    // it is shown again.
    effect->Update(1);
    EXPECT_EQ(emitterOf(*effect)->IsEnabled(), 0);
    EXPECT_EQ(effect->m_iCommand, 1) << "back at the loop's start";
    effect->Update(0);
    EXPECT_EQ(emitterOf(*effect)->IsEnabled(), 1);
}

// The cost of a restart is 1 plus the particles held plus those emitted, and the sum is kept per
// frame. The sixth restart would cost 1 + 15000 + 3000 = 18001 and is put off, not dropped.
TEST_F(CfxEffectTest, RestartsBeyondAFramesWorkGoOnInTheNextFrames) {
    // Each restart emits 3,000 particles and costs more the more its emitter holds.
    auto effect = effectOf({command("ParticlesPerFrame", 0, {}, {3000}), command("For", -1, {}, {6}),
                            command("RunOnce", 0), command("Next"), command("Wait", -1, {}, {1000})});
    effect->Start(0, nullptr, 0, nullptr, 0);
    FxTestEmitter* emitter = emitterOf(*effect);
    // Work 1 + 0 + 3000, 1 + 3000 + 3000, ..., 1 + 12000 + 3000: 45,005 after five.
    effect->Update(0);
    EXPECT_EQ(emitter->m_iLiveParticles, 15000);
    EXPECT_EQ(effect->m_iFrameWork, 45005);
    // The index still points at the RunOnce itself, not behind it as with a Wait, so the next
    // frame carries out the postponed restart.
    EXPECT_EQ(effect->m_Commands[static_cast<size_t>(effect->m_iCommand)].id, id("RunOnce"))
        << "waiting for the next frame";
    effect->Update(0);
    EXPECT_EQ(emitter->m_iLiveParticles, 18000) << "the loop ran its six restarts";
    EXPECT_EQ(effect->m_iWait, 1000);
    // The sum starts from zero in each frame: only the sixth restart is counted here.
    EXPECT_EQ(effect->m_iFrameWork, 18001);
}

// A million empty passes may not hold up a frame. The loop counter counts down and each pass costs
// at least one step, while the commands before the loop use some too, so it must still be above
// 1,000,000 less the step limit.
TEST_F(CfxEffectTest, AFrameRunsAtMostTenThousandSteps) {
    auto effect =
        effectOf({command("LoopStart"), command("Off"), command("For", -1, {}, {1000000}), command("Next")});
    effect->Start(0, nullptr, 0, nullptr, 0);
    effect->Update(0);
    EXPECT_TRUE(effect->IsRunning());
    EXPECT_GT(effect->m_iLoopCounter, 1000000 - CFX_STEPS_PER_FRAME);
}
