// The log-in scene on the null back end: the creature drawn inside the character viewport of a 1024 x 768
// screen, every setting the scene changes set back, the camera by creation screen, mouse-look turning on
// while the mouse rests, and the model-changed flag measuring the model again once.

#include "models/LoginScene.h"
#include "CreatureFixtures.h"
#include "engine/D3DWrapper.h"
#include "engine/MainWindow.h"
#include "engine/shadows/ModelShadow.h"
#include "models/CreatureParams.h"
#include "platform/sys/SysClock.h"
#include "tests/platform/d3d8/D3D8TestDevice.h"
#include "tools/gamedata/DemoContent.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct SceneInputs {
    CCreatureObject* creature = nullptr;
    int screen = 2;
    float scale = 1.0f;
    bool changed = false;
    int motionResets = 0;
    bool startShown = true;
    CCreatureParams* body = nullptr;
    int shadowQualityInDraw = -1;
};
SceneInputs g_Inputs;

class LoginSceneDraw : public D3D8DeviceFixture {
protected:
    void SetUp() override {
        D3DPRESENT_PARAMETERS pp = testPresentParams();
        pp.BackBufferWidth = 1024;
        pp.BackBufferHeight = 768;
        createDevice(pp);
        g_D3DWrapper.m_DisplayMode.Width = 1024;
        g_D3DWrapper.m_DisplayMode.Height = 768;
        ASSERT_TRUE(archive.ok());
        humanm = std::make_unique<CCreatureObject>(0);
        humanm->SetDevice(device);
        ASSERT_TRUE(humanm->LoadProject("creatures\\humanm.prj", 1));
        g_Inputs = SceneInputs{};
        g_Inputs.creature = humanm.get();
        g_Inputs.changed = true; // measure this model
        LoginSceneHooks hooks;
        hooks.localCreature = [] { return g_Inputs.creature; };
        hooks.localBody = [] { return g_Inputs.body; };
        hooks.modelType = [] { return demo::kRaceHumanM; };
        hooks.modelScale = [] { return g_Inputs.scale; };
        hooks.resetMotion = [] {
            ++g_Inputs.motionResets;
            g_Inputs.shadowQualityInDraw = g_iShadowQuality;
        };
        hooks.creationScreen = [] { return g_Inputs.screen; };
        hooks.screenShown = [](LoginSceneScreen screen, DWORD* start) {
            *start = timeGetTime() - 2000;
            return screen == LoginSceneScreen::CustomizeStart && g_Inputs.startShown;
        };
        hooks.takeModelChanged = [] {
            const bool changed = g_Inputs.changed;
            g_Inputs.changed = false;
            return changed;
        };
        setLoginSceneHooks(hooks);
        resetSelectionColorFade();
        g_bMouseLook = 0;
    }
    void TearDown() override {
        setLoginSceneHooks({});
        humanm.reset();
        g_TextureManager.releaseAll();
        g_D3DWrapper.m_DisplayMode = {};
        D3D8DeviceFixture::TearDown();
    }
    std::vector<const D3D8NullCall*> scene() {
        EXPECT_EQ(device->BeginScene(), D3D_OK);
        backend->clearLog();
        renderLoginScene();
        device->EndScene();
        return backend->callsOf(D3D8NullCall::Kind::Draw);
    }

    // The idle pose follows the clock: a clock that stands still keeps every scene of a test on one
    // pose, so measured heights compare however slowly the test runs.
    ManualClock clock;
    ModelSetArchive archive{true};
    std::unique_ptr<CCreatureObject> humanm;
};

TEST(LoginSceneIdle, ByModelType) {
    struct Row {
        int32_t type;
        int32_t idle;
    };
    for (const Row& row : {Row{0, 162}, Row{1, 177}, Row{2, 0}, Row{3, 167}, Row{17, 0}, Row{-1, 0}}) {
        EXPECT_EQ(loginSceneIdle(row.type), row.idle) << row.type;
    }
}

