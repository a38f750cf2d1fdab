// The boid emitter: its script over time, steering by target and drive styles, the position
// generators, the flock's particles, and its FX file with the nested particle emitter.

#include "FxTestSupport.h"
#include "engine/MemFile.h"
#include "fx/FxBoidEmitter.h"
#include "fx/FxFlareEmitter.h"
#include "fx/FxStream.h"
#include "tools/fxwriter/FxBoidFile.h"
#include "tools/fxwriter/FxTypeFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Drives flocks by hand: the tests set the emitter's fields directly, move the manual clock and
// call Tick, UpdateBoid or the manager's passes themselves.
class FxBoidTest : public FxManagerTest {
protected:
    void SetUp() override {
        FxManagerTest::SetUp();
        useEffectTextures();
    }

    // A boid emitter shown by a flare emitter, making nothing by itself.
    FxBoidEmitter* flock() {
        // The boid emitter only moves its boids; what is drawn comes from the flare emitter given
        // to it. With nothing per emission, a Tick runs the script without adding boids until a
        // test asks for them.
        FxBoidEmitter* boids = manager->CreateBoidEmitter(manager->CreateFlareEmitter());
        boids->m_iParticlesPerEmission = 0;
        return boids;
    }

    // A keyword reads either the integer value or the floats a, b and c: Wait takes its time from
    // value, Range its two limits from a and b.
    static FxScriptCommand command(int32_t keyword, int32_t value = 0, float a = 0, float b = 0,
                                   float c = 0) {
        FxScriptCommand result;
        result.keyword = keyword;
        result.value = value;
        result.a = a;
        result.b = b;
        result.c = c;
        return result;
    }

    static float angleBetween(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
        // Rounding can push the cosine of two parallel vectors just past 1, where acos gives NaN,
        // hence the clamp. Both vectors must have a length other than zero.
        return std::acos(
            std::clamp(D3DXVec3Dot(&a, &b) / (D3DXVec3Length(&a) * D3DXVec3Length(&b)), -1.0f, 1.0f));
    }

    // New boids are added at the tail, so this is the one made last. The list must not be empty.
    FxBoid* lastBoid(FxBoidEmitter* boids) { return boids->m_Boids.Tail()->value; }
};

} // namespace

TEST_F(FxBoidTest, TheScriptFadesTheRangesAndWaits) {
    FxBoidEmitter* boids = flock();
    boids->m_fRangeMinimum = 0.0f;
    boids->m_fRangeMaximum = 0.0f;
    boids->m_Script.m_Commands = {command(FX_SCRIPT_FADE, 1000), command(FX_SCRIPT_RANGE, 0, 2.0f, 8.0f),
                                  command(FX_SCRIPT_WAIT, 500), command(FX_SCRIPT_MAX_RANGE, 0, 20.0f)};
    boids->Start();
    const DWORD start = timeGetTime();
    // Start already runs the first steps. The cursor points behind the Wait, at the command that
    // runs when its time is over.
    EXPECT_EQ(boids->m_Script.m_iCursor, 3u);
    // The values are asked for future times without moving the clock, so the whole fade from 0 to
    // 2 and from 0 to 8 is checked while the script still waits.
    for (int ms : {0, 250, 500, 750, 1000}) {
        SCOPED_TRACE(ms);
        const float w = ms >= 1000 ? 1.0f : fxFadeWeight(ms / 1000.0f);
        EXPECT_FLOAT_EQ(boids->m_MinimumRange.value(start + ms), 2.0f * w);
        EXPECT_FLOAT_EQ(boids->m_MaximumRange.value(start + ms), 8.0f * w);
    }
    // One millisecond short of the 500 ms wait, so nothing may move yet; the next millisecond
    // releases the last command.
    clock.advance(499);
    boids->Tick();
    EXPECT_EQ(boids->m_Script.m_iCursor, 3u);
    clock.advance(1);
    boids->Tick();
    EXPECT_EQ(boids->m_Script.m_iCursor, 4u);
    // Only the target is checked. The fade of 1000 ms is still in force, so the value itself is
    // just setting out for 20.
    EXPECT_EQ(boids->m_MaximumRange.target, 20.0f);
}

