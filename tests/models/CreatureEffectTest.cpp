// Bone effects on a particle manager of the test's own: lifetimes on a manual clock (its wrap
// included), the placement against hand products and on a posed skeleton's bones, the category and
// class tables, the emitter effect's first start, restart, aiming, stop and release, the trails of the
// segment effect, and the copies a game creature gets of a model's effects.

#include "ModelFixtures.h"
#include "fx/FxBloodEmitter.h"
#include "fx/FxEmitter19.h"
#include "fx/FxFireEmitter.h"
#include "fx/FxTrailEmitter.h"
#include "models/BoneEffects.h"
#include "models/CpuCaps.h"
#include "models/EmitterEffect.h"
#include "models/SegmentEffect.h"
#include "models/StaticObject.h"
#include "tests/fx/FxTestSupport.h"
#include "tools/fxwriter/FxGeometryFiles.h"
#include "tools/fxwriter/FxTypeFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

// Both values go into the effect files of the test archive and are looked for on the emitters
// later, which shows that the settings came from the file.
constexpr float kFireSize = 7.5f;
constexpr uint32_t kTrailColour = 0xFF123456;

void expectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void expectNear(const D3DXMATRIX& actual, const D3DXMATRIX& expected, float tolerance = 1e-4f) {
    // Element i is row i / 4, column i % 4, so a failure at element 13 means m[3][1], the y part
    // of the translation.
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual.m[i / 4][i % 4], expected.m[i / 4][i % 4], tolerance) << "element " << i;
    }
}

D3DXMATRIX translation(float x, float y, float z) {
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, x, y, z);
    return m;
}

// With row vectors the left factor of a product acts first: turnY(a) * translation(v) turns about
// the origin and then moves, while translation(v) * turnY(a) swings the moved point round the y
// axis. For v = (1, 0, 0) and a quarter turn the origin ends at (1, 0, 0) in the first order and
// at (0, 0, -1) in the second.
D3DXMATRIX turnY(float radians) {
    D3DXMATRIX m;
    D3DXMatrixRotationY(&m, radians);
    return m;
}

class CreatureEffects : public FxManagerTest {
protected:
    void SetUp() override {
        FxManagerTest::SetUp();
        FxFileDesc fire = fxFireFile();
        fire.base.particleSize = kFireSize;
        FxFileDesc trail = fxTrailFile();
        trail.base.colour = kTrailColour;
        useEffectTextures({{"FXPresets\\test\\fire.pep", encodeFxFile(fire)},
                           {"FXPresets\\test\\trail.pep", encodeFxFile(trail)}});
        // Model code finds its particle manager through this global setting, so it can only be set
        // once the base fixture has made the manager.
        setModelFxManager(manager.get());
    }
    void TearDown() override {
        // The global pointer is cleared before the base fixture tears down, so that it cannot
        // outlive the manager it points to.
        setModelFxManager(nullptr);
        FxManagerTest::TearDown();
    }

    // The caller owns the effect. Only the file name is stored here; the emitter does not exist
    // until the first Start, so tests must start the effect before they use GetEmitter.
    std::unique_ptr<CEmitterEffect> fire(const char* file = "FXPresets\\test\\fire.pep") {
        auto effect = std::make_unique<CEmitterEffect>(manager.get(), FxFireEmitter::kTypeId, nullptr);
        effect->SetEffectFile(file);
        return effect;
    }
    // The emitters of the manager, in both lists.
    int emitterCount() const {
        // Counting both lists keeps the total the same when an emitter merely passes from one list
        // to the other, so a change means that one was made or removed.
        return manager->m_ActiveEmitters.Count() + manager->m_InactiveEmitters.Count();
    }
    bool registered(const FxEmitter* emitter) const { return active(emitter) || inactive(emitter); }
};

// ---- lifetime ----

struct LifetimeCase {
    const char* what;
    DWORD lifetime;
    bool wrap; // start 100 ms before the clock wraps
    // Milliseconds the clock moves between Start and the single Update that follows.
    DWORD after;
    bool stopped;
};

