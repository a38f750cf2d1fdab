/*
 * Builds small bone files in memory, loads them into a skeleton and compares names, links and
 * posed world positions with values worked out by hand. Most of the files come from a fixture
 * builder or the local quarter-turn chain, and a test may alter the description before it is
 * encoded, or the bytes after. Posing rebuilds the world matrices for one frame, so positions and
 * bounds are read after the pose they belong to. The SSE flag and the two archive pointers are
 * globals shared with the rest of the test program, so a test that changes them puts them back
 * before it ends.
 */
#include "ModelFixtures.h"
#include "models/CpuCaps.h"

#include "engine/EngineGlobals.h"
#include <gtest/gtest.h>

#include <cmath>

namespace {

// The tolerance applies to each axis separately, and a tolerance of 0 demands equality. A failure
// is reported at the lines in here, not at the calling line.
void expectNear(const D3DXVECTOR3& v, float x, float y, float z, float tolerance = 2e-3f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

// A chain of three bones one unit apart along x, each turning about z by a quarter turn at frame 10.
BnsFile quarterTurnChain() {
    BnsFile bns;
    bns.records.push_back({0, "turn", 11, 25});
    for (int i = 0; i < 3; ++i) {
        BnsNode node;
        node.name = "bone" + std::to_string(i);
        // Gives -1, 0, 1: the first bone has no parent and each later one hangs on the bone before
        // it.
        node.parent = i - 1;
        node.bindPosition[0] = i == 0 ? 0.0f : 1.0f;
        const float s = std::sqrt(0.5f);
        // Each key is a frame followed by a quaternion x, y, z, w. A turn by 90 degrees about z
        // needs the sine and cosine of the half angle, 45 degrees, and both are sqrt(0.5).
        node.rotationKeys = {{0, 0, 0, 0, 1}, {10, 0, 0, s, s}};
        bns.nodes.push_back(node);
    }
    completeBnsFile(bns);
    return bns;
}

TEST(Skeleton, ChainReadsBackWithNamesParentsAndTracks) {
    Skeleton skeleton;
    ASSERT_TRUE(loadSkeleton(skeleton, makeBnsChain(3, 30, 5)));
    EXPECT_TRUE(skeleton.isLoaded());
    EXPECT_EQ(skeleton.getKind(), kNodeSkeleton);
    ASSERT_EQ(skeleton.GetBoneCount(), 3);
    EXPECT_EQ(skeleton.GetFrameCount(), 30);
    // Only the root hangs directly under the skeleton; the other two bones are reached through
    // their parents.
    ASSERT_EQ(skeleton.getChildCount(), 1);
    EXPECT_EQ(skeleton.getChild(0), skeleton.getBone(0));
    for (int i = 0; i < 3; ++i) {
        BoneNode* bone = skeleton.getBone(i);
        EXPECT_EQ(bone->getIndex(), i);
        EXPECT_EQ(bone->getKind(), kNodeBone);
        EXPECT_EQ(bone->GetFrameCount(), 30);
        // A key every 5 frames over 30 frames falls on 0, 5, 10, 15, 20 and 25, which makes 6.
        EXPECT_EQ(bone->getKeyTracks()->nPositionKeys, 6);
        EXPECT_EQ(bone->getKeyTracks()->nRotationKeys, 6);
        EXPECT_EQ(bone->GetAttachBone(), i == 0 ? nullptr : skeleton.getBone(i - 1));
        EXPECT_EQ(bone->getChildCount(), i < 2 ? 1 : 0);
        // After loading the world matrix is the bind world matrix: bone i sits at x = i.
        expectNear(bone->getWorldPosition(), static_cast<float>(i), 0, 0);
    }
    EXPECT_STREQ(skeleton.getBone(2)->getName(), "bone2");
    EXPECT_STREQ(skeleton.getBone(2)->getParentName(), "bone1");
    EXPECT_STREQ(skeleton.getBone(0)->getParentName(), "");
    // The valid indices are 0 to 2, so this pair checks just past either end: null comes back, not
    // a neighbouring bone.
    EXPECT_EQ(skeleton.getBone(3), nullptr);
    EXPECT_EQ(skeleton.getBone(-1), nullptr);
}

TEST(Skeleton, TreeSortsWeaponAndEffectBonesByNamePrefix) {
    Skeleton skeleton;
    ASSERT_TRUE(loadSkeleton(skeleton, makeBnsTree()));
    ASSERT_EQ(skeleton.GetBoneCount(), 9);
    EXPECT_EQ(skeleton.getBone(1)->getChildCount(), 3);
    EXPECT_EQ(skeleton.getBone(0)->getChildCount(), 3);
    const auto& weapons = skeleton.getWeaponBones();
    // Must be fatal: the indexing below would read past the end of a shorter list.
    ASSERT_EQ(weapons.size(), 4u);
    EXPECT_STREQ(weapons[0]->getName(), "bronie_weapon_I");
    EXPECT_STREQ(weapons[1]->getName(), "bronie_weapon_II");
    EXPECT_STREQ(weapons[2]->getName(), "bronie_WEAPON_I");
    EXPECT_EQ(skeleton.getWeaponBoneI(), skeleton.getBone(2));
    EXPECT_EQ(skeleton.getWeaponBoneII(), skeleton.getBone(3));
    EXPECT_EQ(skeleton.getTwoHandedBone(), skeleton.getBone(8));
    EXPECT_EQ(skeleton.getBone(6)->getKind(), kNodeWeaponBone);
    ASSERT_EQ(skeleton.getEffectBones().size(), 1u);
    EXPECT_EQ(skeleton.getEffectBones()[0], skeleton.getBone(4));
    EXPECT_EQ(skeleton.getBone(4)->getKind(), kNodeEffectBone);
    EXPECT_EQ(skeleton.getBone(7)->getKind(), kNodeBone); // "FX_tail": the prefix test keeps case
    EXPECT_EQ(skeleton.FindBone("fx_TAIL"), 7);
    // Ignoring case, both bronie_weapon_I and bronie_WEAPON_I fit this name, and the lookup has to
    // settle on index 2. Unlike the prefix test, it disregards case.
    EXPECT_EQ(skeleton.FindBone("BRONIE_WEAPON_I"), 2);
    EXPECT_EQ(skeleton.FindBone("nothing"), -1);
}

TEST(Skeleton, RootsAreBonesWithoutValidParentAndEachPosesFromIdentity) {
    BnsFile bns;
    bns.records.push_back({0, "", 0, 30});
    for (int parent : {-1, 2}) { // 2 equals the node count
        BnsNode node;
        node.name = "root";
        node.parent = parent;
        node.bindPosition[1] = 5.0f;
        bns.nodes.push_back(node);
    }
    completeBnsFile(bns);
    // Assigned once more after completion, so that the encoded file is certain to carry the
    // out-of-range parent.
    bns.nodes[1].parent = 2;
    Skeleton skeleton;
    ASSERT_TRUE(loadSkeleton(skeleton, bns));
    EXPECT_EQ(skeleton.getChildCount(), 2);
    skeleton.Pose(0);
    expectNear(skeleton.getBone(0)->getWorldPosition(), 0, 5, 0);
    // If the second root were posed from the first one's matrix instead of the identity, its y
    // would be 5 + 5 = 10.
    expectNear(skeleton.getBone(1)->getWorldPosition(), 0, 5, 0);
}

TEST(Skeleton, EmptyFileIsLoadedWithoutBones) {
    BnsFile bns;
    Skeleton skeleton;
    ASSERT_TRUE(loadSkeleton(skeleton, bns));
    EXPECT_TRUE(skeleton.isLoaded());
    EXPECT_EQ(skeleton.GetBoneCount(), 0);
    EXPECT_EQ(skeleton.getChildCount(), 0);
    EXPECT_EQ(skeleton.GetFrameCount(), 0); // no animation record: the bind pose
}

TEST(Skeleton, PoseOfChainGivesWorldPositionsByHand) {
    Skeleton skeleton;
    ASSERT_TRUE(loadSkeleton(skeleton, quarterTurnChain()));
    for (bool fast : {false, true}) {
        // The flag chooses between the plain and the SSE pose code; both must meet the same
        // hand-worked numbers.
        g_bUseSSE = fast;
        skeleton.Pose(10);
        // Every joint turns a quarter about z: bone 1 at (0, 1, 0), bone 2 a further quarter: (-1, 1, 0).
        expectNear(skeleton.getBone(0)->getWorldPosition(), 0, 0, 0);
        expectNear(skeleton.getBone(1)->getWorldPosition(), 0, 1, 0);
        expectNear(skeleton.getBone(2)->getWorldPosition(), -1, 1, 0);
        D3DXVECTOR3 minimum, maximum;
        skeleton.getBounds(&minimum, &maximum);
        // The box spans the bone positions (0, 0, 0), (0, 1, 0) and (-1, 1, 0), taking the
        // smallest and largest value on each axis.
        expectNear(minimum, -1, 0, 0);
        expectNear(maximum, 0, 1, 0);
        // Going back to frame 0 must straighten the chain again, so nothing of the frame 10 pose
        // may linger.
        skeleton.Pose(0);
        expectNear(skeleton.getBone(2)->getWorldPosition(), 2, 0, 0);
    }
    // The checks inside the loop are non-fatal, so this reset is reached even when one of them
    // fails.
    g_bUseSSE = false;
}

TEST(Skeleton, BonesAtOriginGiveAPointBox) {
    BnsFile bns = makeBnsTree();
    for (BnsNode& node : bns.nodes) {
        node.bindPosition[0] = node.bindPosition[1] = node.bindPosition[2] = 0.0f;
    }
    Skeleton skeleton;
    ASSERT_TRUE(loadSkeleton(skeleton, bns));
    skeleton.Pose(3);
    D3DXVECTOR3 minimum, maximum;
    skeleton.getBounds(&minimum, &maximum);
    // Zero tolerance: the box must shrink exactly to the origin, with nothing left of its starting
    // limits.
    expectNear(minimum, 0, 0, 0, 0);
    expectNear(maximum, 0, 0, 0, 0);
}

TEST(Skeleton, NoAnimationPosesBindPoseAndRotationOnlyKeepsBindPosition) {
    BnsFile bns = quarterTurnChain();
    // The rotation keys stay in the file. If they were still used, frame 10 would put bone 2 at
    // (-1, 1, 0) instead of (2, 0, 0).
    bns.records[0].frameCount = 0;
    Skeleton still;
    ASSERT_TRUE(loadSkeleton(still, bns));
    still.Pose(10);
    expectNear(still.getBone(2)->getWorldPosition(), 2, 0, 0);

    bns.records.clear(); // no record at all: the same
    Skeleton none;
    ASSERT_TRUE(loadSkeleton(none, bns));
    none.Pose(10);
    expectNear(none.getBone(2)->getWorldPosition(), 2, 0, 0);

    // quarterTurnChain has rotation keys only: the positions stay the bind ones (1 along x).
    Skeleton turning;
    ASSERT_TRUE(loadSkeleton(turning, quarterTurnChain()));
    // Frame 5 lies midway between the keys, so the joints are turned by 45 degrees. The check
    // reads the position relative to the parent, which that turn leaves alone; the world position
    // would be about (0.71, 0.71, 0).
    turning.Pose(5);
    expectNear(turning.getBone(1)->getPosition(), 1, 0, 0);
}

// Blending: chain A holds still, chain B has turned a quarter at every key.
TEST(Skeleton, BlendWeightsZeroHalfAndOne) {
    Skeleton skeleton;
    ASSERT_TRUE(loadSkeleton(skeleton, quarterTurnChain()));
    Skeleton other;
    BnsFile moved = quarterTurnChain();
    for (BnsNode& node : moved.nodes) {
        // A single key moves every bone 2 along z relative to its parent. The turns are about z,
        // so these shifts add up down the chain to 2, 4 and 6.
        node.positionKeys = {{0, node.bindPosition[0], 0, 2}};
    }
    ASSERT_TRUE(loadSkeleton(other, moved));
    KeyTrackSet* blend[3];
    // Writes one pointer per bone, so the array needs room for the whole bone count.
    other.getBoneTracks(blend);
    skeleton.setBlendTracks(blend, 7);
    // The blended tracks have a frame of their own: below, the skeleton's own tracks are read at
    // frame 0 while the blended ones are read at 10.
    skeleton.setBlendFrame(10);

    // Weight 0 leaves the skeleton's own tracks in full effect, so the chain stays straight.
    skeleton.setAllTrackModes(true, 0.0f, true, 0.0f);
    skeleton.Pose(0);
    expectNear(skeleton.getBone(2)->getWorldPosition(), 2, 0, 0);

    // Weight 1 must reproduce the other skeleton's pose at the blend frame; bone 2, for example,
    // ends at (-1, 1, 6).
    skeleton.setAllTrackModes(true, 1.0f, true, 1.0f);
    skeleton.Pose(0);
    other.Pose(10);
    for (int i = 0; i < 3; ++i) {
        const D3DXVECTOR3 want = other.getBone(i)->getWorldPosition();
        expectNear(skeleton.getBone(i)->getWorldPosition(), want.x, want.y, want.z);
    }

    skeleton.setAllTrackModes(true, 0.5f, true, 0.5f);
    skeleton.Pose(0);
    // Half way: root z = 1, each joint turned an eighth.
    const float c = std::cos(3.14159265f / 4), s = std::sin(3.14159265f / 4);
    expectNear(skeleton.getBone(0)->getWorldPosition(), 0, 0, 1);
    expectNear(skeleton.getBone(1)->getWorldPosition(), c, s, 2);
    // Two joints of an eighth each make a quarter turn, so the last link points along y and adds
    // (0, 1) to bone 1's (c, s). The z shifts of 1 per bone sum to 3.
    expectNear(skeleton.getBone(2)->getWorldPosition(), c + 0.0f, s + 1.0f, 3);

    // The lent tracks come from a skeleton declared later and therefore destroyed first, so they
    // are detached while it still exists.
    skeleton.setBlendTracks(nullptr, 0);
    EXPECT_EQ(skeleton.getBone(0)->getBlendTracks(), nullptr);
}

TEST(Skeleton, LentTracksSwapTheAnimation) {
    Skeleton skeleton;
    ASSERT_TRUE(loadSkeleton(skeleton, makeBnsChain(3, 30, 5)));
    Skeleton animation;
    ASSERT_TRUE(loadSkeleton(animation, quarterTurnChain()));
    KeyTrackSet* tracks[3];
    AnimationInfo* infos[3];
    KeyTrackSet* own[3];
    AnimationInfo* ownInfos[3];
    // The skeleton's own pointers have to be fetched before the swap, since they are needed to
    // undo it.
    skeleton.getBoneTracks(own);
    skeleton.getBoneInfos(ownInfos);
    animation.getBoneTracks(tracks);
    animation.getBoneInfos(infos);
    skeleton.setBoneTracks(tracks);
    skeleton.setBoneInfos(infos);
    skeleton.Pose(10);
    expectNear(skeleton.getBone(2)->getWorldPosition(), -1, 1, 0);
    // The animation skeleton is destroyed before this one, so its tracks and infos are handed back
    // first.
    skeleton.setBoneTracks(own);
    skeleton.setBoneInfos(ownInfos);
}

// One way to damage a good file. A case either patches the encoded bytes in place or edits the
// description and encodes it anew.
struct BadFile {
    const char* what;
    void (*spoil)(BnsFile& bns, std::vector<uint8_t>& bytes);
};

// Offsets inside the encoded chain: header 12, record 99, then node 0 at 111.
constexpr size_t kNode0 = 12 + 99;

// Stores the low byte first, so 1000 (0x3E8) becomes E8 03 00 00. It overwrites four existing
// bytes and never grows the buffer, so the offset must leave room for them.
void putU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    }
}

