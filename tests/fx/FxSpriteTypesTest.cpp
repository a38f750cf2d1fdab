// The sprite emitter types at work: the fire's smoke and second child, the water's blend kinds, the
// flare's flicker, snow at every tick, the spiral's end, the streak's corners and the jitter.

#include "FxTestSupport.h"
#include "fx/FxEmitter15.h"
#include "fx/FxEmitter25.h"
#include "fx/FxFireEmitter.h"
#include "fx/FxFlareEmitter.h"
#include "fx/FxJitterEmitter.h"
#include "fx/FxSnowEmitter.h"
#include "fx/FxWaterEmitter.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

using FxSpriteTypesTest = FxManagerTest;

} // namespace

// g_iFxFireDeaths is one counter shared by the fires: the first takes it to 12, below 20, and the
// second carries it on to 24, passing 20 once. A counter kept per fire would stop at 12 on both
// and give no smoke.
TEST_F(FxSpriteTypesTest, SmokeOnceEveryTwentiethFireDeathOverAllFires) {
    g_iFxFireDeaths = 0;
    FxFireEmitter* first = manager->CreateFireEmitter();
    FxFireEmitter* second = manager->CreateFireEmitter();
    for (FxFireEmitter* fire : {first, second}) {
        // The updates emit no flames of their own, so the deaths are those of the flames emitted
        // by hand.
        fire->m_iParticlesPerEmission = 0;
        fire->m_fParticleLifetime = 4.0f;
        fire->Start();
    }
    // 12 deaths on each fire: smoke at the 20th death, from the second fire.
    for (int i = 0; i < 12; ++i) {
        first->EmitParticle();
        second->EmitParticle();
    }
    FxParticle* last = second->m_pLastParticle;
    last->m_vVelocity = D3DXVECTOR3(0.5f, 1.0f, 0.0f);
    last->m_fSize = 10.0f;
    endParticlesOf(first);
    manager->Update(1.0);
    EXPECT_EQ(g_iFxFireDeaths, 12);
    EXPECT_EQ(particleCountOf(first->m_pSmoke), 0);
    endParticlesOf(second);
    // Where it dies: one step of 0.6 (the fire's time step) along its velocity.
    const D3DXVECTOR3 lastAt = last->m_vPosition + 0.6f * last->m_vVelocity;
    // lastAt has to be taken before this call, in which the flame dies, and after the previous
    // one, which has already moved it. The step adds 0.6 to y, and the smoke stands a further 0.1
    // higher.
    manager->Update(1.0);
    EXPECT_EQ(g_iFxFireDeaths, 24);
    EXPECT_EQ(particleCountOf(first->m_pSmoke), 0);
    EXPECT_EQ(particleCountOf(second->m_pSmoke), 1);
    // The smoke child stands where the last flame died, with its velocity and 1.5 times its size.
    FxWaterEmitter* smoke = second->m_pSmoke;
    EXPECT_NEAR(smoke->m_vPosition.y, lastAt.y + 0.1f, 1e-4f);
    EXPECT_EQ(smoke->m_vVelocity, D3DXVECTOR3(0.5f, 1.0f, 0.0f));
    EXPECT_EQ(smoke->m_fParticleSize, 15.0f);
}

// With a modulus of 1 each death puffs, and the count asks for the largest int32_t. The puff has
// to end at kFxMaxLiveParticles, since a loop without that bound would try to create over two
// billion particles.
TEST_F(FxSpriteTypesTest, AHugeSmokeCountFromAFilePuffsNoMoreThanTheSmokeHolds) {
    FxFireEmitter* fire = manager->CreateFireEmitter();
    fire->m_iParticlesPerEmission = 0;
    fire->m_iDeathModulus = 1;
    fire->m_iSmokePerDeath = std::numeric_limits<int32_t>::max();
    fire->Start();
    fire->EmitParticle();
    fire->EmitParticle();
    endParticlesOf(fire);
    manager->Update(1.0);
    EXPECT_EQ(fire->m_pSmoke->m_iLiveParticles, kFxMaxLiveParticles) << "the second death finds it full";
}

