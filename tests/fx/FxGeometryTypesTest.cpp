// The emitter types whose particles are generated geometry: lightning, the rope, the bolt, the trail,
// flat rings and ring meshes.

#include "FxTestSupport.h"
#include "engine/MemFile.h"
#include "fx/FxEmitter12.h"
#include "fx/FxEmitter15.h"
#include "fx/FxEmitter17.h"
#include "fx/FxEmitter18.h"
#include "fx/FxEmitter19.h"
#include "fx/FxEmitter23.h"
#include "fx/FxStream.h"
#include "fx/FxTrailEmitter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

D3DXVECTOR3 at(const FxVertex& v) {
    return D3DXVECTOR3(v.x, v.y, v.z);
}

float distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    const D3DXVECTOR3 d = a - b;
    return D3DXVec3Length(&d);
}

// The largest distance of the chain's inner points from the straight line between its ends.
float sag(const FxBandRecord& band) {
    const D3DXVECTOR3 a = band.chain[0];
    const D3DXVECTOR3 b = band.chain[FX_BAND_POINTS - 1];
    // The direction has to be of unit length for the projection below, so the two ends must not
    // coincide.
    D3DXVECTOR3 along = b - a;
    D3DXVec3Normalize(&along, &along);
    float worst = 0.0f;
    for (int i = 1; i < FX_BAND_POINTS - 1; ++i) {
        const D3DXVECTOR3 r = band.chain[i] - a;
        // Taking away the part of r along the line leaves its distance at right angles. For a line
        // along x and r = (3, 4, 0) this leaves (0, 4, 0), a distance of 4.
        const D3DXVECTOR3 off = r - D3DXVec3Dot(&r, &along) * along;
        worst = std::max(worst, D3DXVec3Length(&off));
    }
    return worst;
}

} // namespace

class FxGeometryTypesTest : public FxManagerTest {
protected:
    // Renders one frame and returns its draw calls. The log is cleared after BeginScene(), so
    // nothing from earlier frames is counted. The pointers refer to logged calls, so use them
    // before the next frame clears the log.
    std::vector<const D3D8NullCall*> drawFrame() {
        EXPECT_EQ(device->BeginScene(), D3D_OK);
        backend()->clearLog();
        manager->Render();
        device->EndScene();
        return backend()->callsOf(D3D8NullCall::Kind::Draw);
    }
};

TEST_F(FxGeometryTypesTest, StraightLightningSplitsIntoSeventeenEvenPoints) {
    FxEmitter12* lightning = manager->CreateEmitter12();
    // With a scale of 0 the random bends vanish. What remains is repeated halving: four levels
    // give 2^4 = 16 pieces and 17 points, here 6.25 apart.
    lightning->m_fAngleScale = 0.0f;
    lightning->setPosition(0.0f, 0.0f, 0.0f);
    lightning->m_vTargetPoint = D3DXVECTOR3(100.0f, 0.0f, 0.0f);
    lightning->Start();
    lightning->Action(0);
    const auto bolts = particlesOf(lightning);
    ASSERT_EQ(bolts.size(), 1u);
    const auto* band = static_cast<FxBandRecord*>(bolts[0]->m_pUserData);
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(bolts[0]->m_bOwnsUserData);
    for (int i = 0; i < FX_BAND_POINTS; ++i) {
        EXPECT_NEAR(band->chain[i].x, 100.0f * static_cast<float>(i) / 16.0f, 1e-3f) << i;
        EXPECT_NEAR(band->chain[i].y, 0.0f, 1e-4f);
        EXPECT_NEAR(band->chain[i].z, 0.0f, 1e-4f);
    }
    EXPECT_EQ(bolts[0]->m_fLife, lightning->m_fParticleLifetime);
}

TEST_F(FxGeometryTypesTest, LightningBendsByItsModesAngles) {
    const D3DXVECTOR3 a(0.0f, 0.0f, 0.0f), b(0.0f, 40.0f, 0.0f);
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        FxEmitter12* lightning = manager->CreateEmitter12();
        lightning->m_iMode = mode;
        FxBandRecord band;
        // subdivide() writes its points through m_pChain, so it needs somewhere to put them when
        // it is called without a particle.
        lightning->m_pChain = band.chain;
        // The generator is seeded twice with the same number: once for subdivide() and once for
        // the test's own angles, which must then be drawn in the same order.
        crtSrand(7);
        EXPECT_EQ(lightning->subdivide(a, b, 1, 0), 1);
        // One split: the middle is half the stretch turned by (Rx(second) Ry(third)) Rz(first).
        crtSrand(7);
        float angles[3];
        const float limit = lightning->m_fMode1Amplitude / 40.0f;
        for (float& angle : angles) {
            // Mode 0 gives whole hundredths from -0.5 to 0.49 whatever the length. In mode 1 the
            // factor is 1 / 32767, which maps 0 to 32767 onto -1 to 1, and the limit is the
            // amplitude divided by the length of 40, so longer stretches bend by smaller angles.
            angle = mode == 0 ? static_cast<float>(crtRand() % 100 - 50) * 0.01f
                              : (2.0f * static_cast<float>(crtRand()) * 3.0518509e-05f - 1.0f) * limit;
        }
        D3DXMATRIX x, y, z, m;
        D3DXMatrixRotationX(&x, angles[1]);
        D3DXMatrixRotationY(&y, angles[2]);
        D3DXMatrixRotationZ(&z, angles[0]);
        // D3DX transforms row vectors, so the leftmost matrix acts first: X, then Y, then Z.
        // Another order would put the middle point elsewhere.
        m = x * y * z;
        D3DXVECTOR3 half(0.0f, 20.0f, 0.0f), middle;
        D3DXVec3TransformCoord(&middle, &half, &m);
        EXPECT_EQ(band.chain[0], a);
        EXPECT_NEAR(band.chain[1].x, middle.x, 1e-4f);
        EXPECT_NEAR(band.chain[1].y, middle.y, 1e-4f);
        EXPECT_NEAR(band.chain[1].z, middle.z, 1e-4f);
        // The band is local to the loop body while the emitter stays with the manager, so the
        // pointer has to be cleared before the band goes.
        lightning->m_pChain = nullptr;
    }
}