TEST_F(FxBoidTest, PositionWaitAndUnknownNumbersEndTheTicksSteps) {
    FxBoidEmitter* boids = flock();
    // Three ticks are needed for six commands. Start runs 0 and 1 and ends at Position, the next
    // tick runs 2 and ends at the unknown 99, and the last runs 4 and 5. Other commands run on
    // within the same tick.
    boids->m_Script.m_Commands = {command(FX_SCRIPT_DRIVE_STYLE, 2), command(FX_SCRIPT_POSITION, 0, 1, 2, 3),
                                  command(FX_SCRIPT_KILL_ENABLE, 1), command(99),
                                  command(FX_SCRIPT_G_TARGET, 1),    command(FX_SCRIPT_OFF)};
    boids->Start();
    EXPECT_EQ(boids->m_iDriveStyle, 2);
    EXPECT_EQ(boids->m_Script.m_iCursor, 2u);
    boids->Tick();
    EXPECT_EQ(boids->m_bKillEnable, 1);
    EXPECT_EQ(boids->m_Script.m_iCursor, 4u); // the unknown number was skipped and ended the steps
    boids->Tick();
    EXPECT_EQ(boids->m_bPlayerTarget, 1);
    EXPECT_EQ(boids->m_bEmitting, 0); // Off
    EXPECT_EQ(boids->m_PositionOffset.target, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
}

TEST_F(FxBoidTest, StartAndActionRestartTheScriptWithTheRangesReset) {
    FxBoidEmitter* boids = flock();
    boids->m_fRangeMinimum = 1.0f;
    boids->m_fRangeMaximum = 3.0f;
    boids->m_Script.m_Commands = {command(FX_SCRIPT_MAX_RANGE, 0, 9.0f),
                                  command(FX_SCRIPT_KILL_RANGE, 0, 2.0f), command(FX_SCRIPT_WAIT, 100000),
                                  command(FX_SCRIPT_GEN_STYLE, 3)};
    // Start first sets the ranges from m_fRangeMinimum and m_fRangeMaximum, 1 and 3, and then runs
    // the script, which raises the maximum to 9. No Fade command came before, so 9 holds at once.
    boids->Start();
    EXPECT_EQ(boids->m_MaximumRange.value(timeGetTime()), 9.0f);
    EXPECT_EQ(boids->m_fKillRange, 2.0f);
    // Spoils two values to see how the restart repairs them. The kill range comes back to 2
    // because the script sets it again. Generator parameter 5 goes to 0 through the reset, as no
    // command here touches it.
    boids->m_fKillRange = 7.0f;
    boids->m_aGeneratorParameters[5].set(4.0f);
    boids->Action(1);
    EXPECT_EQ(boids->m_Script.m_iCursor, 3u);
    EXPECT_EQ(boids->m_fKillRange, 2.0f);
    EXPECT_EQ(boids->m_aGeneratorParameters[5].value(timeGetTime()), 0.0f);
    EXPECT_EQ(boids->m_MinimumRange.value(timeGetTime()), 1.0f);
    // The restart only asks the manager to clear the particle emitter. The particles go at the
    // manager's next update, so a test that makes boids right after Start and then updates has to
    // let that clear pass first.
    EXPECT_EQ(manager->m_pClearTarget, boids->m_pParticleEmitter);
    boids->stop();
    // Stopping puts the maximum back from the script's 9 to the emitter's own 3.
    EXPECT_EQ(boids->m_MaximumRange.value(timeGetTime()), 3.0f);
    EXPECT_EQ(boids->m_pParticleEmitter->m_bEmitting, 0);
}

TEST_F(FxBoidTest, BoidsAreBornAroundTheEmitterWithTheirParticle) {
    FxBoidEmitter* boids = flock();
    boids->m_fRangeMinimum = 2.0f;
    boids->m_fRangeMaximum = 4.0f;
    boids->Start();
    boids->setPosition(10.0f, 0.0f, 0.0f);
    // With the generator off, a boid's birthplace follows from the two ranges alone.
    boids->m_bGeneratorOn = 0;
    boids->m_iParticlesPerEmission = 3;
    boids->Tick();
    EXPECT_EQ(boids->BoidCount(), 3);
    EXPECT_EQ(boids->m_iLiveParticles, 3);
    // Each boid takes one particle from the flare emitter, so both emitters count three.
    EXPECT_EQ(boids->m_pParticleEmitter->m_iLiveParticles, 3);
    for (auto* node = boids->m_Boids.Head(); node != nullptr; node = node->next) {
        const FxBoid* boid = node->value;
        ASSERT_NE(boid->particle, nullptr);
        // The particle points back at the boid's own particle field. Through this link the field
        // becomes null when the particle dies, so a boid must not move in memory while its
        // particle lives.
        EXPECT_EQ(*boid->particle->m_ppBackReference, boid->particle);
        // The minimum range is the horizontal distance from the emitter, here exactly 2, and the
        // maximum range bounds the height, here 4 up or down.
        EXPECT_NEAR(std::hypot(boid->position.x - 10.0f, boid->position.z), 2.0f, 1e-5f);
        EXPECT_LE(std::fabs(boid->position.y), 4.0f);
        EXPECT_EQ(boid->emitter, boids);
    }
    // The drawing pass puts each particle on its boid.
    manager->Render();
    const FxBoid* first = boids->m_Boids.Head()->value;
    EXPECT_EQ(first->particle->m_vPosition, first->position);
}

TEST_F(FxBoidTest, DeadParticlesTakeTheirBoidsAtTheNextDrawingPass) {
    FxBoidEmitter* boids = flock();
    boids->Start();
    manager->Update(1.0); // the restart's clear of the particle emitter
    boids->m_bGeneratorOn = 0;
    // With target style 1 a boid follows the one born before it, so the second boid's leader is
    // the first.
    boids->m_iTargetStyle = 1;
    boids->m_iParticlesPerEmission = 3;
    boids->Tick();
    FxBoid* leader = boids->m_Boids.Head()->value;
    FxBoid* follower = boids->m_Boids.Head()->next->value;
    ASSERT_EQ(follower->leader, leader);
    leader->particle->m_fLife = 0.0f;
    boids->m_iParticlesPerEmission = 0;
    // The particle dies here and the boid's pointer to it becomes null, but the boid stays in the
    // list. Between the update and the next drawing pass, code must expect boids without a
    // particle.
    manager->Update(1.0);
    EXPECT_EQ(leader->particle, nullptr);
    EXPECT_EQ(boids->BoidCount(), 3);
    // The drawing pass removes boids that have lost their particle and clears the leader of those
    // that followed them. The local pointer leader is not to be used after this.
    manager->Render();
    EXPECT_EQ(boids->BoidCount(), 2);
    EXPECT_EQ(boids->m_iLiveParticles, 2);
    EXPECT_EQ(follower->leader, nullptr);
    // Clean clears the particle emitter's particles; their boids go at the next drawing pass.
    boids->m_Script.m_Commands = {command(FX_SCRIPT_CLEAN)};
    // Points the cursor at the new script without a Start, which would ask for a clear of its own
    // and hide what Clean does.
    boids->m_Script.m_iCursor = 0;
    boids->Tick();
    manager->Update(1.0);
    manager->Render();
    EXPECT_EQ(boids->BoidCount(), 0);
    EXPECT_EQ(boids->m_iLiveParticles, 0);
    EXPECT_EQ(boids->m_pParticleEmitter->m_iLiveParticles, 0);
}

TEST_F(FxBoidTest, TargetStyleZeroPointsAtTheTargetKeepingTheSpeed) {
    FxBoidEmitter* boids = flock();
    boids->Start();
    boids->m_bGeneratorOn = 0;
    boids->m_iTargetStyle = 0;
    const D3DXVECTOR3 target(0.0f, 0.0f, 10.0f);
    boids->SetTarget(&target, 0);
    // The last argument is the boid's target style. The velocity (3, 4, 0) has length 5, and the
    // target lies straight along z, so the boid should leave with (0, 0, 5).
    boids->createBoid(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(3.0f, 4.0f, 0.0f), 0);
    const FxBoid* boid = lastBoid(boids);
    EXPECT_NEAR(boid->velocity.z, 5.0f, 1e-5f);
    EXPECT_NEAR(boid->velocity.x, 0.0f, 1e-5f);
    // At the target there is no direction: the velocity stays.
    boids->createBoid(target, D3DXVECTOR3(3.0f, 4.0f, 0.0f), 0);
    EXPECT_EQ(lastBoid(boids)->velocity, D3DXVECTOR3(3.0f, 4.0f, 0.0f));
    // A null target switches targeting off, whatever style is passed with it.
    boids->SetTarget(nullptr, 2);
    EXPECT_EQ(boids->m_bTargetOn, 0);
}

TEST_F(FxBoidTest, TargetStyleOneFollowsTheBoidBornBefore) {
    FxBoidEmitter* boids = flock();
    boids->Start();
    boids->m_bGeneratorOn = 0;
    // The first boid has nobody to follow, so it gets no leader and falls back to style 0.
    boids->createBoid(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(1.0f, 0.0f, 0.0f), 1);
    const FxBoid* first = lastBoid(boids);
    EXPECT_EQ(first->leader, nullptr);
    EXPECT_EQ(first->targetStyle, 0);
    // The leader still stands at the origin, 4 units ahead along z. The new boid keeps its speed
    // of 2 and is turned that way, giving (0, 0, 2).
    boids->createBoid(D3DXVECTOR3(0.0f, 0.0f, -4.0f), D3DXVECTOR3(2.0f, 0.0f, 0.0f), 1);
    const FxBoid* second = lastBoid(boids);
    EXPECT_EQ(second->leader, first);
    EXPECT_NEAR(second->velocity.z, 2.0f, 1e-5f);
}

TEST_F(FxBoidTest, DriveStylesTurnByTheirAngle) {
    struct Drive {
        int style;
        float expected; // the turn towards the target, as a share of the angle between them
    };
    // The -1 for style 0 is only a placeholder: that style is checked against a limit and not
    // against a share of the angle.
    for (const Drive& drive : {Drive{0, -1.0f}, Drive{1, 0.1f}, Drive{2, 0.0f}}) {
        SCOPED_TRACE(drive.style);
        FxBoidEmitter* boids = flock();
        boids->Start();
        boids->m_bGeneratorOn = 0;
        boids->m_iDriveStyle = drive.style;
        // With a time step of 0 the boid does not move, so the angle to the target stays exactly a
        // right angle during the update.
        boids->m_fTimeStep = 0.0f;
        const D3DXVECTOR3 target(10.0f, 0.0f, 0.0f);
        boids->SetTarget(&target, 0);
        // Style 2 leaves the velocity as given. The boid starts along z, at right angles to the
        // target on the x axis.
        boids->createBoid(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 0.0f, 2.0f), 2);
        FxBoid* boid = lastBoid(boids);
        const D3DXVECTOR3 before = boid->velocity;
        boids->UpdateBoid(boid);
        const float turned = angleBetween(before, boid->velocity);
        // Steering turns the velocity but must keep its length of 2.
        EXPECT_NEAR(D3DXVec3Length(&boid->velocity), 2.0f, 1e-5f);
        if (drive.style == 0) {
            // Style 0 turns by at most the turn angle, 0.1 by default.
            EXPECT_LE(turned, 0.1f + 1e-5f);
        } else {
            // Style 1 turns by a tenth of the angle that is left: 0.1 of a right angle is about
            // 0.157. Style 2 does not turn at all.
            EXPECT_NEAR(turned, drive.expected * std::numbers::pi_v<float> / 2.0f, 1e-5f);
        }
        // Towards the target, not away.
        EXPECT_GE(boid->velocity.x, 0.0f);
        manager->RemoveEmitter(boids);
    }
}

