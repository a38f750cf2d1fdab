// A race's base creature composed through the client's mesh adapter on the GL back end (Mesa, read
// back): the adapter frees the base model's own geometry and materials, registers the part models, and
// switches the creature between no body (nothing drawn) and a composed character (the whole figure);
// its composition over the game model's meshes draws what the models' own composition draws.

#include "client/LogicMeshes.h"
#include "engine/PsdImage.h"
#include "models/CreatureParams.h"
#include "tests/models/ModelPixels.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/logicprobe/ProbeSilentMesh.h"
#include "tools/models/ModelGen.h"
#include "tools/models/ProjectGen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kRace = demo::kRaceHumanM;

class CreatureCompositionGLTest : public ModelPixels {
protected:
    void SetUp() override {
        ModelPixels::SetUp();
        ASSERT_TRUE(projects.ok());
        g_pD3DDevice = device;
        background = 0xFFFF00FF;
        look(D3DXVECTOR3(0.0f, 1.0f, -2.6f), D3DXVECTOR3(0.0f, 1.0f, 0.0f));
        ASSERT_EQ(g_RaceImageB.LoadFromArchive(projectgen::kRaceImages[1]), 1);
        base.reset(static_cast<ModelCreatureMesh*>(factory.LoadCreatureProject("humanm.prj")));
        ASSERT_TRUE(base->IsLoaded());
        for (const char* piece : demo::kRaceDefaultPieces) {
            defaults.Append(loadPiece(piece, "humanm_skin.tga"));
        }
        head = loadPiece(demo::kRaceHeads[0], "humanm_head.tga");
        armour = loadPiece(demo::kRaceArmour, "humanm_skin.tga");
    }
    void TearDown() override {
        body.reset();
        base.reset();
        pieces.clear();
        g_pRaceImage = nullptr;
        g_pD3DDevice = nullptr;
        ModelPixels::TearDown();
    }
    ModelCreatureMesh* loadPiece(const char* piece, const char* texture) {
        CreatureMesh* mesh = factory.LoadRacePart(
            (demo::kRacePartDirectory + std::string("humanm_") + piece + ".msh").c_str(), 0);
        pieces.emplace_back(static_cast<ModelCreatureMesh*>(mesh));
        EXPECT_GT(pieces.back()->Object()->GetMaterialCount(), 0) << piece;
        bindGeneratedTextures(*pieces.back()->Object(), texture, "humanm_cloth.tga");
        return pieces.back().get();
    }
    // The idle's first frame drawn through the adapter.
    void draw() {
        D3DXMATRIX world;
        D3DXMatrixIdentity(&world);
        base->SetTransform(world, 1.0f);
        base->PlayAnimation(demo::kAnimIdle, CreatureMesh::kPlayNow);
        base->SetCurrentFrame(0);
        uint8_t blending = 0;
        int32_t counter = 0;
        base->AdvanceAnimation(&blending, &counter, nullptr, 1);
        frame([&] { base->Render(); });
    }
    CCreatureObject& model() const { return *base->Object(); }

    ModelSetArchive projects{true};
    ModelMeshFactory factory;
    std::unique_ptr<ModelCreatureMesh> base;
    std::vector<std::unique_ptr<ModelCreatureMesh>> pieces;
    PtrArray<CreatureMesh> defaults;
    ModelCreatureMesh* head = nullptr;
    ModelCreatureMesh* armour = nullptr;
    std::unique_ptr<CCreatureParams> body = std::make_unique<CCreatureParams>();
};

TEST_F(CreatureCompositionGLTest, TheAdapterComposesAndSwitchesTheRaceCreature) {
    ASSERT_GT(model().GetMaterialCount(), 0);
    base->FreeGeometry();
    base->FreeMaterials();
    base->SetPartMeshes(defaults);
    EXPECT_EQ(model().GetMaterialCount(), 0);
    ASSERT_EQ(model().GetPartMeshes().size(), static_cast<size_t>(defaults.Count()));
    for (int i = 0; i < defaults.Count(); ++i) {
        EXPECT_EQ(model().GetPartMeshes()[static_cast<size_t>(i)], pieces[static_cast<size_t>(i)]->Object());
    }
    EXPECT_NE(model().GetPartMeshMask(), 0u);
    draw();
    EXPECT_EQ(drawnCount(), 0) << "the base model's own geometry is gone";

    const int32_t appearance[9] = {};
    ASSERT_TRUE(model().ComposeAppearance({armour->Object()}, body.get(), head->Object(), appearance, kRace));
    base->NullCurrentMesh();
    EXPECT_EQ(model().GetCurrentComposite(), nullptr);
    draw();
    EXPECT_EQ(drawnCount(), 0);

    base->SetCurrentMesh(body.get());
    EXPECT_EQ(model().GetCurrentComposite(), body.get());
    draw();
    EXPECT_GT(drawnCount(), 800) << "the whole composed figure";

    // A body never composed leaves the creature as it is.
    CCreatureParams fresh;
    base->SetCurrentMesh(&fresh);
    EXPECT_EQ(model().GetCurrentComposite(), body.get());
}

