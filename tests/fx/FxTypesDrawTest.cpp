// Every emitter type drawn on the null device: the calls its particles, meshes and rings make.

#include "FxTestSupport.h"
#include "FxTypeScenes.h"
#include "fx/FxShapes.h"

// Plays each scene on a fresh manager, then compares the draw calls logged during one Render with
// the particles alive just before it. A scene with a check of its own uses that one; the others
// share the strip rules below.
TEST_F(FxManagerTest, EveryTypeDrawsItsParticlesAsStripsFromMemoryAndItsMeshesFromBuffers) {
    FxSceneFiles files;
    eye = kFxSceneEye;
    lookAt = kFxSceneLookAt;
    for (const FxTypeScene& scene : fxTypeScenes()) {
        SCOPED_TRACE(scene.name);
        manager = std::make_unique<FxManager>();
        manager->SetResourcePaths(&device, &view, nullptr, &eye, &lookAt);
        // The same seed for each scene keeps its random particles repeatable, whichever scenes ran
        // before it.
        crtSrand(1);
        FxEmitter* emitter = scene.make(*manager);
        for (int i = 0; i < scene.updates; ++i) {
            clock.advance(33);
            manager->Update(1.0);
        }
        const int particles = particleCount();
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        // Cleared right before Render, so that calls made during setup don't count as draws.
        backend()->clearLog();
        manager->Render();
        device->EndScene();
        const auto draws = backend()->callsOf(D3D8NullCall::Kind::Draw);
        if (scene.checkDraws) {
            scene.checkDraws(draws, particles);
            continue;
        }
        ASSERT_GT(particles, 0);
        EXPECT_EQ(static_cast<int>(draws.size()), particles * scene.stripsPerParticle);
        for (const D3D8NullCall* draw : draws) {
            EXPECT_EQ(draw->type, D3DPT_TRIANGLESTRIP);
            EXPECT_EQ(draw->primitiveCount, 2u);
            EXPECT_EQ(draw->vertexCount, 4u);
            EXPECT_TRUE(draw->fromUserMemory);
            // 0x142 is a position (0x002), a diffuse colour (0x040) and one set of texture
            // coordinates (0x100).
            EXPECT_EQ(draw->fvf, 0x142u);
            EXPECT_NE(draw->state.textures[0].texture, 0u);
        }
        if (emitter->m_iDrawShape == FX_SHAPE_STANDING_QUAD) {
            // Drops stand on their position, as tall as twice a tenth of the height factor.
            EXPECT_FLOAT_EQ(FxQuad()[0].y, 3.6f);
            EXPECT_FLOAT_EQ(FxQuad()[2].y, 0.0f);
            EXPECT_FLOAT_EQ(FxQuad()[1].x, 1.0f);
        }
    }
}