TEST_F(FxBoidTest, TheAccelerationsLengthIsASpeedFactorATick) {
    FxBoidEmitter* boids = flock();
    boids->Start();
    boids->m_bGeneratorOn = 0;
    boids->m_iDriveStyle = 2;
    const D3DXVECTOR3 target(0.0f, 0.0f, 100.0f);
    boids->SetTarget(&target, 0);
    boids->createBoid(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 0.0f, 1.0f), 2);
    FxBoid* boid = lastBoid(boids);
    // Only the length of this vector counts, not its direction: it points along y, yet the speed
    // along z is what changes. A length of 1 keeps the speed.
    boids->m_vAcceleration = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    boids->UpdateBoid(boid);
    EXPECT_FLOAT_EQ(boid->velocity.z, 1.0f);
    boids->m_vAcceleration = D3DXVECTOR3(0.0f, 1.1f, 0.0f);
    boids->UpdateBoid(boid);
    boids->UpdateBoid(boid);
    // Two updates with a length of 1.1 multiply the speed twice: 1, then 1.1, then 1.21.
    EXPECT_FLOAT_EQ(boid->velocity.z, 1.1f * 1.1f);
    // The boid moves first and speeds up afterwards. Three steps of 0.1 use the speeds 1, 1 and
    // 1.1 and end at 0.31; speeding up first would end at 0.331.
    EXPECT_FLOAT_EQ(boid->position.z, 0.1f * (1.0f + 1.0f + 1.1f));
}