const BadFile kBadFiles[] = {
    {"wrong magic", [](BnsFile&, std::vector<uint8_t>& b) { b[3] = 4; }},
    {"negative node count", [](BnsFile&, std::vector<uint8_t>& b) { putU32(b, 4, 0xFFFFFFFFu); }},
    {"node count past the file", [](BnsFile&, std::vector<uint8_t>& b) { putU32(b, 4, 1000); }},
    {"two animation records", [](BnsFile&, std::vector<uint8_t>& b) { putU32(b, 8, 2); }},
    {"negative record count", [](BnsFile&, std::vector<uint8_t>& b) { putU32(b, 8, 0x80000000u); }},
    {"cut in the header", [](BnsFile&, std::vector<uint8_t>& b) { b.resize(10); }},
    {"cut in the record", [](BnsFile&, std::vector<uint8_t>& b) { b.resize(60); }},
    {"cut in a node", [](BnsFile&, std::vector<uint8_t>& b) { b.resize(kNode0 + 200); }},
    {"cut in the keys", [](BnsFile&, std::vector<uint8_t>& b) { b.resize(b.size() - 3); }},
    {"name without end", [](BnsFile&, std::vector<uint8_t>& b) { std::memset(&b[kNode0], 'a', 65); }},
    {"parent name without end", [](BnsFile&, std::vector<uint8_t>& b) { std::memset(&b[kNode0 + 65], 'a', 65); }},
    {"child index past the nodes", [](BnsFile&, std::vector<uint8_t>& b) { putU32(b, kNode0 + 306, 3); }},
    {"negative child index", [](BnsFile&, std::vector<uint8_t>& b) { putU32(b, kNode0 + 306, 0xFFFFFFFEu); }},
    {"child count past the nodes", [](BnsFile&, std::vector<uint8_t>& b) { putU32(b, kNode0 + 134, 4); }},
    {"node is its own child", [](BnsFile&, std::vector<uint8_t>& b) { putU32(b, kNode0 + 306, 0); }},
    {"child listed twice",
     [](BnsFile& bns, std::vector<uint8_t>& b) {
         // A second child makes the list longer, so the file is encoded again instead of being
         // patched at a fixed offset.
         bns.nodes[0].children = {1, 1};
         b = encodeBnsFile(bns);
     }},
    {"child lists in a loop",
     [](BnsFile& bns, std::vector<uint8_t>& b) {
         // Closes the ring 0, 1, 2, 0, which a walk down the child lists would follow without end.
         bns.nodes[2].children = {0};
         b = encodeBnsFile(bns);
     }},
};