TEST_F(FxGeometryTypesTest, BandStripsCrossAtATenthOfTheSize) {
    FxBandRecord band;
    for (int i = 0; i < FX_BAND_POINTS; ++i) {
        // The zigzag gives steps of (1, 0.5, 0) and (1, -1, 0). Their components differ, so
        // putting them in another order gives another direction; with three equal components both
        // strips would lie on top of each other.
        band.chain[i] = D3DXVECTOR3(static_cast<float>(i), 0.5f * static_cast<float>(i % 3), 0.0f);
    }
    fxBuildBandStrips(band, 30.0f, FxBandTexture::Lightning);
    for (int i = 0; i < FX_BAND_STRIP_VERTICES; ++i) {
        // The first strip is one vertex ahead in the texture: at i = 16 it has 17 * 3 / 17 = 3 and
        // the second has 48 / 17, about 2.82.
        EXPECT_FLOAT_EQ(band.strips[0][i].u, static_cast<float>(i + 1) * 3.0f / 17.0f);
        EXPECT_FLOAT_EQ(band.strips[1][i].u, static_cast<float>(i) * 3.0f / 17.0f);
        EXPECT_FLOAT_EQ(band.strips[0][i].v, static_cast<float>(i % 2));
    }
    for (int pair = 0; pair < FX_BAND_POINTS; ++pair) {
        // The strips run backwards along the chain: pair 0 sits at point 16 and the last pair at
        // point 0.
        const D3DXVECTOR3& point = band.chain[16 - pair];
        for (int strip = 0; strip < 2; ++strip) {
            const D3DXVECTOR3 low = at(band.strips[strip][2 * pair]);
            const D3DXVECTOR3 high = at(band.strips[strip][2 * pair + 1]);
            // The pair straddles its chain point by the offset of length 30 / 10.
            EXPECT_NEAR(distance(low, point), 3.0f, 1e-4f);
            EXPECT_NEAR(distance(high, point), 3.0f, 1e-4f);
            const D3DXVECTOR3 mid = (low + high) * 0.5f;
            EXPECT_NEAR(distance(mid, point), 0.0f, 1e-4f);
        }
        // The strips take the step's components in different orders, so they do not lie in one plane.
        const D3DXVECTOR3 first = at(band.strips[0][2 * pair + 1]) - point;
        const D3DXVECTOR3 second = at(band.strips[1][2 * pair + 1]) - point;
        D3DXVECTOR3 cross;
        D3DXVec3Cross(&cross, &first, &second);
        EXPECT_GT(D3DXVec3Length(&cross), 0.1f) << pair;
    }
    // The first pair (the end point) starts from the step chain[15] - chain[16].
    const D3DXVECTOR3 d = band.chain[15] - band.chain[16];
    D3DXVECTOR3 raw(d.z, d.x, d.y);
    D3DXVec3Normalize(&raw, &raw);
    EXPECT_NEAR(band.strips[0][1].x, band.chain[16].x + 3.0f * raw.x, 1e-4f);
    EXPECT_NEAR(band.strips[0][1].y, band.chain[16].y + 3.0f * raw.y, 1e-4f);
    fxBuildBandStrips(band, 30.0f, FxBandTexture::Rope);
    // Vertex 17 belongs to pair 8, the middle of 17, and the rope's texture is at one half there
    // in both strips. The lightning layout would give about 3.18 and 3 for the same vertex.
    EXPECT_FLOAT_EQ(band.strips[0][17].u, 0.5f);
    EXPECT_FLOAT_EQ(band.strips[1][17].u, 0.5f);
}