TEST_F(FxBoidTest, TheKillRangeKillsTheParticle) {
    FxBoidEmitter* boids = flock();
    boids->Start();
    boids->m_bGeneratorOn = 0;
    const D3DXVECTOR3 target(0.0f, 0.0f, 1.0f);
    boids->SetTarget(&target, 0);
    boids->m_fKillRange = 2.0f;
    // The boid is born 1 unit from the target and so already inside the kill range of 2. Only the
    // enable flag decides whether that matters.
    boids->createBoid(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 0.0f, 1.0f), 2);
    FxBoid* boid = lastBoid(boids);
    boids->UpdateBoid(boid);
    EXPECT_EQ(boid->particle->m_bKill, 0);
    boids->m_bKillEnable = 1;
    boids->UpdateBoid(boid);
    // The update only marks the particle. It is the manager's next update that removes it and
    // clears the boid's pointer.
    EXPECT_EQ(boid->particle->m_bKill, 1);
    manager->Update(1.0);
    EXPECT_EQ(boid->particle, nullptr);
    EXPECT_EQ(boids->m_pParticleEmitter->m_iLiveParticles, 0);
}

TEST_F(FxBoidTest, TheOrbitEasesInOverTheFadeTime) {
    FxBoidEmitter* boids = flock();
    boids->Start();
    boids->setPosition(5.0f, 1.0f, 5.0f);
    boids->m_bGeneratorOn = 1;
    boids->m_iGeneratorStyle = 0;
    boids->m_MinimumRange.set(1.0f);
    // Parameter 0 is the angular speed in radians a millisecond, 1 the spread of the radius, 3 the
    // height's speed relative to the orbit, and 4 the height's amplitude. The minimum range is
    // added to the radius, so it runs from 1 to 4 here.
    boids->m_aGeneratorParameters[0].set(0.002f);
    boids->m_aGeneratorParameters[1].set(3.0f);
    boids->m_aGeneratorParameters[3].set(2.0f);
    boids->m_aGeneratorParameters[4].set(0.5f);
    boids->createBoid(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f), 2);
    FxBoid* boid = lastBoid(boids);
    // Works out the orbit again from the boid's own random numbers and its age. The results are
    // compared exactly, so the order of the float operations has to match the generator's. After
    // 300 ms the phase is 0.6.
    auto orbit = [&](DWORD now) {
        const float* r = boid->random;
        const float phase = static_cast<float>(now - boid->birthTime) * 0.002f;
        const float radius = 3.0f * r[1] + 1.0f;
        const float angle = r[2] * 2.0f * std::numbers::pi_v<float> + phase;
        const float height = 0.5f * std::sin(r[3] * 2.0f * std::numbers::pi_v<float> + 2.0f * phase);
        return D3DXVECTOR3(5.0f + std::sin(angle) * radius, 1.0f + height, 5.0f + std::cos(angle) * radius);
    };
    EXPECT_EQ(boid->position, orbit(timeGetTime()));
    // Without a fade time the boid is on the orbit at every tick.
    clock.advance(300);
    boids->UpdateBoid(boid);
    EXPECT_EQ(boid->position, orbit(timeGetTime()));
    // With one it eases there from where it is.
    boids->m_iFadeTime = 1000;
    // The easing counts from this moment, not from the boid's birth.
    boids->m_dwGeneratorStart = timeGetTime();
    boid->position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    clock.advance(500);
    boids->UpdateBoid(boid);
    const D3DXVECTOR3 goal = orbit(timeGetTime());
    // Half the fade time has gone by and the weight there is 0.25, not 0.5. Starting from the
    // origin, the boid has covered a quarter of the way to the place the orbit has reached by now.
    EXPECT_NEAR(boid->position.x, 0.25f * goal.x, 1e-4f);
    EXPECT_NEAR(boid->position.z, 0.25f * goal.z, 1e-4f);
    // 500 + 600 ms is past the fade time of 1000, so the boid must be exactly on the orbit again.
    clock.advance(600);
    boids->UpdateBoid(boid);
    EXPECT_EQ(boid->position, orbit(timeGetTime()));
}