TEST(Skeleton, BadFilesAreRefusedAndLeaveItReleased) {
    for (const BadFile& bad : kBadFiles) {
        SCOPED_TRACE(bad.what);
        BnsFile bns = makeBnsChain(3, 30, 5);
        std::vector<uint8_t> bytes = encodeBnsFile(bns);
        // Runs after encoding because the byte patches need a complete valid file to damage. Each
        // case starts from a fresh chain, so damage does not carry over.
        bad.spoil(bns, bytes);
        Skeleton skeleton;
        EXPECT_FALSE(loadSkeletonBytes(skeleton, bytes));
        EXPECT_FALSE(skeleton.isLoaded());
        EXPECT_EQ(skeleton.GetBoneCount(), 0);
        EXPECT_EQ(skeleton.getChildCount(), 0);
    }
}

TEST(Skeleton, TooDeepChainIsRefused) {
    Skeleton deep;
    // The root counts as depth 0, so a chain of n bones reaches depth n - 1. This one goes a
    // single level past the limit, and the one below ends exactly on it.
    EXPECT_FALSE(loadSkeleton(deep, makeBnsChain(Skeleton::kMaxDepth + 2, 1, 1)));
    Skeleton fine;
    EXPECT_TRUE(loadSkeleton(fine, makeBnsChain(Skeleton::kMaxDepth + 1, 1, 1)));
}

