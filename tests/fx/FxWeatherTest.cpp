// The rain and the snow: drops asking the terrain where they land, the splash a landing makes, and the
// weather emitters made at start-up and moved with the player.

#include "fx/FxWeather.h"
#include "FxTestSupport.h"
#include "fx/FxDropEmitter.h"
#include "fx/FxSnowEmitter.h"
#include "fx/FxTerrainHooks.h"
#include "fx/FxWaterEmitter.h"
#include "tools/fxwriter/FxTypeFiles.h"

namespace {

// A terrain whose ground is at height 5 with the given flags; it records what it was asked.
struct FakeTerrain {
    static inline uint32_t flags = 0;
    static inline float ground = 5.0f;
    static inline int asked = 0;
    static inline D3DXVECTOR3 from{0.0f, 0.0f, 0.0f};
    static inline D3DXVECTOR3 along{0.0f, 0.0f, 0.0f};

    // The point is both input and output: it arrives as the start of the query and leaves with its
    // y on the ground. The start is therefore copied to `from` before y is overwritten.
    static uint32_t groundUnder(D3DXVECTOR3* point, const D3DXVECTOR3& direction) {
        ++asked;
        from = *point;
        along = direction;
        point->y = ground;
        return flags;
    }
};

class FxWeatherTest : public FxManagerTest {
protected:
    // The fake terrain's fields are static and outlive a test, so they are set back here. The
    // query flag is a global too; its value is saved for TearDown.
    void SetUp() override {
        FxManagerTest::SetUp();
        useEffectTextures();
        FakeTerrain::asked = 0;
        FakeTerrain::ground = 5.0f;
        FakeTerrain::flags = 0;
        savedQuery = g_bRainGroundQuery;
    }
    // Undoes the global state before the base fixture is torn down: the hooks, the query flag and
    // the pointers to the weather emitters would otherwise carry over into the next test.
    void TearDown() override {
        setFxTerrainHooks({});
        g_bRainGroundQuery = savedQuery;
        fxForgetWeatherEmitters();
        FxManagerTest::TearDown();
    }

    // Tests that don't call this run without a terrain query, which is the case the first test
    // relies on.
    static void useFakeTerrain() {
        FxTerrainHooks hooks;
        hooks.groundUnder = FakeTerrain::groundUnder;
        setFxTerrainHooks(hooks);
    }

    // A started drop emitter that makes nothing by itself, at (10, 20, 30).
    FxDropEmitter* rain() {
        FxDropEmitter* drops = manager->CreateDropEmitter();
        drops->setPosition(10.0f, 20.0f, 30.0f);
        drops->m_fGroundHeight = 2.0f;
        drops->Start();
        return drops;
    }

    int32_t savedQuery = 1;
};

} // namespace