TEST_F(FxBoidTest, GroundRingAndCircleGenerators) {
    FxBoidEmitter* boids = flock();
    boids->Start();
    boids->setPosition(5.0f, 1.0f, 5.0f);
    boids->m_fGroundHeight = -2.0f;
    boids->m_bGeneratorOn = 1;
    boids->m_MinimumRange.set(2.0f);
    boids->m_MaximumRange.set(4.0f);
    boids->m_iGeneratorStyle = 1;
    // The radius is random, so several boids are made to test both limits. The height is the
    // ground's, not the emitter's.
    for (int i = 0; i < 10; ++i) {
        boids->createBoid(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f), 2);
        const FxBoid* boid = lastBoid(boids);
        const float radius = std::hypot(boid->position.x - 5.0f, boid->position.z - 5.0f);
        EXPECT_GE(radius, 2.0f - 1e-5f);
        EXPECT_LE(radius, 4.0f + 1e-5f);
        EXPECT_EQ(boid->position.y, -2.0f);
    }
    boids->m_iGeneratorStyle = 2;
    boids->createBoid(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(1.0f, 0.0f, 0.0f), 2);
    FxBoid* boid = lastBoid(boids);
    // The circle puts the boid exactly at the maximum range. It also clears the velocity passed
    // in, so the boid stands still until something gives it one.
    EXPECT_NEAR(std::hypot(boid->position.x - 5.0f, boid->position.z - 5.0f), 4.0f, 1e-5f);
    EXPECT_EQ(boid->position.y, 3.0f);
    EXPECT_EQ(boid->velocity, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    // Only at birth: later the boid moves by its velocity.
    boid->velocity = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 before = boid->position;
    boids->UpdateBoid(boid);
    // One update moves the boid by its velocity of 1 times the time step of 0.1. If the generator
    // still ran, it would put the boid back on the circle.
    EXPECT_FLOAT_EQ(boid->position.x, before.x + 0.1f);
}

