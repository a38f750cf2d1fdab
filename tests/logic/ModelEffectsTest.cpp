// A creature as the effects see it (heading, facing, target, animation, its mesh's animated object)
// and its compound effects, made from the effect list of "cfx.dat" named after its mesh.

#include "engine/ArchiveFile.h"
#include "engine/EngineGlobals.h"
#include "logic/Model.h"
#include "logic/ModelCompoundEffects.h"
#include "tests/fx/FxFakeViews.h"
#include "tests/logic/LogicFakes.h"
#include "tests/logic/LogicFiles.h"
#include "tools/fxwriter/CfxScriptFile.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/gamedata/DemoGameData.h"
#include "tools/logicprobe/OfflineWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

const D3DXVECTOR3 kWolfPlace{200.0f, 0.0f, 210.0f};

class ModelEffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.writeGameData(demoLogicInfo(), demoProfilesArchive());
        world = std::make_unique<OfflineWorld>(demo::kRaceHirudon, kWolfPlace);
        wolf = world->AddCreature(100, demo::kCreatureWolf, kWolfPlace);
        ASSERT_NE(wolf, nullptr);
        mesh.effectsView = &creature;
    }
    void TearDown() override {
        g_pCfxArchive = nullptr;
        wolf->m_pMesh = nullptr;
    }

    // "cfx.dat" with the wolf's list: 5555 started at once, 7777 only loaded.
    void writeEffects() {
        CfxScriptWriter script;
        script.ints("", "Wait", 2, {1000});
        const std::vector<uint8_t> binary = script.binary();
        const std::string list = cfxListText({{"+", 5555, "wait.cfx"}, {"?", 7777, "wait.cfx"}});
        const std::string path = dir.path("cfx.dat");
        CArchiveFile writer;
        ASSERT_TRUE(writer.Create(path.c_str(), 0));
        ASSERT_GE(writer.Append("wolf.bfx", list.data(), static_cast<uint32_t>(list.size())), 0);
        ASSERT_GE(writer.Append("wait.cfx", binary.data(), static_cast<uint32_t>(binary.size())), 0);
        ASSERT_TRUE(writer.Finish());
        ASSERT_EQ(archive.Open(path.c_str()), 2);
        g_pCfxArchive = &archive;
    }

    ScratchGameDir dir{"model_effects"};
    FakeServices services;
    std::unique_ptr<OfflineWorld> world;
    ProbeCreature* wolf = nullptr;
    FakeCreature creature;
    FakeCreatureMesh mesh{services.events, "wolf body"};
    CArchiveFile archive;
};

} // namespace

TEST_F(ModelEffectsTest, TheEffectsSeeHeadingFacingTargetAnimationAndTheMeshsCreature) {
    const FxModelView& view = *wolf;
    wolf->m_fHeading = 0.5f;
    wolf->m_iTargetId = 65201;
    wolf->m_iAnim = 7;
    EXPECT_FLOAT_EQ(view.ModelHeading(), 0.5f);
    const D3DXVECTOR3 facing = view.FacingVector();
    EXPECT_FLOAT_EQ(facing.x, -std::sin(0.5f));
    EXPECT_FLOAT_EQ(facing.y, 0.0f);
    EXPECT_FLOAT_EQ(facing.z, -std::cos(0.5f));
    EXPECT_EQ(view.CurrentTargetId(), 65201);
    EXPECT_EQ(view.CurrentAnimationId(), 7);
    wolf->m_pMesh = nullptr;
    EXPECT_EQ(view.Creature(), nullptr);
    wolf->m_pMesh = &mesh;
    EXPECT_EQ(view.Creature(), &creature);
    mesh.effectsView = nullptr;
    EXPECT_EQ(view.Creature(), nullptr);
}

TEST_F(ModelEffectsTest, CreateFXListsReadsTheListNamedAfterTheMesh) {
    writeEffects();
    wolf->m_pMesh = &mesh;
    services.events.clear();
    wolf->CreateFXLists("wolf.msh");
    auto* effects = dynamic_cast<ModelCompoundEffects*>(wolf->m_pCfxManager);
    ASSERT_NE(effects, nullptr);
    CfxManager& manager = effects->Manager();
    EXPECT_EQ(manager.m_pModel, static_cast<const FxModelView*>(wolf));
    EXPECT_EQ(manager.m_pCreature, &creature);
    EXPECT_EQ(manager.EffectCount(), 2);
    EXPECT_EQ(manager.IsRunning(5555), 1);
    EXPECT_EQ(manager.IsRunning(7777), 0);
    EXPECT_EQ(services.events, (EventList{"copy effects wolf body"}));

    wolf->m_pCfxManager->StartEffect(7777);
    EXPECT_EQ(manager.IsRunning(7777), 1);
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 1.0f, 2.0f, 3.0f);
    wolf->m_pCfxManager->SetWorldMatrix(world);
    wolf->m_pCfxManager->UpdateEffects(0);
    EXPECT_EQ(manager.Find(7777)->m_vPosition, D3DXVECTOR3(1.0f, 2.0f, 3.0f)) << "anchored on the creature";

    // A mesh without a list of its own: a new manager without effects.
    wolf->CreateFXLists("bear");
    effects = dynamic_cast<ModelCompoundEffects*>(wolf->m_pCfxManager);
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(effects->Manager().EffectCount(), 0);
    wolf->m_pCfxManager->StartEffect(5555);
    EXPECT_EQ(effects->Manager().RunningCount(), 0);
}