TEST(Skeleton, FilesFromDiskAndArchive) {
    ScratchFolder folder;
    const std::string path = folder.path("chain.bns");
    ASSERT_TRUE(saveBnsFile(makeBnsChain(3, 30, 5), path.c_str()));
    Skeleton fromDisk;
    EXPECT_TRUE(fromDisk.LoadFromFile(path.c_str()));
    EXPECT_EQ(fromDisk.GetBoneCount(), 3);
    Skeleton missing;
    EXPECT_FALSE(missing.LoadFromFile(folder.path("none.bns").c_str()));
    EXPECT_FALSE(missing.LoadFromFile(nullptr));

    CArchiveFile archive;
    ASSERT_TRUE(makeArchive(archive, folder.path("archive.dat"), {{"Models\\Tree.bns", makeBnsTree()}}));
    Skeleton noArchive;
    // Relies on neither a model archive nor a game archive being set at this point.
    EXPECT_FALSE(noArchive.LoadFromArchive("models\\tree.bns", -1));
    setModelArchive(&archive);
    Skeleton byName;
    // With index -1 the entry is found by name, and the lower-case spelling must match the stored
    // "Models\Tree.bns".
    EXPECT_TRUE(byName.LoadFromArchive("models\\tree.bns", -1));
    EXPECT_EQ(byName.GetBoneCount(), 9);
    Skeleton byIndex;
    // An index of 0 or more picks the entry directly, so the name plays no part. The archive holds
    // one entry, which puts index 5 below out of range.
    EXPECT_TRUE(byIndex.LoadFromArchive("ignored", 0));
    Skeleton badIndex;
    EXPECT_FALSE(badIndex.LoadFromArchive("ignored", 5));
    // The global points at a local archive and must not outlive it.
    setModelArchive(nullptr);
}