TEST_F(CreatureEffects, TheLifetimeStopsTheEffectAtTheFirstUpdatePastIt) {
    const LifetimeCase table[] = {
        {"600 ms, at 600", 600, false, 600, false},
        {"600 ms, at 601", 600, false, 601, true},
        {"unlimited, at 1 hour", kFxUnlimitedLifetime, false, 3600000, false},
        {"600 ms across the wrap, at 300", 600, true, 300, false},
        {"600 ms across the wrap, at 601", 600, true, 601, true},
        {"unlimited across the wrap", kFxUnlimitedLifetime, true, 3600000, false},
    };
    for (const LifetimeCase& c : table) {
        if (c.wrap) {
            // timeGetTime has 32 bits, so this leaves the clock at 2^32 - 100. After 300 ms more
            // it reads 200, and the unsigned difference 200 - (2^32 - 100) is again 300, which is
            // below the lifetime of 600. The 64-bit constant keeps the sum from wrapping too
            // early, and the current time is read afresh for every case.
            clock.advance(0x100000000ull - timeGetTime() - 100);
        }
        auto effect = fire();
        effect->Start(c.lifetime, 1, nullptr, 0.0f);
        ASSERT_NE(effect->GetEmitter(), nullptr) << c.what;
        clock.advance(c.after);
        effect->Update(nullptr, 0);
        // A stop shows in three places at once: the emitter no longer emits, the start time is 0
        // and the lifetime is back to unlimited. The limit is strict, so 600 ms after a start with
        // 600 the effect still runs and at 601 it is stopped.
        EXPECT_EQ(effect->GetEmitter()->m_bEmitting == 0, c.stopped) << c.what;
        EXPECT_EQ(effect->GetStartTime() == 0, c.stopped) << c.what;
        EXPECT_EQ(effect->GetLifetime(), c.stopped ? kFxUnlimitedLifetime : c.lifetime) << c.what;
    }
}

// ---- placement ----

struct PlacementCase {
    D3DXVECTOR3 position;
    D3DXVECTOR3 rotation; // degrees about x, y, z
    bool bone;
    bool reference;
};

TEST_F(CreatureEffects, ThePlacementIsRotationTranslationBoneAndReference) {
    const D3DXMATRIX bone = turnY(0.7f) * translation(1.0f, 2.0f, 3.0f);
    // This matrix both moves and turns, so swapping it with the bone in the product would give
    // another result and fail the check.
    const D3DXMATRIX reference = translation(-4.0f, 0.5f, 8.0f) * turnY(-1.2f);
    const PlacementCase table[] = {
        {{0, 0, 0}, {0, 0, 0}, false, false},     {{1, 2, 3}, {0, 0, 0}, false, false},
        {{0, 0, 0}, {30, 0, 0}, false, false},    {{0, 0, 0}, {0, 45, 0}, true, false},
        {{0.5f, 0, 0}, {0, 0, 90}, true, true},   {{1, -1, 2}, {10, 20, 30}, true, true},
        {{1, -1, 2}, {-80, 170, 5}, false, true},
    };
    // Pi / 180, since placements are given in degrees and D3DX takes radians.
    const float k = 0.017453293f;
    for (const PlacementCase& c : table) {
        D3DXMATRIX r, t;
        // D3DX wants yaw, pitch and roll, which are the angles about y, x and z, so the vector's
        // parts are not passed in their own order.
        D3DXMatrixRotationYawPitchRoll(&r, c.rotation.y * k, c.rotation.x * k, c.rotation.z * k);
        D3DXMatrixTranslation(&t, c.position.x, c.position.y, c.position.z);
        D3DXMATRIX expected = r * t;
        if (c.bone) {
            expected = expected * bone;
        }
        if (c.reference) {
            expected = expected * reference;
        }
        // A null pointer stands for a missing bone or reference, whose factor is then left out of
        // the product.
        const D3DXMATRIX* b = c.bone ? &bone : nullptr;
        const D3DXMATRIX* ref = c.reference ? &reference : nullptr;
        expectNear(CCreatureEffect::PlacementOf(c.position, c.rotation, b, ref, false), expected);
        // The last argument picks the fast maths, which has to agree with the plain D3DX result
        // within the same tolerance.
        expectNear(CCreatureEffect::PlacementOf(c.position, c.rotation, b, ref, true), expected);
    }
}

