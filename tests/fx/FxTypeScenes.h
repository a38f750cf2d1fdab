/*
 * Supplies a table of small effects together with what a frame of each should draw. A row's make
 * function creates its emitter through the manager, sets it up and starts it; after the row's
 * number of updates, the recorded draws are compared with a strip count per particle or handed to
 * the row's own check. The game archive and directory are reached through g_pGameArchive and
 * g_szGameDir, so an FxSceneFiles has to be alive while scenes are made and drawn. Several
 * expected triangle counts follow from the shapes it writes, so the two must change together.
 */
#pragma once
// One small scene per emitter type for the drawing tests: an emitter of the type made by its factory
// near the origin, set up so that what it draws stays within a few units of it, and the number of
// updates to run before the frame. The camera looks at the origin from 20 units in front of it. The
// scenes' files (white textures, the effect meshes in the archive and the shock wave's ring in the
// mesh directory) come from FxSceneFiles.

#include "engine/ArchiveFile.h"
#include "engine/EngineGlobals.h"
#include "engine/GameDirectory.h"
#include "engine/TextureManager.h"
#include "fx/FxBloodEmitter.h"
#include "fx/FxBoidEmitter.h"
#include "fx/FxDropEmitter.h"
#include "fx/FxEmitter12.h"
#include "fx/FxEmitter15.h"
#include "fx/FxEmitter17.h"
#include "fx/FxEmitter18.h"
#include "fx/FxEmitter19.h"
#include "fx/FxEmitter23.h"
#include "fx/FxEmitter25.h"
#include "fx/FxEmitter29.h"
#include "fx/FxFireEmitter.h"
#include "fx/FxFlareEmitter.h"
#include "fx/FxGlowSphereEmitter.h"
#include "fx/FxManager.h"
#include "fx/FxMeshEmitter.h"
#include "fx/FxShockwaveEmitter.h"
#include "fx/FxSnowEmitter.h"
#include "fx/FxTrailEmitter.h"
#include "fx/FxWaterEmitter.h"
#include "platform/d3d8/D3D8NullBackend.h"
#include "tests/engine/EngineTestDevice.h"
#include "tools/fxwriter/FxMeshFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

using FxSceneDraws = std::vector<const D3D8NullCall*>;

// One row of the table. checkDraws comes last with a null default, so a row of plain strips can
// end at stripsPerParticle; rows that bring a check pass 0 for the strips.
struct FxTypeScene {
    const char* name;
    // Returns an emitter that is already running. The pointer is a plain one, and the emitter
    // stays with the manager that made it.
    std::function<FxEmitter*(FxManager&)> make;
    // Part of the expectation and not just a warm-up: counts such as the bolt's six particles hold
    // after this many updates.
    int updates;
    // Draw calls a particle makes: one strip, or two for the crossed streaks.
    int stripsPerParticle;
    // For the types that draw meshes and rings: checks the frame's draws (the particle count given);
    // without it every particle draws its strips from memory.
    std::function<void(const FxSceneDraws&, int)> checkDraws = nullptr;
};

// The default textures the scenes' emitters load (white pictures will do).
inline const char* const kFxSceneTextures[] = {"fire_08.bmp",
                                               "flare magico 128.bmp",
                                               "water.bmp",
                                               "kroplica_04_alfa_2.tga",
                                               "krolewna_sniezynka_01_alfa.tga",
                                               "plumek_02.tga",
                                               "blah.tga",
                                               "pff.tga",
                                               "star.tga",
                                               "bielizna.tga",
                                               "blysk_a_wica_01.tga",
                                               "bluk.tga",
                                               "biale_koleczko_numer_9.tga",
                                               "kroplica_03.tga"};

// A debris shard four times its size, named after a texture of the scenes.
inline std::vector<uint8_t> fxSceneShard() {
    FxMeshShape shard = fxShardShape(0);
    for (FxMeshFileVertex& v : shard.vertices) {
        v.x *= 4.0f;
        v.y *= 4.0f;
        v.z *= 4.0f;
    }
    // The name is written into the mesh file and must be one of kFxSceneTextures, or the shard
    // would refer to a picture the archive does not hold.
    const std::string texture = "bielizna.tga";
    return encodeVtf(shard, &texture);
}

