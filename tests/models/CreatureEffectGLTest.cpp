// A fire on the hand bone of a posed arm, drawn through the OpenGL back end on Mesa's software
// rasteriser: posed at two frames, its flame lights the pixel where the hand projects and leaves dark the
// place the hand has left.

#include "MeshFixtures.h"
#include "ModelFixtures.h"
#include "engine/TextureManager.h"
#include "fx/FxFireEmitter.h"
#include "fx/FxManager.h"
#include "models/EmitterEffect.h"
#include "tests/platform/d3d8gl/D3D8GLTestDevice.h"
#include "tools/fxwriter/FxTypeFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <numbers>

namespace {

constexpr UINT kSize = 64;
constexpr int kHand = 2;

class CreatureEffectGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(glTestWindow(), nullptr) << SDL_GetError();
        useGLBackend();
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        D3DPRESENT_PARAMETERS pp = glTestPresentParameters(kSize, kSize, D3DFMT_A8R8G8B8);
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, glTestHandle(), D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                    &pp, &device),
                  D3D_OK);
        ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &white), D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(white->LockRect(0, &locked, nullptr, 0), D3D_OK);
        *static_cast<DWORD*>(locked.pBits) = 0xFFFFFFFF;
        white->UnlockRect(0);
        D3DXMatrixPerspectiveFovLH(&projection, std::numbers::pi_v<float> / 2.0f, 1.0f, 1.0f, 100.0f);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        D3DXMatrixLookAtLH(&view, &eye, &lookAt, &up);
        manager = std::make_unique<FxManager>();
        manager->m_bDefaultTextures = 0;
        manager->SetResourcePaths(&device, &view, nullptr, &eye, &lookAt);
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
        manager.reset();
        if (white) {
            white->Release();
        }
        releaseGLTestDevice(d3d, device);
    }

    std::vector<D3DCOLOR> frame() {
        EXPECT_EQ(device->BeginScene(), D3D_OK);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        manager->Render();
        device->EndScene();
        std::vector<D3DCOLOR> pixels(kSize * kSize);
        IDirect3DSurface8* back = nullptr;
        EXPECT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (UINT y = 0; y < kSize; ++y) {
            std::memcpy(pixels.data() + y * kSize, static_cast<BYTE*>(locked.pBits) + y * locked.Pitch,
                        kSize * 4);
        }
        back->UnlockRect();
        back->Release();
        return pixels;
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

    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    IDirect3DTexture8* white = nullptr;
    D3DXVECTOR3 eye{0.0f, 0.0f, -10.0f};
    D3DXVECTOR3 lookAt{0.0f, 0.0f, 0.0f};
    D3DXMATRIX view;
    D3DXMATRIX projection;
    std::unique_ptr<FxManager> manager;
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
