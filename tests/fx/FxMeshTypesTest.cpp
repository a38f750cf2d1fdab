// The blood, mesh-particle and shock-wave types at work: the spurt's pulse and emission, puddles every
// so many ground hits with their terrain decals, tumbling meshes that bounce and bleed, and the shock
// wave's scaled mesh.

#include "FxTestSupport.h"
#include "engine/GameDirectory.h"
#include "engine/MemFile.h"
#include "fx/FxBloodEmitter.h"
#include "fx/FxEmission.h"
#include "fx/FxMesh.h"
#include "fx/FxMeshEmitter.h"
#include "fx/FxRandom.h"
#include "fx/FxShockwaveEmitter.h"
#include "fx/FxStream.h"
#include "fx/FxTerrainHooks.h"
#include "tools/fxwriter/FxMeshFiles.h"
#include "tools/fxwriter/FxTypeFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>

namespace {

// A terrain that counts the decals it builds (real vertex buffers of the test's device) and records
// the blob shadows it is asked to draw.
struct FakeMeshTerrain {
    // The hooks are filled with static functions, which have no object to work on, so the state is
    // static too and outlasts a single test. The device is borrowed from the fixture.
    static inline IDirect3DDevice8* device = nullptr;
    static inline int built = 0;
    static inline std::vector<IDirect3DVertexBuffer8*> decals;
    static inline D3DXVECTOR3 lastPoint{};
    static inline float lastSize = 0.0f;
    static inline D3DCOLOR lastColour = 0;
    struct Shadow {
        IDirect3DVertexBuffer8* decal;
        IDirect3DTexture8* texture;
        float size, a, b;
    };
    static inline std::vector<Shadow> shadows;

    // Creation gives the buffer one reference, which passes to the caller with the return value;
    // the second one is the test's. Decals are kept in the order they were built, so decals[1]
    // belongs to the second puddle.
    static IDirect3DVertexBuffer8* buildDecal(const D3DXVECTOR3& point, float size, D3DCOLOR colour) {
        IDirect3DVertexBuffer8* decal = nullptr;
        device->CreateVertexBuffer(108, 0, 0, D3DPOOL_MANAGED, &decal);
        ++built;
        lastPoint = point;
        lastSize = size;
        lastColour = colour;
        // The test keeps a reference of its own to see the puddle give its up.
        decal->AddRef();
        decals.push_back(decal);
        return decal;
    }
    static bool renderBlobShadow(IDirect3DDevice8*, IDirect3DVertexBuffer8* decal, IDirect3DTexture8* texture,
                                 float size, float a, float b) {
        shadows.push_back({decal, texture, size, a, b});
        return true;
    }
    static void install(IDirect3DDevice8* on) {
        device = on;
        built = 0;
        decals.clear();
        shadows.clear();
        FxTerrainHooks hooks;
        hooks.buildDecal = buildDecal;
        hooks.renderBlobShadow = renderBlobShadow;
        setFxTerrainHooks(hooks);
    }
    static void uninstall() {
        for (IDirect3DVertexBuffer8* decal : decals) {
            decal->Release();
        }
        decals.clear();
        setFxTerrainHooks(FxTerrainHooks{});
    }
};

// COM has no call to read the count, but Release returns the new one, so taking and giving back a
// reference reads it without changing it. The object must still be held by someone.
ULONG references(IDirect3DVertexBuffer8* object) {
    object->AddRef();
    return object->Release();
}

class FxMeshTypesTest : public FxManagerTest {
protected:
    void SetUp() override {
        FxManagerTest::SetUp();
        const std::string shardTexture = "bielizna.tga";
        useEffectTextures({{"FXResource\\msh\\shard.vtf", encodeVtf(fxShardShape(0), &shardTexture)},
                           {"FXResource\\msh\\shard2.vtf", encodeVtf(fxShardShape(1), &shardTexture)}});
        FakeMeshTerrain::install(device);
        // The hit count is global and would otherwise carry over from an earlier test, moving the
        // hit that leaves a puddle.
        g_iFxBloodHits = 0;
    }
    void TearDown() override {
        // The order is the reverse of the set-up: the manager goes while the decals its puddles
        // may hold still have the test's reference, then the terrain, and the base class last.
        manager.reset();
        FakeMeshTerrain::uninstall();
        g_szGameDir[0] = 0;
        FxManagerTest::TearDown();
    }

    // The game directory in the scratch directory, with the shock wave's ring in its mesh directory.
    void useMeshDirectory() {
        // Call this before making a shock wave, because the wave reads its mesh file as it is
        // made. The file is written before the manager is given its paths again.
        const std::string directory = scratch.path("game");
        std::filesystem::create_directories(directory + "/fxresource/msh");
        std::snprintf(g_szGameDir, sizeof(g_szGameDir), "%s/", directory.c_str());
        writeBytes(directory + "/fxresource/msh/shochwave_pion_1.ase",
                   textBytes(aseText(fxFlatRingShape(1, 2, 8))));
        manager->SetResourcePaths(&device, &view, nullptr, &eye, &lookAt);
    }