// The second child takes x and z from the dying flame but its height from the fire, plus 0.5: a
// flame at (3, 9, 4) over a fire at y = 5 puts it at (3, 5.5, 4).
TEST_F(FxSpriteTypesTest, ASecondChildPuffsAtTheFiresHeight) {
    FxFireEmitter* fire = manager->CreateFireEmitter();
    fire->m_iParticlesPerEmission = 0;
    fire->m_bSmokeOnDeath = 0;
    fire->Start();
    fire->setPosition(0.0f, 5.0f, 0.0f);
    FxTestEmitter* child = newEmitter();
    child->Start();
    child->m_iParticlesPerEmission = 0;
    fire->m_pSecondChild = child;
    fire->m_bSecondChildOn = 1;
    fire->EmitParticle();
    FxParticle* flame = fire->m_pLastParticle;
    flame->m_vPosition = D3DXVECTOR3(3.0f, 9.0f, 4.0f);
    flame->m_vVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    flame->m_fLife = 0.0f;
    // The global counter is not reset here, so it is compared with its value before the update.
    // With smoke on death switched off, the death must not be counted.
    const int deaths = g_iFxFireDeaths;
    manager->Update(1.0);
    EXPECT_EQ(g_iFxFireDeaths, deaths);
    EXPECT_EQ(child->m_vPosition, D3DXVECTOR3(3.0f, 5.5f, 4.0f));
    EXPECT_EQ(child->m_iLiveParticles, 1);
    fire->m_pSecondChild = nullptr;
}

// A remainder by zero is undefined in C++, so a modulus of zero has to be caught before any
// division and taken as "no smoke". A negative one, here -3, switches the smoke off as well.
TEST_F(FxSpriteTypesTest, ADeathModulusOfZeroMeansNoSmoke) {
    FxFireEmitter* fire = manager->CreateFireEmitter();
    fire->m_iParticlesPerEmission = 0;
    fire->m_iDeathModulus = 0;
    fire->Start();
    for (int i = 0; i < 3; ++i) {
        fire->EmitParticle();
    }
    endParticlesOf(fire);
    manager->Update(1.0);
    EXPECT_EQ(particleCountOf(fire->m_pSmoke), 0);
    fire->m_iDeathModulus = -3;
    fire->EmitParticle();
    endParticlesOf(fire);
    manager->Update(1.0);
    EXPECT_EQ(particleCountOf(fire->m_pSmoke), 0);
}

TEST_F(FxSpriteTypesTest, FireFlamesComeFromTheRingTurnedByTheDirection) {
    FxFireEmitter* fire = manager->CreateFireEmitter();
    fire->Start();
    // Equal limits leave one possible radius, so the flame is 2 from the centre wherever on the
    // ring it starts.
    fire->m_fRangeMinimum = 2.0f;
    fire->m_fRangeMaximum = 2.0f;
    fire->m_bSweep = 1; // no emission frame, so the ring stays as drawn
    crtSrand(7);
    fire->EmitParticle();
    const FxParticle* flame = fire->m_pLastParticle;
    EXPECT_NEAR(std::hypot(flame->m_vPosition.x, flame->m_vPosition.z), 2.0f, 1e-5f);
    EXPECT_EQ(flame->m_vPosition.y, 0.0f);
    EXPECT_GE(flame->m_vRotation.z, 0.0f);
    EXPECT_LE(flame->m_vRotation.z, kPi);
    EXPECT_GE(flame->m_vRotationSpeed.z, -kPi / 2.0f);
    EXPECT_LE(flame->m_vRotationSpeed.z, kPi / 2.0f);
    EXPECT_GE(flame->m_fLife, 2.5f);
    EXPECT_LE(flame->m_fLife, 5.0f);
    // Turned about x by a quarter turn, the ring stands upright.
    fire->m_afVelocityAngles[0] = kPi / 2.0f;
    // The quarter turn carries the ring's z axis onto y, so the radius now shows in x and y, and z
    // falls to zero within rounding.
    fire->EmitParticle();
    flame = fire->m_pLastParticle;
    EXPECT_NEAR(std::hypot(flame->m_vPosition.x, flame->m_vPosition.y), 2.0f, 1e-5f);
    EXPECT_NEAR(flame->m_vPosition.z, 0.0f, 1e-5f);
    // With spread, the velocity is drawn around the emitter's speed.
    fire->m_vVelocity = D3DXVECTOR3(0.0f, 4.0f, 0.0f);
    fire->m_fVelocitySpread = 1.0f;
    fire->EmitParticle();
    const D3DXVECTOR3 v = fire->m_pLastParticle->m_vVelocity;
    EXPECT_LE(std::fabs(v.x), 2.0f);
    EXPECT_GE(v.y, 0.0f);
    EXPECT_LE(v.y, 4.0f);
}

