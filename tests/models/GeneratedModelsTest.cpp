/*
 * Generates the demo models in memory, packs them into a test archive and loads them back through
 * the engine's own loaders to check the result. The fixture keeps the generated files beside the
 * archive: meshes and injury files are loaded from the archive, skeletons straight from the
 * generated bytes. checkCreature holds the checks shared by the humanoid and the three wolves,
 * while the sword has its own test. The global texture manager pointer is set only for the
 * duration of each test.
 */
#include "MeshFixtures.h"
#include "models/AnimationCache.h"
#include "models/MeshSideFiles.h"
#include "models/PointBody.h"
#include "models/StaticObject.h"
#include "tests/platform/d3d8/D3D8TestDevice.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/models/ModelGen.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

ArchiveEntries entriesOf(const std::vector<GeneratedFile>& files) {
    ArchiveEntries entries;
    for (const GeneratedFile& f : files) {
        entries.push_back({f.name, f.bytes});
    }
    return entries;
}

// Compares the exact name, including case and backslashes. The pointer leads into the given
// vector, so it is valid only while that vector is unchanged; null means no such file.
const GeneratedFile* find(const std::vector<GeneratedFile>& files, const std::string& name) {
    for (const GeneratedFile& f : files) {
        if (f.name == name) {
            return &f;
        }
    }
    return nullptr;
}

class GeneratedModels : public D3D8DeviceFixture {
protected:
    void SetUp() override {
        D3D8DeviceFixture::SetUp();
        files = makeModelSet();
        // The archive has to be complete before any test calls LoadFromArchive. If building fails,
        // the assertion leaves SetUp and the pointer below is not set.
        ASSERT_TRUE(archive.Build(entriesOf(files)));
        g_pTextureManager = &g_TextureManager;
    }
    void TearDown() override {
        // Undoes the set-up in reverse: textures and the global pointer go first, the base fixture
        // last.
        g_TextureManager.releaseAll();
        g_pTextureManager = nullptr;
        D3D8DeviceFixture::TearDown();
    }

    std::vector<GeneratedFile> files;
    GameArchiveFixture archive;
};

TEST_F(GeneratedModels, TheSetHoldsEveryFile) {
    std::set<std::string> names;
    for (const GeneratedFile& f : files) {
        // insert reports false for a name already in the set, so a file generated twice is caught
        // here.
        EXPECT_TRUE(names.insert(f.name).second) << "twice: " << f.name;
        EXPECT_FALSE(f.bytes.empty()) << f.name;
    }
    // Four creatures with seven suffixes each make 28 expected names.
    for (const char* creature : {"humanoid", "wolf", "wolfgrey", "wolfblack"}) {
        for (const char* suffix :
             {".msh", ".bns", ".inj", "_idle.bns", "_walk.bns", "_run.bns", "_death.bns"}) {
            EXPECT_TRUE(names.count(std::string("models\\") + creature + suffix)) << creature << suffix;
        }
    }
    for (const char* name :
         {"models\\sword.msh", "models\\sword.text", "Textures\\sword.tga", "Textures\\sword_hilt.tga",
          "Textures\\humanoid_skin.tga", "Textures\\wolf.tga"}) {
        EXPECT_TRUE(names.count(name)) << name;
    }
    ScratchFolder folder;
    // The names in the set separate folders with a backslash, while the files are looked up below
    // in real sub-folders, so the writer has to create those levels.
    ASSERT_TRUE(writeGeneratedFiles(folder.path("set"), makeSword()));
    EXPECT_TRUE(std::filesystem::exists(folder.path("set/models/sword.msh")));
    EXPECT_TRUE(std::filesystem::exists(folder.path("set/Textures/sword.tga")));
}

