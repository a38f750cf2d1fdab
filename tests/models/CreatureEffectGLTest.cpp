// A fire on the hand bone of a posed arm, drawn through the OpenGL back end on Mesa's software
// rasteriser: posed at two frames, its flame lights the pixel where the hand projects and leaves dark the
// place the hand has left.

#include "MeshFixtures.h"
#include "ModelFixtures.h"
#include "fx/FxFireEmitter.h"
#include "models/EmitterEffect.h"
#include "tests/fx/FxGLScene.h"
#include "tools/fxwriter/FxTypeFiles.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kHand = 2;

class CreatureEffectGLTest : public FxGLScene {
protected:
    void SetUp() override {
        FxGLScene::SetUp();
        manager->m_bDefaultTextures = 0;
        // A still flame: no ring, no speed, no smoke, long-lived particles of half size 1.
        FxFileDesc fire = fxFireFile();
        fire.base.rangeMinimum = 0.0f;
        fire.base.rangeMaximum = 0.0f;
        fire.base.particleSize = 10.0f;
        fire.base.particleLifetime = 100.0f;
        fire.base.particlesPerEmission = 0;
        fire.base.textureName = "none.tga";
        ASSERT_TRUE(archive.Build({{"FXPresets\\arm\\fire.pep", encodeFxFile(fire)}}));
        // An arm of three bones one unit apart along x, turning about z over the animation.
        ASSERT_TRUE(loadSkeleton(arm, makeBnsChain(3, 30, 5)));
    }

    void TearDown() override {
        effect.reset();
        FxGLScene::TearDown();
    }

    // The pixel a world point projects to.
    std::pair<int, int> pixelOf(const D3DXVECTOR3& point) const {
        const D3DXMATRIX viewProjection = view * projection;
        D3DXVECTOR3 clip;
        D3DXVec3TransformCoord(&clip, &point, &viewProjection);
        return {static_cast<int>((clip.x + 1.0f) * 0.5f * kSize),
                static_cast<int>((1.0f - clip.y) * 0.5f * kSize)};
    }

    // Poses the arm, places the fire and lets it emit one particle where it stands; the previous one is
    // cleared.
    D3DXVECTOR3 poseAndEmit(int frameNumber) {
        arm.Pose(frameNumber);
        manager->ClearParticles();
        manager->Update(1.0);
        effect->Update(device, 0);
        effect->GetEmitter()->m_pTexture = white;
        effect->GetEmitter()->EmitParticle();
        return arm.getBone(kHand)->getWorldPosition();
    }

    GameArchiveFixture archive;
    Skeleton arm;
    std::unique_ptr<CEmitterEffect> effect;
};

int brightness(D3DCOLOR c) {
    return static_cast<int>(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF));
}

} // namespace

TEST_F(CreatureEffectGLTest, AFireOnTheHandFollowsTheBoneOnScreen) {
    effect = std::make_unique<CEmitterEffect>(manager.get(), FxFireEmitter::kTypeId, nullptr);
    effect->SetEffectFile("FXPresets\\arm\\fire.pep");
    effect->SetBone(kHand, arm.getBone(kHand));
    effect->Start(kFxUnlimitedLifetime, 1, nullptr, 0.0f);
    ASSERT_NE(effect->GetEmitter(), nullptr);

    const D3DXVECTOR3 first = poseAndEmit(0);
    const std::vector<D3DCOLOR> before = frame();
    const D3DXVECTOR3 second = poseAndEmit(25);
    const std::vector<D3DCOLOR> after = frame();
    const D3DXVECTOR3 moved = first - second;
    ASSERT_GT(D3DXVec3Length(&moved), 1.0f) << "the hand moves between the frames";
    const auto [x1, y1] = pixelOf(first);
    const auto [x2, y2] = pixelOf(second);
    auto at = [](const std::vector<D3DCOLOR>& pixels, int x, int y) {
        return brightness(pixels[static_cast<size_t>(y) * kSize + static_cast<size_t>(x)]);
    };
    EXPECT_GT(at(before, x1, y1), 200) << x1 << "," << y1;
    EXPECT_LT(at(before, x2, y2), 30) << x2 << "," << y2;
    EXPECT_GT(at(after, x2, y2), 200) << x2 << "," << y2;
    EXPECT_LT(at(after, x1, y1), 30) << x1 << "," << y1;
    effect->GetEmitter()->m_pTexture = nullptr;
}