TEST_F(FxSpriteTypesTest, WaterBlendKinds) {
    struct Kind {
        int kind;
        int32_t source, destination;
    };
    const Kind kinds[] = {{0, D3DBLEND_INVSRCALPHA, D3DBLEND_INVSRCCOLOR},
                          {1, D3DBLEND_ONE, D3DBLEND_INVSRCCOLOR},
                          {2, D3DBLEND_INVDESTCOLOR, D3DBLEND_INVSRCCOLOR},
                          {3, D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR},
                          {4, D3DBLEND_INVSRCCOLOR, D3DBLEND_INVSRCCOLOR},
                          {5, D3DBLEND_ONE, D3DBLEND_ONE},
                          {6, D3DBLEND_DESTCOLOR, D3DBLEND_ONE}};
    FxWaterEmitter water(manager.get());
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.kind);
        water.setBlendKind(k.kind);
        EXPECT_EQ(water.m_iBlendKind, k.kind);
        EXPECT_EQ(water.m_iSourceBlend, k.source);
        EXPECT_EQ(water.m_iDestinationBlend, k.destination);
    }
    // Kind 7 is one past the last, and the emitter must end up on kind 6 with the factors of 6.
    water.setBlendKind(7);
    EXPECT_EQ(water.m_iBlendKind, 6);
    EXPECT_EQ(water.m_iSourceBlend, D3DBLEND_DESTCOLOR);
    // The fire's and the flare's kinds.
    FxFireEmitter fire(manager.get());
    fire.setBlendKind(1);
    EXPECT_EQ(fire.m_iSourceBlend, D3DBLEND_SRCCOLOR);
    fire.setBlendKind(2);
    EXPECT_EQ(fire.m_iDestinationBlend, D3DBLEND_ONE);
    fire.setBlendKind(3);
    EXPECT_EQ(fire.m_iBlendKind, 2);
    FxFlareEmitter flare(manager.get());
    flare.setBlendKind(1);
    EXPECT_EQ(flare.m_iSourceBlend, D3DBLEND_INVSRCCOLOR);
    flare.setBlendKind(0);
    EXPECT_EQ(flare.m_iDestinationBlend, D3DBLEND_ONE);
}

// A spread of 2 draws x and z between -1 and 1 and discards the emitter's 9; a spread added to the
// velocity would fail here. The y component keeps the emitter's 3.
TEST_F(FxSpriteTypesTest, WaterSpreadReplacesTheHorizontalVelocity) {
    FxWaterEmitter* water = manager->CreateWaterEmitter();
    water->m_vVelocity = D3DXVECTOR3(9.0f, 3.0f, 9.0f);
    water->m_fVelocitySpread = 2.0f;
    for (int i = 0; i < 20; ++i) {
        water->EmitParticle();
        const D3DXVECTOR3 v = water->m_pLastParticle->m_vVelocity;
        EXPECT_LE(std::fabs(v.x), 1.0f);
        EXPECT_LE(std::fabs(v.z), 1.0f);
        EXPECT_EQ(v.y, 3.0f);
    }
}

