// A creature as the effects see it (heading, facing, target, animation, its mesh's animated object),
// its compound effects, made from the effect list of "cfx.dat" named after its mesh, and its bone
// effects, copied from its mesh and sorted into the lists of the mesh parts on their bones.

#include "engine/ArchiveFile.h"
#include "engine/EngineGlobals.h"
#include "logic/Model.h"
#include "logic/ModelCompoundEffects.h"
#include "logic/OptimizationPoints.h"
#include "tests/fx/FxFakeViews.h"
#include "tests/logic/LogicFakes.h"
#include "tests/logic/LogicFiles.h"
#include "tools/fxwriter/CfxScriptFile.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/gamedata/DemoGameData.h"
#include "tools/logicprobe/OfflineWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const D3DXVECTOR3 kWolfPlace{200.0f, 0.0f, 210.0f};

// A wolf in an offline world is given a recording mesh, and CreateFXLists is run on it. The tests
// then look at what it leaves behind: the compound effect manager, the full list of bone effects
// and one list for each mesh part, with the event list showing the order of copies and deletions.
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
        // The global points at the fixture's archive, which is destroyed before the world, so it
        // is cleared here while both still exist.
        g_pCfxArchive = nullptr;
        if (wolf) { // unset when the set-up stopped early
            // The mesh is a member of the fixture and not the wolf's to keep, so it is detached
            // before the world goes.
            wolf->m_pMesh = nullptr;
        }
    }

    // "cfx.dat" with the wolf's list: 5555 started at once, 7777 only loaded.
    void writeEffects() {
        CfxScriptWriter script;
        script.ints("", "Wait", 2, {1000});
        const std::vector<uint8_t> binary = script.binary();
        // The mark in front of each number decides whether the effect starts with the list or
        // waits for StartEffect.
        const std::string list = cfxListText({{"+", 5555, "wait.cfx"}, {"?", 7777, "wait.cfx"}});
        const std::string path = dir.path("cfx.dat");
        CArchiveFile writer;
        ASSERT_TRUE(writer.Create(path.c_str(), 0));
        ASSERT_GE(writer.Append("wolf.bfx", list.data(), static_cast<uint32_t>(list.size())), 0);
        ASSERT_GE(writer.Append("wait.cfx", binary.data(), static_cast<uint32_t>(binary.size())), 0);
        ASSERT_TRUE(writer.Finish());
        // Open gives the number of entries, here the list and the one script that both of its
        // effects share.
        ASSERT_EQ(archive.Open(path.c_str()), 2);
        g_pCfxArchive = &archive;
    }

    ScratchGameDir dir{"model_effects"};
    FakeServices services;
    // The mesh the wolf is given outlives the world.
    FakeCreature creature;
    FakeCreatureMesh mesh{services.events, "wolf body"};
    std::unique_ptr<OfflineWorld> world;
    ProbeCreature* wolf = nullptr;
    CArchiveFile archive;
};

} // namespace

TEST_F(ModelEffectsTest, TheEffectsSeeHeadingFacingTargetAnimationAndTheMeshsCreature) {
    const FxModelView& view = *wolf;
    wolf->m_fHeading = 0.5f;
    wolf->m_iTargetId = 65201;
    wolf->m_iAnim = 7;
    EXPECT_FLOAT_EQ(view.ModelHeading(), 0.5f);
    // Heading 0 faces along negative z. At 0.5 the vector is about (-0.479, 0, -0.878), level with
    // the ground.
    const D3DXVECTOR3 facing = view.FacingVector();
    EXPECT_FLOAT_EQ(facing.x, -std::sin(0.5f));
    EXPECT_FLOAT_EQ(facing.y, 0.0f);
    EXPECT_FLOAT_EQ(facing.z, -std::cos(0.5f));
    EXPECT_EQ(view.CurrentTargetId(), 65201);
    EXPECT_EQ(view.CurrentAnimationId(), 7);
    // There are two ways to have no creature: no mesh at all, and a mesh without an animated
    // object. Both must give null.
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
    // The extension is replaced to find the list, so "wolf.msh" leads to the entry "wolf.bfx".
    mesh.meshName = "wolf.msh";
    services.events.clear();
    wolf->CreateFXLists();
    auto* effects = dynamic_cast<ModelCompoundEffects*>(wolf->m_pCfxManager);
    ASSERT_NE(effects, nullptr);
    CfxManager& manager = effects->Manager();
    EXPECT_EQ(manager.m_pModel, static_cast<const FxModelView*>(wolf));
    EXPECT_EQ(manager.m_pCreature, &creature);
    EXPECT_EQ(manager.EffectCount(), 2);
    EXPECT_EQ(manager.IsRunning(5555), 1);
    EXPECT_EQ(manager.IsRunning(7777), 0);
    // The mesh is asked for its bone effects even though it has none in this test.
    EXPECT_EQ(services.events, (EventList{"copy effects wolf body"}));

    wolf->m_pCfxManager->StartEffect(7777);
    EXPECT_EQ(manager.IsRunning(7777), 1);
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 1.0f, 2.0f, 3.0f);
    // The matrix must be set before the update, which is where the effect takes its position from
    // the translation.
    wolf->m_pCfxManager->SetWorldMatrix(world);
    wolf->m_pCfxManager->UpdateEffects(0);
    EXPECT_EQ(manager.Find(7777)->m_vPosition, D3DXVECTOR3(1.0f, 2.0f, 3.0f)) << "anchored on the creature";

    // A mesh without a list of its own: a new manager without effects.
    mesh.meshName = "bear";
    wolf->CreateFXLists();
    // The call replaced the manager, so it is fetched again; the earlier pointer and reference
    // belong to the old one.
    effects = dynamic_cast<ModelCompoundEffects*>(wolf->m_pCfxManager);
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(effects->Manager().EffectCount(), 0);
    // Starting a number that the new manager does not hold leaves nothing running, so 5555 was not
    // carried over from the wolf's list.
    wolf->m_pCfxManager->StartEffect(5555);
    EXPECT_EQ(effects->Manager().RunningCount(), 0);
}

