// A composed demo character on the GL back end (Mesa, read back): the race model of "humanm.prj" with
// the race's default body parts, a head and the armour, its skin painted from race image B. A light and
// a dark skin colour tint the painted bands (the picture grows lighter with the light one), and after a
// lost device, re-created in composite mode, the picture is the same.

#include "ModelPixels.h"
#include "engine/PsdImage.h"
#include "models/CreatureParams.h"
#include "tools/gamedata/DemoContent.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t kRace = demo::kRaceHumanM;

class CompositionPixels : public ModelPixels {
protected:
    void SetUp() override {
        ModelPixels::SetUp();
        ASSERT_TRUE(projects.ok());
        background = 0xFFFF00FF;
        look(D3DXVECTOR3(0.0f, 1.0f, -2.6f), D3DXVECTOR3(0.0f, 1.0f, 0.0f));
        ASSERT_EQ(g_RaceImageB.LoadFromArchive(projectgen::kRaceImages[1]), 1);
        base = std::make_unique<CCreatureObject>(0);
        base->SetDevice(device);
        ASSERT_TRUE(base->LoadProject("humanm.prj", 1));
        for (const char* piece : demo::kRaceDefaultPieces) {
            defaults.push_back(loadPiece(piece, "humanm_skin.tga"));
        }
        head = loadPiece(demo::kRaceHeads[0], "humanm_head.tga");
        armour = loadPiece(demo::kRaceArmour, "humanm_skin.tga");
        base->FreeGeometry();
        base->FreeMaterials();
        base->SetPartMeshes(defaults);
        D3DXMatrixIdentity(&world);
    }
    void TearDown() override {
        body.reset();
        base.reset();
        pieces.clear();
        g_pRaceImage = nullptr;
        ModelPixels::TearDown();
    }
    CCreatureObject* loadPiece(const char* piece, const char* texture) {
        auto model = std::make_unique<CCreatureObject>(0);
        model->SetDevice(device);
        EXPECT_TRUE(model->LoadFromArchive(
            (demo::kRacePartDirectory + std::string("humanm_") + piece + ".msh").c_str(), 1, 0, -1))
            << piece;
        bindGeneratedTextures(*model, texture, "humanm_cloth.tga");
        pieces.push_back(std::move(model));
        return pieces.back().get();
    }
    // Composes with the skin colour in every tinted group and draws the idle's first frame.
    void composeAndDraw(int colour) {
        const int32_t appearance[9] = {0, colour << 4, colour << 4, colour << 4, colour << 4, 0, 0, 0, 0};
        ASSERT_TRUE(base->ComposeAppearance({armour}, body.get(), head, appearance, kRace));
        draw();
    }
    void draw() {
        ASSERT_TRUE(base->SetCurrentMesh(body.get()));
        base->SetTransform(world, 1.0f);
        base->PlayAnimation(demo::kAnimIdle, 0);
        base->SetCurrentFrame(0);
        uint8_t blending = 0;
        int32_t counter = 0;
        base->AdvanceAnimation(&blending, &counter, 0, 1);
        frame([&] { base->Render(); });
    }
    long brightness() const {
        long sum = 0;
        for (D3DCOLOR c : pixels) {
            if ((c & 0x00FFFFFF) != (background & 0x00FFFFFF)) {
                sum += red(c) + green(c) + blue(c);
            }
        }
        return sum;
    }

    ModelSetArchive projects{true};
    std::unique_ptr<CCreatureObject> base;
    std::vector<std::unique_ptr<CCreatureObject>> pieces;
    std::vector<CCreatureObject*> defaults;
    CCreatureObject* head = nullptr;
    CCreatureObject* armour = nullptr;
    std::unique_ptr<CCreatureParams> body = std::make_unique<CCreatureParams>();
    D3DXMATRIX world;
};

TEST_F(CompositionPixels, TheSkinColourTintsThePaintedBandsAndSurvivesADeviceLoss) {
    composeAndDraw(13); // 0xF0F0F0
    const int lightCount = drawnCount();
    const long light = brightness();
    composeAndDraw(8); // 0x291212
    const std::vector<D3DCOLOR> dark = pixels;
    // The same body (all its parts: head, armour, arms, hands, legs, feet), other colours.
    EXPECT_GT(lightCount, 800); // the whole figure at this distance
    EXPECT_EQ(drawnCount(), lightCount);
    EXPECT_GT(light, brightness() + brightness() / 10);
    // The dark skin is reddish where its bands show.
    int reddish = 0;
    for (D3DCOLOR c : pixels) {
        reddish += (c & 0x00FFFFFF) != 0x00FF00FF && red(c) > green(c) + 8 && red(c) > blue(c) + 8 ? 1 : 0;
    }
    EXPECT_GT(reddish, 50);

    device->emulateDeviceLoss();
    base->ReleaseVertexBuffers();
    D3DPRESENT_PARAMETERS pp = glTestPresentParameters(kSize, kSize, D3DFMT_A8R8G8B8);
    device->emulateFocusRegained();
    ASSERT_EQ(device->Reset(&pp), D3D_OK);
    setUpScene();
    ASSERT_TRUE(base->RecreateVertexBuffers(1));
    draw();
    EXPECT_EQ(pixels, dark);
}

} // namespace