TEST_F(FxWeatherTest, DropsWithoutTerrainKeepTheEmittersGround) {
    FxDropEmitter* drops = rain();
    // EmitParticle is called directly, past the interval and count that Tick goes by, so exactly
    // one drop is made.
    drops->EmitParticle();
    const FxParticle* drop = drops->m_pLastParticle;
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(fxDropGroundFlags(drop), 0u);
    EXPECT_EQ(drop->m_fGroundHeight, 2.0f);
    // The emitter stands at y 20 and the drop starts 10 above it.
    EXPECT_EQ(drop->m_vPosition.y, 30.0f);
    EXPECT_EQ(drop->m_fSize, 0.0f);
    EXPECT_EQ(drop->m_vVelocity, D3DXVECTOR3(0.0f, -20.0f, 0.0f));
    EXPECT_EQ(drop->m_vAcceleration, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(drop->m_fLife, 5.0f);
}

TEST_F(FxWeatherTest, DropsAskTheTerrainFromTwoHundredAboveAlongTheirVelocity) {
    useFakeTerrain();
    FakeTerrain::flags = 0x20;
    FxDropEmitter* drops = rain();
    // With no range the drop starts exactly at the emitter's x and z, so the query's start can be
    // compared as a whole vector.
    drops->m_fRangeMinimum = drops->m_fRangeMaximum = 0.0f;
    drops->EmitParticle();
    const FxParticle* drop = drops->m_pLastParticle;
    EXPECT_EQ(FakeTerrain::asked, 1);
    // The drop starts at y 30 and the query 200 higher, at 230. The direction is the drop's
    // velocity as it is, not scaled to length 1.
    EXPECT_EQ(FakeTerrain::from, D3DXVECTOR3(10.0f, 230.0f, 30.0f));
    EXPECT_EQ(FakeTerrain::along, D3DXVECTOR3(0.0f, -20.0f, 0.0f));
    EXPECT_EQ(fxDropGroundFlags(drop), 0x20u);
    EXPECT_EQ(drop->m_fGroundHeight, 5.0f);
    EXPECT_EQ(drop->m_vPosition.y, 30.0f);

    // Ground above the drop: the drop is lifted to 1 above it.
    FakeTerrain::ground = 40.0f;
    drops->EmitParticle();
    // Ground 40 lies above the usual start of 30, so the drop starts at 40 + 1 = 41.
    EXPECT_EQ(drops->m_pLastParticle->m_vPosition.y, 41.0f);

    // The weather's flag off: no query, ground flags 1.
    g_bRainGroundQuery = 0;
    drops->EmitParticle();
    // Still 2, from the two drops before: the third made no query and took the emitter's own
    // ground height of 2.
    EXPECT_EQ(FakeTerrain::asked, 2);
    EXPECT_EQ(fxDropGroundFlags(drops->m_pLastParticle), 1u);
    EXPECT_EQ(drops->m_pLastParticle->m_fGroundHeight, 2.0f);
}

TEST_F(FxWeatherTest, TheSplashFollowsTheGroundFlags) {
    struct Choice {
        uint32_t flags;
        int splash; // 0 to 4: first to fifth
    };
    // The combined flags fix the precedence. 0x24 and 0x5 both give the first splash, so 0x4 wins
    // over 0x20 and over 0x1; 0x61 gives the second, so 0x1 wins over 0x20 and 0x40. No flags at
    // all also give the first.
    const Choice choices[] = {{0x24, 0}, {0x1, 1}, {0x20, 2}, {0x40, 3}, {0x10, 4},
                              {0x0, 0},  {0x2, 2}, {0x8, 1},  {0x5, 0},  {0x61, 1}};
    FxDropEmitter* drops = rain();
    for (const Choice& c : choices) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(drops->ChooseSplash(c.flags), drops->m_apSplashes[c.splash]);
    }
}

TEST_F(FxWeatherTest, ALandingDropPuffsFromItsSplash) {
    useFakeTerrain();
    FakeTerrain::flags = 0x20; // the third splash, a water emitter
    FakeTerrain::ground = 25.0f;
    FxDropEmitter* drops = rain();
    // Keeps the updates from adding drops, so the hits counted are those of the drops made by
    // hand.
    drops->m_iParticlesPerEmission = 0;
    drops->m_iSplashPerHit = 3;
    drops->m_iSplashModulus = 2;
    // The hit counter is global and decides which landings splash, so it has to start from a known
    // value. With a modulus of 2, hit 1 makes nothing and hit 2 makes the 3 particles.
    g_iFxDropHits = 0;
    drops->EmitParticle();
    drops->EmitParticle();
    // Both fall below 25 within the update (30 - 0.1 x 20 x 3 steps).
    for (int i = 0; i < 3; ++i) {
        manager->Update(1.0);
    }
    FxEmitter* splash = drops->m_apSplashes[2];
    EXPECT_EQ(g_iFxDropHits, 2);
    EXPECT_EQ(drops->m_iLiveParticles, 0);
    EXPECT_EQ(particleCountOf(splash), 3); // the second hit is a multiple of 2
    // The splash gets its ground 0.05 above the drop's ground of 25 and its position 0.1 above it.
    EXPECT_EQ(splash->m_fGroundHeight, 25.05f);
    EXPECT_FLOAT_EQ(splash->m_vPosition.y, 25.1f);

    // Splashes off: the drop dies without a splash; a modulus of 0 means none either.
    drops->m_bSplashesOn = 0;
    drops->EmitParticle();
    for (int i = 0; i < 3; ++i) {
        manager->Update(1.0);
    }
    // With splashes off the landing isn't even counted, so the counter stays at 2.
    EXPECT_EQ(g_iFxDropHits, 2);
    drops->m_bSplashesOn = 1;
    drops->m_iSplashModulus = 0;
    drops->EmitParticle();
    // Particles of the earlier splash may die during the updates, so the check below is for no
    // increase rather than for an equal count.
    const int before = particleCountOf(splash);
    for (int i = 0; i < 3; ++i) {
        manager->Update(1.0);
    }
    // With a modulus of 0 the landing does count, as hit 3, but adds no particles.
    EXPECT_EQ(g_iFxDropHits, 3);
    EXPECT_LE(particleCountOf(splash), before);
}