TEST_F(FxGeometryTypesTest, LightningStrikesItsBoltsEveryTickAndDrawsTwoStrips) {
    useEffectTextures({{"Textures\\blysk_a_wica_01.tga", makeTga(2, 2, 0xFFFFFFFF)}});
    FxEmitter12* lightning = manager->CreateEmitter12();
    lightning->m_vTargetPoint = D3DXVECTOR3(0.0f, 5.0f, 0.0f);
    lightning->m_iParticlesPerEmission = 2;
    // The interval of 5 has no effect on lightning: both ticks below strike two bolts each.
    lightning->m_iEmissionInterval = 5;
    // A long life keeps the bolts of the first tick alive, so the counts add up from call to call.
    lightning->m_fParticleLifetime = 100.0f;
    lightning->Start();
    const float age = lightning->m_fAge;
    lightning->Tick();
    EXPECT_EQ(particlesOf(lightning).size(), 2u);
    lightning->Tick();
    EXPECT_EQ(particlesOf(lightning).size(), 4u);
    // Two ticks add 0.2 to the age, 0.1 for each.
    EXPECT_FLOAT_EQ(lightning->m_fAge, age + 0.2f);
    lightning->m_iParticlesPerEmission = 0;
    lightning->Action(0);
    // An emission count of 0 still gives one bolt, which takes the total from 4 to 5.
    EXPECT_EQ(particlesOf(lightning).size(), 5u);
    const auto draws = drawFrame();
    // Five bolts with two strips each make ten calls. Each strip has 17 pairs, that is 34
    // vertices, and so 34 - 2 = 32 triangles.
    ASSERT_EQ(draws.size(), 10u);
    for (const D3D8NullCall* draw : draws) {
        EXPECT_EQ(draw->type, D3DPT_TRIANGLESTRIP);
        EXPECT_EQ(draw->primitiveCount, 32u);
        EXPECT_TRUE(draw->fromUserMemory);
        EXPECT_EQ(draw->stride, sizeof(FxVertex));
    }
}

TEST_F(FxGeometryTypesTest, RandomLightningRunsBetweenTheRanges) {
    for (int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        FxEmitter12* lightning = manager->CreateEmitter12();
        lightning->m_iMode = mode;
        lightning->m_fAngleScale = 0.0f;
        lightning->setPosition(1.0f, 2.0f, 3.0f);
        lightning->m_fRangeMinimum = 2.0f;
        lightning->m_fRangeMaximum = 6.0f;
        lightning->Start();
        for (int i = 0; i < 20; ++i) {
            lightning->EmitParticle();
        }
        for (FxParticle* p : particlesOf(lightning)) {
            const auto* band = static_cast<FxBandRecord*>(p->m_pUserData);
            // In these modes the target point plays no part. The bolt starts on a sphere of the
            // minimum range, 2, round the emitter and ends on one of the maximum range, 6.
            EXPECT_NEAR(distance(band->chain[0], lightning->m_vPosition), 2.0f, 1e-4f);
            EXPECT_NEAR(distance(band->chain[16], lightning->m_vPosition), 6.0f, 1e-4f);
            if (mode == 3) {
                // phi within [0, pi]: the direction's y = sin(theta) sin(phi) is never below 0.
                EXPECT_GE(band->chain[16].y - lightning->m_vPosition.y, -1e-4f);
            }
        }
    }
}

TEST_F(FxGeometryTypesTest, RopeSettlesTowardTheLineAtItsRelaxPace) {
    FxEmitter23* rope = manager->CreateEmitter23();
    rope->setPosition(0.0f, 0.0f, 0.0f);
    rope->m_vTargetPoint = D3DXVECTOR3(16.0f, 0.0f, 0.0f);
    rope->Restart();
    EXPECT_TRUE(active(rope));
    ASSERT_NE(rope->m_pLastParticle, nullptr);
    EXPECT_EQ(rope->m_pLastParticle->m_bAlive, 0);
    for (int i = 0; i < FX_BAND_POINTS; ++i) {
        // The 16 units are shared by 16 pieces, so point i starts at x = i. Restart() lays the
        // chain out straight, with no settling needed.
        EXPECT_FLOAT_EQ(rope->m_Band.chain[i].x, static_cast<float>(i));
    }
    // The target moves away sideways: the chain bends, then settles back toward the straight line.
    rope->m_vTargetPoint = D3DXVECTOR3(16.0f, 8.0f, 0.0f);
    // The chain moves in render(), not in Update(), so the rope settles by frames drawn. The end
    // follows the target at once while the inner points lag behind.
    rope->render();
    const float bent = sag(rope->m_Band);
    // If nothing had relaxed yet, the point at (15, 0, 0) would be 15 / sqrt(5), about 6.7, from
    // the new line to (16, 8, 0). The bound of 0.5 leaves room for the settling done in this first
    // frame.
    EXPECT_GT(bent, 0.5f);
    float last = bent;
    for (int frame = 0; frame < 200; ++frame) {
        rope->render();
    }
    last = sag(rope->m_Band);
    EXPECT_LT(last, bent * 0.5f);
    // A slower rope is further from the line after the same frames.
    FxEmitter23* slow = manager->CreateEmitter23();
    slow->m_fRelaxFactor = 0.02f;
    slow->m_vTargetPoint = D3DXVECTOR3(16.0f, 0.0f, 0.0f);
    slow->Restart();
    slow->m_vTargetPoint = D3DXVECTOR3(16.0f, 8.0f, 0.0f);
    // The slow rope gets the same one and 200 frames as the first, so the two sags differ by the
    // relax factor alone.
    slow->render();
    for (int frame = 0; frame < 200; ++frame) {
        slow->render();
    }
    EXPECT_GT(sag(slow->m_Band), last);
    // Relax factor 0 keeps the shape between the pinned ends.
    FxEmitter23* stiff = manager->CreateEmitter23();
    stiff->m_fRelaxFactor = 0.0f;
    stiff->m_vTargetPoint = D3DXVECTOR3(16.0f, 0.0f, 0.0f);
    stiff->Restart();
    stiff->m_vTargetPoint = D3DXVECTOR3(0.0f, 16.0f, 0.0f);
    stiff->render();
    // The second frame shows that nothing drifts: with a factor of 0, drawing again must leave the
    // inner points where they were.
    stiff->render();
    for (int i = 1; i < FX_BAND_POINTS - 1; ++i) {
        EXPECT_FLOAT_EQ(stiff->m_Band.chain[i].x, static_cast<float>(i));
        EXPECT_FLOAT_EQ(stiff->m_Band.chain[i].y, 0.0f);
    }
    // The ends are pinned, not relaxed, so the last point reaches the target even with a factor of
    // 0.
    EXPECT_EQ(stiff->m_Band.chain[16], D3DXVECTOR3(0.0f, 16.0f, 0.0f));
}

