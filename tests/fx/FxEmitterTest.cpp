// The emitter base: the tick's emission table, restarts, the half-rate detail, the emission frame,
// spawn points on the path and between positions, direction angles and force points.

#include "FxTestSupport.h"

#include <cmath>
#include <limits>

namespace {

// Drives emitters through the manager and a hand-moved clock, or directly where no tick is needed,
// and compares their fields with worked numbers. Emission flows from Tick or Restart through
// EmitParticle to AddParticle, which either takes a particle, fills it from the emitter and lists
// it, or deletes it. Tests that need a running emitter call Start first. Random picks are checked
// by seeding the generator, drawing the expected numbers, then seeding it again before the call.
// Several tests set process-wide switches such as g_bFxHalfRate and g_bFxSorting.
class FxEmitterTest : public FxManagerTest {};

// One row of the emission table. The tick count is an upper bound, because the loop below stops
// calling Tick once the emitter has stopped emitting.
struct TickCase {
    int perEmission;
    int interval;
    int ticks;
    int particles;
    int emittingAfter;
};

// Emission falls on tick 0 and then on each multiple of the interval's size, so the last row with
// -2 emits on ticks 0, 2 and 4 and makes 3 particles. Zero means a single emission.
const TickCase kTicks[] = {
    {2, 1, 3, 6, 1},  // every tick
    {2, 3, 7, 6, 1},  // ticks 0, 3 and 6
    {3, 0, 4, 3, 0},  // once, then no more emitting
    {0, 1, 5, 0, 1},  // nothing to make
    {0, 0, 2, 0, 0},  // nothing, and a one-shot
    {1, -2, 5, 3, 1}, // a negative interval counts as its size
};

} // namespace

TEST_F(FxEmitterTest, TickEmitsByPerEmissionAndInterval) {
    for (const TickCase& c : kTicks) {
        SCOPED_TRACE(testing::Message() << c.perEmission << "/" << c.interval << "/" << c.ticks);
        FxTestEmitter* emitter = newEmitter();
        emitter->Start();
        emitter->m_iParticlesPerEmission = c.perEmission;
        emitter->m_iEmissionInterval = c.interval;
        for (int i = 0; i < c.ticks; ++i) {
            // The row {3, 0, 4} relies on this check: its first Tick emits 3 and clears the flag,
            // and the other three rounds do nothing.
            if (emitter->m_bEmitting) {
                emitter->Tick();
            }
        }
        EXPECT_EQ(emitter->m_iLiveParticles, c.particles);
        EXPECT_EQ(emitter->m_bEmitting, c.emittingAfter);
        // Each row works on its own emitter, so tick counters and live particles do not carry over
        // to the next.
        manager->RemoveEmitter(emitter);
    }
}

// Age is counted in ticks, not milliseconds: the clock moves 40 ms, yet two ticks are expected to
// give 0.2, which is 0.1 a tick. Only the last tick time comes from the clock.
TEST_F(FxEmitterTest, TickCountsAgeTimeAndTicks) {
    FxTestEmitter* emitter = newEmitter();
    emitter->Start();
    clock.advance(40);
    emitter->Tick();
    emitter->Tick();
    EXPECT_FLOAT_EQ(emitter->m_fAge, 0.2f);
    EXPECT_EQ(emitter->m_iTickCounter, 2);
    EXPECT_EQ(emitter->m_dwLastTickTime, timeGetTime());
}

// With a count of 4, the first particle lowers it to 3 and the second to 2. Two particles made is
// then no longer below the count, so the batch ends at 2. A loop that read the count once would
// make 4.
TEST_F(FxEmitterTest, PerEmissionIsReadAgainAfterEveryParticle) {
    // A type that lowers the count while it emits stops the batch early.
    struct Shrinking : FxTestEmitter {
        using FxTestEmitter::FxTestEmitter;
        void EmitParticle() override {
            FxTestEmitter::EmitParticle();
            --m_iParticlesPerEmission;
        }
    };
    // Created by hand because newEmitter gives the plain test class; RegisterEmitter then puts it
    // under the manager.
    auto* emitter = new Shrinking(manager.get());
    manager->RegisterEmitter(emitter);
    emitter->Start();
    emitter->m_iParticlesPerEmission = 4;
    emitter->Tick();
    EXPECT_EQ(emitter->m_iLiveParticles, 2);
}