// Rows worked out by hand: where a known rotation (degrees about x, y, z), position, bone and reference
// carry the point (1, 0, 0). Row vectors, left-handed: a quarter turn about y takes x to -z, about z
// takes x to y, about x takes y to z; the roll comes first, then the pitch, then the yaw.
TEST_F(CreatureEffects, KnownPlacementsCarryTheUnitXToTheirWorldPoints) {
    const D3DXMATRIX bone = turnY(std::numbers::pi_v<float> / 2) * translation(1.0f, 2.0f, 3.0f);
    const D3DXMATRIX reference = translation(10.0f, 0.0f, 0.0f);
    struct Row {
        D3DXVECTOR3 position;
        D3DXVECTOR3 rotation;
        const D3DXMATRIX* bone;
        const D3DXMATRIX* reference;
        D3DXVECTOR3 world;
    };
    const Row rows[] = {
        {{0, 0, 0}, {0, 90, 0}, nullptr, nullptr, {0, 0, -1}},        // yaw: x to -z
        {{2, 0, 0}, {0, 0, 90}, nullptr, nullptr, {2, 1, 0}},         // roll: x to y, then moved
        {{0, 0, 0}, {0, 90, 90}, nullptr, nullptr, {0, 1, 0}},        // roll to y, which the yaw keeps
        {{0, 0, 0}, {90, 0, 90}, nullptr, nullptr, {0, 0, 1}},        // roll to y, pitch to z
        {{0, 0, 0}, {0, 0, 0}, &bone, nullptr, {1, 2, 2}},            // the bone: -z, then (1, 2, 3) on
        {{0.5f, 0, 0}, {0, 0, 90}, &bone, nullptr, {1, 3, 2.5f}},     // (0.5, 1, 0) turned to (0, 1, -0.5)
        {{0.5f, 0, 0}, {0, 0, 90}, &bone, &reference, {11, 3, 2.5f}}, // and the reference's 10 along x
        {{0, 0, 0}, {0, 180, 0}, nullptr, &reference, {9, 0, 0}},     // a half turn, then the reference
    };
    const D3DXVECTOR3 unitX(1.0f, 0.0f, 0.0f);
    for (const Row& row : rows) {
        for (const bool fast : {false, true}) {
            const D3DXMATRIX placement =
                CCreatureEffect::PlacementOf(row.position, row.rotation, row.bone, row.reference, fast);
            D3DXVECTOR3 world;
            // TransformCoord treats the vector as a point, so the translation in the matrix counts
            // as well as the turn.
            D3DXVec3TransformCoord(&world, &unitX, &placement);
            SCOPED_TRACE(testing::Message() << "rotation " << row.rotation.x << " " << row.rotation.y << " "
                                            << row.rotation.z << (fast ? " fast" : ""));
            expectNear(world, row.world);
        }
    }
}

// The flags that choose the fast maths, put back after a test.
class FastMathFlags {
public:
    FastMathFlags() : m_3DNow(g_bUse3DNow), m_SSE(g_bUseSSE) {}
    // The destructor runs on every way out of the test body, so changed flags cannot leak into the
    // tests that run after it.
    ~FastMathFlags() {
        g_bUse3DNow = m_3DNow;
        g_bUseSSE = m_SSE;
    }

private:
    bool m_3DNow, m_SSE;
};

TEST_F(CreatureEffects, TheEmitterSitsAtThePlacedOriginPointingAlongThePlacedYAxis) {
    FastMathFlags flags;
    BoneNode bone;
    bone.setWorldMatrix(turnY(0.5f) * translation(2.0f, 1.0f, 0.0f));
    const D3DXMATRIX world = translation(10.0f, 3.0f, -5.0f);
    for (const bool fast : {false, true}) {
        // The fast path is switched on only where the processor has SSE, since the instructions
        // would fault elsewhere. On such a machine the second round repeats the plain one.
        g_bUseSSE = fast && HasCpuSSE();
        for (const bool referenced : {false, true}) {
            auto effect = std::make_unique<CEmitterEffect>(manager.get(), FxFireEmitter::kTypeId,
                                                           referenced ? &world : nullptr);
            // The origin goes to (0, 0.5, 0), the bone lifts it to (2, 1.5, 0), and the reference,
            // when there is one, carries it on to (12, 4.5, -5).
            effect->SetPlacement(D3DXVECTOR3(0.0f, 0.5f, 0.0f), D3DXVECTOR3(90.0f, 0.0f, 0.0f));
            effect->SetBone(3, &bone);
            effect->Start(kFxUnlimitedLifetime, 1, nullptr, 0.0f);
            FxEmitter* emitter = effect->GetEmitter();
            // The speed can be set only now, because Start makes the emitter. Update then turns it
            // into a velocity of length 2 along the placed y axis.
            emitter->m_fSpeed = 2.0f;
            effect->Update(nullptr, 0);
            const D3DXMATRIX& placement = effect->GetPlacementMatrix();
            D3DXVECTOR3 origin, tip;
            const D3DXVECTOR3 zero(0, 0, 0), up(0, 1, 0);
            D3DXVec3TransformCoord(&origin, &zero, &placement);
            D3DXVec3TransformCoord(&tip, &up, &placement);
            expectNear(emitter->m_vPosition, origin);
            // Subtracting the placed origin removes the translation and leaves just the turned y
            // axis.
            D3DXVECTOR3 along = tip - origin;
            D3DXVec3Normalize(&along, &along);
            expectNear(emitter->m_vVelocity, along * 2.0f);
            // Pitched a quarter turn about x, the y axis becomes z, then the bone turns it.
            D3DXVECTOR3 turned(0, 0, 1);
            // TransformNormal ignores translation. The reference matrix here is a pure
            // translation, so the bone's turn alone gives the expected direction in both rounds.
            D3DXVec3TransformNormal(&turned, &turned, &bone.getWorldMatrix());
            expectNear(along, turned);
            // The ground is the reference's height, 3, when there is a reference; without one it
            // is the height of the placement itself, here 0.5 + 1 = 1.5.
            EXPECT_FLOAT_EQ(emitter->m_fGroundHeight, referenced ? 3.0f : placement._42);
        }
    }
}