TEST_F(FxGeometryTypesTest, RopeRestartKillsTheOldParticleAndStopLetsItGo) {
    FxEmitter23* rope = manager->CreateEmitter23();
    // Far shorter than the updates of 1.0 below, so an ordinary particle of this emitter would be
    // gone after them.
    rope->m_fParticleLifetime = 0.05f;
    rope->m_vTargetPoint = D3DXVECTOR3(0.0f, 4.0f, 0.0f);
    rope->Restart();
    FxParticle* first = rope->m_pLastParticle;
    // Its life runs out, but the rope's particle lives on.
    manager->Update(1.0);
    manager->Update(1.0);
    ASSERT_EQ(particlesOf(rope).size(), 1u);
    EXPECT_EQ(rope->m_pLastParticle, first);
    rope->Restart();
    FxParticle* second = rope->m_pLastParticle;
    EXPECT_NE(second, first);
    // Restart() only marks the old particle, which stays in the list until the next Update() takes
    // it out. Between the two calls both particles exist.
    EXPECT_EQ(first->m_bKill, 1);
    manager->Update(1.0);
    const auto left = particlesOf(rope);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0], second);
    // Two strips of 32 triangles a frame.
    const auto draws = drawFrame();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0]->primitiveCount, 32u);
    rope->stop();
    EXPECT_TRUE(inactive(rope));
    // The pointer must go together with the rope: the next Update() removes the particle, and a
    // pointer kept here would then lead to freed or reused memory.
    EXPECT_EQ(rope->m_pLastParticle, nullptr);
    manager->Update(1.0);
    EXPECT_TRUE(particlesOf(rope).empty());
}

TEST_F(FxGeometryTypesTest, BoltRingsAllAtOnceOrOneATick) {
    FxEmitter17* bolt = manager->CreateEmitter17();
    // The bolt comes with two emitters of its own, already registered with the manager. One makes
    // the rings and the other the streak and the sparks.
    ASSERT_NE(bolt->m_pRingChild, nullptr);
    ASSERT_NE(bolt->m_pSparkChild, nullptr);
    EXPECT_TRUE(bolt->m_pRingChild->m_bRegistered);
    EXPECT_TRUE(bolt->m_pSparkChild->m_bRegistered);
    bolt->m_pRingChild->Start();
    bolt->m_pSparkChild->Start();
    const D3DXVECTOR3 a(0.0f, 0.0f, 0.0f), b(10.0f, 0.0f, 0.0f);
    // 10 / 2.5 = 4 steps: 5 rings at once, and a streak from A.
    bolt->FireAt(a, b, 1, 2.5f);
    const auto rings = particlesOf(bolt->m_pRingChild);
    // Four steps give five rings, as the rings are counted at both ends of the bolt. With the flag
    // set they are all made inside FireAt(), and none is left for later ticks.
    EXPECT_EQ(rings.size(), 5u);
    EXPECT_EQ(bolt->m_iRingsLeft, 0);
    // Ring i lies 0.75 to 1.25 steps past the i-th step.
    for (size_t i = 0; i < rings.size(); ++i) {
        // For ring 0 the range is 1.875 to 3.125, for ring 4 it is 11.875 to 13.125. The last ring
        // thus lies past the end point at 10.
        EXPECT_GE(rings[i]->m_vPosition.x, (static_cast<float>(i) + 0.75f) * 2.5f - 1e-4f) << i;
        EXPECT_LE(rings[i]->m_vPosition.x, (static_cast<float>(i) + 1.25f) * 2.5f + 1e-4f) << i;
    }
    const auto streaks = particlesOf(bolt->m_pSparkChild);
    ASSERT_EQ(streaks.size(), 1u);
    EXPECT_EQ(streaks[0]->m_vPosition, a);
    EXPECT_EQ(bolt->m_vEndPoint, b);
    EXPECT_EQ(bolt->m_pSparkChild->m_bMove, 0);
    // Without the flag, and a size growth that runs the bolt: one ring a tick until 4 are out, with
    // sparks round the end once the bolt runs.
    FxEmitter17* slow = manager->CreateEmitter17();
    slow->m_pRingChild->Start();
    slow->m_pSparkChild->Start();
    slow->m_fSizeGrowth = 1.0f;
    slow->m_fRangeMaximum = 2.0f;
    slow->FireAt(a, b, 0, 2.5f);
    EXPECT_TRUE(slow->m_bStarted);
    // FireAt() makes no ring itself when the flag is 0; the first one comes with the first tick.
    EXPECT_EQ(particlesOf(slow->m_pRingChild).size(), 0u);
    for (int tick = 1; tick <= 6; ++tick) {
        slow->Tick();
        // Ticks 5 and 6 add nothing: here the count stops at the 4 steps, not at 5 rings as in the
        // shot made at once.
        EXPECT_EQ(particlesOf(slow->m_pRingChild).size(), static_cast<size_t>(std::min(tick, 4)));
    }
    const auto sparks = particlesOf(slow->m_pSparkChild);
    // Seven particles are the streak made by FireAt() and one spark for each of the six ticks. The
    // loop below starts at 1 to pass over the streak, which lies at the start of the bolt and not
    // round its end.
    ASSERT_EQ(sparks.size(), 7u);
    for (size_t i = 1; i < sparks.size(); ++i) {
        for (float c :
             {sparks[i]->m_vPosition.x - 10.0f, sparks[i]->m_vPosition.y, sparks[i]->m_vPosition.z}) {
            // With a maximum range of 2, each coordinate stays within 1 of the end point (10, 0,
            // 0), so the sparks fill a box 2 wide.
            EXPECT_LE(std::fabs(c), 1.0f + 1e-4f);
        }
    }
}