    // A falling drop of the emitter at the place (not filed with the manager).
    static void dropAt(FxParticle& drop, const D3DXVECTOR3& at) {
        drop.m_vPosition = at;
        drop.m_vVelocity = D3DXVECTOR3(1.0f, -5.0f, 0.0f);
        drop.m_fSize = 0.5f;
        drop.m_dwColor = 0xFF770000;
    }
};

} // namespace

TEST_F(FxMeshTypesTest, BloodFactoryMakesARegisteredDripChild) {
    FxBloodEmitter* blood = manager->CreateBloodEmitter(1, 0xFF770000);
    EXPECT_EQ(blood->m_iSpurtMode, 1);
    EXPECT_EQ(blood->m_dwColor, 0xFF770000u);
    EXPECT_EQ(blood->m_iParticlesPerEmission, 4);
    EXPECT_EQ(blood->m_dwOrientationFlags, 0x101u);
    FxBloodEmitter* drip = blood->m_pDripChild;
    ASSERT_NE(drip, nullptr);
    EXPECT_TRUE(inactive(drip));
    EXPECT_EQ(std::string(drip->m_szName).rfind("bleed4" + std::string(blood->m_szName), 0), 0u);
    EXPECT_STREQ(drip->m_szTextureName, "blah.tga");
    EXPECT_NE(drip->m_pTexture, nullptr);
    EXPECT_EQ(drip->m_dwColor, 0xFF770000u);
    EXPECT_EQ(drip->m_dwOrientationFlags, 0x108u);
    EXPECT_EQ(drip->m_iDrawShape, FX_SHAPE_TYPE);
    EXPECT_EQ(drip->m_iSizeMode, 4);
    EXPECT_EQ(drip->m_fSizeGrowth, 20.0f);
    EXPECT_EQ(drip->m_iAlphaMode, 5);
    EXPECT_EQ(drip->m_fParticleLifetime, 10.0f);
    EXPECT_EQ(drip->m_iParticlesPerEmission, 0);
    EXPECT_EQ(drip->m_bSelfOwned, 0);
    EXPECT_EQ(drip->m_pDripChild, nullptr);
    // Stopping the spurt stops the puddles too; the spurt's removal hands them back to the manager.
    blood->Start();
    drip->Start();
    blood->stop();
    EXPECT_FALSE(drip->m_bStarted);
    // Ownership passes here: the child is marked as dying and as its own owner, and the next
    // update takes it out of both lists. After that the pointer serves for the lookup alone.
    manager->RemoveEmitter(blood);
    EXPECT_TRUE(drip->m_bDying);
    EXPECT_EQ(drip->m_bSelfOwned, 1);
    manager->Update(1.0);
    EXPECT_FALSE(inactive(drip) || active(drip));
}

TEST_F(FxMeshTypesTest, SpurtModesDampTheThrow) {
    FxBloodEmitter* blood = manager->CreateBloodEmitter(1, 0xFF770000);
    blood->m_fParticleLifetime = 8.0f;
    // In mode 1 the damping swings with age. These three samples fit a sine about 0.25 with a
    // reach of 0.25: the middle at age 0, the top 0.5 at age 1 and the bottom 0 at age 3, for a
    // lifetime of 8.
    EXPECT_FLOAT_EQ(blood->SpurtDamping(), 0.25f);
    blood->m_fAge = 1.0f;
    EXPECT_FLOAT_EQ(blood->SpurtDamping(), 0.5f);
    blood->m_fAge = 3.0f;
    EXPECT_NEAR(blood->SpurtDamping(), 0.0f, 1e-6f);
    // Modes 0, 3 and -1 damp nothing. As the throw is multiplied by 1 minus the damping, 0 leaves
    // it whole.
    for (int mode : {0, 3, -1}) {
        blood->m_iSpurtMode = mode;
        EXPECT_EQ(blood->SpurtDamping(), 0.0f);
    }
    blood->m_iSpurtMode = 2;
    for (int i = 0; i < 50; ++i) {
        const float a = blood->SpurtDamping();
        EXPECT_GE(a, 0.2f);
        EXPECT_LE(a, 0.6f);
    }
}