// The scenes' game archive (textures, the unit sphere, the shard) and a game directory whose mesh
// directory holds the shock wave's ring; undone at the end.
class FxSceneFiles {
public:
    // The archive is written and finished before m_Archive opens the same path for reading, and
    // the global is set after that. The checks are EXPECT because GoogleTest's ASSERT macros
    // cannot be used in a constructor.
    FxSceneFiles() {
        const std::string path = m_Dir.path("archive.dat");
        CArchiveFile writer;
        EXPECT_TRUE(writer.Create(path.c_str(), 0));
        const std::vector<uint8_t> white = makeTga(2, 2, 0xFFFFFFFF);
        for (const char* name : kFxSceneTextures) {
            const std::string entry = std::string("Textures\\") + name;
            writer.Append(entry.c_str(), white.data(), static_cast<uint32_t>(white.size()));
        }
        // The glow sphere's check expects 96 triangles from this shape, which is 6 x 8 x 2, so
        // other numbers here would break that check.
        const std::vector<uint8_t> sphere = encodeVtf(fxSphereShape(6, 8), nullptr);
        writer.Append("FXResource\\msh\\geosphere.vtf", sphere.data(), static_cast<uint32_t>(sphere.size()));
        const std::vector<uint8_t> shard = fxSceneShard();
        writer.Append("FXResource\\msh\\shard.vtf", shard.data(), static_cast<uint32_t>(shard.size()));
        EXPECT_TRUE(writer.Finish());
        EXPECT_GT(m_Archive.Open(path.c_str()), 0);
        g_pGameArchive = &m_Archive;
        const std::string meshes = m_Dir.path("fxresource/msh");
        std::filesystem::create_directories(meshes);
        // The ring is a loose file in the mesh directory and not an archive entry. Its 8 segments
        // of two triangles give the 16 that the shock wave's check expects.
        writeBytes(meshes + "/shochwave_pion_1.ase", textBytes(aseText(fxFlatRingShape(1.0f, 2.0f, 8))));
        // The directory is stored with its closing slash, and snprintf keeps the text within the
        // buffer.
        std::snprintf(g_szGameDir, sizeof(g_szGameDir), "%s/", m_Dir.root().c_str());
    }
    // The body runs before the members are destroyed, so g_pGameArchive is cleared while m_Archive
    // still exists and is not left dangling. Textures loaded from this archive are released as
    // well, so that they do not carry over into a later test.
    ~FxSceneFiles() {
        g_TextureManager.releaseAll();
        g_pGameArchive = nullptr;
        g_szGameDir[0] = 0;
    }
    // g_pGameArchive points into this object, so a copy's destructor would clear the global while
    // the first object is still in use.
    FxSceneFiles(const FxSceneFiles&) = delete;
    FxSceneFiles& operator=(const FxSceneFiles&) = delete;

private:
    // Declared before m_Archive and so destroyed after it, because the archive file lies in this
    // directory.
    ScratchDir m_Dir{"fx_scene"};
    CArchiveFile m_Archive;
};

// A check of the draws of types that draw strips of their own from memory: per particle that many
// strips of that many triangles each.
inline std::function<void(const FxSceneDraws&, int)> fxStripsFromMemory(int perParticle, UINT triangles) {
    // Both numbers are captured by value, as the check runs after this function has returned.
    return [perParticle, triangles](const FxSceneDraws& draws, int particles) {
        // Without this an empty frame would pass: 0 particles times perParticle equals 0 draws,
        // and the loop would have nothing to check. A failed ASSERT leaves this lambda, not the
        // test that called it.
        ASSERT_GT(particles, 0);
        ASSERT_EQ(static_cast<int>(draws.size()), particles * perParticle);
        for (const D3D8NullCall* draw : draws) {
            EXPECT_EQ(draw->type, D3DPT_TRIANGLESTRIP);
            EXPECT_EQ(draw->primitiveCount, triangles);
            EXPECT_TRUE(draw->fromUserMemory);
            EXPECT_NE(draw->state.textures[0].texture, 0u);
        }
    };
}