// The roll is drawn anew between 0 and pi at each update. Comparing it with the previous roll
// relies on the fixture's fixed seed, since a random draw could in principle repeat.
TEST_F(FxSpriteTypesTest, FlareRollChangesAtEveryUpdate) {
    FxFlareEmitter* flare = manager->CreateFlareEmitter();
    flare->Start();
    flare->EmitParticle();
    FxParticle* p = flare->m_pLastParticle;
    EXPECT_EQ(p->m_fLife, p->m_fLifetime);
    EXPECT_EQ(p->m_fLife, flare->m_fParticleLifetime);
    float roll = p->m_vRotation.z;
    for (int i = 0; i < 5; ++i) {
        manager->Update(1.0);
        EXPECT_NE(p->m_vRotation.z, roll);
        EXPECT_GE(p->m_vRotation.z, 0.0f);
        EXPECT_LE(p->m_vRotation.z, kPi);
        roll = p->m_vRotation.z;
    }
}

// Snow ignores m_iEmissionInterval: 4 updates of 3 flakes give 12, although an interval of 5 would
// not have come round again.
TEST_F(FxSpriteTypesTest, SnowFallsAtEveryTickWhateverTheInterval) {
    FxSnowEmitter* snow = manager->CreateSnowEmitter();
    snow->m_iParticlesPerEmission = 3;
    snow->m_iEmissionInterval = 5;
    snow->setPosition(10.0f, 0.0f, 10.0f);
    snow->Start();
    for (int i = 0; i < 4; ++i) {
        manager->Update(1.0);
    }
    EXPECT_EQ(snow->m_iLiveParticles, 12);
    EXPECT_FLOAT_EQ(snow->m_fAge, 0.2f);
    // The newest flake comes from the last update and has not moved yet, so it still lies 10 above
    // the emitter's y of 0.
    const FxParticle* flake = snow->m_pLastParticle;
    EXPECT_EQ(flake->m_vPosition.y, 10.0f);
    EXPECT_EQ(flake->m_vVelocity, D3DXVECTOR3(0.0f, -2.0f, 0.0f));
    EXPECT_EQ(flake->m_fSize, 2.0f);
    EXPECT_EQ(flake->m_fLife, snow->m_fParticleLifetime);
}

// The age t drives the curve: radius t / pi, angle 10t and height cos(t) + 1, so the spiral widens
// from 0 to 1 and sinks from 2 to 0 in five turns. At t = 0.5 the particle stands near (-0.153,
// 1.878, 0.045).
TEST_F(FxSpriteTypesTest, TheSpiralStopsAtTheFirstTickPastPi) {
    FxEmitter25* spiral = manager->CreateEmitter25();
    spiral->m_iParticlesPerEmission = 1;
    spiral->m_fTimeStep = 0.5f; // ages 0.5, 1.0, ... 3.0, 3.5
    spiral->setPosition(0.0f, 0.0f, 0.0f);
    spiral->m_bSweep = 1;
    spiral->Start();
    for (int tick = 1; tick <= 6; ++tick) {
        spiral->Tick();
        const float t = 0.5f * static_cast<float>(tick);
        const FxParticle* p = spiral->m_pLastParticle;
        ASSERT_NE(p, nullptr) << tick;
        EXPECT_NEAR(p->m_vPosition.x, t / kPi * std::sin(10.0f * t), 1e-5f);
        EXPECT_NEAR(p->m_vPosition.y, std::cos(t) + 1.0f, 1e-5f);
        EXPECT_NEAR(p->m_vPosition.z, t / kPi * std::cos(10.0f * t), 1e-5f);
        EXPECT_GE(p->m_fLifetime, spiral->m_fParticleLifetime);
        EXPECT_LE(p->m_fLifetime, spiral->m_fParticleLifetime + 1.0f);
    }
    EXPECT_EQ(spiral->m_iLiveParticles, 6);
    // This tick switches emission off by setting the count to 0, and adds no seventh particle.
    spiral->Tick(); // age 3.5
    EXPECT_EQ(spiral->m_iParticlesPerEmission, 0);
    EXPECT_EQ(spiral->m_iLiveParticles, 6);
}

