// A creature's effect lists through the client's real adapters: the demo race's project gives its bone
// effects (a fire on the head's effect bone, a trail on the weapon bone) as the game model's effects,
// sorted into the lists of the parts on their bones; its compound-effect list loads from its ".bfx"
// entry; the effects start, stop, restart, take a trail colour and follow a placement matrix.

#include "client/LogicMeshes.h"
#include "client/ModelBoneEffect.h"
#include "engine/ArchiveFile.h"
#include "engine/TextureManager.h"
#include "fx/CfxManager.h"
#include "fx/FxManager.h"
#include "fx/FxTrailEmitter.h"
#include "logic/ModelCompoundEffects.h"
#include "models/BoneEffects.h"
#include "models/CreatureEffect.h"
#include "models/CreatureObject.h"
#include "models/SegmentEffect.h"
#include "tests/models/ModelPixels.h"
#include "tools/fxwriter/CfxScriptFile.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/logicprobe/OfflineWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// Runs a wolf creature's effect lists against a real model mesh, effect manager and
// compound-effect archive, with only the world being an offline one. SetUp writes the archive,
// loads the mesh and hands it to the creature; each test then calls CreateFXLists, which builds
// the lists from the mesh's effects and the archive, and inspects or drives the results. The
// device, effect manager and archive are reached through globals, so SetUp must set them before
// the lists are built and TearDown must clear them again.
const D3DXVECTOR3 kCreaturePlace{0.0f, 0.0f, 0.0f};

class BoneEffectAdapterTest : public ModelPixels {
protected:
    void SetUp() override {
        ModelPixels::SetUp();
        ASSERT_TRUE(projects.ok());
        g_pD3DDevice = device;
        fx = std::make_unique<FxManager>();
        fx->SetResourcePaths(&device, &view, nullptr, &eye, &target);
        setModelFxManager(fx.get());
        writeEffectList();
        // The cast relies on the factory making ModelCreatureMesh objects. The fixture owns the
        // result, and the creature only gets a raw pointer to it further down.
        mesh.reset(static_cast<ModelCreatureMesh*>(factory.LoadCreatureProject("hirudon.prj")));
        ASSERT_TRUE(mesh->IsLoaded());
        world = std::make_unique<OfflineWorld>(demo::kRaceHirudon, kCreaturePlace);
        creature = world->AddCreature(100, demo::kCreatureWolf, kCreaturePlace);
        ASSERT_NE(creature, nullptr);
        creature->m_pMesh = mesh.get();
    }
    void TearDown() override {
        // The world goes first because its creature still points at the mesh. The effect manager
        // is likewise unregistered before it is destroyed, so the global never refers to a dead
        // object, and the textures are released while the device pointer is still set.
        world.reset();
        mesh.reset();
        g_pCfxArchive = nullptr;
        setModelFxManager(nullptr);
        fx.reset();
        g_TextureManager.releaseAll();
        g_pD3DDevice = nullptr;
        std::filesystem::remove_all(folder);
        ModelPixels::TearDown();
    }

    // "cfx.dat" with the race's list, "hirudon.bfx": 5555 and 7777, each waiting a second.
    void writeEffectList() {
        CfxScriptWriter script;
        // Both list entries share this one script. Its wait keeps a started effect busy, so the
        // test can still find 7777 running right after the start.
        script.ints("", "Wait", 2, {1000});
        const std::vector<uint8_t> binary = script.binary();
        const std::string list = cfxListText({{"?", 5555, "wait.cfx"}, {"?", 7777, "wait.cfx"}});
        std::filesystem::create_directories(folder);
        const std::string path = (folder / "cfx.dat").string();
        CArchiveFile writer;
        ASSERT_TRUE(writer.Create(path.c_str(), 0));
        ASSERT_GE(writer.Append("hirudon.bfx", list.data(), static_cast<uint32_t>(list.size())), 0);
        ASSERT_GE(writer.Append("wait.cfx", binary.data(), static_cast<uint32_t>(binary.size())), 0);
        ASSERT_TRUE(writer.Finish());
        // The count of 2 matches the two entries appended above: the list and the script.
        ASSERT_EQ(cfx.Open(path.c_str()), 2);
        g_pCfxArchive = &cfx;
    }

    // The creature's effect of that category and the models' effect behind it.
    ModelBoneEffect* effectOf(int category) const {
        // Returns the first effect of the category, or null when there is none, so callers assert
        // on the result. The static cast holds because the list's entries are ModelBoneEffect
        // objects, which the first test checks with a dynamic cast.
        for (CreatureEffect* effect : *creature->m_pFxList) {
            if (effect->Category() == category) {
                return static_cast<ModelBoneEffect*>(effect);
            }
        }
        return nullptr;
    }

    ModelSetArchive projects{true};
    // The process id in the name keeps test processes running at the same time from writing to, or
    // deleting, each other's folder.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vr_bone_effects_" + std::to_string(::getpid()));
    CArchiveFile cfx;
    std::unique_ptr<FxManager> fx;
    ModelMeshFactory factory;
    std::unique_ptr<ModelCreatureMesh> mesh;
    std::unique_ptr<OfflineWorld> world;
    // Points into the world, which made the creature, so it is not valid once TearDown has reset
    // the world.
    ProbeCreature* creature = nullptr;
};

} // namespace