// Compares calls to EmitParticle with live particles, so a batch that ran on past the limit and
// had its particles refused would fail even though the live count looked right.
TEST_F(FxEmitterTest, AnEmissionStopsWhenTheEmitterIsFull) {
    struct Counting : FxTestEmitter {
        using FxTestEmitter::FxTestEmitter;
        void EmitParticle() override {
            // Counted before the base call, so an attempt shows up whether or not its particle is
            // accepted.
            ++emitted;
            FxTestEmitter::EmitParticle();
        }
        int emitted = 0;
    };
    struct LimitCase {
        int32_t perEmission;
        int32_t limit;
        int32_t live;
    };
    // A limit of 0 leaves just the shared cap kFxMaxLiveParticles, which must end the batch of the
    // first row long before its count does. In the third row the emitter's limit lies above the
    // cap and the request of 1000 ends the batch. A negative count makes nothing.
    const LimitCase cases[] = {{std::numeric_limits<int32_t>::max(), 0, kFxMaxLiveParticles},
                               {1000, 200, 200},
                               {1000, kFxMaxLiveParticles + 5, 1000},
                               {-5, 0, 0}};
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.perEmission << "/" << c.limit);
        auto* emitter = new Counting(manager.get());
        manager->RegisterEmitter(emitter);
        emitter->Start();
        emitter->m_iParticlesPerEmission = c.perEmission;
        emitter->m_iParticleLimit = c.limit;
        emitter->Tick();
        EXPECT_EQ(emitter->m_iLiveParticles, c.live);
        EXPECT_EQ(emitter->emitted, c.live) << "no particle made only to be refused";
        // Picks the first row alone: the negative row has nothing live, and the other two have a
        // limit of their own.
        if (c.limit == 0 && c.live > 0) {
            // Full: further ticks make nothing, however many particles an emission asks for.
            emitter->Tick();
            EXPECT_EQ(emitter->emitted, c.live);
            EXPECT_EQ(emitter->ParticleRoom(), 0);
        }
        manager->RemoveEmitter(emitter);
    }
}

// Restart zeroes the tick counter and runs one tick, so the 5 set here becomes 1 and not 6. With
// no particle to wait for, the emitter ends up inactive at once.
TEST_F(FxEmitterTest, RestartWithNothingToMakeStillCountsATick) {
    FxTestEmitter* emitter = newEmitter();
    emitter->m_iParticlesPerEmission = 0;
    emitter->m_iTickCounter = 5;
    emitter->Restart();
    EXPECT_EQ(emitter->m_iTickCounter, 1);
    EXPECT_EQ(emitter->m_iLiveParticles, 0);
    EXPECT_EQ(emitter->m_bEmitting, 0);
    EXPECT_TRUE(inactive(emitter));
}

// Unlike the empty restart, the three live particles keep the emitter active, with the stop left
// pending.
TEST_F(FxEmitterTest, RestartEmitsOneBatchAndStops) {
    FxTestEmitter* emitter = newEmitter();
    emitter->m_iParticlesPerEmission = 3;
    emitter->Restart();
    EXPECT_EQ(emitter->m_iLiveParticles, 3);
    EXPECT_EQ(emitter->m_bEmitting, 0);
    EXPECT_EQ(emitter->m_bStopPending, 1);
    EXPECT_TRUE(active(emitter));
}