// The view runs along +z, so the scenes spread out in x and y, and a direction of (0, 0, -1)
// points at the camera.
inline const D3DXVECTOR3 kFxSceneEye(0.0f, 0.0f, -20.0f);
inline const D3DXVECTOR3 kFxSceneLookAt(0.0f, 0.0f, 0.0f);

// Where a row sets a position, size or range, it does so before Start, so that the first emission
// already uses it.
inline std::vector<FxTypeScene> fxTypeScenes() {
    return {
        {"fire",
         [](FxManager& m) -> FxEmitter* {
             FxFireEmitter* fire = m.CreateFireEmitter();
             fire->setPosition(0.0f, -2.0f, 0.0f);
             fire->m_fRangeMaximum = 2.0f;
             fire->Start();
             return fire;
         },
         10, 1},
        {"flare",
         [](FxManager& m) -> FxEmitter* {
             FxFlareEmitter* flare = m.CreateFlareEmitter();
             flare->setBlendKind(0);
             flare->m_iParticlesPerEmission = 1;
             flare->m_fParticleSize = 30.0f;
             flare->Start();
             return flare;
         },
         5, 1},
        {"water",
         [](FxManager& m) -> FxEmitter* {
             FxWaterEmitter* water = m.CreateWaterEmitter();
             water->m_iParticlesPerEmission = 1;
             water->m_iEmissionInterval = 1;
             water->m_fRangeMaximum = 2.0f;
             water->m_fParticleSize = 20.0f;
             water->Start();
             return water;
         },
         30, 1},
        {"drops",
         [](FxManager& m) -> FxEmitter* {
             FxDropEmitter* drops = m.CreateDropEmitter();
             drops->setPosition(0.0f, -10.0f, 0.0f);
             // The ground lies far below the scene so that the drops do not land within the 3
             // updates.
             drops->m_fGroundHeight = -100.0f;
             drops->m_fRangeMaximum = 4.0f;
             drops->m_fWidthFactor = 10.0f;
             drops->m_dwColor = 0xFFFFFFFF;
             drops->Start();
             return drops;
         },
         3, 1},
        {"snow",
         [](FxManager& m) -> FxEmitter* {
             FxSnowEmitter* snow = m.CreateSnowEmitter();
             // Flakes start 10 above their emitter, so an emitter at -10 puts them at the height
             // the camera looks at.
             snow->setPosition(0.0f, -10.0f, 0.0f);
             snow->m_fGroundHeight = -100.0f;
             snow->m_fRangeMaximum = 4.0f;
             snow->m_fParticleSize = 20.0f;
             snow->Start();
             return snow;
         },
         5, 1},
        {"streak sparks",
         [](FxManager& m) -> FxEmitter* {
             FxEmitter15* sparks = m.CreateEmitter15();
             sparks->setPosition(0.0f, 0.0f, 0.0f);
             sparks->m_vVelocity = D3DXVECTOR3(1.0f, 2.0f, 0.0f);
             sparks->m_vAcceleration = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
             // A maximum of 0 selects the fixed length, so the streaks are 3 units long whatever
             // their speed.
             sparks->m_fRangeMaximum = 0.0f;
             sparks->m_fRangeMinimum = 3.0f;
             sparks->m_fParticleSize = 10.0f;
             sparks->m_iParticlesPerEmission = 1;
             sparks->Start();
             return sparks;
         },
         3, 2},
        {"boids",
         [](FxManager& m) -> FxEmitter* {
             // The flare comes first because the boid factory takes it as its argument. The row
             // starts the boids and does not start the flare itself.
             FxFlareEmitter* flare = m.CreateFlareEmitter();
             flare->setBlendKind(0);
             flare->m_fParticleSize = 20.0f;
             FxBoidEmitter* boids = m.CreateBoidEmitter(flare);
             boids->m_fRangeMinimum = 3.0f;
             boids->m_fRangeMaximum = 3.0f;
             boids->m_vVelocity = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
             boids->m_iParticlesPerEmission = 2;
             boids->Start();
             // The flock's target: the origin, which it turns to.
             static const D3DXVECTOR3 target(0.0f, 0.0f, 0.0f);
             // The target is static because SetTarget takes its address and the updates run after
             // this lambda has returned, when a local would be gone.
             boids->SetTarget(&target, 0);
             return boids;
         },
         8, 1},
        {"spiral",
         [](FxManager& m) -> FxEmitter* {
             FxEmitter25* spiral = m.CreateEmitter25();
             spiral->m_iParticlesPerEmission = 1;
             // Six updates of 0.3 bring the age to 1.8, short of pi, so the spiral is still
             // emitting when the frame is drawn.
             spiral->m_fTimeStep = 0.3f;
             spiral->m_fParticleSize = 20.0f;
             spiral->Start();
             return spiral;
         },
         6, 1},
        {"blood",
         [](FxManager& m) -> FxEmitter* {
             FxBloodEmitter* blood = m.CreateBloodEmitter(1, 0xFFFF4040);
             blood->setPosition(0.0f, -2.0f, 0.0f);
             blood->m_fGroundHeight = -100.0f;
             blood->m_vVelocity = D3DXVECTOR3(0.0f, 3.0f, 0.0f);
             blood->m_fParticleSize = 15.0f;
             blood->Start();
             return blood;
         },
         4, 1},
        {"shock wave",
         [](FxManager& m) -> FxEmitter* {
             FxShockwaveEmitter* wave = m.CreateShockwaveEmitter();
             // Lying turns the level ring to face the camera.
             wave->m_dwOrientationFlags = FX_ORIENT_LYING;
             wave->m_iAlphaMode = 0;
             wave->m_fParticleSize = 30.0f;
             wave->Start();
             return wave;
         },
         1, 0,
         [](const FxSceneDraws& draws, int particles) {
             ASSERT_EQ(particles, 1);
             ASSERT_EQ(draws.size(), 1u);
             EXPECT_EQ(draws[0]->type, D3DPT_TRIANGLELIST);
             EXPECT_EQ(draws[0]->primitiveCount, 16u);
             EXPECT_FALSE(draws[0]->fromUserMemory);
         }},
        {"mesh particles",
         [](FxManager& m) -> FxEmitter* {
             FxMeshEmitter* meshes = m.CreateMeshEmitter();
             // The mesh is loaded before Start, which is when the three mesh particles are asked
             // for.
             meshes->loadMesh(1, "shard.vtf", 0, 1);
             meshes->setPosition(0.0f, -3.0f, 0.0f);
             meshes->m_fGroundHeight = -100.0f;
             meshes->m_iMeshParticlesPerStart = 3;
             meshes->Start();
             return meshes;
         },
         3, 0,
         [](const FxSceneDraws& draws, int particles) {
             // Three meshes as lists of 4 triangles from their buffers; their blood as strips.
             int meshes = 0;
             for (const D3D8NullCall* draw : draws) {
                 if (draw->type == D3DPT_TRIANGLELIST) {
                     EXPECT_EQ(draw->primitiveCount, 4u);
                     EXPECT_FALSE(draw->fromUserMemory);
                     EXPECT_NE(draw->state.textures[0].texture, 0u);
                     ++meshes;
                 } else {
                     EXPECT_EQ(draw->type, D3DPT_TRIANGLESTRIP);
                     EXPECT_TRUE(draw->fromUserMemory);
                 }
             }
             EXPECT_EQ(meshes, 3);
             // Meshes and blood both take one draw per particle: 3 meshes and, say, 5 blood
             // particles must give 8 draws. The last check makes sure that there was blood at all.
             EXPECT_EQ(static_cast<int>(draws.size()), particles);
             EXPECT_GT(particles, 3);
         }},
        {"glow sphere",
         [](FxManager& m) -> FxEmitter* {
             FxGlowSphereEmitter* sphere = m.CreateGlowSphereEmitter();
             sphere->setPosition(0.0f, -4.0f, 0.0f);
             sphere->m_fWidthFactor = 4.0f;
             sphere->m_fHeightFactor = 4.0f;
             sphere->m_dwColor = 0xFFFFFFFF;
             sphere->Start();
             return sphere;
         },
         10, 0,
         [](const FxSceneDraws& draws, int particles) {
             // The emitter draws the sphere itself and not through particles, in two passes over
             // the 6 by 8 mesh.
             EXPECT_EQ(particles, 0);
             ASSERT_EQ(draws.size(), 2u);
             for (const D3D8NullCall* draw : draws) {
                 EXPECT_EQ(draw->type, D3DPT_TRIANGLELIST);
                 EXPECT_EQ(draw->primitiveCount, 96u);
                 EXPECT_NE(draw->state.textures[0].texture, 0u);
             }
         }},
        {"ring pair",
         [](FxManager& m) -> FxEmitter* {
             FxEmitter29* rings = m.CreateEmitter29();
             rings->m_fRangeMinimum = 2.0f;
             rings->m_fRangeMaximum = 6.0f;
             rings->m_fParticleSize = 2.0f;
             rings->SetVelocity(D3DXVECTOR3(0.0f, 0.0f, -1.0f));
             rings->Start();
             return rings;
         },
         5, 0,
         [](const FxSceneDraws& draws, int particles) {
             EXPECT_EQ(particles, 0);
             ASSERT_EQ(draws.size(), 2u);
             for (const D3D8NullCall* draw : draws) {
                 EXPECT_EQ(draw->type, D3DPT_TRIANGLESTRIP);
                 // A strip of 32 vertices holds 30 triangles. The emitter draws its two rings
                 // itself, from buffers, so no particles are counted.
                 EXPECT_EQ(draw->vertexCount, 32u);
                 EXPECT_FALSE(draw->fromUserMemory);
             }
         }},
        {"lightning",
         [](FxManager& m) -> FxEmitter* {
             FxEmitter12* lightning = m.CreateEmitter12();
             lightning->setPosition(-5.0f, -1.0f, 0.0f);
             lightning->m_vTargetPoint = D3DXVECTOR3(5.0f, 1.0f, 0.0f);
             lightning->m_fParticleSize = 20.0f;
             // Long enough for the lightning to be still there after the 2 updates.
             lightning->m_fParticleLifetime = 100.0f;
             lightning->m_iParticlesPerEmission = 1;
             lightning->Start();
             return lightning;
         },
         2, 0, fxStripsFromMemory(2, 32)},
        {"rope",
         [](FxManager& m) -> FxEmitter* {
             FxEmitter23* rope = m.CreateEmitter23();
             rope->setPosition(-5.0f, -2.0f, 0.0f);
             rope->m_vTargetPoint = D3DXVECTOR3(5.0f, 2.0f, 0.0f);
             rope->m_fParticleSize = 20.0f;
             rope->Restart();
             return rope;
         },
         2, 0, fxStripsFromMemory(2, 32)},
        {"bolt",
         [](FxManager& m) -> FxEmitter* {
             FxEmitter17* bolt = m.CreateEmitter17();
             bolt->m_pRingChild->m_dwOrientationFlags = 0;
             bolt->m_pRingChild->m_fParticleSize = 20.0f;
             // The particles of both children get a long life, so the six that the check counts
             // outlast the update.
             bolt->m_pRingChild->m_fParticleLifetime = 100.0f;
             bolt->m_pSparkChild->m_fParticleLifetime = 100.0f;
             // The shot is 10 units long, and 10 / 2.5 makes 4 gaps, which fits the five rings of
             // the check with both ends included.
             bolt->FireAt(D3DXVECTOR3(-5.0f, 0.0f, 0.0f), D3DXVECTOR3(5.0f, 0.0f, 0.0f), 1, 2.5f);
             return bolt;
         },
         1, 0,
         [](const FxSceneDraws& draws, int particles) {
             // Five rings as squares and the streak as two crossed quads.
             ASSERT_EQ(particles, 6);
             // Five rings at one strip and one streak at two make 5 + 2 = 7 draws, one more than
             // there are particles.
             ASSERT_EQ(draws.size(), 7u);
             for (const D3D8NullCall* draw : draws) {
                 EXPECT_EQ(draw->type, D3DPT_TRIANGLESTRIP);
                 EXPECT_EQ(draw->primitiveCount, 2u);
                 EXPECT_TRUE(draw->fromUserMemory);
             }
         }},
        {"flat rings",
         [](FxManager& m) -> FxEmitter* {
             FxEmitter18* rings = m.CreateEmitter18();
             rings->m_dwOrientationFlags = 0;
             rings->m_iSizeMode = 0;
             rings->m_fParticleSize = 40.0f;
             rings->m_iParticlesPerEmission = 1;
             rings->Start();
             return rings;
         },
         2, 1},
        {"ring mesh",
         [](FxManager& m) -> FxEmitter* {
             FxEmitter19* rings = m.CreateEmitter19();
             // The first vector points at the camera and the second is the world's up.
             rings->SetOrientation(D3DXVECTOR3(0.0f, 0.0f, -1.0f), D3DXVECTOR3(0.0f, 1.0f, 0.0f));
             rings->m_iSizeMode = 0;
             rings->m_fParticleSize = 30.0f;
             rings->m_iParticlesPerEmission = 1;
             rings->Start();
             return rings;
         },
         1, 0, fxStripsFromMemory(7, 48)},
        {"ring sector",
         [](FxManager& m) -> FxEmitter* {
             // CreateEmitter20 returns the same class as the ring mesh, so the same setters apply,
             // but a sector particle is drawn as 5 strips of 8 triangles and not as 7 of 48.
             FxEmitter19* sector = m.CreateEmitter20(2.0f);
             sector->SetOrientation(D3DXVECTOR3(0.0f, 1.0f, 0.0f), D3DXVECTOR3(0.0f, 0.0f, 1.0f));
             sector->m_iSizeMode = 0;
             sector->m_fParticleSize = 40.0f;
             sector->m_iParticlesPerEmission = 1;
             sector->Start();
             return sector;
         },
         1, 0, fxStripsFromMemory(5, 8)},
        {"trail",
         [](FxManager& m) -> FxEmitter* {
             FxTrailEmitter* trail = m.CreateTrailEmitter();
             trail->Start();
             // A blade from 1 to 5 units off the origin swung through half a turn.
             for (int step = 0; step <= 10; ++step) {
                 const float a = static_cast<float>(step) * 0.3f;
                 const D3DXVECTOR3 along(std::cos(a), std::sin(a), 0.0f);
                 // The endpoints are set before Tick, so that the tick works with the blade's
                 // current place. At step 5, a is 1.5 and the outer end stands near (0.35, 4.99,
                 // 0). These 11 ticks build up the trail before the row's single update.
                 trail->SetEndpoints(5.0f * along, 1.0f * along);
                 trail->Tick();
             }
             return trail;
         },
         1, 0,
         [](const FxSceneDraws& draws, int particles) {
             EXPECT_EQ(particles, 0);
             // The whole trail goes out as one strip in a single draw, however many steps it
             // spans, and has no particles.
             ASSERT_EQ(draws.size(), 1u);
             EXPECT_EQ(draws[0]->type, D3DPT_TRIANGLESTRIP);
             EXPECT_EQ(draws[0]->primitiveCount, 21u);
             EXPECT_TRUE(draws[0]->fromUserMemory);
         }},
    };
}