TEST_F(FxMeshTypesTest, BloodEmissionAgainstAHandComputation) {
    FxBloodEmitter* blood = manager->CreateBloodEmitter(1, 0xFF770000);
    blood->setPosition(1.0f, 2.0f, 3.0f);
    blood->m_vVelocity = D3DXVECTOR3(0.0f, 4.0f, 1.0f);
    blood->m_fParticleLifetime = 6.0f;
    // Seeding with 7 here and again below makes the test's own draws repeat those of the emitter.
    // They match as long as both take seven draws in the same order; one draw added or moved in
    // the emitter shifts those that follow.
    crtSrand(7);
    blood->EmitParticle();
    FxParticle* p = blood->m_pLastParticle;
    ASSERT_NE(p, nullptr);
    // The same draws in the same order.
    crtSrand(7);
    // Mode 1 at age 0 gives 0.25 without a draw, so the velocity (0, 4, 1) is thrown as (0, 3,
    // 0.75).
    const float a = 0.25f;
    // The drop is moved ahead by s in both place and speed, as if it had left that much earlier.
    // With s = 0.05 the start is (1, 2.15, 3.0375) and the velocity (0, 2.7, 0.75).
    const float s = fxUniform() * 0.1f;
    const D3DXVECTOR3 thrown = D3DXVECTOR3(0.0f, 4.0f, 1.0f) * (1.0f - a);
    const D3DXVECTOR3 start = D3DXVECTOR3(1.0f, 2.0f, 3.0f) + thrown * s;
    const D3DXVECTOR3 v = thrown + D3DXVECTOR3(0.0f, -6.0f, 0.0f) * s;
    const float roll = fxUniform() * 2.0f * std::numbers::pi_v<float>;
    const float d = fxUniform() - 0.5f;
    // The angles are drawn in separate statements because C++ leaves the order of evaluating
    // function arguments open; drawn inside the D3DXVECTOR3 call below, x, y and z could get each
    // other's values.
    const float ax = fxUniform() * 0.2f - 0.1f;
    const float ay = fxUniform() * 0.2f - 0.1f;
    const float az = fxUniform() * 0.2f - 0.1f;
    const D3DXVECTOR3 velocity = fxRotateXYZ(v, D3DXVECTOR3(ax, ay, az));
    const D3DXVECTOR3 at = start - (fxUniform() * 0.1f) * velocity;
    // Filed with the default emission frame: z of the offset from the emitter turns round.
    const D3DXVECTOR3 r = at - D3DXVECTOR3(1.0f, 2.0f, 3.0f);
    // A drop 0.2 ahead of the emitter in z is filed 0.2 behind it. The velocity is not turned with
    // it: the checks below compare it as computed.
    const D3DXVECTOR3 filed = D3DXVECTOR3(1.0f, 2.0f, 3.0f) + D3DXVECTOR3(r.x, r.y, -r.z);
    EXPECT_NEAR(p->m_vPosition.x, filed.x, 1e-5f);
    EXPECT_NEAR(p->m_vPosition.y, filed.y, 1e-5f);
    EXPECT_NEAR(p->m_vPosition.z, filed.z, 1e-5f);
    EXPECT_NEAR(p->m_vVelocity.x, velocity.x, 1e-5f);
    EXPECT_NEAR(p->m_vVelocity.y, velocity.y, 1e-5f);
    EXPECT_NEAR(p->m_vVelocity.z, velocity.z, 1e-5f);
    EXPECT_FLOAT_EQ(p->m_vRotation.z, roll);
    EXPECT_FLOAT_EQ(p->m_vRotationSpeed.z, (d > 0.0f ? 1.0f : -1.0f) * (1.0f + std::fabs(d)));
    EXPECT_EQ(p->m_vAcceleration, D3DXVECTOR3(0.0f, -6.0f, 0.0f));
    EXPECT_EQ(p->m_fLife, 6.0f);
    EXPECT_EQ(p->m_fLifetime, 6.0f);
    EXPECT_EQ(blood->m_vVelocityDamping, D3DXVECTOR3(0.95f, 1.0f, 0.95f));
    // Steady (the drip child): from the spawn point, no spin without a drip child.
    FxBloodEmitter* drip = blood->m_pDripChild;
    drip->m_bEmitting = 1;
    drip->setPosition(5.0f, 0.5f, 5.0f);
    drip->EmitParticle();
    ASSERT_NE(drip->m_pLastParticle, nullptr);
    EXPECT_EQ(drip->m_pLastParticle->m_vPosition, D3DXVECTOR3(5.0f, 0.5f, 5.0f));
    EXPECT_EQ(drip->m_pLastParticle->m_vRotationSpeed.z, 0.0f);
}