TEST_F(CreatureEffects, AnEffectWithoutABoneIsPlacedByItselfUnderTheReference) {
    const D3DXMATRIX world = translation(10.0f, 0.0f, 0.0f);
    auto effect = std::make_unique<CEmitterEffect>(manager.get(), FxFireEmitter::kTypeId, &world);
    effect->SetPlacement(D3DXVECTOR3(1.0f, 2.0f, 3.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    effect->Start(kFxUnlimitedLifetime, 1, nullptr, 0.0f);
    effect->Update(nullptr, 0);
    // The position (1, 2, 3) is moved by the reference's 10 along x; the missing bone adds
    // nothing.
    expectNear(effect->GetPlacementMatrix(), translation(11.0f, 2.0f, 3.0f));
    expectNear(effect->GetEmitter()->m_vPosition, D3DXVECTOR3(11.0f, 2.0f, 3.0f));
}

// ---- tables ----

TEST_F(CreatureEffects, TheEmitterTypeGivesTheCategoryAndTheEmitter) {
    // Types that have no emitter still get category 1, the same as type 16, so a category of 1
    // does not tell whether Start will make an emitter.
    const struct {
        int32_t type;
        int32_t category;
        bool emitter;
    } table[] = {{16, 1, true}, {7, 3, true},  {1, 4, true},   {24, 5, true}, {20, 6, true},
                 {18, 7, true}, {19, 8, true}, {21, 1, false}, {0, 1, false}, {99, 1, false}};
    for (const auto& c : table) {
        CEmitterEffect effect(manager.get(), c.type, nullptr);
        EXPECT_EQ(effect.GetCategory(), c.category) << c.type;
        // The constructor settles the category but makes no emitter; that waits for Start.
        EXPECT_EQ(effect.GetEmitter(), nullptr) << c.type;
        effect.Start(600, 1, nullptr, 0.0f);
        effect.Update(nullptr, 0);
        ASSERT_EQ(effect.GetEmitter() != nullptr, c.emitter) << c.type;
        if (c.emitter) {
            EXPECT_EQ(effect.GetEmitter()->m_iTypeId, c.type);
            EXPECT_EQ(effect.GetLifetime(), 600u);
        } else {
            // Without an emitter the start and the update do nothing.
            EXPECT_EQ(effect.GetLifetime(), kFxUnlimitedLifetime);
            EXPECT_EQ(effect.GetStartTime(), 0u);
        }
    }
}

TEST_F(CreatureEffects, TheClassFollowsTheCategoryAndTheFileName) {
    // The file name matters only in categories 1 and 4 here: Puke with Urine gives 2, Urine alone
    // 3, any other name in category 1 gives 1, and Hand turns a 4 from class 6 into 7. The rows
    // with Hand or Puke in categories 0, 3, 5 and 6 show that these words change nothing there.
    const struct {
        int32_t category;
        const char* file;
        int32_t expected;
    } table[] = {
        {0, "Hand", 0},      {1, "blood.pep", 1}, {1, "PukeUrine.pep", 2},
        {1, "Urine.pep", 3}, {1, "puke.pep", 1},  {2, "trail.pep", 4},
        {3, "Puke", 5},      {4, "fire.pep", 6},  {4, "HandFire.pep", 7},
        {5, "Hand", 8},      {6, "Hand", 9},      {7, "x", 9},
        {8, "x", 9},
    };
    for (const auto& c : table) {
        EXPECT_EQ(CCreatureEffect::ClassOf(c.category, c.file, 9), c.expected) << c.category << " " << c.file;
    }
    CEmitterEffect blood(manager.get(), FxBloodEmitter::kTypeId, nullptr);
    // Classify uses the effect's own category and file name, and finds both words even with a
    // directory in front and other text between them.
    blood.SetEffectFile("FXPresets\\Puke and Urine.pep");
    blood.Classify();
    EXPECT_EQ(blood.GetClass(), 2);
    // A segment effect needs no file name to be classified, as its trail category alone leads to
    // class 4.
    CSegmentEffect trail(manager.get());
    trail.Classify();
    EXPECT_EQ(trail.GetClass(), 4);
}

// ---- the emitter effect ----

TEST_F(CreatureEffects, TheFirstStartMakesTheEmitterWithTheEntrysSettingsAndLaterStartsReuseIt) {
    auto effect = fire();
    const int before = emitterCount();
    effect->Start(kFxUnlimitedLifetime, 1, nullptr, 0.0f);
    FxEmitter* emitter = effect->GetEmitter();
    ASSERT_NE(emitter, nullptr);
    EXPECT_FLOAT_EQ(emitter->m_fParticleSize, kFireSize);
    EXPECT_TRUE(emitter->m_bStarted);
    // The difference is used instead of a fixed number, because a fire brings a smoke emitter with
    // it; a restart must add neither of them again.
    const int made = emitterCount() - before; // the fire and its smoke
    effect->Stop();
    EXPECT_EQ(emitter->m_bEmitting, 0);
    effect->Start(kFxUnlimitedLifetime, 1, nullptr, 0.0f);
    EXPECT_EQ(effect->GetEmitter(), emitter);
    EXPECT_EQ(emitterCount() - before, made);
    EXPECT_EQ(emitter->m_bEmitting, 1);

    auto missing = fire("FXPresets\\test\\none.pep");
    missing->Start(kFxUnlimitedLifetime, 1, nullptr, 0.0f);
    // An entry that is not in the archive leaves the emitter with its defaults, so it is compared
    // with a fire made directly by the manager.
    FxFireEmitter* plain = manager->CreateFireEmitter();
    EXPECT_FLOAT_EQ(missing->GetEmitter()->m_fParticleSize, plain->m_fParticleSize);
    // No effect owns this emitter, so the test has to remove it itself.
    manager->RemoveEmitter(plain);
}

TEST_F(CreatureEffects, ADirectionAimsTheRingEffects) {
    // The direction already has length 1 (0.36 + 0.64), so the axis can be compared exactly with
    // what was passed in.
    const D3DXVECTOR3 direction(0.0f, 0.6f, 0.8f);
    const struct {
        int32_t type;
        bool roll;
    } table[] = {{20, true}, {18, false}, {19, false}};
    for (const auto& c : table) {
        CEmitterEffect effect(manager.get(), c.type, nullptr);
        effect.Start(kFxUnlimitedLifetime, 1, &direction, 0.25f);
        FxEmitter* emitter = effect.GetEmitter();
        ASSERT_NE(emitter, nullptr);
        EXPECT_EQ(emitter->m_vAxisA, direction) << c.type;
        EXPECT_TRUE(emitter->m_bStarted) << c.type;
        if (c.roll) {
            // The roll arrives with half a turn added, 0.25 + pi. Only the row of type 20 sets the
            // roll flag, which keeps the downcast away from the emitters of the other types.
            EXPECT_FLOAT_EQ(static_cast<FxEmitter19*>(emitter)->m_fRoll, 0.25f + 3.1415927f);
        }
    }
    // Other categories take no aim.
    auto effect = fire();
    effect->Start(kFxUnlimitedLifetime, 1, nullptr, 0.0f);
    // The axis is remembered after a start without a direction, so the second start shows that a
    // fire keeps its axis even when it is given one.
    const D3DXVECTOR3 axis = effect->GetEmitter()->m_vAxisA;
    effect->Start(kFxUnlimitedLifetime, 1, &direction, 0.25f);
    EXPECT_EQ(effect->GetEmitter()->m_vAxisA, axis);
}

TEST_F(CreatureEffects, StopClearsTheTimerAndReleaseOrDestructionHandTheEmitterBack) {
    auto effect = fire();
    effect->Start(600, 1, nullptr, 0.0f);
    EXPECT_NE(effect->GetStartTime(), 0u);
    effect->Stop();
    EXPECT_EQ(effect->GetStartTime(), 0u);
    EXPECT_EQ(effect->GetLifetime(), kFxUnlimitedLifetime);
    // The pointer is kept because the effect forgets its emitter on release. The emitter itself
    // lives on, marked as dying, until the manager ends it in a later update.
    FxEmitter* emitter = effect->GetEmitter();
    effect->ReleaseEmitters();
    EXPECT_EQ(effect->GetEmitter(), nullptr);
    EXPECT_EQ(emitter->m_bDying, 1);
    // Updates without an emitter do nothing.
    effect->Update(nullptr, 0);

    auto second = fire();
    second->Start(600, 1, nullptr, 0.0f);
    emitter = second->GetEmitter();
    second.reset();
    EXPECT_EQ(emitter->m_bDying, 1);
    // The manager ends released emitters once their particles are gone.
    for (int i = 0; i < 5 && registered(emitter); ++i) {
        // The loop stops after five updates of one second, so an emitter that never ended would
        // fail the check below instead of hanging the test.
        manager->Update(1.0);
    }
    EXPECT_FALSE(registered(emitter));
}

TEST_F(CreatureEffects, BloodDripsAreDrawnByTheirType) {
    // No effect file is set, so the drip shape, the colour and the spurt mode checked below cannot
    // have been read from one.
    CEmitterEffect blood(manager.get(), FxBloodEmitter::kTypeId, nullptr);
    blood.Start(kFxUnlimitedLifetime, 1, nullptr, 0.0f);
    auto* emitter = dynamic_cast<FxBloodEmitter*>(blood.GetEmitter());
    ASSERT_NE(emitter, nullptr);
    ASSERT_NE(emitter->m_pDripChild, nullptr);
    EXPECT_EQ(emitter->m_pDripChild->m_iDrawShape, FX_SHAPE_TYPE);
    EXPECT_EQ(emitter->m_dwColor, 0xFF770000u);
    EXPECT_EQ(emitter->m_iSpurtMode, 1);
}

TEST_F(CreatureEffects, WithoutASourceDirectoryTheReloadsMakeEmittersWithTheirDefaults) {
    setEffectSourceDirectory("");
    auto effect = fire();
    effect->Start(kFxUnlimitedLifetime, 1, nullptr, 0.0f);
    FxEmitter* old = effect->GetEmitter();
    // Recreate makes the new emitter at once and hands the old one back, so pointers taken earlier
    // no longer belong to the effect. The new emitter does not emit until the effect is started
    // again.
    const std::string log = capturedLog([&] { effect->Recreate(manager.get()); });
    EXPECT_NE(log.find("no effect source directory"), std::string::npos);
    ASSERT_NE(effect->GetEmitter(), nullptr);
    EXPECT_NE(effect->GetEmitter(), old);
    EXPECT_EQ(old->m_bDying, 1);
    EXPECT_EQ(effect->GetEmitter()->m_bEmitting, 0);

    // With the directory set the file part of the effect file is read from it.
    FxFileDesc file = fxFireFile();
    // This differs from the size 7.5 of the archive's entry with the same file name, so finding
    // 3.25 shows that the reload read the directory and not the archive.
    file.base.particleSize = 3.25f;
    ASSERT_TRUE(saveFxFile(file, scratch.path("fire.pep")));
    setEffectSourceDirectory((scratch.path("") + "/").c_str());
    effect->Recreate(manager.get());
    EXPECT_FLOAT_EQ(effect->GetEmitter()->m_fParticleSize, 3.25f);
    // The directory is a setting outside the effect, so it is cleared again for the tests that
    // follow.
    setEffectSourceDirectory("");
}

// ---- the segment effect ----

class SegmentEffects : public CreatureEffects {
protected:
    // The two segments differ in place and length, so a mix-up of their trails or ends would show.
    // Their ends are given in the bone's space, and each AddSegment makes a trail emitter straight
    // away. The effect borrows the fixture's bone, which must outlive it.
    std::unique_ptr<CSegmentEffect> twoSegments() {
        auto effect = std::make_unique<CSegmentEffect>(manager.get());
        effect->AddSegment(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0));
        effect->AddSegment(D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(1, 2, 0));
        effect->SetBone(0, &bone);
        return effect;
    }
    static D3DXVECTOR3 at(const FxVertex& v) { return D3DXVECTOR3(v.x, v.y, v.z); }

    BoneNode bone;
};

TEST_F(SegmentEffects, EverySegmentKeepsItsTrailAndBothEndsFollowTheBone) {
    auto effect = twoSegments();
    ASSERT_EQ(effect->GetSegmentCount(), 2);
    // An index outside the list, on either side, gives null, so callers can ask without checking
    // the count first.
    EXPECT_EQ(effect->GetSegment(2), nullptr);
    EXPECT_EQ(effect->GetSegment(-1), nullptr);
    FxTrailEmitter* first = effect->GetSegment(0)->pEmitter;
    FxTrailEmitter* second = effect->GetSegment(1)->pEmitter;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, first);
    // The effect's single emitter slot holds the trail added last; the others can be reached only
    // through their segments.
    EXPECT_EQ(effect->GetEmitter(), second);
    EXPECT_EQ(first->IsEnabled(), 0);
    EXPECT_FLOAT_EQ(first->m_fTimeStep, 5.0f);
    EXPECT_EQ(effect->GetCategory(), kFxCategoryTrail);
    // Two positions show that the ends are worked out anew at each update. At x = 3 the first
    // trail runs from (3, 0, 1) to (3, 1, 1) and the second from (4, 0, 1) to (4, 2, 1).
    for (const float x : {3.0f, 5.0f}) {
        bone.setWorldMatrix(translation(x, 0.0f, 1.0f));
        effect->Update(nullptr, 0);
        expectNear(first->m_vEndpoints[0], D3DXVECTOR3(x, 0, 1));
        expectNear(first->m_vEndpoints[1], D3DXVECTOR3(x, 1, 1));
        expectNear(second->m_vEndpoints[0], D3DXVECTOR3(x + 1, 0, 1));
        expectNear(second->m_vEndpoints[1], D3DXVECTOR3(x + 1, 2, 1));
    }
}