TEST_F(LoginSceneDraw, TheModelDrawsInsideTheViewportAndEverySettingComesBack) {
    D3DXMATRIX world, view, projection;
    D3DXMatrixTranslation(&world, 1, 2, 3);
    D3DXMatrixScaling(&view, 2, 2, 2);
    D3DXMatrixRotationY(&projection, 0.5f);
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    D3DVIEWPORT8 viewport{0, 0, 1024, 768, 0.0f, 1.0f};
    device->SetViewport(&viewport);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_AMBIENT, 0x00123456);
    device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    D3DMATERIAL8 material{};
    material.Power = 7.0f;
    device->SetMaterial(&material);

    const auto draws = scene();
    ASSERT_FALSE(draws.empty());
    for (const D3D8NullCall* d : draws) {
        EXPECT_EQ(d->state.viewport.X, 577u);
        EXPECT_EQ(d->state.viewport.Y, 249u);
        EXPECT_EQ(d->state.viewport.Width, 138u);
        EXPECT_EQ(d->state.viewport.Height, 287u);
        EXPECT_EQ(d->state.renderStates[D3DRS_LIGHTING], static_cast<DWORD>(TRUE));
        EXPECT_EQ(d->state.renderStates[D3DRS_AMBIENT], 0xBBBBBBu);
    }
    const auto clears = backend->callsOf(D3D8NullCall::Kind::Clear);
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0]->color, 0xFF000000u);
    EXPECT_EQ(humanm->GetCurrentAnimationId(), 177);
    EXPECT_EQ(g_Inputs.motionResets, 1);
    // No shadow during the draw; the quality comes back after it.
    EXPECT_EQ(g_Inputs.shadowQualityInDraw, 0);
    EXPECT_EQ(g_iShadowQuality, 2);
    EXPECT_GT(loginSceneView().fHeight, 1.5f);

    D3DMATRIX now;
    for (const auto& [state, before] : {std::pair{D3DTS_WORLD, world}, std::pair{D3DTS_VIEW, view},
                                        std::pair{D3DTS_PROJECTION, projection}}) {
        device->GetTransform(state, &now);
        EXPECT_EQ(std::memcmp(&now, &before, sizeof(now)), 0) << state;
    }
    D3DVIEWPORT8 after{};
    device->GetViewport(&after);
    EXPECT_EQ(std::memcmp(&after, &viewport, sizeof(after)), 0);
    DWORD value = 0;
    device->GetRenderState(D3DRS_LIGHTING, &value);
    EXPECT_EQ(value, static_cast<DWORD>(FALSE));
    device->GetRenderState(D3DRS_AMBIENT, &value);
    EXPECT_EQ(value, 0x00123456u);
    device->GetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DMCS_MATERIAL));
    D3DMATERIAL8 materialAfter{};
    device->GetMaterial(&materialAfter);
    EXPECT_EQ(materialAfter.Power, 7.0f);
    // Light 1 stays off, light 0 keeps the scene's.
    BOOL on = TRUE;
    device->GetLightEnable(1, &on);
    EXPECT_FALSE(on);
}

TEST_F(LoginSceneDraw, TheCameraFollowsTheCreationScreen) {
    // Screen 2 with the start screen shown: the face, since its fade ended.
    const auto face = scene();
    ASSERT_FALSE(face.empty());
    const float h = loginSceneView().fHeight;
    // Heights are taken from the drawn feet: the model is drawn 0.8 below its origin.
    const float base = loginSceneView().fBase;
    EXPECT_LT(base, -0.5f);
    D3DXVECTOR3 eye;
    const D3DMATRIX& faceView = face.front()->state.transforms[D3DTS_VIEW];
    // The eye of a look-at view: the view's translation undone by its rotation.
    const auto eyeOf = [](const D3DMATRIX& v) {
        D3DXMATRIX inverse;
        D3DXMatrixInverse(&inverse, nullptr, reinterpret_cast<const D3DXMATRIX*>(&v));
        return D3DXVECTOR3(inverse._41, inverse._42, inverse._43);
    };
    eye = eyeOf(faceView);
    EXPECT_NEAR(eye.y, base + 0.95f * h, 1e-3f);
    EXPECT_NEAR(eye.z, -0.3f * h, 1e-3f);
    // Screen 2 with nothing shown: from face to full body since the stats screen's fade.
    g_Inputs.startShown = false;
    const auto body = scene();
    ASSERT_FALSE(body.empty());
    eye = eyeOf(body.front()->state.transforms[D3DTS_VIEW]);
    EXPECT_NEAR(eye.y, base + h, 1e-3f);
    EXPECT_NEAR(eye.z, -h, 1e-3f);
    // Any other screen number shows nothing.
    g_Inputs.screen = 3;
    EXPECT_TRUE(scene().empty());
    EXPECT_TRUE(backend->callsOf(D3D8NullCall::Kind::Clear).empty());
    // No model: nothing.
    g_Inputs.screen = 2;
    g_Inputs.creature = nullptr;
    EXPECT_TRUE(scene().empty());
}