TEST_F(BoneEffectAdapterTest, TheListsComeFromTheProjectAndTheEffectList) {
    creature->CreateFXLists();
    const std::vector<CCreatureEffect*>& sources = mesh->Object()->GetBoneEffects();
    ASSERT_EQ(creature->m_pFxList->Count(), static_cast<int>(sources.size()));
    for (int i = 0; i < creature->m_pFxList->Count(); ++i) {
        auto* effect = dynamic_cast<ModelBoneEffect*>((*creature->m_pFxList)[i]);
        ASSERT_NE(effect, nullptr);
        // The creature must have its own effect objects: starting or recolouring one must not
        // change the mesh's effect that it came from. The checks below show that category, bone
        // and file carry over.
        EXPECT_NE(&effect->Effect(), sources[i]) << "a copy";
        EXPECT_EQ(effect->Category(), sources[i]->GetCategory());
        EXPECT_EQ(effect->BoneId(), sources[i]->GetBoneId());
        EXPECT_STREQ(effect->Effect().GetEffectFile(), sources[i]->GetEffectFile());
    }
    // One list per part, holding the effects on the part's bone.
    const std::vector<int32_t> bones = mesh->GetPartBones();
    ASSERT_FALSE(bones.empty());
    ASSERT_EQ(creature->m_PartFxLists.size(), bones.size());
    for (size_t part = 0; part < bones.size(); ++part) {
        int expected = 0;
        for (CreatureEffect* effect : *creature->m_pFxList) {
            // The expected count is worked out from the full list. An effect whose bone belongs to
            // no part therefore stays in the full list and is in none of the part lists.
            expected += effect->BoneId() == bones[part] ? 1 : 0;
        }
        EXPECT_EQ(creature->m_PartFxLists[part].Count(), expected) << part;
        for (CreatureEffect* effect : creature->m_PartFxLists[part]) {
            EXPECT_EQ(effect->BoneId(), bones[part]);
        }
    }
    auto* compound = dynamic_cast<ModelCompoundEffects*>(creature->m_pCfxManager);
    ASSERT_NE(compound, nullptr);
    EXPECT_EQ(compound->Manager().EffectCount(), 2);
    compound->StartEffect(7777);
    EXPECT_EQ(compound->Manager().IsRunning(7777), 1);
}

TEST_F(BoneEffectAdapterTest, TheEffectsStartStopRestartAndFollowTheirPlacement) {
    creature->CreateFXLists();
    ModelBoneEffect* fire = effectOf(CreatureEffect::kFire);
    ModelBoneEffect* trail = effectOf(CreatureEffect::kTrail);
    ASSERT_NE(fire, nullptr);
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(fire->Effect().GetEmitter(), nullptr) << "made at the first start";

    // The first start both sets the lifetime and creates the emitter, which was still null just
    // above.
    fire->Start(600);
    EXPECT_EQ(fire->Effect().GetLifetime(), 600u);
    ASSERT_NE(fire->Effect().GetEmitter(), nullptr);
    fire->Stop();
    // Stopping puts the lifetime back to unlimited and the start time to 0. Reset, checked next,
    // also clears the 600 but must leave the emitter in place.
    EXPECT_EQ(fire->Effect().GetLifetime(), kFxUnlimitedLifetime);
    EXPECT_EQ(fire->Effect().GetStartTime(), 0u);
    fire->Start(600);
    fire->Reset();
    EXPECT_EQ(fire->Effect().GetLifetime(), kFxUnlimitedLifetime);
    EXPECT_NE(fire->Effect().GetEmitter(), nullptr) << "the reset keeps the loaded emitter";

    // The restart rule reads state 2: the trails.
    EXPECT_EQ(trail->State(), 2);
    EXPECT_NE(fire->State(), 2);
    trail->Start(600);
    trail->Restart();
    // Restart drops the lifetime of 600 just as Stop does. What tells them apart is the start
    // time, which is not 0 here because the effect is running again.
    EXPECT_EQ(trail->Effect().GetLifetime(), kFxUnlimitedLifetime);
    EXPECT_NE(trail->Effect().GetStartTime(), 0u);

    // The cast is valid because the trail category is built as a segment effect. The trail has
    // been started by now, so segment 0 has an emitter whose colour can be read.
    auto& segments = static_cast<CSegmentEffect&>(trail->Effect());
    ASSERT_GT(segments.GetSegmentCount(), 0);
    trail->SetTrailColor(0xFF3366CCu);
    EXPECT_EQ(segments.GetSegment(0)->pEmitter->m_dwColor, 0xFF3366CCu);
    fire->SetTrailColor(0xFF000000u); // not a trail: nothing to colour

    // A placement matrix (a held item's bone) carries the effect; without one it keeps its reference.
    D3DXMATRIX held;
    D3DXMatrixTranslation(&held, 4.0f, 5.0f, 6.0f);
    const D3DXMATRIX* own = trail->Effect().GetReferenceMatrix();
    trail->Update(nullptr, 0);
    // An update without a matrix must leave the reference pointer as it was, so it is compared
    // with the one saved before the call.
    EXPECT_EQ(trail->Effect().GetReferenceMatrix(), own);
    trail->Update(&held, 0);
    // The effect holds the address of the matrix, not a copy, so a caller must keep that matrix
    // alive for as long as the effect refers to it.
    EXPECT_EQ(trail->Effect().GetReferenceMatrix(), &held);
    const D3DXMATRIX& placed = trail->Effect().GetPlacementMatrix();
    D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 moved;
    D3DXVec3TransformCoord(&moved, &origin, &placed);
    // The held matrix alone would move the origin to x = 4. The looser limit of 3 leaves room for
    // the effect's own offset.
    EXPECT_GT(moved.x, 3.0f) << "carried by the held matrix";
    trail->Update(nullptr, 0);
}