TEST_F(FxGeometryTypesTest, ABoltShorterThanItsStepStillHasOneStep) {
    FxEmitter17* bolt = manager->CreateEmitter17();
    bolt->m_pRingChild->Start();
    // A step longer than the bolt, a step of zero and a negative one must all fall back to a
    // single step. Dividing the length of 2 by them would give 0.4, no finite number and -2.
    for (float step : {5.0f, 0.0f, -1.0f}) {
        SCOPED_TRACE(step);
        bolt->FireAt(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 2.0f, 0.0f), 1, step);
        // With one step, the step vector is the whole way from start to end.
        EXPECT_EQ(bolt->m_vStep, D3DXVECTOR3(0.0f, 2.0f, 0.0f));
        // Catches a division by zero that reaches the ring child's position instead of stopping at
        // the step count.
        EXPECT_TRUE(std::isfinite(bolt->m_pRingChild->m_vPosition.y));
    }
    // Three shots of one step each give two rings apiece, 3 * 2 = 6.
    EXPECT_EQ(particlesOf(bolt->m_pRingChild).size(), 6u);
}

TEST_F(FxGeometryTypesTest, BoltChildrenGoWithIt) {
    FxEmitter17* bolt = manager->CreateEmitter17();
    // The child pointers are copied while the bolt still exists. After the removal they may only
    // be compared, not followed.
    FxEmitter* rings = bolt->m_pRingChild;
    FxEmitter* sparks = bolt->m_pSparkChild;
    // Three because the bolt and its two children are separate entries in the manager's list.
    // Removing the bolt must take all of them out, or the list would keep pointers to children
    // that no longer exist.
    EXPECT_EQ(manager->m_InactiveEmitters.Count(), 3);
    bolt->m_bSelfOwned = 1;
    manager->RemoveEmitter(bolt);
    EXPECT_EQ(manager->m_InactiveEmitters.Find(rings), nullptr);
    EXPECT_EQ(manager->m_InactiveEmitters.Find(sparks), nullptr);
    EXPECT_EQ(manager->m_InactiveEmitters.Count(), 0);
}