TEST_F(FxBoidTest, ThePictureGeneratorPlacesBoidsOnItsDots) {
    // The picture is read by row and column, so a row shorter than the column count would be read
    // past its end.
    for (const char* row : g_apFxBoidPicture) {
        ASSERT_EQ(std::strlen(row), static_cast<size_t>(FX_BOID_PICTURE_COLUMNS));
    }
    FxBoidEmitter* boids = flock();
    boids->Start();
    boids->setPosition(1.0f, 2.0f, 3.0f);
    boids->m_bGeneratorOn = 1;
    boids->m_iGeneratorStyle = 3;
    // Turns a position back into a row and column. Dots are 0.1 apart; columns run along x from
    // the emitter, rows run downwards from 3 above it, and the picture stands 2 further along z.
    auto onADot = [&](const FxBoid* boid) {
        const float columnAt = (boid->position.x - 1.0f) / 0.1f;
        const float rowAt = (2.0f + 3.0f - boid->position.y) / 0.1f;
        // The jitter of -0.05 to 0 moves a dot by at most half a step.
        const int column = static_cast<int>(std::lround(columnAt + 0.25f));
        const int row = static_cast<int>(std::lround(rowAt + 0.25f));
        // For column 7 the jitter puts columnAt between 6.5 and 7. The 0.25 added above makes that
        // 6.75 to 7.25, which still rounds to 7.
        EXPECT_NEAR(columnAt, column, 0.51f);
        EXPECT_NEAR(boid->position.z, 5.0f, 1e-5f);
        return row >= 0 && row < FX_BOID_PICTURE_ROWS && column >= 0 && column < FX_BOID_PICTURE_COLUMNS &&
               g_apFxBoidPicture[row][column] == '*';
    };
    // The dot is picked at random, so many boids are made to cover a fair part of the picture.
    for (int i = 0; i < 60; ++i) {
        boids->createBoid(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f), 2);
        EXPECT_TRUE(onADot(lastBoid(boids))) << i;
    }
    // r0 = r1 = 1 name the picture's last row and column.
    FxBoid corner;
    // Built by hand and without a particle, so that its random numbers can be chosen. It has to
    // count as just born, because the picture places boids only at birth.
    corner.justBorn = 1;
    for (float& u : corner.random) {
        u = 1.0f;
    }
    // A random number of exactly 1 must still give an index inside the picture and not one past
    // its end.
    EXPECT_EQ(boids->generatePosition(&corner), 0);
    EXPECT_TRUE(onADot(&corner));
    // The last dot of the last row.
    EXPECT_NEAR(corner.position.x, 1.0f + 4.0f, 0.051f);
    EXPECT_NEAR(corner.position.y, 5.0f - 0.4f, 0.051f);
}