TEST_F(SegmentEffects, StartRefillsEveryTrailFromItsEndsAndEnablesIt) {
    auto effect = twoSegments();
    effect->Update(nullptr, 0); // the trails' first points fill them
    bone.setWorldMatrix(translation(0.0f, 0.0f, 4.0f));
    // The new end points reach the strips only as the trails tick, or when they start.
    effect->Update(nullptr, 0);
    // The bone already stands at z = 4, but the strip still holds the points from the first
    // update. Without the refill in Start a trail would stretch from its old place to the new one.
    EXPECT_EQ(effect->GetSegment(0)->pEmitter->m_Strip[0].z, 0.0f);
    effect->Start(kFxUnlimitedLifetime, 1, nullptr, 0.0f);
    for (int i = 0; i < 2; ++i) {
        const EffectSegment& s = *effect->GetSegment(i);
        EXPECT_EQ(s.pEmitter->IsEnabled(), 1);
        EXPECT_TRUE(s.pEmitter->m_bStarted);
        // Reset with (B, A): odd vertices follow B, even ones A.
        expectNear(at(s.pEmitter->m_Strip[1]), s.vWorldB);
        expectNear(at(s.pEmitter->m_Strip[0]), s.vWorldA);
        // The bone is moved by 4 along z and not turned, so a world end is the local end plus that
        // step.
        expectNear(s.vWorldA, s.vA + D3DXVECTOR3(0, 0, 4));
    }
    // Stop has to reach the trail of every segment, not just the one in the effect's emitter slot,
    // and it turns off both enabling and emitting.
    effect->Stop();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(effect->GetSegment(i)->pEmitter->IsEnabled(), 0);
        EXPECT_EQ(effect->GetSegment(i)->pEmitter->m_bEmitting, 0);
    }
}