TEST_F(GeneratedModels, SwordLoadsWithItsTexturesAndBladeSegment) {
    CStaticObject sword(0);
    sword.SetDevice(device);
    ASSERT_TRUE(sword.LoadFromArchive("models\\sword.msh", 0, -1, -1));
    // The counts are asserted rather than expected because the lines below index into the parts
    // and materials.
    ASSERT_EQ(sword.GetPartCount(), 3);
    EXPECT_STREQ(sword.GetPart(0)->getName(), "!tassel");
    EXPECT_EQ(sword.GetDoubleSidedPartCount(), 1);
    ASSERT_EQ(sword.GetMaterialCount(), 2);
    EXPECT_NE(sword.GetMaterials()[0].pFirst->pTexture, nullptr); // through "sword.text"
    EXPECT_NE(sword.GetMaterials()[1].pFirst->pTexture, nullptr);
    EXPECT_STREQ(sword.GetMaterials()[0].pFirst->szName, "sword.tga");
    EXPECT_EQ(sword.GetMainTriangleCount(), 36);
    EXPECT_EQ(sword.GetSecondTriangleCount(), 2);
    // Comes before the point lists are read and checked below.
    ASSERT_TRUE(sword.ReloadPartPoints());
    ASSERT_FALSE(sword.GetMeshPointLists().empty());
    const MeshPointList& blade = sword.GetMeshPointLists()[0];
    EXPECT_EQ(blade.iKind, 2);
    ASSERT_EQ(blade.GetPointCount(), 2);
    // Points is a flat list of x, y, z, so 1 is the y of the first point and 3 + 1 = 4 that of the
    // second. The blade runs from 0.19 to 1.19 and ends at the top of the bounding box checked
    // below.
    EXPECT_FLOAT_EQ(blade.Points[1], 0.19f);
    EXPECT_FLOAT_EQ(blade.Points[4], 1.19f);
    D3DXVECTOR3 minimum, maximum;
    sword.GetBoundingBox(&minimum, &maximum);
    EXPECT_NEAR(maximum.y, 1.19f, 1e-5f);
    EXPECT_NEAR(minimum.x, -0.15f, 1e-5f);
}

// Needs the fixture's archive as well as the file list. A failed assertion leaves only this
// function, and the calling test goes on; the trace names the creature concerned.
void checkCreature(const std::vector<GeneratedFile>& files, const char* name, int bones,
                   const std::vector<GeneratedAnimation>& animations, const std::set<int>& slots) {
    SCOPED_TRACE(name);
    Skeleton skeleton;
    const GeneratedFile* bns = find(files, std::string("models\\") + name + ".bns");
    ASSERT_NE(bns, nullptr);
    ASSERT_TRUE(loadSkeletonBytes(skeleton, bns->bytes));
    EXPECT_EQ(skeleton.GetBoneCount(), bones);

    TestMeshObject mesh(kNodeCreatureModel);
    ASSERT_TRUE(mesh.LoadFromArchive((std::string("models\\") + name + ".msh").c_str(), 0, -1, -1));
    ASSERT_EQ(mesh.GetPartCount(), 2);
    EXPECT_EQ(mesh.GetDoubleSidedPartCount(), 1);
    const ProgressiveMesh* body = mesh.GetPart(1);
    EXPECT_GE(body->GetFaceCount(), 100);
    // There is one influence list per bone, in which each entry names a vertex and its weight.
    ASSERT_EQ(static_cast<int>(body->Skinning.influenceLists().size()), bones);
    // Every vertex's weights add up to one, and joints blend two bones.
    std::vector<float> weights(static_cast<size_t>(body->GetVertexCount()), 0.0f);
    std::vector<int> influences(weights.size(), 0);
    for (const InfluenceList& list : body->Skinning.influenceLists()) {
        for (const SkinInfluence& e : list.Entries) {
            // The offset counts floats, three to a vertex, so 21 means vertex 7. Weights and
            // influence counts are gathered over all bones before either is judged.
            weights[static_cast<size_t>(e.iFloatOffset / 3)] += e.fWeight;
            ++influences[static_cast<size_t>(e.iFloatOffset / 3)];
        }
    }
    for (float w : weights) {
        EXPECT_NEAR(w, 1.0f, 1e-5f);
    }
    // At least one vertex must be shared by exactly two bones, or no joint would bend smoothly.
    EXPECT_GT(std::count(influences.begin(), influences.end(), 2), 0);
    std::set<int> seen;
    for (const MeshFace& face : body->Faces) {
        seen.insert(face.iBodySlot);
    }
    // Comparing whole sets fails on a missing slot as well as on an unexpected one.
    EXPECT_EQ(seen, slots);
    // Skinned in the bind pose the vertices stay where they are.
    skeleton.Pose(0);
    ProgressiveMesh* part = mesh.GetPart(1);
    // Uses the pose set just before; at frame 0 the bones should carry each vertex back to its
    // bind position. The loop samples every seventh vertex and allows a thousandth of a unit for
    // rounding.
    part->Skin(&skeleton);
    for (int v = 0; v < part->GetVertexCount(); v += 7) {
        const D3DXVECTOR3 d = part->Skinning.SkinnedPositions[static_cast<size_t>(v)] -
                              part->Skinning.BindPositions[static_cast<size_t>(v)];
        EXPECT_LT(D3DXVec3Length(&d), 1e-3f);
    }
    // Animations in milliseconds: length + 1 frames, keys every 50 ms.
    for (const GeneratedAnimation& a : animations) {
        const GeneratedFile* file = find(files, std::string("models\\") + name + "_" + a.suffix + ".bns");
        ASSERT_NE(file, nullptr) << a.suffix;
        Skeleton animated;
        ASSERT_TRUE(loadSkeletonBytes(animated, file->bytes));
        ASSERT_EQ(animated.GetBoneCount(), bones);
        // Frames run from 0 to the length inclusive, so the 1000 ms walk has 1001.
        EXPECT_EQ(animated.GetFrameCount(), a.milliseconds + 1) << a.suffix;
        const KeyTrackSet* tracks = animated.getBone(1)->getKeyTracks();
        ASSERT_NE(tracks, nullptr);
        // Both ends carry a key: 1000 / 50 + 1 = 21 for the walk, the last at frame 1000. A new
        // animation length should be a multiple of the key step, since the division drops a
        // remainder while the last key is still expected at the end.
        EXPECT_EQ(tracks->nRotationKeys, a.milliseconds / modelgen::kKeyStep + 1);
        EXPECT_EQ(tracks->pRotationKeys[tracks->nRotationKeys - 1].nFrame, a.milliseconds);
        EXPECT_EQ(tracks->pRotationKeys[1].nFrame, modelgen::kKeyStep);
        animated.Pose(a.milliseconds / 2); // poses without trouble
    }
    // Injury pictures for several slots.
    BodySlotInjuries injuries[22];
    // Only the success of loading is checked here, not the contents of the 22 elements.
    ASSERT_TRUE(
        loadInjuryFileFromArchive((std::string("models\\") + name + ".inj").c_str(), injuries, nullptr, 1));
}