// The emission counter goes up for refused particles too, and the even counts are kept: six
// offered give a counter of 6 and 3 live.
TEST_F(FxEmitterTest, HalfRateAddsTheSecondFourthAndSoOn) {
    g_bFxHalfRate = 1;
    FxTestEmitter* emitter = newEmitter();
    emitter->Start();
    std::vector<bool> added;
    for (int i = 0; i < 6; ++i) {
        auto* particle = new FxParticle;
        particle->m_fLifetime = 1.0f;
        // Stores just whether the particle was taken. AddParticle deletes a refused one, so the
        // pointer must not be used after a null result.
        added.push_back(emitter->AddParticle(particle) != nullptr);
    }
    EXPECT_EQ(added, (std::vector<bool>{false, true, false, true, false, true}));
    EXPECT_EQ(emitter->m_iEmissionCounter, 6);
    EXPECT_EQ(emitter->m_iLiveParticles, 3);
}

TEST_F(FxEmitterTest, RefusedParticlesAreDeleted) {
    FxTestEmitter* emitter = newEmitter();
    const int before = g_iFxParticleCount;
    // The first round is disabled but emitting, the second enabled but not emitting; either flag
    // at 0 is enough for a refusal.
    for (int state = 0; state < 2; ++state) {
        emitter->m_bEnabled = state == 0 ? 0 : 1;
        emitter->m_bEmitting = state == 0 ? 1 : 0;
        auto* particle = new FxParticle;
        particle->m_fLifetime = 1.0f;
        EXPECT_EQ(emitter->AddParticle(particle), nullptr);
        // A refusal must not leave the deleted particle behind as the last one.
        EXPECT_EQ(emitter->m_pLastParticle, nullptr);
    }
    EXPECT_EQ(g_iFxParticleCount, before);
}

TEST_F(FxEmitterTest, AddedParticlesTakeTheEmittersValuesAndTheEmissionFrame) {
    FxTestEmitter* emitter = newEmitter();
    emitter->Start();
    emitter->setPosition(10.0f, 20.0f, 30.0f);
    emitter->m_fParticleSize = 3.0f;
    emitter->m_dwColor = 0x11223344;
    emitter->m_fGroundHeight = -4.0f;
    emitter->m_fParticleLifetime = 4.0f;
    D3DXMatrixTranslation(&emitter->m_matEmission, 1.0f, 2.0f, 3.0f);
    emitter->m_vOffset = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
    // Static so that the lambda can reach it without a capture, which it needs to convert to a
    // plain function pointer. It is set to 0 by hand because a static keeps its value if the test
    // is repeated in one process.
    static int hooked;
    hooked = 0;
    // Adds 1 if the particle already knows its emitter and 100 if not, so a total of 1 means one
    // call, made after the emitter was set.
    emitter->m_pfnParticleInit = [](FxParticle* p) { hooked += p->m_pEmitter != nullptr ? 1 : 100; };
    emitter->EmitParticle();
    FxParticle* p = emitter->m_pLastParticle;
    ASSERT_NE(p, nullptr);
    // 1 C + 2 A + 3 B with the constructor's frame C = (1, 0, 0), A = (0, 1, 0), B = (0, 0, -1).
    EXPECT_EQ(p->m_vPosition, D3DXVECTOR3(11.0f, 22.0f, 27.0f));
    EXPECT_EQ(p->m_iTypeId, kTestTypeId);
    EXPECT_EQ(p->m_fSize, 3.0f);
    EXPECT_EQ(p->m_dwColor, 0x11223344u);
    EXPECT_EQ(p->m_fGroundHeight, -4.0f);
    EXPECT_EQ(p->m_fInverseLifetime, 0.25f);
    // In a D3DX matrix _42 is the y translation, so 2 shows that the emission matrix was copied to
    // the particle.
    EXPECT_EQ(p->m_matTransform._42, 2.0f);
    EXPECT_EQ(hooked, 1);
    EXPECT_EQ(manager->m_SortedParticles.Count(), 1);

    // Unsortable emitters, or sorting off, use the unsorted list; a sweep keeps the offset as given.
    emitter->m_bSortable = 0;
    emitter->m_bSweep = 1;
    // With both ends of the sweep equal, the random point between them is the position itself and
    // the result is predictable: z is 30 + 3 = 33, where the frame gave 27.
    emitter->m_vPreviousPosition = emitter->m_vPosition;
    emitter->EmitParticle();
    const D3DXVECTOR3 swept = emitter->m_pLastParticle->m_vPosition;
    EXPECT_NEAR(swept.x, 11.0f, 1e-4f);
    EXPECT_NEAR(swept.y, 22.0f, 1e-4f);
    EXPECT_NEAR(swept.z, 33.0f, 1e-4f);
    EXPECT_EQ(manager->m_UnsortedParticles.Count(), 1);
    emitter->m_bSortable = 1;
    // The emitter is sortable again here, so the second unsorted particle comes from the global
    // switch alone.
    g_bFxSorting = 0;
    emitter->EmitParticle();
    EXPECT_EQ(manager->m_UnsortedParticles.Count(), 2);
}

