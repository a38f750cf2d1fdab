// Particles drawn through the OpenGL back end on Mesa's software rasteriser: a square and a standing
// quad light up where they stand and nowhere else, and so do a compound effect's emitters at their
// anchors.

#include "fx/CfxEffect.h"
#include "fx/FxManager.h"
#include "fx/FxParticle.h"
#include "tests/fx/FxFakeViews.h"
#include "tests/fx/FxGLScene.h"
#include "tests/fx/FxTestSupport.h"
#include "tests/fx/FxTypeScenes.h"
#include "tests/platform/d3d8gl/D3D8GLTestDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numbers>

namespace {

class FxDrawGLTest : public FxGLScene {
protected:
    // A started emitter of the tests' type with one particle at the place, drawn white texture times
    // its colour.
    FxTestEmitter* emitterAt(const D3DXVECTOR3& at, D3DCOLOR colour) {
        auto* emitter = new FxTestEmitter(manager.get());
        manager->RegisterEmitter(emitter);
        emitter->Start();
        emitter->m_pTexture = white;
        emitter->m_dwColor = colour;
        emitter->m_iParticlesPerEmission = 0;
        emitter->setPosition(at.x, at.y, at.z);
        emitter->EmitParticle();
        return emitter;
    }

    // The emitters' textures are the test's own: they go back to the test, not the texture manager.
    void forgetTextures() {
        for (FxList<FxEmitter>* list : {&manager->m_ActiveEmitters, &manager->m_InactiveEmitters}) {
            for (auto* node = list->Head(); node != nullptr; node = node->next) {
                node->value->m_pTexture = nullptr;
            }
        }
    }
};

DWORD red(D3DCOLOR c) {
    return (c >> 16) & 0xFF;
}
DWORD green(D3DCOLOR c) {
    return (c >> 8) & 0xFF;
}

} // namespace

TEST_F(FxDrawGLTest, ASquareAndAStandingQuadLightWhereTheyStand) {
    // A red square of half size 2 around (-2, 0, 0): pixels x 19 to 32, y 26 to 38.
    FxTestEmitter* square = emitterAt(D3DXVECTOR3(-2.0f, 0.0f, 0.0f), 0xFFFF0000);
    square->m_fParticleSize = 20.0f;
    square->m_pLastParticle->m_fSize = 20.0f;
    // A green standing quad 2 wide and 2 high on (2, -1, 0): pixels x 35 to 42, y 29 to 35.
    FxTestEmitter* standing = emitterAt(D3DXVECTOR3(2.0f, -1.0f, 0.0f), 0xFF00FF00);
    standing->m_iDrawShape = FX_SHAPE_STANDING_QUAD;
    standing->m_fWidthFactor = 10.0f;
    standing->m_fHeightFactor = 10.0f;
    const std::vector<D3DCOLOR> pixels = frame();
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * kSize + x]; };

    EXPECT_GT(red(at(25, 32)), 200u);
    EXPECT_LT(green(at(25, 32)), 30u);
    EXPECT_GT(green(at(38, 32)), 200u);
    EXPECT_LT(red(at(38, 32)), 30u);
    // Beside and above the shapes the background stays dark.
    for (auto [x, y] : {std::pair{5, 5}, std::pair{58, 58}, std::pair{25, 20}, std::pair{38, 26},
                        std::pair{45, 32}, std::pair{33, 32}}) {
        EXPECT_LT(red(at(x, y)) + green(at(x, y)), 30u) << x << "," << y;
    }
    forgetTextures();
}

namespace {

int brightness(D3DCOLOR c) {
    return static_cast<int>(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF));
}

} // namespace