TEST_F(SegmentEffects, TheTrailColourReachesEveryTrailButNotLaterOnes) {
    auto effect = twoSegments();
    EXPECT_EQ(effect->GetTrailColor(), CSegmentEffect::kDefaultTrailColour);
    effect->SetTrailColor(0xFF00FF00);
    EXPECT_EQ(effect->GetSegment(0)->pEmitter->m_dwColor, 0xFF00FF00u);
    EXPECT_EQ(effect->GetSegment(1)->pEmitter->m_dwColor, 0xFF00FF00u);
    // A segment added after SetTrailColor gets a trail with its own colour, so a caller who wants
    // one colour throughout must set it after the last segment.
    effect->AddSegment(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 1));
    EXPECT_NE(effect->GetSegment(2)->pEmitter->m_dwColor, 0xFF00FF00u);
}

TEST_F(SegmentEffects, ReleaseRemovesTheTrailsAtOnceAndLeavesNothingToTouch) {
    auto effect = twoSegments();
    effect->Start(100, 1, nullptr, 0.0f);
    FxTrailEmitter* first = effect->GetSegment(0)->pEmitter;
    const int before = emitterCount();
    effect->ReleaseEmitters();
    // The trails leave the manager within the call, unlike the fire, which is first marked as
    // dying. Pointers such as first are used after this only to ask whether they are registered.
    EXPECT_EQ(emitterCount(), before - 2);
    EXPECT_FALSE(registered(first));
    EXPECT_EQ(effect->GetEmitter(), nullptr);
    // The segments themselves stay in the list with null emitters, so code that walks them after a
    // release has to allow for null.
    EXPECT_EQ(effect->GetSegment(0)->pEmitter, nullptr);
    // Past the lifetime every update stops it again; stop, colour and destruction touch nothing freed.
    clock.advance(200);
    effect->Update(nullptr, 0);
    effect->Update(nullptr, 0);
    effect->SetTrailColor(0xFFFFFFFF);
    effect.reset();
    EXPECT_EQ(emitterCount(), before - 2);
}