TEST_F(FxBoidTest, ABoidFileWithItsParticleEmitterSavesBackTheSameBytes) {
    FxBoidSettings settings;
    settings.targetOn = 1;
    settings.targetStyle = 1;
    settings.driveStyle = 0;
    settings.generatorStyle = 3;
    settings.turnTarget = 0.3f;
    settings.script = {
        {"Fade", 500}, {"Range", 0, 1.0f, 4.0f}, {"GenParam", 2, 0.5f}, {"Position", 0, 1, 2, 3}};
    const FxFileDesc flare = fxFlareFile();
    const std::vector<uint8_t> bytes = encodeFxFile(fxBoidFile(settings, &flare));
    CMemFile in;
    in.Attach(const_cast<uint8_t*>(bytes.data()), static_cast<int>(bytes.size()), false);
    auto* boids = dynamic_cast<FxBoidEmitter*>(manager->CreateByType(in));
    ASSERT_NE(boids, nullptr);
    // Nothing may be left over: the nested emitter and the script both have to be read to their
    // last byte, or what follows them would be read from the wrong place.
    EXPECT_EQ(in.GetRemaining(), 0);
    ASSERT_NE(boids->m_pParticleEmitter, nullptr);
    EXPECT_EQ(boids->m_pParticleEmitter->m_iTypeId, 2);
    // The nested emitter must come out ready to make particles, with its start function set and
    // not only its data read.
    EXPECT_EQ(boids->m_pParticleEmitter->m_pfnParticleInit != nullptr, true);
    EXPECT_EQ(boids->m_Script.m_Commands.size(), 4u);
    EXPECT_EQ(boids->m_Script.m_Commands[2].value, 2);
    EXPECT_EQ(boids->m_iGeneratorStyle, 3);
    EXPECT_EQ(boids->m_TurnAngle.target, 0.3f);
    CMemFile out;
    FxMemStream stream(out);
    boids->SaveToStream(stream);
    // The particle emitter was taken with its settings as attached: nothing per emission, no motion.
    FxFileDesc attached = flare;
    attached.base.move = 0;
    attached.base.accelerate = 0;
    attached.base.reserved2 = 0;
    // Compares the saved bytes with a file encoded from the same settings, so a field that is read
    // but not written back, or written in another order, shows up here.
    EXPECT_EQ(std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetSize()),
              encodeFxFile(fxBoidFile(settings, &attached)));
    // A boid file without a particle emitter gives a flock without one: emission makes nothing.
    const std::vector<uint8_t> bare = encodeFxFile(fxBoidFile(settings, nullptr));
    CMemFile alone;
    alone.Attach(const_cast<uint8_t*>(bare.data()), static_cast<int>(bare.size()), false);
    auto* empty = dynamic_cast<FxBoidEmitter*>(manager->CreateByType(alone));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->m_pParticleEmitter, nullptr);
    // The flock must check for its particle emitter before it makes a boid, as a boid without a
    // particle would have nothing to show it.
    empty->EmitParticle();
    EXPECT_EQ(empty->BoidCount(), 0);
    EXPECT_EQ(empty->m_iLiveParticles, 0);
}

TEST_F(FxBoidTest, ACommandCountBeyondTheFileIsRefused) {
    // The file holds one command. The counts tried are negative, one more than is there, and far
    // beyond the file's size.
    for (int32_t count : {-1, 2, 1000000}) {
        SCOPED_TRACE(count);
        FxBoidSettings settings;
        settings.script = {{"Wait", 5}};
        FxFileDesc file = fxBoidFile(settings, nullptr);
        // The count sits after ten words and the 16-byte turn angle.
        file.typePart[56] = static_cast<uint8_t>(count);
        // The count is stored low byte first: 1000000 becomes 40 42 0F 00.
        file.typePart[57] = static_cast<uint8_t>(count >> 8);
        file.typePart[58] = static_cast<uint8_t>(count >> 16);
        file.typePart[59] = static_cast<uint8_t>(count >> 24);
        const std::vector<uint8_t> bytes = encodeFxFile(file);
        FxBoidEmitter* boids = nullptr;
        const std::string log = capturedLog([&] {
            CMemFile in;
            in.Attach(const_cast<uint8_t*>(bytes.data()), static_cast<int>(bytes.size()), false);
            boids = dynamic_cast<FxBoidEmitter*>(manager->CreateByType(in));
        });
        // A bad count does not refuse the whole emitter. It is still made, but with an empty
        // script and a message in the log.
        ASSERT_NE(boids, nullptr);
        EXPECT_TRUE(boids->m_Script.m_Commands.empty());
        EXPECT_NE(log.find("script commands but"), std::string::npos) << log;
    }
}