TEST_F(FxGeometryTypesTest, TrailShiftsItsPairsAndDrawsTheFirstTen) {
    FxTrailEmitter* trail = manager->CreateTrailEmitter();
    // Before the first fill a reset does nothing.
    trail->ResetTrail(D3DXVECTOR3(9.0f, 9.0f, 9.0f), D3DXVECTOR3(9.0f, 9.0f, 9.0f));
    EXPECT_EQ(trail->m_bFilled, 0);
    EXPECT_EQ(at(trail->m_Strip[5]), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    D3DXVECTOR3 tip(0.0f, 2.0f, 0.0f), hilt(0.0f, 0.0f, 0.0f);
    // The trail keeps the addresses of the two vectors and reads them again on each tick, so the
    // changes made to tip and hilt below reach it without another call. The vectors have to live
    // as long as the trail is ticked.
    trail->SetEndpointSources(&tip, &hilt);
    EXPECT_EQ(trail->m_bFilled, 1);
    EXPECT_EQ(trail->m_iLiveParticles, 1);
    for (int i = 0; i < FX_TRAIL_VERTICES; ++i) {
        EXPECT_EQ(at(trail->m_Strip[i]), i % 2 ? tip : hilt) << i;
        // The level drops by about 25 a pair: pair 1 has 255 - 25 = 230 and pair 10 has 0. Later
        // pairs would go below zero and are held at black.
        const int grey = std::max(0, 255 - (i / 2) * 255 / 10);
        EXPECT_EQ(trail->m_Strip[i].colour, static_cast<D3DCOLOR>(grey) * 0x010101u) << i;
        EXPECT_FLOAT_EQ(trail->m_Strip[i].u, static_cast<float>((i / 2) % 2));
        EXPECT_FLOAT_EQ(trail->m_Strip[i].v, static_cast<float>(i % 2));
    }
    trail->Start();
    // The swing moves the points: the head takes them, the old head moves back a pair.
    tip = D3DXVECTOR3(1.0f, 2.0f, 0.0f);
    hilt = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    trail->Tick();
    EXPECT_EQ(at(trail->m_Strip[1]), tip);
    EXPECT_EQ(at(trail->m_Strip[0]), hilt);
    EXPECT_EQ(at(trail->m_Strip[3]), D3DXVECTOR3(0.0f, 2.0f, 0.0f));
    // An end point standing still keeps the head where it is, while the pairs still move back.
    hilt = D3DXVECTOR3(5.0f, 5.0f, 5.0f);
    trail->Tick();
    // Only hilt was moved, and still neither point was taken. The head changes when both have
    // moved; otherwise it keeps its old pair.
    EXPECT_EQ(at(trail->m_Strip[0]), D3DXVECTOR3(1.0f, 0.0f, 0.0f));
    // Each tick pushes the pairs back by one. With the head standing still, 20 ticks carry its
    // pair to the end of the strip.
    for (int tick = 0; tick < 20; ++tick) {
        trail->Tick();
    }
    for (int i = 0; i < FX_TRAIL_VERTICES; ++i) {
        EXPECT_EQ(at(trail->m_Strip[i]), at(trail->m_Strip[i % 2])) << i;
    }
    trail->m_dwColor = 0xFF80FF40;
    // Drawing also recolours the strip from m_dwColor, so the colours are checked after the frame.
    // For vertex 3 the red part is 128 * 230 / 256 = 115, and for vertex 2 it is 57.
    const auto draws = drawFrame();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->type, D3DPT_TRIANGLESTRIP);
    // 21 triangles use 23 vertices, 0 to 22. From vertex 20 on the strip is black, so stopping
    // there cuts off nothing that still has colour.
    EXPECT_EQ(draws[0]->primitiveCount, 21u);
    EXPECT_TRUE(draws[0]->fromUserMemory);
    // Pair 1 at level 255 - 25 = 230: odd vertices c / 256, even ones half as bright; pairs 10 on black.
    EXPECT_EQ(trail->m_Strip[3].colour,
              (0x80u * 230 / 256) << 16 | (0xFFu * 230 / 256) << 8 | (0x40u * 230 / 256));
    EXPECT_EQ(trail->m_Strip[2].colour,
              (0x80u * 230 / 512) << 16 | (0xFFu * 230 / 512) << 8 | (0x40u * 230 / 512));
    for (int i = 20; i < FX_TRAIL_VERTICES; ++i) {
        EXPECT_EQ(trail->m_Strip[i].colour, 0u) << i;
    }
    // Not started: nothing drawn.
    trail->m_bStarted = 0;
    EXPECT_TRUE(drawFrame().empty());
}

TEST_F(FxGeometryTypesTest, TrailWithoutSourcesFollowsItsEndPoints) {
    FxTrailEmitter* trail = manager->CreateTrailEmitter();
    const D3DXVECTOR3 p1(1.0f, 1.0f, 1.0f), p2(2.0f, 2.0f, 2.0f);
    trail->SetEndpoints(p1, p2);
    EXPECT_EQ(trail->m_bFilled, 1);
    // The first call fills the whole strip, first point on the odd vertices and second on the even
    // ones, so no part of it starts at the origin.
    EXPECT_EQ(at(trail->m_Strip[39]), p1);
    EXPECT_EQ(at(trail->m_Strip[38]), p2);
    const D3DXVECTOR3 q1(3.0f, 0.0f, 0.0f), q2(4.0f, 0.0f, 0.0f);
    trail->SetEndpoints(q1, q2);
    // Once the strip is filled, SetEndpoints() only stores the points. The strip takes them on the
    // next tick, when the old head moves back to vertices 2 and 3.
    EXPECT_EQ(at(trail->m_Strip[1]), p1);
    trail->Tick();
    EXPECT_EQ(at(trail->m_Strip[1]), q1);
    EXPECT_EQ(at(trail->m_Strip[0]), q2);
    EXPECT_EQ(at(trail->m_Strip[3]), p1);
    // Start collapses the trail onto its head, first end point on the odd vertices.
    trail->Start();
    for (int i = 0; i < FX_TRAIL_VERTICES; ++i) {
        EXPECT_EQ(at(trail->m_Strip[i]), i % 2 ? q1 : q2) << i;
    }
}