TEST_F(GeneratedModels, HumanoidHasItsBonesSlotsWeightsAndAnimations) {
    using namespace modelgen;
    checkCreature(files, "humanoid", 21, humanoidAnimations(),
                  {kSlotHead, kSlotTorso, kSlotLeftArm, kSlotRightArm, kSlotLeftHand, kSlotRightHand,
                   kSlotLeftLeg, kSlotRightLeg, kSlotLeftFoot, kSlotRightFoot});
    Skeleton skeleton;
    ASSERT_TRUE(loadSkeletonBytes(skeleton, find(files, "models\\humanoid.bns")->bytes));
    // The loader must find these bones in the generated skeleton by itself; nothing here assigns
    // them.
    EXPECT_NE(skeleton.getWeaponBoneI(), nullptr);
    EXPECT_NE(skeleton.getWeaponBoneII(), nullptr);
    EXPECT_NE(skeleton.getTwoHandedBone(), nullptr);
    EXPECT_EQ(skeleton.getEffectBones().size(), 1u);
    EXPECT_GE(skeleton.FindBone(kRightHand), 0);
    const std::vector<GeneratedAnimation>& list = humanoidAnimations();
    // The position in the list matters: entry 1 has to be the walk, with the identifier the demo
    // content uses.
    EXPECT_EQ(list[1].id, demo::kAnimWalk);
    EXPECT_EQ(list[1].milliseconds, 1000);
}

TEST_F(GeneratedModels, WolvesHaveTheirBonesSlotsWeightsAndAnimations) {
    using namespace modelgen;
    // The three wolves share bone count, animations and slots. The arm slots are used, but there
    // are no hand or foot slots, and the tail has one of its own.
    for (const char* name : {"wolf", "wolfgrey", "wolfblack"}) {
        checkCreature(
            files, name, 17, wolfAnimations(),
            {kSlotHead, kSlotTorso, kSlotTail, kSlotLeftArm, kSlotRightArm, kSlotLeftLeg, kSlotRightLeg});
    }
    // The variants differ in their proportions.
    TestMeshObject wolf(kNodeCreatureModel);
    TestMeshObject black(kNodeCreatureModel);
    ASSERT_TRUE(wolf.LoadFromArchive("models\\wolf.msh", 0, -1, -1));
    ASSERT_TRUE(black.LoadFromArchive("models\\wolfblack.msh", 0, -1, -1));
    D3DXVECTOR3 a0, a1, b0, b1;
    wolf.GetBoundingBox(&a0, &a1);
    black.GetBoundingBox(&b0, &b1);
    // Compares the extent along z: the black wolf has to be longer than the plain one.
    EXPECT_GT(b1.z - b0.z, a1.z - a0.z);
}

} // namespace