TEST_F(FxWeatherTest, DropsEmitByTheirIntervalOnly) {
    FxDropEmitter* drops = rain();
    drops->m_iParticlesPerEmission = 2;
    drops->m_iEmissionInterval = 2;
    for (int i = 0; i < 4; ++i) {
        drops->Tick();
    }
    EXPECT_EQ(drops->m_iLiveParticles, 4); // ticks 2 and 4
    EXPECT_EQ(drops->m_iTickCounter, 4);
    // An interval of 0 emits nothing, and neither does a count of 0 with an interval of 1. Both
    // leave the emitter emitting, so restoring the values is enough to resume.
    drops->m_iEmissionInterval = 0;
    drops->Tick();
    drops->m_iEmissionInterval = 1;
    drops->m_iParticlesPerEmission = 0;
    drops->Tick();
    EXPECT_EQ(drops->m_iLiveParticles, 4);
    EXPECT_EQ(drops->m_bEmitting, 1);
    drops->m_iParticlesPerEmission = 2;
    // Interval and count would allow two drops here; being disabled alone holds them back.
    drops->SetEnabled(0);
    drops->Tick();
    EXPECT_EQ(drops->m_iLiveParticles, 4);
}

TEST_F(FxWeatherTest, EnablingAllReachesTheSplashes) {
    FxDropEmitter* drops = rain();
    drops->SetEnabledAll(0);
    EXPECT_EQ(drops->m_bEnabled, 0);
    for (FxEmitter* splash : drops->m_apSplashes) {
        EXPECT_EQ(splash->m_bEnabled, 0);
    }
    drops->SetEnabledAll(1);
    for (FxEmitter* splash : drops->m_apSplashes) {
        EXPECT_EQ(splash->m_bEnabled, 1);
    }
}

TEST_F(FxWeatherTest, StartAndStopReachTheSplashesWhichKeepAcceptingWhileStarted) {
    FxDropEmitter* drops = rain();
    for (FxEmitter* splash : drops->m_apSplashes) {
        EXPECT_TRUE(active(splash));
    }
    // The updates show that a started splash doesn't end its emission by itself while no drop
    // lands.
    for (int i = 0; i < 3; ++i) {
        manager->Update(1.0);
    }
    for (FxEmitter* splash : drops->m_apSplashes) {
        EXPECT_EQ(splash->m_bEmitting, 1);
    }
    drops->stop();
    for (FxEmitter* splash : drops->m_apSplashes) {
        EXPECT_EQ(splash->m_bEmitting, 0);
    }
}

TEST_F(FxWeatherTest, TheDropEmitterRemovesItsSplashesWhenItGoes) {
    FxDropEmitter* drops = rain();
    const int before = g_iFxEmitterCount;
    manager->RemoveEmitter(drops);
    // The drop emitter and its five splashes. The count was taken after rain() had made them all.
    EXPECT_EQ(g_iFxEmitterCount, before - 6);
    EXPECT_EQ(manager->m_ActiveEmitters.Count() + manager->m_InactiveEmitters.Count(), 0);
}