namespace {

// The names of the list's effects, each of which must be one of the creature's bone effects.
std::vector<std::string> namesOf(const PtrArray<CreatureEffect>& list, const Model& model) {
    // Compares pointers, not names, so a part list holding a separate copy of an effect would fail
    // even if the name matched. A failed check does not stop the loop, and the names are still
    // returned for the caller's comparison.
    std::vector<std::string> names;
    for (CreatureEffect* effect : list) {
        CreatureEffect** end = model.m_pFxList->end();
        EXPECT_NE(std::find(model.m_pFxList->begin(), end, effect), end);
        names.push_back(static_cast<const FakeCreatureEffect*>(effect)->Name());
    }
    return names;
}

} // namespace

TEST_F(ModelEffectsTest, CreateFXListsSortsTheBoneEffectsIntoTheListsOfTheParts) {
    // Parts on bones -1, 3, 7 and 5; effects on bones 3, 7, 3 and 9.
    writeEffects();
    wolf->m_pMesh = &mesh;
    mesh.meshName = "wolf.msh";
    // Bone -1 and bone 5 carry no effect, so their parts get empty lists. Bone 9 has no part, so
    // "water" stays in the full list but in no part list.
    mesh.partBones = {-1, 3, 7, 5};
    mesh.boneEffects = {{"fire", CreatureEffect::kFire, 3},
                        {"trail", CreatureEffect::kTrail, 7},
                        {"spurt", CreatureEffect::kSpurt, 3},
                        {"water", CreatureEffect::kWater, 9}};
    // A recording manager is put in first to show that the old one is deleted, and that this
    // happens after the bone effects are copied.
    wolf->m_pCfxManager = new FakeCompoundEffects(services.events, "old manager");
    services.events.clear();
    wolf->CreateFXLists();
    EXPECT_EQ(services.events, (EventList{"copy effects wolf body", "delete old manager"}));
    EXPECT_EQ(namesOf(*wolf->m_pFxList, *wolf),
              (std::vector<std::string>{"fire", "trail", "spurt", "water"}));
    ASSERT_EQ(wolf->m_PartFxLists.size(), 4u);
    // Indexed by part, not by bone: part 1 is on bone 3 and takes both effects there, in the order
    // of the full list.
    const std::vector<std::vector<std::string>> expected = {{}, {"fire", "spurt"}, {"trail"}, {}};
    for (size_t part = 0; part < expected.size(); ++part) {
        EXPECT_EQ(namesOf(wolf->m_PartFxLists[part], *wolf), expected[part]) << part;
    }
    auto* effects = dynamic_cast<ModelCompoundEffects*>(wolf->m_pCfxManager);
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(effects->Manager().EffectCount(), 2);
    OptimizationPoint* point = g_pOptimizationPoints->Find("M::FXLisCreator");
    ASSERT_STREQ(point->szName, "M::FXLisCreator");
    // Equal counts mean that each begin of the measured section had its end.
    EXPECT_EQ(point->iBeginCount, point->iEndCount);

    // Again, with one part fewer: the old effects go last first, the lists hold the new copies only.
    mesh.partBones = {3, 9, 7};
    services.events.clear();
    wolf->CreateFXLists();
    EXPECT_EQ(services.events, (EventList{"delete water", "delete spurt", "delete trail", "delete fire",
                                          "copy effects wolf body"}));
    EXPECT_EQ(wolf->m_pFxList->Count(), 4);
    const std::vector<std::vector<std::string>> again = {{"fire", "spurt"}, {"water"}, {"trail"}};
    ASSERT_EQ(wolf->m_PartFxLists.size(), again.size());
    for (size_t part = 0; part < again.size(); ++part) {
        EXPECT_EQ(namesOf(wolf->m_PartFxLists[part], *wolf), again[part]) << part;
    }
}

TEST_F(ModelEffectsTest, CreateFXListsWithoutAMeshEmptiesTheListsAndLoadsNoEffectList) {
    writeEffects();
    wolf->m_pMesh = &mesh;
    mesh.meshName = "wolf.msh";
    mesh.partBones = {3};
    mesh.boneEffects = {{"fire", CreatureEffect::kFire, 3}};
    // The first call fills the lists, so that the second one has something to empty.
    wolf->CreateFXLists();
    ASSERT_EQ(wolf->m_PartFxLists.size(), 1u);
    wolf->m_pMesh = nullptr;
    services.events.clear();
    wolf->CreateFXLists();
    // The old effect is deleted, and no copy event follows as there is no mesh to copy from.
    EXPECT_EQ(services.events, (EventList{"delete fire"}));
    EXPECT_EQ(wolf->m_pFxList->Count(), 0);
    EXPECT_TRUE(wolf->m_PartFxLists.empty());
    // A manager is still made and tied to the wolf, so callers need no null check; it is empty
    // although the archive with the wolf's list is open, because without a mesh there is no name
    // to look up.
    auto* effects = dynamic_cast<ModelCompoundEffects*>(wolf->m_pCfxManager);
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(effects->Manager().EffectCount(), 0);
    EXPECT_EQ(effects->Manager().m_pModel, static_cast<const FxModelView*>(wolf));
}