// With m_pChainLink set, a particle's death starts the spiral again. The count is put to 0, as at
// a spiral's end, and the death has to bring it back to 1 and set the upward acceleration.
TEST_F(FxSpriteTypesTest, ASpiralParticleWithALinkRestartsTheSpiral) {
    FxEmitter25* spiral = manager->CreateEmitter25();
    FxEmitter25* other = manager->CreateEmitter25();
    spiral->m_pChainLink = other;
    spiral->m_iParticlesPerEmission = 1;
    spiral->Start();
    spiral->Tick();
    spiral->m_iParticlesPerEmission = 0;
    spiral->m_fAge = 2.0f;
    spiral->m_pLastParticle->m_fLife = 0.0f;
    spiral->m_iParticlesPerEmission = 0;
    manager->Update(1.0);
    EXPECT_EQ(spiral->m_iParticlesPerEmission, 1);
    EXPECT_EQ(spiral->m_vAcceleration, D3DXVECTOR3(0.0f, 0.5f, 0.0f));
}

namespace {

// One streak to check. A rangeMaximum of 0 selects the fixed length m_fRangeMinimum; another value
// lets the length follow the velocity.
struct StreakCase {
    const char* name;
    float rangeMaximum;
    D3DXVECTOR3 velocity;
};

} // namespace

// The first quad is recomputed from position, velocity and size and compared corner by corner. For
// the second, the length of its width vector and its right angles are checked instead.
TEST_F(FxSpriteTypesTest, StreakCorners) {
    FxEmitter15* sparks = manager->CreateEmitter15();
    sparks->Start();
    sparks->m_fRangeMinimum = 3.0f;
    sparks->m_bSweep = 1;
    const StreakCase cases[] = {{"fixed length", 0.0f, {4.0f, 0.0f, 3.0f}},
                                {"growing with the speed", 20.0f, {4.0f, 0.0f, 3.0f}},
                                {"straight up", 0.0f, {0.0f, 5.0f, 0.0f}}};
    for (const StreakCase& c : cases) {
        SCOPED_TRACE(c.name);
        sparks->m_fRangeMaximum = c.rangeMaximum;
        sparks->m_vVelocity = c.velocity;
        sparks->setPosition(1.0f, 2.0f, 3.0f);
        sparks->EmitParticle();
        const FxParticle& p = *sparks->m_pLastParticle;
        FxVertex corners[8];
        const float size = 0.5f;
        sparks->StreakCorners(p, size, 0xFF123456, corners);
        D3DXVECTOR3 d;
        const D3DXVECTOR3 back = (sparks->m_fTimeStep - 1.0f) * c.velocity;
        D3DXVec3Normalize(&d, &back);
        D3DXVECTOR3 along;
        D3DXVec3Normalize(&along, &c.velocity);
        // For a velocity of (4, 0, 3) the fixed streak ends at an offset of (2.4, 0, 1.8). The
        // growing one depends on size, time step and velocity, and the 20 itself does not enter.
        const D3DXVECTOR3 end = c.rangeMaximum == 0.0f
                                    ? p.m_vPosition + 3.0f * along
                                    : p.m_vPosition + size * sparks->m_fTimeStep * 10.0f * c.velocity;
        const float h = std::sqrt(d.x * d.x + d.z * d.z);
        // The width is horizontal and square to d. For (4, 0, 3) and a time step below 1, d is
        // (-0.8, 0, -0.6) and w is (-0.3, 0, 0.4). Straight up, h is 0 and dividing by it would
        // give NaN, so the x axis is used.
        const D3DXVECTOR3 w =
            h > 0.0f ? size * D3DXVECTOR3(d.z, 0.0f, -d.x) / h : D3DXVECTOR3(size, 0.0f, 0.0f);
        const D3DXVECTOR3 expected[4] = {p.m_vPosition + w, p.m_vPosition - w, end + w, end - w};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(corners[i].x, expected[i].x, 1e-5f) << i;
            EXPECT_NEAR(corners[i].y, expected[i].y, 1e-5f) << i;
            EXPECT_NEAR(corners[i].z, expected[i].z, 1e-5f) << i;
            EXPECT_EQ(corners[i].colour, 0xFF123456u);
            // Corners 4 to 7 are the second quad, where the vertical streak could bring in a NaN
            // too.
            EXPECT_FALSE(std::isnan(corners[4 + i].x));
        }
        // The second quad crosses the first: its width is square to the first and to the streak.
        const D3DXVECTOR3 second(corners[4].x - p.m_vPosition.x, corners[4].y - p.m_vPosition.y,
                                 corners[4].z - p.m_vPosition.z);
        EXPECT_NEAR(D3DXVec3Length(&second), size, 1e-5f);
        EXPECT_NEAR(D3DXVec3Dot(&second, &w), 0.0f, 1e-5f);
        EXPECT_NEAR(D3DXVec3Dot(&second, &d), 0.0f, 1e-5f);
        // The picture is mirrored across the width between the two kinds: u = 0, v = 1 sits at
        // corner 0 for the fixed length and at corner 1 for the growing one.
        if (c.rangeMaximum == 0.0f) {
            EXPECT_EQ(corners[0].u, 0.0f);
            EXPECT_EQ(corners[0].v, 1.0f);
            EXPECT_EQ(corners[3].u, 1.0f);
            EXPECT_EQ(corners[3].v, 0.0f);
        } else {
            EXPECT_EQ(corners[1].u, 0.0f);
            EXPECT_EQ(corners[1].v, 1.0f);
            EXPECT_EQ(corners[2].u, 1.0f);
            EXPECT_EQ(corners[2].v, 0.0f);
        }
    }
}