TEST_F(FxGeometryTypesTest, FlatRingsFaceAlongTheFirstAxis) {
    FxEmitter18* rings = manager->CreateEmitter18();
    rings->SetOrientation(D3DXVECTOR3(1.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    rings->m_iParticlesPerEmission = 1;
    rings->setPosition(0.0f, 3.0f, 0.0f);
    rings->Start();
    // A single emission is made by hand, so the one particle below is exactly the one whose matrix
    // is checked.
    rings->EmitParticle();
    const auto made = particlesOf(rings);
    ASSERT_EQ(made.size(), 1u);
    FxParticle* p = made[0];
    EXPECT_TRUE(p->m_bKeepMatrix);
    D3DXVECTOR3 y(0.0f, 1.0f, 0.0f), turned;
    // TransformNormal leaves out the translation, so this looks at the turning alone: the ring's
    // own y axis must come out along m_vAxisA.
    D3DXVec3TransformNormal(&turned, &y, &p->m_matTransform);
    EXPECT_NEAR(turned.x, rings->m_vAxisA.x, 1e-5f);
    EXPECT_NEAR(turned.y, rings->m_vAxisA.y, 1e-5f);
    EXPECT_NEAR(turned.z, rings->m_vAxisA.z, 1e-5f);
    // Lifted by 0.1 to 0.2, along the emission frame's up: its first axis.
    const float lift = p->m_vPosition.x - rings->m_vPosition.x;
    EXPECT_GE(lift, 0.1f - 1e-5f);
    // The lift shows in x because the first axis points along x here; the emitter's height of 3
    // has no part in it. It keeps a ring from lying exactly in the plane of the emitter.
    EXPECT_LE(lift, 0.2f + 1e-5f);
    EXPECT_EQ(p->m_fLife, 2.5f);
}

TEST_F(FxGeometryTypesTest, RingTemplatesAgainstAHandComputation) {
    struct Case {
        int columns, rows;
        float arc, wave;
        int sectorMode;
    };
    for (const Case& c : {Case{50, 7, 2.0f * std::numbers::pi_v<float>, 0.2f, 0},
                          Case{10, 5, std::numbers::pi_v<float> / 3.0f, 0.1f, 1}}) {
        SCOPED_TRACE(c.columns);
        FxEmitter19 rings(manager.get());
        rings.m_iSectorMode = c.sectorMode;
        ASSERT_TRUE(rings.buildRing(c.columns, c.rows, c.arc, c.wave));
        ASSERT_EQ(rings.m_Template.size(), static_cast<size_t>(c.columns * c.rows));
        for (int k = 0; k < c.columns * c.rows; ++k) {
            // A row holds its vertices in pairs, the even one on the row's upper edge and the odd
            // one on its lower edge. Neighbouring rows therefore repeat the edge they share.
            const int row = k / c.columns;
            const int pairInRow = (k % c.columns) / 2;
            // Dividing by columns - 2 makes the last pair land exactly on the full arc. With 50
            // columns that is pair 24: 24 * 2 / 48 = 1, so a full circle closes without a gap. It
            // is also why two columns cannot work.
            const float phi =
                static_cast<float>(pairInRow) * 2.0f * c.arc / static_cast<float>(c.columns - 2);
            const float t = static_cast<float>(k % 2 == 0 ? row + 1 : row) / static_cast<float>(c.rows);
            // The bulge is squared. At both edges t is 0 or 1 and the radius is 1; halfway up, a
            // wave of 0.2 gives 1.2 * 1.2 = 1.44.
            const float r = (1.0f + c.wave * std::sin(std::numbers::pi_v<float> * t)) *
                            (1.0f + c.wave * std::sin(std::numbers::pi_v<float> * t));
            const FxVertex& v = rings.m_Template[static_cast<size_t>(k)];
            // Half the arc is taken off the angle, so a sector is centred on the z axis instead of
            // starting there.
            EXPECT_NEAR(v.x, std::sin(phi - c.arc / 2.0f) * r, 1e-4f) << k;
            EXPECT_NEAR(v.y, t * 5.0f - 2.5f, 1e-5f) << k;
            EXPECT_NEAR(v.z, std::cos(phi - c.arc / 2.0f) * r, 1e-4f) << k;
            EXPECT_FLOAT_EQ(v.v, t);
            // A sector stretches its texture once across the arc, from 0 to 1. A full ring repeats
            // it by vertex number, and both vertices of a pair share a value: 0.1 for vertices 0
            // and 1, 0.3 for 2 and 3.
            const float u = c.sectorMode ? phi / c.arc : static_cast<float>(k % 2 == 0 ? k + 1 : k) * 0.1f;
            EXPECT_NEAR(v.u, u, 1e-4f) << k;
        }
    }
}

TEST_F(FxGeometryTypesTest, RingTemplatesOfFewerThanThreeColumnsOrTooManyVerticesAreRefused) {
    FxEmitter19* rings = manager->CreateEmitter19();
    for (auto [columns, rows] :
         {std::pair{2, 7}, std::pair{0, 1}, std::pair{10, 0}, std::pair{4097, 1}, std::pair{1000, 5}}) {
        EXPECT_FALSE(rings->buildRing(columns, rows, 1.0f, 0.1f));
        // A refused size changes nothing: the emitter keeps the template it was made with, 50 * 7
        // = 350 vertices, and can still be drawn.
        EXPECT_EQ(rings->m_iColumns, 50);
        EXPECT_EQ(rings->m_Template.size(), 350u);
    }
    // From a file: the type part is refused with its log line.
    CMemFile part;
    FxMemStream bytes(part);
    for (int32_t v : {2, 5, 0}) {
        bytes.WriteInt32(v);
    }
    for (float v : {1.0f, 0.1f, 0.1f, 5.0f}) {
        bytes.WriteFloat(v);
    }
    // Writing leaves the position at the end, so without going back the load would find no data
    // and fail for the wrong reason.
    part.Seek(0, SEEK_SET);
    const std::string log = capturedLog([&] { EXPECT_EQ(rings->LoadTypeSettings(bytes), 0); });
    EXPECT_NE(log.find("type part refused"), std::string::npos) << log;
    EXPECT_EQ(rings->m_Template.size(), 350u);
}

TEST_F(FxGeometryTypesTest, SectorFilesBuildTheFactoryTemplateThenTheirOwn) {
    FxEmitter19* sector = manager->CreateEmitter20(std::numbers::pi_v<float> / 3.0f);
    EXPECT_EQ(sector->m_iTypeId, 20);
    EXPECT_EQ(sector->m_iColumns, 10);
    EXPECT_EQ(sector->m_iRows, 5);
    EXPECT_FLOAT_EQ(sector->m_fArc, std::numbers::pi_v<float> / 3.0f);
    // The numbers differ from the factory's 10 and 5, so the checks on the copy can tell whether
    // the file's template replaced the one built at creation.
    sector->buildRing(12, 3, std::numbers::pi_v<float> / 2.0f, 0.3f);
    sector->m_fRoll = 0.0f;
    FxEmitter* loaded = fromBytes(saved(sector));
    ASSERT_NE(loaded, nullptr);
    // Type 20 has no class of its own: it is an FxEmitter19 with another type id and the sector
    // mode set, so this cast must succeed.
    auto* copy = dynamic_cast<FxEmitter19*>(loaded);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_iTypeId, 20);
    EXPECT_EQ(copy->m_iSectorMode, 1);
    EXPECT_EQ(copy->m_iColumns, 12);
    EXPECT_EQ(copy->m_iRows, 3);
    EXPECT_FLOAT_EQ(copy->m_fArc, std::numbers::pi_v<float> / 2.0f);
    EXPECT_FLOAT_EQ(copy->m_fWave, 0.3f);
}

TEST_F(FxGeometryTypesTest, RingMeshParticlesDrawRowsOfTheirScaledTemplate) {
    FxEmitter19* sector = manager->CreateEmitter20(std::numbers::pi_v<float> / 3.0f);
    sector->SetOrientation(D3DXVECTOR3(0.0f, 0.0f, 1.0f), D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    sector->m_fVelocitySpread = 0.5f;
    sector->m_iParticlesPerEmission = 1;
    sector->Start();
    sector->EmitParticle();
    const auto made = particlesOf(sector);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(made[0]->m_bOwnsUserData);
    // For ring meshes the velocity spread ends up as the speed of turning about the y axis.
    EXPECT_FLOAT_EQ(made[0]->m_vRotationSpeed.y, 0.5f);
    const auto draws = drawFrame();
    // One call for each of the 5 rows, each a strip of 10 vertices and so 10 - 2 = 8 triangles.
    ASSERT_EQ(draws.size(), 5u);
    for (const D3D8NullCall* draw : draws) {
        EXPECT_EQ(draw->type, D3DPT_TRIANGLESTRIP);
        EXPECT_EQ(draw->primitiveCount, 8u);
        EXPECT_TRUE(draw->fromUserMemory);
    }
}

TEST_F(FxGeometryTypesTest, TypePartsRoundTripAndClonesCopyThem) {
    FxEmitter23* rope = manager->CreateEmitter23();
    rope->m_fRelaxFactor = 0.3f;
    FxTrailEmitter* trail = manager->CreateTrailEmitter();
    trail->m_fStoredValue = 2.5f;
    FxEmitter18* rings = manager->CreateEmitter18();
    rings->m_bLift = 0;
    FxEmitter17* bolt = manager->CreateEmitter17();
    // The children's settings are changed too, since they have to travel in the bolt's own file:
    // the children are not saved separately here.
    bolt->m_pRingChild->m_fParticleSize = 7.0f;
    bolt->m_pSparkChild->m_iBurstCount = 3;
    for (FxEmitter* emitter : std::initializer_list<FxEmitter*>{rope, trail, rings, bolt}) {
        SCOPED_TRACE(emitter->m_iTypeId);
        const std::vector<uint8_t> file = saved(emitter);
        FxEmitter* loaded = fromBytes(file);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->m_iTypeId, emitter->m_iTypeId);
        // Comparing the second save with the first covers every stored field at once, including
        // those of the bolt's children, without naming them.
        EXPECT_EQ(saved(loaded), file);
    }
    auto* lightning = manager->CreateEmitter12();
    lightning->m_iMode = 3;
    lightning->m_fSplitRatio = 0.25f;
    // CloneByType() returns the base type, so the cast also checks that the copy was made as the
    // right class.
    auto* lightningCopy = dynamic_cast<FxEmitter12*>(manager->CloneByType(lightning));
    ASSERT_NE(lightningCopy, nullptr);
    EXPECT_EQ(lightningCopy->m_iMode, 3);
    EXPECT_FLOAT_EQ(lightningCopy->m_fSplitRatio, 0.25f);
    auto* trailCopy = dynamic_cast<FxTrailEmitter*>(manager->CloneByType(trail));
    ASSERT_NE(trailCopy, nullptr);
    EXPECT_FLOAT_EQ(trailCopy->m_fStoredValue, 2.5f);
    // Ropes and bolts cannot be cloned this way, and the answer is null instead of a partial copy.
    // Callers have to check for it.
    EXPECT_EQ(manager->CloneByType(rope), nullptr);
    EXPECT_EQ(manager->CloneByType(bolt), nullptr);
}