TEST_F(FxDrawGLTest, EveryTypeLightsUpAroundTheOriginAndNotInTheCorners) {
    FxSceneFiles files;
    eye = kFxSceneEye;
    lookAt = kFxSceneLookAt;
    D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&view, &eye, &lookAt, &up);
    ManualClock clock;
    for (const FxTypeScene& scene : fxTypeScenes()) {
        SCOPED_TRACE(scene.name);
        manager = std::make_unique<FxManager>();
        manager->SetResourcePaths(&device, &view, nullptr, &eye, &lookAt);
        crtSrand(1);
        scene.make(*manager);
        for (int i = 0; i < scene.updates; ++i) {
            clock.advance(33);
            manager->Update(1.0);
        }
        const std::vector<D3DCOLOR> pixels = frame();
        // 1.6 pixels a unit at the origin: the scenes stay within 10 units, the middle 32 x 32 pixels.
        int lit = 0;
        int far = 0;
        for (UINT y = 0; y < kSize; ++y) {
            for (UINT x = 0; x < kSize; ++x) {
                const bool middle = x >= 16 && x < 48 && y >= 16 && y < 48;
                const bool corner = (x < 8 || x >= kSize - 8) && (y < 8 || y >= kSize - 8);
                const bool bright = brightness(pixels[y * kSize + x]) > 60;
                lit += middle && bright ? 1 : 0;
                far += corner && bright ? 1 : 0;
            }
        }
        EXPECT_GT(lit, 3);
        EXPECT_EQ(far, 0);
        manager.reset();
    }
}

namespace {

DWORD blue(D3DCOLOR c) {
    return c & 0xFF;
}

CfxCommand slotCommand(int32_t id, int32_t slot, std::array<float, 3> f = {}, int32_t i = 0) {
    CfxCommand command;
    command.id = id;
    command.slot = slot;
    std::copy(f.begin(), f.end(), command.f);
    command.i[0] = i;
    return command;
}

} // namespace

TEST_F(FxDrawGLTest, ACompoundEffectDrawsItsEmittersAtTheirAnchors) {
    // A red emitter 2.5 left of the creature, a green one at its target (1.5 under the target's point
    // of (2.5, 0, 0)), a blue one on the creature's bone 2.5 up: pixels (24, 32), (40, 32), (32, 24).
    static FakeModel target;
    target.id = 4;
    target.position = D3DXVECTOR3(2.5f, -1.5f, 0.0f);
    FxGameHooks hooks;
    hooks.creatureById = [](int32_t id) -> const FxModelView* { return id == 4 ? &target : nullptr; };
    setFxGameHooks(hooks);
    FakeCreature creature;
    creature.bones = {{"root", {0.0f, 0.0f, 0.0f}, -1}, {"head", {0.0f, 2.5f, 0.0f}, 0}};
    FakeModel model;
    model.creature = &creature;
    model.target = 4;
    CfxEffect effect(manager.get());
    effect.m_iEnabled = 1;
    effect.m_pModel = &model;
    effect.m_pCreature = &creature;
    const D3DCOLOR colours[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    for (int k = 0; k < 3; ++k) {
        auto* emitter = new FxTestEmitter(manager.get());
        emitter->m_fParticleSize = 10.0f;
        emitter->m_iParticlesPerEmission = 0;
        effect.m_aSlots[k].emitter = emitter;
    }
    effect.m_Commands = {slotCommand(17, 0, {-2.5f, 0.0f, 0.0f}), slotCommand(49, 1),
                         slotCommand(18, 2, {}, 1), slotCommand(2, -1, {}, 100000),
                         slotCommand(CFX_END_MARK, -1)};
    effect.Start(0, nullptr, 0, nullptr, 0);
    effect.Update(0);
    for (int k = 0; k < 3; ++k) {
        auto* emitter = static_cast<FxTestEmitter*>(effect.m_aSlots[k].emitter);
        emitter->m_pTexture = white;
        emitter->m_dwColor = colours[k];
        emitter->EmitParticle();
        emitter->m_pLastParticle->m_fSize = 10.0f;
    }
    const std::vector<D3DCOLOR> pixels = frame();
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * kSize + x]; };
    EXPECT_GT(red(at(24, 32)), 200u);
    EXPECT_LT(green(at(24, 32)) + blue(at(24, 32)), 30u);
    EXPECT_GT(green(at(40, 32)), 200u);
    EXPECT_LT(red(at(40, 32)) + blue(at(40, 32)), 30u);
    EXPECT_GT(blue(at(32, 24)), 200u);
    EXPECT_LT(red(at(32, 24)) + green(at(32, 24)), 30u);
    for (auto [x, y] : {std::pair{32, 32}, std::pair{32, 40}, std::pair{5, 5}, std::pair{58, 58}}) {
        EXPECT_LT(brightness(at(x, y)), 30) << x << "," << y;
    }
    for (CfxSlot& slot : effect.m_aSlots) {
        if (slot.emitter != nullptr) {
            slot.emitter->m_pTexture = nullptr;
        }
    }
    setFxGameHooks({});
}