TEST_F(SegmentEffects, DestructionRemovesEveryTrail) {
    const int before = emitterCount();
    auto effect = twoSegments();
    // The trails exist from AddSegment on, so an effect that was never started still has two
    // emitters to remove when it is destroyed.
    EXPECT_EQ(emitterCount(), before + 2);
    effect.reset();
    EXPECT_EQ(emitterCount(), before);
}

// ---- copies ----

TEST_F(CreatureEffects, AModelsCopiesAreFreshStoppedEffectsOfTheCopiedKinds) {
    CStaticObject model(0);
    BoneNode hand;
    const D3DXMATRIX world = translation(1, 2, 3);
    BoneFxRecord record;
    std::snprintf(record.szEffectFile, sizeof(record.szEffectFile), "FXPresets\\test\\fire.pep");
    record.iBoneId = 5;
    record.afPosition[1] = 0.25f;
    record.afRotation[2] = 45.0f;
    for (const int32_t kind : {1, 3, 4, 5, 6, 7, 8}) {
        record.iKind = kind;
        CCreatureEffect* effect = makeBoneEffect(record, manager.get(), &world);
        effect->SetBone(5, &hand);
        // Every kind gets its own attachment number, 10 to 80, so a copy paired with the wrong
        // source would be noticed.
        effect->SetAttachment(kind * 10);
        model.AddBoneEffect(effect);
    }
    record.iKind = kBoneFxTrailKind;
    std::snprintf(record.szEffectFile, sizeof(record.szEffectFile), "FXPresets\\test\\trail.pep");
    // The ends are taken in pairs, so four points make two segments: (0, 0, 0) to (0, 1, 0) and
    // (1, 0, 0) to (1, 1, 0).
    record.SegmentEnds = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}};
    model.AddBoneEffect(makeBoneEffect(record, manager.get(), nullptr));
    std::snprintf(record.szEffectFile, sizeof(record.szEffectFile), "FXPresets\\test\\none.pep");
    model.AddBoneEffect(makeBoneEffect(record, manager.get(), nullptr));

    std::vector<CCreatureEffect*> copies;
    const std::string log = capturedLog([&] { model.CopyFxPresets(copies); });
    EXPECT_NE(log.find("Getting copy of fx presets for ..."), std::string::npos);
    // An entry that cannot be found is only logged; its copy is still made, which is why the count
    // below includes two trails.
    EXPECT_NE(log.find("FXPreset FXPresets\\test\\none.pep not found\n"), std::string::npos);
    EXPECT_NE(log.find("DONE\n"), std::string::npos);
    ASSERT_EQ(copies.size(), 6u); // kinds 1, 3, 4, 5 and the two trails
    const int32_t categories[] = {1, 3, 4, 5, 2, 2};
    for (size_t i = 0; i < copies.size(); ++i) {
        const CCreatureEffect& copy = *copies[i];
        // Kinds 6, 7 and 8 sit at indices 4 to 6 of the model's list and are not copied, so copies
        // 4 and 5 match sources 7 and 8.
        const CCreatureEffect& source = *model.GetBoneEffects()[i < 4 ? i : i + 3];
        EXPECT_NE(&copy, &source);
        EXPECT_EQ(copy.GetCategory(), categories[i]) << i;
        EXPECT_EQ(copy.GetManager(), manager.get());
        // SetBone was never called for the trails, so their id of 5 comes from the record, which
        // was filled in once and used again for all effects.
        EXPECT_EQ(copy.GetBoneId(), 5);
        // The copy points to the same bone and reference matrix as its source, so both have to
        // live as long as the copy uses them.
        EXPECT_EQ(copy.GetBone(), source.GetBone());
        EXPECT_EQ(copy.GetReferenceMatrix(), source.GetReferenceMatrix());
        EXPECT_EQ(copy.GetAttachment(), source.GetAttachment());
        EXPECT_EQ(copy.GetPosition(), source.GetPosition());
        EXPECT_EQ(copy.GetRotation(), source.GetRotation());
        EXPECT_STREQ(copy.GetEffectFile(), source.GetEffectFile());
        EXPECT_EQ(copy.GetStartTime(), 0u);
        EXPECT_EQ(copy.GetLifetime(), kFxUnlimitedLifetime);
    }
    // The trail copy has trails of its own, loaded from the entry and stopped.
    const auto* trail = dynamic_cast<const CSegmentEffect*>(copies[4]);
    ASSERT_NE(trail, nullptr);
    ASSERT_EQ(trail->GetSegmentCount(), 2);
    EXPECT_NE(trail->GetSegment(0)->pEmitter,
              dynamic_cast<const CSegmentEffect*>(model.GetBoneEffects()[7])->GetSegment(0)->pEmitter);
    // The second segment is checked so that the entry's settings are known to reach more than the
    // first trail.
    EXPECT_EQ(trail->GetSegment(1)->pEmitter->m_dwColor, kTrailColour);
    EXPECT_EQ(trail->GetSegment(1)->pEmitter->IsEnabled(), 0);
    // A started copy carries its emitter with the settings of the entry.
    copies[2]->Start(kFxUnlimitedLifetime, 1, nullptr, 0.0f);
    EXPECT_FLOAT_EQ(copies[2]->GetEmitter()->m_fParticleSize, kFireSize);
    // The caller owns the copies. They are deleted while the manager still exists, because an
    // effect's destructor gives its emitters back to it.
    for (CCreatureEffect* copy : copies) {
        delete copy;
    }
}

TEST_F(CreatureEffects, AModelWithoutEffectsCopiesNothing) {
    CStaticObject model(0);
    std::vector<CCreatureEffect*> copies;
    const std::string log = capturedLog([&] { model.CopyFxPresets(copies); });
    // The whole log is compared, so a model without effects must write the opening and closing
    // text with nothing between them.
    EXPECT_EQ(log, "Getting copy of fx presets for ...DONE\n");
    EXPECT_TRUE(copies.empty());
}

} // namespace