TEST_F(FxBoidTest, BoidsNestedDeeperThanFourAreRefused) {
    // Boid emitters one inside the other as particle emitters, a flare at the bottom.
    auto nested = [](int levels) {
        FxFileDesc file = fxFlareFile();
        // Wraps from the inside out: each pass makes the file so far the particle emitter of a new
        // boid file. nested(4) is four boid layers around the flare.
        for (int i = 0; i < levels; ++i) {
            file = fxBoidFile(FxBoidSettings{}, &file);
        }
        return encodeFxFile(file);
    };
    auto depth = [](FxEmitter* emitter) {
        int levels = 0;
        // Stops at the first emitter that is no boid emitter, which is the flare, or at null where
        // there is none.
        while (auto* boids = dynamic_cast<FxBoidEmitter*>(emitter)) {
            ++levels;
            emitter = boids->m_pParticleEmitter;
        }
        return levels;
    };
    const std::vector<uint8_t> four = nested(4);
    CMemFile in;
    in.Attach(const_cast<uint8_t*>(four.data()), static_cast<int>(four.size()), false);
    FxEmitter* fine = manager->CreateByType(in);
    EXPECT_EQ(depth(fine), 4);
    const std::vector<uint8_t> five = nested(5);
    FxEmitter* deep = nullptr;
    const std::string log = capturedLog([&] {
        CMemFile again;
        again.Attach(const_cast<uint8_t*>(five.data()), static_cast<int>(five.size()), false);
        deep = manager->CreateByType(again);
    });
    ASSERT_NE(deep, nullptr);
    // The fifth boid emitter is still made, so the depth is 5. What is refused is its content, and
    // with it the flare at the bottom.
    EXPECT_EQ(depth(deep), 5);
    EXPECT_NE(log.find("nested deeper than 4"), std::string::npos) << log;
    // The fifth has no particle emitter: its type part was not read.
    FxEmitter* fifth = deep;
    // Four steps from the outermost emitter lead to the fifth, the one that was left empty.
    for (int i = 0; i < 4; ++i) {
        fifth = static_cast<FxBoidEmitter*>(fifth)->m_pParticleEmitter;
    }
    EXPECT_EQ(static_cast<FxBoidEmitter*>(fifth)->m_pParticleEmitter, nullptr);
}

TEST_F(FxBoidTest, RemovingTheFlockHandsItsParticleEmitterBack) {
    FxBoidEmitter* boids = flock();
    FxEmitter* particles = boids->m_pParticleEmitter;
    // While it is attached, the particle emitter belongs to the flock and does not own itself.
    EXPECT_EQ(particles->m_bSelfOwned, 0);
    boids->Start();
    boids->m_iParticlesPerEmission = 2;
    boids->Tick();
    // Counts both the flock and its particle emitter.
    const int before = g_iFxEmitterCount;
    manager->RemoveEmitter(boids);
    // Only the flock is gone at once. Its particle emitter is marked as dying and owns itself
    // again, so its particles can finish and the manager can still free it.
    EXPECT_EQ(g_iFxEmitterCount, before - 1);
    EXPECT_EQ(particles->m_bDying, 1);
    EXPECT_EQ(particles->m_bSelfOwned, 1);
    manager->ReleaseAllEmitters();
    // The release frees the emitter that was handed back. If ownership had not been returned, it
    // would be left over here or freed twice.
    EXPECT_EQ(g_iFxEmitterCount, before - 2);
}

TEST_F(FxBoidTest, TheFactoryMakesAFlockWithoutScript) {
    FxFileDesc file;
    file.base.typeId = 22;
    // A flock may be made without a particle emitter.
    auto* boids = dynamic_cast<FxBoidEmitter*>(manager->CreateBoidEmitter(nullptr));
    ASSERT_NE(boids, nullptr);
    EXPECT_EQ(boids->m_iTypeId, 22);
    EXPECT_TRUE(inactive(boids));
    EXPECT_TRUE(boids->m_Script.m_Commands.empty());
    // The defaults that other tests lean on: target style 2 keeps a velocity as given, and the
    // turn angle of 0.1 is the limit and the share checked for the drive styles.
    EXPECT_EQ(boids->m_iTargetStyle, 2);
    EXPECT_EQ(boids->m_iDriveStyle, 1);
    EXPECT_EQ(boids->m_TurnAngle.target, 0.1f);
}