TEST_F(FxWeatherTest, StartupTakesTheRainFromTheArchive) {
    FxFileDesc file = fxDropFile();
    // Differs from the 7 of a newly made rain emitter, so finding 9 proves that the file was read.
    file.base.particlesPerEmission = 9;
    useEffectTextures({{"FXPresets\\rain.pep", encodeFxFile(file)}});
    fxCreateWeatherEmitters(*manager);
    ASSERT_NE(g_pRainEmitter, nullptr);
    ASSERT_NE(g_pSnowEmitter, nullptr);
    EXPECT_EQ(g_pRainEmitter->m_iParticlesPerEmission, 9);
    EXPECT_EQ(g_pRainEmitter->m_iParticleLimit, 200);
    EXPECT_EQ(g_pRainEmitter->m_bSoundLooped, 1);
    EXPECT_TRUE(active(g_pRainEmitter));
    EXPECT_TRUE(active(g_pSnowEmitter));
    EXPECT_EQ(g_pRainEmitter->m_bEmitting, 1);
    EXPECT_EQ(g_pSnowEmitter->m_bEmitting, 1);
    EXPECT_STREQ(g_pSnowEmitter->m_szTextureName, "krolewna_sniezynka_01_alfa.tga");
}

TEST_F(FxWeatherTest, StartupFallsBackToANewDropEmitter) {
    fxCreateWeatherEmitters(*manager);
    ASSERT_NE(g_pRainEmitter, nullptr);
    EXPECT_EQ(g_pRainEmitter->m_iParticlesPerEmission, 7);
    // A rain file of another type is no rain.
    fxForgetWeatherEmitters();
    useEffectTextures({{"FXPresets\\rain.pep", encodeFxFile(fxSnowFile())}});
    // Taken after the first start-up, so only the emitters of the second one are counted. The snow
    // emitter read from the rain file must not remain: it would make the difference 8 instead of
    // 7.
    const int before = g_iFxEmitterCount;
    fxCreateWeatherEmitters(*manager);
    ASSERT_NE(g_pRainEmitter, nullptr);
    EXPECT_EQ(g_pRainEmitter->m_iTypeId, 9);
    EXPECT_EQ(g_iFxEmitterCount, before + 7); // a snow emitter and a drop emitter with five splashes
}

TEST_F(FxWeatherTest, BothKeepFallingAndTheRainHoldsAtMostTwoHundredDrops) {
    fxCreateWeatherEmitters(*manager);
    g_pRainEmitter->m_iParticlesPerEmission = 50;
    g_pRainEmitter->m_bAging = 1;
    // The ground lies 1500 below the emitters, so drops falling 2 units an update can't land
    // within the 20 updates and make room under the limit.
    fxPlaceWeatherEmitters(D3DXVECTOR3(100.0f, 500.0f, 100.0f), -1000.0f);
    for (int i = 0; i < 20; ++i) {
        manager->Update(1.0);
        EXPECT_LE(g_pRainEmitter->m_iLiveParticles, 200);
    }
    EXPECT_EQ(g_pRainEmitter->m_iLiveParticles, 200);
    EXPECT_GT(g_pSnowEmitter->m_iLiveParticles, 20);
}

TEST_F(FxWeatherTest, PlacingMovesBothAndSetsTheirGround) {
    fxCreateWeatherEmitters(*manager);
    // The first placement only supplies a known position, which the second must leave behind as
    // the previous one.
    fxPlaceWeatherEmitters(D3DXVECTOR3(1.0f, 2.0f, 3.0f), 2.0f);
    fxPlaceWeatherEmitters(D3DXVECTOR3(4.0f, 5.0f, 6.0f), 5.0f);
    for (FxEmitter* emitter :
         {static_cast<FxEmitter*>(g_pRainEmitter), static_cast<FxEmitter*>(g_pSnowEmitter)}) {
        EXPECT_EQ(emitter->m_vPosition, D3DXVECTOR3(4.0f, 5.0f, 6.0f));
        EXPECT_EQ(emitter->m_vPreviousPosition, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(emitter->m_fGroundHeight, 5.0f);
    }
    fxForgetWeatherEmitters();
    // Placing after the emitters are forgotten must simply return; the test passes if nothing is
    // dereferenced.
    fxPlaceWeatherEmitters(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 0.0f);
}