TEST_F(FxMeshTypesTest, EveryTwentiethBloodHitOverAllEmittersLeavesAPuddleWithADecal) {
    FxBloodEmitter* first = manager->CreateBloodEmitter(1, 0xFF770000);
    FxBloodEmitter* second = manager->CreateBloodEmitter(0, 0xFF550000);
    second->m_fGroundHeight = 2.0f;
    second->m_iSourceBlend = D3DBLEND_ONE;
    second->m_fDripSizeFactor = 3.0f;
    FxParticle drop;
    dropAt(drop, D3DXVECTOR3(4.0f, 1.0f, 6.0f));
    // The 19 hits are shared out: 10 on first, 8 on second and 1 on first's drip child. None of
    // them reaches twenty alone, so the puddle at the next hit proves that the count is common to
    // them.
    for (int hit = 1; hit < 20; ++hit) {
        // A puddle emitter's own particle that reaches the ground counts too.
        FxBloodEmitter* by = hit == 10 ? first->m_pDripChild : (hit % 2 ? first : second);
        EXPECT_EQ(by->OnParticleBelowGround(&drop), 0);
    }
    EXPECT_EQ(g_iFxBloodHits, 19);
    EXPECT_TRUE(particlesOf(first->m_pDripChild).empty());
    EXPECT_TRUE(particlesOf(second->m_pDripChild).empty());
    EXPECT_EQ(second->OnParticleBelowGround(&drop), 0);
    const std::vector<FxParticle*> puddles = particlesOf(second->m_pDripChild);
    ASSERT_EQ(puddles.size(), 1u);
    const FxParticle* puddle = puddles[0];
    // At the drop, a fifth of a step back along its flight, just above the spurt's ground.
    EXPECT_NEAR(puddle->m_vPosition.x, 4.0f - 0.1f * 0.2f * 1.0f, 1e-5f);
    EXPECT_NEAR(puddle->m_vPosition.z, 6.0f, 1e-5f);
    // The height comes from the ground at 2 plus a small amount that may vary, not from the drop,
    // which was at 1.
    EXPECT_GE(puddle->m_vPosition.y, 2.0001f);
    EXPECT_LE(puddle->m_vPosition.y, 2.0102f);
    EXPECT_EQ(puddle->m_vVelocity, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(puddle->m_fSize, 1.5f);
    EXPECT_EQ(second->m_pDripChild->m_iSourceBlend, D3DBLEND_ONE);
    EXPECT_EQ(puddle->m_fLifetime, 10.0f);
    // The decal under it: at the drop, size 1, the drop's colour.
    EXPECT_EQ(FakeMeshTerrain::built, 1);
    // The puddle keeps its decal in m_pUserData and holds the reference given by the hook, so
    // whatever ends the puddle must release it.
    EXPECT_EQ(puddle->m_pUserData, FakeMeshTerrain::decals[0]);
    EXPECT_EQ(FakeMeshTerrain::lastPoint, D3DXVECTOR3(4.0f, 1.0f, 6.0f));
    EXPECT_EQ(FakeMeshTerrain::lastSize, 1.0f);
    EXPECT_EQ(FakeMeshTerrain::lastColour, 0xFF770000u);
    // Hits 21 to 39 all fall on second and the 40th on first: the puddle belongs to the emitter
    // that makes the hit, whoever made the ones before.
    for (int hit = 21; hit < 40; ++hit) {
        second->OnParticleBelowGround(&drop);
    }
    EXPECT_TRUE(particlesOf(first->m_pDripChild).empty());
    first->OnParticleBelowGround(&drop);
    EXPECT_EQ(particlesOf(first->m_pDripChild).size(), 1u);
    EXPECT_EQ(FakeMeshTerrain::built, 2);
}

TEST_F(FxMeshTypesTest, PuddlesDrawTheirDecalAndGiveItUpWhenTheyDieOrAreCleared) {
    FxBloodEmitter* blood = manager->CreateBloodEmitter(1, 0xFF770000);
    blood->m_iDripModulus = 1;
    FxBloodEmitter* drip = blood->m_pDripChild;
    drip->m_fParticleLifetime = 2.0f;
    drip->m_fTimeStep = 0.25f;
    FxParticle drop;
    dropAt(drop, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    blood->OnParticleBelowGround(&drop);
    ASSERT_EQ(FakeMeshTerrain::built, 1);
    IDirect3DVertexBuffer8* decal = FakeMeshTerrain::decals[0];
    EXPECT_EQ(references(decal), 2u);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    manager->Render();
    device->EndScene();
    ASSERT_EQ(FakeMeshTerrain::shadows.size(), 1u);
    EXPECT_EQ(FakeMeshTerrain::shadows[0].decal, decal);
    EXPECT_EQ(FakeMeshTerrain::shadows[0].texture, drip->m_pTexture);
    EXPECT_EQ(FakeMeshTerrain::shadows[0].a, 2.0f);
    EXPECT_EQ(FakeMeshTerrain::shadows[0].b, 2.0f);
    // Size mode 4 at birth: the size a tenth.
    EXPECT_FLOAT_EQ(FakeMeshTerrain::shadows[0].size, 0.1f);
    // Its life runs out in 8 updates of 0.25: the decal goes with it.
    for (int i = 0; i < 8; ++i) {
        manager->Update(1.0);
    }
    EXPECT_TRUE(particlesOf(drip).empty());
    EXPECT_EQ(references(decal), 1u);
    EXPECT_EQ(drip->m_iLiveParticles, 0);

    // A cleared puddle gives its decal up too; a refused one gets none.
    blood->OnParticleBelowGround(&drop);
    ASSERT_EQ(FakeMeshTerrain::built, 2);
    manager->MarkClear(nullptr);
    manager->Update(1.0);
    EXPECT_EQ(references(FakeMeshTerrain::decals[1]), 1u);
    EXPECT_EQ(drip->m_iLiveParticles, 0);
    // At half rate an emission can be turned down, and with the counter at 2 this one is. The
    // built count stays at 2, so the decal is asked for once the particle exists; built earlier,
    // it would be left without an owner.
    g_bFxHalfRate = 1;
    drip->m_iEmissionCounter = 2;
    blood->OnParticleBelowGround(&drop);
    EXPECT_EQ(FakeMeshTerrain::built, 2);
    // Without the terrain's decals, puddles still come and draw nothing.
    setFxTerrainHooks(FxTerrainHooks{});
    blood->OnParticleBelowGround(&drop);
    EXPECT_EQ(particlesOf(drip).size(), 1u);
    EXPECT_EQ(particlesOf(drip)[0]->m_pUserData, nullptr);
}

TEST_F(FxMeshTypesTest, ADripModulusOfZeroFromAFileMakesNoPuddles) {
    FxBloodSettings settings;
    // Zero cannot be used as a divisor, so a modulus of 0 has to be told apart before a remainder
    // is taken. Forty hits would pass two multiples of 20, and they are still counted.
    settings.dripModulus = 0;
    auto* blood = dynamic_cast<FxBloodEmitter*>(fromBytes(encodeFxFile(fxBloodFile(settings))));
    ASSERT_NE(blood, nullptr);
    EXPECT_EQ(blood->m_iDripModulus, 0);
    FxParticle drop;
    dropAt(drop, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(blood->OnParticleBelowGround(&drop), 0);
    }
    EXPECT_TRUE(particlesOf(blood->m_pDripChild).empty());
    EXPECT_EQ(g_iFxBloodHits, 40);
}

TEST_F(FxMeshTypesTest, BloodFilesCarryTheDripChildAndClonesCopyIt) {
    // A file without a type part keeps the factory's pulsing dark red.
    FxFileDesc bare;
    bare.base.typeId = 16;
    bare.base.colour = 0xFF112233;
    auto* loaded = dynamic_cast<FxBloodEmitter*>(fromBytes(encodeFxFile(bare)));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_iSpurtMode, 1);
    EXPECT_EQ(loaded->m_pDripChild->m_dwColor, 0xFF770000u);
    FxFileDesc file = fxBloodFile({2, 5, 4.0f, 9, 0xFF00AA00});
    // The child's lifetime is changed from the factory's 10 to 30, so a child that was made by the
    // factory but not filled from the file, or not copied into the clone, would be noticed.
    file.children[0].base.particleLifetime = 30.0f;
    auto* blood = dynamic_cast<FxBloodEmitter*>(fromBytes(encodeFxFile(file)));
    ASSERT_NE(blood, nullptr);
    EXPECT_EQ(blood->m_iSpurtMode, 2);
    EXPECT_EQ(blood->m_iDripModulus, 5);
    EXPECT_EQ(blood->m_fDripSizeFactor, 4.0f);
    EXPECT_EQ(blood->m_iBloodReserved, 9);
    EXPECT_EQ(blood->m_pDripChild->m_fParticleLifetime, 30.0f);
    auto* copy = dynamic_cast<FxBloodEmitter*>(manager->CloneByType(blood));
    ASSERT_NE(copy, nullptr);
    // The clone needs a child of its own: two spurts owning one child would both hand it back on
    // removal.
    EXPECT_NE(copy->m_pDripChild, blood->m_pDripChild);
    EXPECT_EQ(copy->m_pDripChild->m_fParticleLifetime, 30.0f);
    EXPECT_EQ(copy->m_iSpurtMode, 2);
    EXPECT_EQ(copy->m_iDripModulus, 5);
    EXPECT_EQ(copy->m_iBloodReserved, 9);
    EXPECT_EQ(copy->m_dwColor, 0xFF00AA00u);
}

TEST_F(FxMeshTypesTest, MeshParticlesComeFromTheFirstRunOfSlotsFromOne) {
    FxMeshEmitter* meshes = manager->CreateMeshEmitter();
    EXPECT_STREQ(meshes->m_szTextureName, "bielizna.tga");
    EXPECT_EQ(meshes->m_pTexture, nullptr);
    EXPECT_EQ(meshes->loadMesh(10, "shard.vtf", 0, 1), 0);
    EXPECT_EQ(meshes->loadMesh(-1, "shard.vtf", 0, 1), 0);
    // The last argument decides whether the texture name in the mesh file is taken into the slot:
    // with 1 it is, with 0 slot 3 below stays without one.
    EXPECT_EQ(meshes->loadMesh(1, "shard.vtf", 0, 1), 1);
    EXPECT_STREQ(meshes->m_aszMeshNames[1], "shard.vtf");
    EXPECT_STREQ(meshes->m_aszTextureNames[1], "bielizna.tga");
    EXPECT_NE(meshes->m_apMeshes[1]->m_pTexture, nullptr);
    meshes->loadMesh(3, "shard2.vtf", 0, 0);
    EXPECT_STREQ(meshes->m_aszTextureNames[3], "");
    // Slots 1 and 3 are filled and 2 is empty, so the run from slot 1 ends after one mesh. Slot 3
    // must not turn up in any of the six throws.
    meshes->m_iMeshParticlesPerStart = 6;
    meshes->Start();
    EXPECT_EQ(meshes->m_iParticlesPerEmission, 0);
    const std::vector<FxParticle*> thrown = particlesOf(meshes);
    ASSERT_EQ(thrown.size(), 6u);
    for (const FxParticle* p : thrown) {
        EXPECT_EQ(FxMeshEmitter::Record(p)->meshIndex, 1);
    }
    // Slots 0 and 5 are never thrown.
    FxMeshEmitter* outer = manager->CreateMeshEmitter();
    // Slot 1 is empty, so the run that starts there has length zero and nothing is thrown.
    outer->loadMesh(0, "shard.vtf", 0, 0);
    outer->loadMesh(5, "shard.vtf", 0, 0);
    outer->Start();
    EXPECT_TRUE(particlesOf(outer).empty());
    // Slots 1 to 3 are all thrown.
    FxMeshEmitter* three = manager->CreateMeshEmitter();
    for (int slot = 1; slot <= 3; ++slot) {
        three->loadMesh(slot, "shard.vtf", 0, 0);
    }
    // Sixty throws make a miss unlikely: with an even choice among three slots, the chance that
    // one of them never comes is less than one in a thousand million.
    three->m_iMeshParticlesPerStart = 60;
    three->Start();
    bool seen[4] = {};
    for (const FxParticle* p : particlesOf(three)) {
        seen[FxMeshEmitter::Record(p)->meshIndex] = true;
    }
    EXPECT_TRUE(seen[1] && seen[2] && seen[3]);
}

TEST_F(FxMeshTypesTest, AMeshParticleBouncesTwiceRestsAtTheThirdAndBleedsTheWayItFaces) {
    FxMeshEmitter* meshes = manager->CreateMeshEmitter();
    meshes->loadMesh(1, "shard.vtf", 0, 1);
    meshes->setPosition(0.0f, 1.0f, 0.0f);
    meshes->m_fParticleLifetime = 2.0f;
    meshes->m_fTimeStep = 0.25f;
    crtSrand(3);
    meshes->Start();
    ASSERT_EQ(particlesOf(meshes).size(), 1u);
    FxParticle* p = particlesOf(meshes)[0];
    FxMeshParticleRecord* record = FxMeshEmitter::Record(p);
    ASSERT_NE(record, nullptr);
    FxBloodEmitter* blood = record->blood;
    ASSERT_NE(blood, nullptr);
    EXPECT_TRUE(active(blood));
    EXPECT_TRUE(blood->m_bStarted);
    EXPECT_EQ(blood->m_iSpurtMode, 1);
    EXPECT_EQ(blood->m_dwColor, 0xFF770000u);
    EXPECT_EQ(blood->m_bSelfOwned, 0);
    ASSERT_NE(blood->m_pDripChild, nullptr);
    EXPECT_TRUE(inactive(blood->m_pDripChild));
    EXPECT_EQ(blood->m_pDripChild->m_iDrawShape, FX_SHAPE_TYPE);
    // No drops here: the blood's end is seen at once.
    blood->m_iParticlesPerEmission = 0;
    EXPECT_GE(p->m_vVelocity.y, 10.0f);
    EXPECT_LE(p->m_vVelocity.y, 15.0f);
    EXPECT_EQ(p->m_vPosition, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    for (float angle : {p->m_vRotation.x, p->m_vRotation.y, p->m_vRotation.z}) {
        EXPECT_GE(angle, 0.0f);
        EXPECT_LE(angle, std::numbers::pi_v<float>);
    }
    // The blood follows the mesh and spurts along the template's velocity turned by the mesh's rotation.
    manager->Update(1.0);
    EXPECT_EQ(blood->m_vPosition, p->m_vPosition);
    const D3DXVECTOR3 spurt = fxRotateXYZ(D3DXVECTOR3(0.0f, 2.0f, 0.0f), p->m_vRotation);
    EXPECT_NEAR(blood->m_vVelocity.x, spurt.x, 1e-5f);
    EXPECT_NEAR(blood->m_vVelocity.y, spurt.y, 1e-5f);
    EXPECT_NEAR(blood->m_vVelocity.z, spurt.z, 1e-5f);

    // Place and speed are set by hand, which makes the bounce computable. The step back is
    // velocity times time step, 2 - 1 x 0.25 = 1.75 in x, and the height becomes 0.1. The sideways
    // speeds are cut to 0.7 of themselves, and the downward speed of 4 comes back as 0.15 of
    // itself, 0.6 upwards.
    p->m_vPosition = D3DXVECTOR3(2.0f, -0.5f, 1.0f);
    p->m_vVelocity = D3DXVECTOR3(1.0f, -4.0f, 2.0f);
    const D3DXVECTOR3 spin = p->m_vRotationSpeed;
    EXPECT_EQ(meshes->OnParticleBelowGround(p), 1);
    EXPECT_NEAR(p->m_vPosition.x, 2.0f - 0.25f, 1e-6f);
    EXPECT_FLOAT_EQ(p->m_vPosition.y, 0.1f);
    EXPECT_FLOAT_EQ(p->m_vVelocity.x, 0.7f);
    EXPECT_FLOAT_EQ(p->m_vVelocity.y, 0.6f);
    EXPECT_FLOAT_EQ(p->m_vVelocity.z, 1.4f);
    // One axis of the spin, whichever it is, turns round at a bounce. The sum counts the flipped
    // ones; a spin of exactly 0 would count as well, since 0 equals -0.
    const int flipped = (p->m_vRotationSpeed.x == -spin.x) + (p->m_vRotationSpeed.y == -spin.y) +
                        (p->m_vRotationSpeed.z == -spin.z);
    EXPECT_EQ(flipped, 1);
    EXPECT_EQ(record->bounces, 1);
    p->m_vVelocity.y = -2.0f;
    EXPECT_EQ(meshes->OnParticleBelowGround(p), 1);
    EXPECT_FLOAT_EQ(p->m_vVelocity.y, 0.3f);
    EXPECT_EQ(record->bounces, 2);
    EXPECT_EQ(meshes->OnParticleBelowGround(p), 1);
    // The third contact ends all motion. The acceleration has to be zeroed too, or it would set
    // the mesh moving again in the updates below.
    EXPECT_EQ(p->m_vVelocity, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(p->m_vAcceleration, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(p->m_vRotationSpeed, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(p->m_vPosition.y, 0.1f);
    // At rest until its life (2, 0.25 an update, one gone already) runs out; then its blood is let go
    // (with no drops left it goes at once).
    for (int i = 0; i < 6; ++i) {
        // One of the 8 updates has gone, so after these six 0.25 of the life is left and the
        // seventh ends it.
        manager->Update(1.0);
    }
    ASSERT_EQ(particlesOf(meshes).size(), 1u);
    EXPECT_FLOAT_EQ(p->m_vPosition.y, 0.1f);
    EXPECT_TRUE(active(blood));
    EXPECT_FALSE(blood->m_bDying);
    manager->Update(1.0);
    EXPECT_TRUE(particlesOf(meshes).empty());
    EXPECT_EQ(meshes->m_iLiveParticles, 0);
    EXPECT_FALSE(active(blood) || inactive(blood));
}

TEST_F(FxMeshTypesTest, ClearedMeshParticlesLetTheirBloodGo) {
    FxMeshEmitter* meshes = manager->CreateMeshEmitter();
    meshes->loadMesh(1, "shard.vtf", 0, 1);
    meshes->Start();
    FxBloodEmitter* blood = FxMeshEmitter::Record(particlesOf(meshes)[0])->blood;
    manager->MarkClear(meshes);
    manager->Update(1.0);
    EXPECT_TRUE(particlesOf(meshes).empty());
    EXPECT_EQ(meshes->m_iLiveParticles, 0);
    EXPECT_FALSE(active(blood) || inactive(blood)) << "its drops were gone, so it went at once";
}

TEST_F(FxMeshTypesTest, MeshParticleFilesNameTheirMeshesAndCarryTheTemplate) {
    FxFileDesc templ = fxBloodTemplateFile();
    templ.base.colour = 0xFF0000AA;
    std::vector<FxMeshSlot> slots(10);
    // Slot 1 names a texture different from the one in the mesh file, to show that the name in the
    // emitter file wins. The 600 characters of slot 2 do not fit the field and must be cut.
    slots[1] = {"shard.vtf", "flare magico 128.bmp"};
    slots[2] = {std::string(600, 'x'), ""};
    const FxFileDesc file = fxMeshParticleFile(slots, templ, "template.pep");
    std::vector<uint8_t> bytes = encodeFxFile(file);
    auto* meshes = dynamic_cast<FxMeshEmitter*>(fromBytes(bytes));
    ASSERT_NE(meshes, nullptr);
    EXPECT_STREQ(meshes->m_aszMeshNames[1], "shard.vtf");
    ASSERT_NE(meshes->m_apMeshes[1], nullptr);
    EXPECT_TRUE(meshes->m_apMeshes[1]->HasGeometry());
    EXPECT_STREQ(meshes->m_apMeshes[1]->m_szTextureName, "flare magico 128.bmp");
    EXPECT_EQ(std::strlen(meshes->m_aszMeshNames[2]), 511u);
    // A name that cannot be loaded still gets a mesh object, one without geometry; an empty name
    // gets none, as slot 3 shows.
    ASSERT_NE(meshes->m_apMeshes[2], nullptr);
    EXPECT_FALSE(meshes->m_apMeshes[2]->HasGeometry());
    EXPECT_EQ(meshes->m_apMeshes[3], nullptr);
    EXPECT_STREQ(meshes->m_szBloodTemplateName, "template.pep");
    EXPECT_EQ(meshes->m_pBloodTemplate->m_dwColor, 0xFF0000AAu);
    // Saving gives back the very bytes that were read, and this holds for the overlong name as
    // well, since it is cut the same way in both.
    EXPECT_EQ(saved(meshes), bytes);
    // Names that fill their whole field are cut to keep a terminator.
    std::fill(bytes.begin() + kFxBasePartSize + 1024, bytes.begin() + kFxBasePartSize + 1536, 'y');
    // The 512 filled bytes are the mesh name of slot 1 and leave no zero in the field, so the
    // reader must put the terminator in the last place: 511 characters stay.
    auto* cut = dynamic_cast<FxMeshEmitter*>(fromBytes(bytes));
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(std::strlen(cut->m_aszMeshNames[1]), 511u);
    // A part cut short leaves the emitter as it was.
    bytes.resize(kFxBasePartSize + 100);
    // 100 bytes do not reach the end of the first name field, so nothing of the part may be taken
    // over.
    auto* shortPart = dynamic_cast<FxMeshEmitter*>(fromBytes(bytes));
    ASSERT_NE(shortPart, nullptr);
    EXPECT_EQ(shortPart->m_apMeshes[1], nullptr);
}

TEST_F(FxMeshTypesTest, ShockWaveParticlesStayAtTheEmitterAndDrawTheMeshScaled) {
    useMeshDirectory();
    FxShockwaveEmitter* wave = manager->CreateShockwaveEmitter();
    EXPECT_STREQ(wave->m_szWaveMeshName, "shochwave_pion_1.ase");
    ASSERT_NE(wave->m_pMesh, nullptr);
    // The shape as read stays in m_pMesh and is compared with the uploaded vertices further down,
    // so the scaling has to be done outside it.
    ASSERT_TRUE(wave->m_pMesh->HasGeometry());
    ASSERT_TRUE(wave->m_pDrawnMesh->HasGeometry());
    EXPECT_EQ(wave->m_pMesh->m_iTriangleCount, 16);
    EXPECT_STREQ(wave->m_szTextureName, "pff.tga");
    EXPECT_EQ(wave->m_bDrawMesh, 0);
    wave->m_iAlphaMode = 0;
    wave->m_dwColor = 0xFF336699;
    wave->setPosition(1.0f, 2.0f, 3.0f);
    wave->Start();
    manager->Update(1.0);
    const std::vector<FxParticle*> waves = particlesOf(wave);
    ASSERT_EQ(waves.size(), 1u);
    FxParticle* p = waves[0];
    EXPECT_TRUE(wave->m_bPinPosition);
    EXPECT_EQ(wave->m_pMesh->m_pTexture, wave->m_pTexture);
    EXPECT_EQ(p->m_fLifetime, 10.0f);
    const D3DXVECTOR3 turn = p->m_vRotation;
    // The wobble: sin(age) x 0.1 on every rotation at each update.
    const float wobble = std::sin(wave->m_fAge) * 0.1f;
    wave->setPosition(4.0f, 5.0f, 6.0f);
    manager->Update(1.0);
    EXPECT_EQ(p->m_vPosition, D3DXVECTOR3(4.0f, 5.0f, 6.0f));
    EXPECT_NEAR(p->m_vRotation.x, turn.x + wobble, 1e-5f);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    backend()->clearLog();
    manager->Render();
    device->EndScene();
    const auto draws = backend()->callsOf(D3D8NullCall::Kind::Draw);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->type, D3DPT_TRIANGLELIST);
    EXPECT_EQ(draws[0]->primitiveCount, 16u);
    EXPECT_EQ(draws[0]->state.renderStates[D3DRS_SRCBLEND], static_cast<DWORD>(wave->m_iSourceBlend));
    const std::vector<BYTE>* uploaded = backend()->bufferData(draws[0]->handle);
    ASSERT_NE(uploaded, nullptr);
    ASSERT_EQ(uploaded->size(), 48u * sizeof(FxVertex));
    const auto* drawn = reinterpret_cast<const FxVertex*>(uploaded->data());
    const FxVertex* shape = wave->m_pMesh->m_pPrimitive->lock();
    for (int i = 0; i < 48; ++i) {
        // The vertices carry the scale of 5 but not the emitter's place (4, 5, 6), which therefore
        // has to enter elsewhere in the drawing.
        EXPECT_FLOAT_EQ(drawn[i].x, shape[i].x * 5.0f);
        EXPECT_FLOAT_EQ(drawn[i].z, shape[i].z * 5.0f);
        EXPECT_EQ(drawn[i].colour, 0xFF336699u);
    }
    wave->m_pMesh->m_pPrimitive->unlock();
    // On the ground it stops just above it.
    p->m_vVelocity = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
    wave->m_fGroundHeight = 7.0f;
    EXPECT_EQ(wave->OnParticleBelowGround(p), 1);
    EXPECT_FLOAT_EQ(p->m_vPosition.y, 7.4f);
    EXPECT_EQ(p->m_vVelocity, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(p->m_vAcceleration, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
}

TEST_F(FxMeshTypesTest, ShockWaveFilesReloadTheirMeshFromTheMeshDirectory) {
    useMeshDirectory();
    std::vector<uint8_t> bytes = encodeFxFile(fxShockwaveFile("shochwave_pion_1.ase"));
    // The archive holds the preset and the texture but not the mesh, so the geometry has to come
    // from the mesh directory.
    useArchive({{"FXPresets\\wave.pep", bytes}, {"Textures\\pff.tga", makeTga(2, 2, 0xFFFFFFFF)}});
    FxEmitter* loaded = manager->LoadEmitterFromArchive("FXPresets\\wave.pep", nullptr);
    auto* wave = dynamic_cast<FxShockwaveEmitter*>(loaded);
    ASSERT_NE(wave, nullptr);
    EXPECT_TRUE(wave->m_pMesh->HasGeometry());
    // A name filling the field keeps a terminator; one outside the mesh directory loads nothing.
    std::fill(bytes.begin() + kFxBasePartSize, bytes.end(), '.');
    // With the field full of dots, 254 stay and the terminator follows them. Such a name leads to
    // no mesh, so the mesh object exists but is empty.
    auto* cut = dynamic_cast<FxShockwaveEmitter*>(fromBytes(bytes));
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(std::strlen(cut->m_szWaveMeshName), 254u);
    EXPECT_FALSE(cut->m_pMesh->HasGeometry());
}