// The client sets no model archive: skeletons come from the engine's game archive.
TEST(Skeleton, LoadsFromTheGameArchiveWhenNoArchiveIsSet) {
    ScratchFolder folder;
    CArchiveFile archive;
    ASSERT_TRUE(makeArchive(archive, folder.path("archive.dat"), {{"Models\\Tree.bns", makeBnsTree()}}));
    setModelArchive(nullptr);
    g_pGameArchive = &archive;
    EXPECT_EQ(getModelArchive(), &archive);
    Skeleton fromGame;
    EXPECT_TRUE(fromGame.LoadFromArchive("models\\tree.bns", -1));
    EXPECT_EQ(fromGame.GetBoneCount(), 9);
    CArchiveFile other;
    // An explicitly set archive takes precedence over the game archive, which is still set here.
    setModelArchive(&other);
    EXPECT_EQ(getModelArchive(), &other);
    setModelArchive(nullptr);
    g_pGameArchive = nullptr;
    Skeleton none;
    EXPECT_FALSE(none.LoadFromArchive("models\\tree.bns", -1));
}

TEST(BoneNode, CentringAndFitScaleMatrices) {
    BoneNode node;
    node.setBox(D3DXVECTOR3(-1, 0, 2), D3DXVECTOR3(3, 2, 2));
    D3DXMATRIX m;
    // The box centre is (1, 1, 2), and the matrix moves it to the origin by translating with the
    // negated centre.
    node.getCentringMatrix(&m);
    EXPECT_FLOAT_EQ(m._41, -1.0f);
    EXPECT_FLOAT_EQ(m._42, -1.0f);
    EXPECT_FLOAT_EQ(m._43, -2.0f);
    node.getFitScaleMatrix(8.0f, &m);
    EXPECT_FLOAT_EQ(m._11, 4.0f); // 8 / 2 on y beats 8 / 4 on x; z has no extent
    EXPECT_FLOAT_EQ(m._33, 4.0f);
    BoneNode empty; // a box of ±100000 turned inside out: no positive extent
    empty.getFitScaleMatrix(8.0f, &m);
    EXPECT_FLOAT_EQ(m._22, 0.0f);
}

} // namespace