// At half rate the emitter offers a refused streak a second time, so each call here moves the
// counter by 2 and still adds one particle.
TEST_F(FxSpriteTypesTest, AStreakRefusedByTheThinningIsOfferedOnceMore) {
    g_bFxHalfRate = 1;
    FxEmitter15* sparks = manager->CreateEmitter15();
    sparks->Start();
    sparks->EmitParticle();
    EXPECT_EQ(sparks->m_iLiveParticles, 1);
    EXPECT_EQ(sparks->m_iEmissionCounter, 2);
    sparks->EmitParticle();
    EXPECT_EQ(sparks->m_iLiveParticles, 2);
    EXPECT_EQ(sparks->m_iEmissionCounter, 4);
}

// The shake is predicted by seeding with 4 twice, so the test and the update draw the same
// numbers. This needs the update to draw x, y and z first and in that order.
TEST_F(FxSpriteTypesTest, JitterShakesTheVelocity) {
    FxJitterEmitter jitter(manager.get());
    manager->RegisterEmitter(&jitter);
    // The emitter lives on the stack, so the manager must not delete it. For the same reason it is
    // removed by hand on the last line, before it goes out of scope.
    jitter.m_bSelfOwned = 0;
    jitter.Start();
    jitter.m_bAccelerate = 0;
    jitter.m_bWind = 0;
    jitter.EmitParticle();
    FxParticle* p = jitter.m_pLastParticle;
    EXPECT_EQ(p->m_fSize, 0.1f);
    crtSrand(4);
    const float x = static_cast<float>(crtRand()) * 3.0518509e-05f - 0.5f;
    const float y = static_cast<float>(crtRand()) * 3.0518509e-05f * 0.5f;
    const float z = static_cast<float>(crtRand()) * 3.0518509e-05f - 0.5f;
    crtSrand(4);
    manager->Update(1.0);
    EXPECT_EQ(p->m_vVelocity, D3DXVECTOR3(x, y, z));
    manager->RemoveEmitter(&jitter);
}