// The particle's scaling must survive: _11 stays 2 and _42 stays 0, where the emission matrix
// would have given 1 and 2.
TEST_F(FxEmitterTest, ParticlesWithTheirOwnMatrixKeepIt) {
    FxTestEmitter* emitter = newEmitter();
    emitter->Start();
    D3DXMatrixTranslation(&emitter->m_matEmission, 1.0f, 2.0f, 3.0f);
    auto* particle = new FxParticle;
    particle->m_fLifetime = 1.0f;
    particle->m_bKeepMatrix = 1;
    D3DXMatrixScaling(&particle->m_matTransform, 2.0f, 2.0f, 2.0f);
    // Has to stop the test on failure, since a refused particle is already deleted when the next
    // lines read it.
    ASSERT_NE(emitter->AddParticle(particle), nullptr);
    EXPECT_EQ(particle->m_matTransform._11, 2.0f);
    EXPECT_EQ(particle->m_matTransform._42, 0.0f);
}

TEST_F(FxEmitterTest, OrientationBuildsAnOrthonormalFrame) {
    FxTestEmitter emitter(manager.get());
    EXPECT_EQ(emitter.m_vAxisA, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(emitter.m_vAxisB, D3DXVECTOR3(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(emitter.m_vAxisC, D3DXVECTOR3(1.0f, 0.0f, 0.0f));
    // The two vectors are already at right angles but have lengths 2 and sqrt(2), so this
    // exercises the scaling to unit length.
    emitter.SetOrientation(D3DXVECTOR3(0.0f, 0.0f, 2.0f), D3DXVECTOR3(1.0f, 1.0f, 0.0f));
    EXPECT_EQ(emitter.m_vAxisA, D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(D3DXVec3Dot(&emitter.m_vAxisA, &emitter.m_vAxisB), 0.0f, 1e-6f);
    EXPECT_NEAR(D3DXVec3Length(&emitter.m_vAxisB), 1.0f, 1e-6f);
    EXPECT_NEAR(D3DXVec3Dot(&emitter.m_vAxisC, &emitter.m_vAxisA), 0.0f, 1e-6f);
}

// setPosition moves the current position into the previous one, so the two calls leave a segment
// from x = 0 to x = 10. Without the sweep flag the spawn point is simply its end.
TEST_F(FxEmitterTest, SweepSpawnsBetweenThePreviousAndTheCurrentPosition) {
    FxTestEmitter emitter(manager.get());
    emitter.setPosition(0.0f, 0.0f, 0.0f);
    emitter.setPosition(10.0f, 0.0f, 0.0f);
    D3DXVECTOR3 spawn;
    emitter.GetSpawnPoint(&spawn);
    EXPECT_EQ(spawn, D3DXVECTOR3(10.0f, 0.0f, 0.0f));
    emitter.m_bSweep = 1;
    crtSrand(3);
    const float u = static_cast<float>(crtRand()) * 3.0518509e-05f;
    // Seeding again with the same number makes GetSpawnPoint draw the value that u was computed
    // from.
    crtSrand(3);
    emitter.GetSpawnPoint(&spawn);
    EXPECT_FLOAT_EQ(spawn.x, 10.0f * u);
    // Two moves without a tick: the previous position is the first new one.
    emitter.setPosition(20.0f, 0.0f, 0.0f);
    emitter.setPosition(30.0f, 0.0f, 0.0f);
    EXPECT_EQ(emitter.m_vPreviousPosition, D3DXVECTOR3(20.0f, 0.0f, 0.0f));
}

TEST_F(FxEmitterTest, PointsOnThePathNeedThreePoints) {
    FxTestEmitter emitter(manager.get());
    // The -1 values are a marker: a call that returns 0 must leave the output untouched.
    D3DXVECTOR3 out(-1.0f, -1.0f, -1.0f);
    EXPECT_EQ(emitter.GetPointOnPath(&out), 0);
    PtrList<D3DXVECTOR3> points;
    // The list holds pointers into this array, so the array has to stay in place while the emitter
    // uses the list.
    D3DXVECTOR3 storage[5] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 20, 0}};
    emitter.SetPointList(&points);
    for (int n = 0; n < 2; ++n) {
        points.Append(&storage[n]);
        EXPECT_EQ(emitter.GetPointOnPath(&out), 0);
        EXPECT_EQ(out, D3DXVECTOR3(-1.0f, -1.0f, -1.0f));
    }
    points.Append(&storage[2]);
    points.Append(&storage[3]);
    points.Append(&storage[4]);
    for (unsigned seed = 1; seed < 6; ++seed) {
        crtSrand(seed);
        // The segment is drawn first and the place on it second, and the order matters for the
        // match. A draw of 0 counts as 1, so k is 1 or 2 and the point lies between storage[0] and
        // storage[1] or between storage[1] and storage[2].
        int k = crtRand() % 3;
        k = k == 0 ? 1 : k;
        const float u = static_cast<float>(crtRand()) * 3.0518509e-05f;
        crtSrand(seed);
        ASSERT_EQ(emitter.GetPointOnPath(&out), 1);
        const D3DXVECTOR3 expected = storage[k - 1] + u * (storage[k] - storage[k - 1]);
        EXPECT_EQ(out, expected);
        // The walk must leave the list's cursor cleared.
        EXPECT_EQ(points.Cursor(), nullptr);
    }
}

TEST_F(FxEmitterTest, DirectionAnglesFollowTheVectors) {
    FxTestEmitter emitter(manager.get());
    // Written straight to the field; SetVelocity then works out the acceleration's angles and
    // magnitude along with those of the velocity. For (0, 3, 4) the rise is 3 over a horizontal
    // length of 4, and the magnitude is 5.
    emitter.m_vAcceleration = D3DXVECTOR3(0.0f, 3.0f, 4.0f);
    emitter.SetVelocity(D3DXVECTOR3(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(emitter.m_fSpeed, 3.0f);
    EXPECT_EQ(emitter.m_afVelocityAngles[0], 0.0f); // v.z is 0
    EXPECT_EQ(emitter.m_afVelocityAngles[1], 0.0f);
    EXPECT_FLOAT_EQ(emitter.m_afAccelerationAngles[1], std::atan(3.0f / 4.0f));
    EXPECT_EQ(emitter.m_fAccelerationMagnitude, 5.0f);
    emitter.SetVelocity(D3DXVECTOR3(1.0f, 1.0f, 1.0f));
    EXPECT_FLOAT_EQ(emitter.m_afVelocityAngles[0], std::atan(1.0f));
    EXPECT_FLOAT_EQ(emitter.m_afVelocityAngles[1], std::atan(1.0f / std::sqrt(2.0f)));
    emitter.SetSpeed(2.0f);
    // Only the direction of the argument counts: its length 5 is replaced by the speed 2 set
    // before.
    emitter.SetDirection(D3DXVECTOR3(0.0f, -5.0f, 0.0f));
    EXPECT_EQ(emitter.m_vVelocity, D3DXVECTOR3(0.0f, -2.0f, 0.0f));
    // Zero angles mean straight up here, although the velocity (3, 0, 0) also gave the pair 0, 0
    // above. The stored angles therefore cannot be passed back to recover a velocity.
    emitter.SetDirectionAngles(0.0f, 0.0f);
    EXPECT_EQ(emitter.m_vVelocity, D3DXVECTOR3(0.0f, 2.0f, 0.0f));
}

// The result depends on the order: turning about y first would leave (0, 1, 0) as it is, and the
// turn about x would then end at (0, 0, 1).
TEST_F(FxEmitterTest, RotateByDirectionTurnsAboutXThenY) {
    FxTestEmitter emitter(manager.get());
    emitter.m_afVelocityAngles[0] = std::numbers::pi_v<float> / 2.0f;
    emitter.m_afVelocityAngles[1] = std::numbers::pi_v<float> / 2.0f;
    D3DXVECTOR3 v(0.0f, 1.0f, 0.0f);
    emitter.RotateByDirection(&v);
    // About x: (0, 1, 0) -> (0, 0, 1); about y: (0, 0, 1) -> (1, 0, 0).
    EXPECT_NEAR(v.x, 1.0f, 1e-6f);
    EXPECT_NEAR(v.y, 0.0f, 1e-6f);
    EXPECT_NEAR(v.z, 0.0f, 1e-6f);
}

// Each point adds its strength times the unit vector from the particle to the point, whatever the
// distance. AddForcePoint returns the number of points so far.
TEST_F(FxEmitterTest, ForcePointsPullTowardsThemselves) {
    FxTestEmitter* emitter = newEmitter();
    emitter->Start();
    EXPECT_EQ(emitter->AddForcePoint(10.0f, 0.0f, 0.0f, 2.0f), 1);
    EXPECT_EQ(emitter->AddForcePoint(0.0f, 0.0f, 0.0f, 1.0f), 2);
    emitter->m_bForcePointsOn = 1;
    emitter->m_bMove = 0;
    emitter->m_bWind = 0;
    emitter->m_iParticlesPerEmission = 1;
    emitter->setPosition(0.0f, 5.0f, 0.0f);
    emitter->EmitParticle();
    // Kept from before the updates, because the emitter is still emitting and m_pLastParticle may
    // move on to a newer particle.
    FxParticle* p = emitter->m_pLastParticle;
    manager->Update(1.0);
    // 2 (10, -5, 0)/|..| + 1 (0, -5, 0)/5.
    const float length = std::sqrt(125.0f);
    EXPECT_FLOAT_EQ(p->m_vAcceleration.x, 20.0f / length);
    EXPECT_FLOAT_EQ(p->m_vAcceleration.y, -10.0f / length - 1.0f);
    // A particle on a point is not pulled by it.
    p->m_vPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    // The particle now sits on the second point, whose direction has length 0 and must add
    // nothing. The first pulls with 2 along x, and the exact 2 also shows that the acceleration is
    // built anew and not added to the last one.
    manager->Update(1.0);
    EXPECT_FLOAT_EQ(p->m_vAcceleration.x, 2.0f);
    EXPECT_EQ(p->m_vAcceleration.y, 0.0f);
}

// Both updates pass the same step of 1.0, so only the clock can decide: at 490 ms the emitter
// lives, at 510 ms it is gone.
TEST_F(FxEmitterTest, TimedReleaseRunsOnTheFrameTimersMilliseconds) {
    FxTestEmitter* emitter = newEmitter();
    emitter->Start();
    emitter->ReleaseAfter(500.0f, 0);
    EXPECT_EQ(emitter->m_bReleaseWhenEmpty, 0);
    clock.advance(490);
    manager->Update(1.0);
    EXPECT_EQ(emitter->m_bDying, 0);
    int destroyed = 0;
    // The emitter is deleted inside the next Update, so the test reads this local counter and the
    // manager afterwards, not the emitter.
    emitter->m_pDestroyed = &destroyed;
    clock.advance(20);
    manager->Update(1.0);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(manager->m_ActiveEmitters.Count(), 0);
}