TEST_F(LoginSceneDraw, MouseLookKeepsTurningWhileTheMouseRests) {
    g_bMouseLook = 1;
    g_fMouseX = 100.0f;
    g_fLastMouseMessageX = 110.0f; // the pointer moved 10 pixels to the right
    g_fMouseY = 300.0f;
    g_fLastMouseMessageY = 300.0f - 768.0f;
    scene();
    EXPECT_FLOAT_EQ(loginSceneView().fTurn, -10.0f);
    EXPECT_FLOAT_EQ(loginSceneView().fTilt, 0.4f); // clamped
    scene();
    EXPECT_FLOAT_EQ(loginSceneView().fTurn, -20.0f);
    // Screen 1 keeps no tilt.
    g_Inputs.screen = 1;
    scene();
    EXPECT_EQ(loginSceneView().fTilt, 0.0f);
    g_bMouseLook = 0;
    resetSelectionColorFade();
    EXPECT_EQ(loginSceneView().fTurn, 0.0f);
    EXPECT_EQ(loginSceneView().fDrag, 0.0f);
}

TEST_F(LoginSceneDraw, TheModelChangedFlagMeasuresOnceMore) {
    scene();
    const float h = loginSceneView().fHeight;
    g_Inputs.scale = 2.0f;
    scene();
    EXPECT_EQ(loginSceneView().fHeight, h); // measured once
    g_Inputs.changed = true;
    scene();
    EXPECT_NEAR(loginSceneView().fHeight, 2.0f * h, 1e-4f);
    EXPECT_FALSE(g_Inputs.changed); // read and cleared
    g_Inputs.scale = 1.0f;
    scene();
    EXPECT_NEAR(loginSceneView().fHeight, 2.0f * h, 1e-4f);
}

TEST_F(LoginSceneDraw, TheModelIsSwitchedToThePlayersBody) {
    // The race's default parts composed into a body, the model then detached from it.
    std::vector<std::unique_ptr<CCreatureObject>> pieces;
    std::vector<CCreatureObject*> defaults;
    for (const char* piece : demo::kRaceDefaultPieces) {
        auto model = std::make_unique<CCreatureObject>(0);
        model->SetDevice(device);
        ASSERT_TRUE(model->LoadFromArchive(
            (demo::kRacePartDirectory + std::string("humanm_") + piece + ".msh").c_str(), 1, 0, -1));
        defaults.push_back(model.get());
        pieces.push_back(std::move(model));
    }
    humanm->FreeGeometry();
    humanm->FreeMaterials();
    humanm->SetPartMeshes(defaults);
    CCreatureParams body;
    ASSERT_TRUE(humanm->ComposeAppearance({}, &body, nullptr, nullptr, demo::kRaceHumanM));
    humanm->NullCurrentMesh();
    EXPECT_TRUE(scene().empty()); // no geometry of its own
    g_Inputs.body = &body;
    const auto draws = scene();
    EXPECT_EQ(humanm->GetCurrentComposite(), &body);
    EXPECT_EQ(draws.size(), body.GetDrawList().size());
    EXPECT_FALSE(draws.empty());
    g_Inputs.body = nullptr;
}

} // namespace