// The game model composes through the adapter with its meshes: the worn parts and the head become the
// models' objects behind them (a mesh of another kind is left out), the appearance words and the race
// pass unchanged, and the creature switches to the body.
TEST_F(CreatureCompositionGLTest, TheAdapterComposesOverTheModelsObjects) {
    base->FreeGeometry();
    base->FreeMaterials();
    base->SetPartMeshes(defaults);
    const int32_t appearance[9] = {0, 1, 1, 0, 1, 0, 0, 0, 0};
    SilentCreatureMesh stranger;
    PtrArray<CreatureMesh> worn;
    worn.Append(&stranger);
    worn.Append(armour);
    ASSERT_TRUE(base->ComposeAppearance(worn, body.get(), head, appearance, kRace));
    EXPECT_EQ(model().GetCurrentComposite(), body.get());
    draw();
    const std::vector<D3DCOLOR> composed = pixels;
    EXPECT_GT(drawnCount(), 800) << "the whole composed figure";

    CCreatureParams direct;
    ASSERT_TRUE(model().ComposeAppearance({armour->Object()}, &direct, head->Object(), appearance, kRace));
    EXPECT_EQ(model().GetCurrentComposite(), &direct);
    draw();
    EXPECT_EQ(pixels, composed);

    // A head of another kind is no head: as the models' composition without one.
    CCreatureParams headless;
    ASSERT_TRUE(base->ComposeAppearance(worn, &headless, &stranger, appearance, kRace));
    draw();
    const std::vector<D3DCOLOR> withoutHead = pixels;
    EXPECT_NE(withoutHead, composed);
    CCreatureParams directHeadless;
    ASSERT_TRUE(model().ComposeAppearance({armour->Object()}, &directHeadless, nullptr, appearance, kRace));
    draw();
    EXPECT_EQ(pixels, withoutHead);
    base->NullCurrentMesh();
}

// The composed character's body parts are the marker bodies of its pieces on the race skeleton's bones,
// in the order the composition chooses the pieces: the worn ones, the head, the defaults not covered.
// The server's combat records name the own player's hit part by this index; without parts no hit on it
// shows.
TEST_F(CreatureCompositionGLTest, TheComposedCharacterTakesItsBodyPartsFromItsPieces) {
    base->FreeGeometry();
    base->FreeMaterials();
    base->SetPartMeshes(defaults);
    const BnsFile skeleton = humanoidSkeleton(raceParams(kRace));
    const auto bone = [&skeleton](const char* name) {
        for (size_t i = 0; i < skeleton.nodes.size(); ++i) {
            if (skeleton.nodes[i].name == name) {
                return static_cast<int32_t>(i);
            }
        }
        ADD_FAILURE() << "no bone " << name;
        return int32_t{-1};
    };
    const int32_t chest = bone(modelgen::kChest);
    const int32_t skull = bone(modelgen::kHead);
    const int32_t rightArm = bone(modelgen::kRightForearm);
    const int32_t leftArm = bone(modelgen::kLeftForearm);
    const int32_t appearance[9] = {};
    PtrArray<CreatureMesh> worn;
    worn.Append(armour);
    ASSERT_TRUE(base->ComposeAppearance(worn, body.get(), head, appearance, kRace));
    EXPECT_EQ(base->GetPartBones(), (std::vector<int32_t>{chest, skull, rightArm, leftArm}));

    CCreatureParams bare;
    ASSERT_TRUE(base->ComposeAppearance(PtrArray<CreatureMesh>{}, &bare, head, appearance, kRace));
    EXPECT_EQ(base->GetPartBones(), (std::vector<int32_t>{skull, chest, rightArm, leftArm}));
    base->NullCurrentMesh();
}

} // namespace
