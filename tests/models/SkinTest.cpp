#include "ModelFixtures.h"
#include "models/CpuCaps.h"
#include "models/MeshSkin.h"
#include "models/SkinKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Two roots: bone 0 one unit up y, bone 1 turned a quarter about z and three units along x.
BnsFile twoBones() {
    BnsFile bns;
    bns.records.push_back({0, "", 0, 30});
    BnsNode up;
    up.name = "up";
    up.bindPosition[1] = 1.0f;
    BnsNode turned;
    turned.name = "turned";
    turned.bindPosition[0] = 3.0f;
    turned.bindRotation[2] = std::sqrt(0.5f);
    turned.bindRotation[3] = std::sqrt(0.5f);
    bns.nodes = {up, turned};
    completeBnsFile(bns);
    // Offsets that take the mesh into each bone's space stay the identity here, so a vertex follows the
    // bone's world transform.
    for (BnsNode& node : bns.nodes) {
        std::fill(std::begin(node.offset), std::end(node.offset), 0.0f);
        node.offset[0] = node.offset[5] = node.offset[10] = node.offset[15] = 1.0f;
    }
    return bns;
}

void skinBoth(MeshSkin& skin, const Skeleton& skeleton, std::vector<D3DXVECTOR3>& plain,
              std::vector<D3DXVECTOR3>& fast) {
    skin.Skin(&skeleton);
    plain = skin.SkinnedPositions;
    skin.Skin3DNow(&skeleton);
    fast = skin.SkinnedPositions;
}

TEST(Skinning, VertexWeightedToTwoBonesEndsAtTheMidpoint) {
    Skeleton skeleton;
    ASSERT_TRUE(loadSkeleton(skeleton, twoBones()));
    skeleton.Pose(0);
    MeshSkin skin;
    skin.Resize(3);
    skin.BindPositions = {D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(5, 5, 5), D3DXVECTOR3(0, 2, 0)};
    skin.SkinnedFlags = {1, 0, 1};
    skin.editInfluenceLists().resize(2);
    skin.editInfluenceLists()[0].Entries = {{0, 0.5f}, {3, 1.0f}};
    skin.editInfluenceLists()[1].Entries = {{0, 0.5f}};
    std::vector<D3DXVECTOR3> plain, fast;
    skinBoth(skin, skeleton, plain, fast);
    for (const auto* result : {&plain, &fast}) {
        // a = (1, 0, 0) + (0, 1, 0) = (1, 1, 0); b = (1, 0, 0) turned a quarter = (0, 1, 0), + (3, 0, 0).
        EXPECT_NEAR((*result)[0].x, 2.0f, 1e-3f);
        EXPECT_NEAR((*result)[0].y, 1.0f, 1e-3f);
        EXPECT_NEAR((*result)[0].z, 0.0f, 1e-3f);
        EXPECT_EQ((*result)[1], D3DXVECTOR3(0, 0, 0)); // flag clear
        EXPECT_EQ((*result)[2], D3DXVECTOR3(0, 0, 0)); // named by no entry
    }
}

TEST(Skinning, OutOfRangeInfluencesAndListsAreSkipped) {
    Skeleton skeleton;
    ASSERT_TRUE(loadSkeleton(skeleton, twoBones()));
    skeleton.Pose(0);
    MeshSkin skin;
    skin.Resize(1);
    skin.BindPositions = {D3DXVECTOR3(1, 0, 0)};
    skin.SkinnedFlags = {1};
    skin.editInfluenceLists().resize(4); // lists 2 and 3 have no bone
    skin.editInfluenceLists()[0].Entries = {{3, 1.0f}, {-3, 1.0f}, {0, 1.0f}};
    skin.editInfluenceLists()[3].Entries = {{0, 1.0f}};
    std::vector<D3DXVECTOR3> plain, fast;
    skinBoth(skin, skeleton, plain, fast);
    EXPECT_NEAR(plain[0].y, 1.0f, 1e-5f);
    EXPECT_EQ(plain[0], fast[0]);
    skin.SkinnedPositions[0] = D3DXVECTOR3(9, 9, 9);
    skin.Skin(nullptr);
    skin.Skin3DNow(nullptr);
    EXPECT_EQ(skin.SkinnedPositions[0], D3DXVECTOR3(9, 9, 9));
}

// The fast path (SSE and, where the processor has it, AVX) against the plain one, given by the
// global flags as the game chooses them.
void expectFastMatchesPlain(MeshSkin& skin, Skeleton& skeleton, int frame, const char* what) {
    for (bool avx : {false, true}) {
        if (avx && !HasCpuAVX()) {
            continue;
        }
        g_bUseAVX = avx;
        g_bUseSSE = false;
        skeleton.Pose(frame);
        skin.Skin(&skeleton);
        const std::vector<D3DXVECTOR3> plain = skin.SkinnedPositions;
        g_bUseSSE = true;
        skeleton.Pose(frame);
        skin.Skin3DNow(&skeleton);
        for (size_t v = 0; v < plain.size(); ++v) {
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(skin.SkinnedPositions[v][c], plain[v][c], 1e-4f)
                    << what << " avx " << avx << " v " << v;
            }
        }
    }
    g_bUseSSE = false;
    g_bUseAVX = false;
}

TEST(Skinning, FastPathMatchesPlainOverAnAnimatedChain) {
    Skeleton skeleton;
    ASSERT_TRUE(loadSkeleton(skeleton, makeBnsChain(8, 40, 3)));
    MeshSkin skin;
    skin.Resize(64);
    skin.editInfluenceLists().resize(8);
    for (int v = 0; v < 64; ++v) {
        skin.BindPositions[static_cast<size_t>(v)] =
            D3DXVECTOR3(0.1f * static_cast<float>(v), 0.3f * static_cast<float>(v % 5),
                        -0.2f * static_cast<float>(v % 3));
        skin.SkinnedFlags[static_cast<size_t>(v)] = 1;
        skin.editInfluenceLists()[static_cast<size_t>(v % 8)].Entries.push_back({3 * v, 0.75f});
        skin.editInfluenceLists()[static_cast<size_t>((v + 3) % 8)].Entries.push_back({3 * v, 0.25f});
    }
    for (int frame : {0, 7, 20, 39}) {
        expectFastMatchesPlain(skin, skeleton, frame, ("frame " + std::to_string(frame)).c_str());
    }
}

// Vertex v hangs on v % 4 bones (none for every fourth), from lists up to lists - 1; every fifth vertex
// has its flag clear.
void fillSkin(MeshSkin& skin, int vertices, int lists) {
    skin.Resize(vertices);
    std::vector<InfluenceList>& influences = skin.editInfluenceLists();
    influences.assign(static_cast<size_t>(lists), InfluenceList{});
    for (int v = 0; v < vertices; ++v) {
        skin.BindPositions[static_cast<size_t>(v)] =
            D3DXVECTOR3(0.2f * static_cast<float>(v % 7), -0.15f * static_cast<float>(v % 4),
                        0.05f * static_cast<float>(v));
        skin.SkinnedFlags[static_cast<size_t>(v)] = v % 5 == 3 ? 0 : 1;
        const int count = v % 4;
        for (int k = 0; k < count; ++k) {
            const size_t list = static_cast<size_t>((v + 2 * k) % lists);
            influences[list].Entries.push_back(
                {3 * v, 1.0f / static_cast<float>(count) + 0.01f * static_cast<float>(k)});
        }
    }
}

// Odd and even vertex counts, one bone, and more lists than the skeleton has bones.
TEST(Skinning, FastPathMatchesPlainOverVertexCountsAndBoneCounts) {
    struct Case {
        int vertices;
        int bones;
        int lists;
    };
    for (const Case c : {Case{1, 1, 1}, Case{2, 1, 1}, Case{7, 1, 3}, Case{33, 5, 5}, Case{64, 8, 8},
                         Case{65, 8, 11}, Case{9, 3, 2}}) {
        Skeleton skeleton;
        ASSERT_TRUE(loadSkeleton(skeleton, makeBnsChain(c.bones, 30, 5)));
        MeshSkin skin;
        fillSkin(skin, c.vertices, c.lists);
        for (int frame : {0, 11, 29}) {
            expectFastMatchesPlain(skin, skeleton, frame,
                                   (std::to_string(c.vertices) + " vertices, " + std::to_string(c.bones) +
                                    " bones, frame " + std::to_string(frame))
                                       .c_str());
        }
    }
}

// The fast path keeps the lists turned round between runs: a change through editInfluenceLists, a new
// vertex count and a skeleton with another bone count are each followed.
TEST(Skinning, FastPathFollowsChangedListsVertexCountsAndSkeletons) {
    Skeleton three;
    ASSERT_TRUE(loadSkeleton(three, makeBnsChain(3, 30, 5)));
    Skeleton six;
    ASSERT_TRUE(loadSkeleton(six, makeBnsChain(6, 30, 5)));
    MeshSkin skin;
    fillSkin(skin, 21, 6);
    expectFastMatchesPlain(skin, three, 4, "first");
    for (InfluenceList& list : skin.editInfluenceLists()) {
        for (SkinInfluence& influence : list.Entries) {
            influence.fWeight *= 0.5f;
            influence.iFloatOffset = (influence.iFloatOffset + 6) % 63;
        }
    }
    expectFastMatchesPlain(skin, three, 4, "edited");
    expectFastMatchesPlain(skin, six, 4, "more bones");
    expectFastMatchesPlain(skin, three, 4, "fewer bones again");
    fillSkin(skin, 10, 6);
    expectFastMatchesPlain(skin, six, 9, "resized");
    skin.Resize(4); // the lists still name vertices up to 9
    std::fill(skin.SkinnedFlags.begin(), skin.SkinnedFlags.end(), uint8_t{1});
    expectFastMatchesPlain(skin, six, 9, "shrunk");
}

// The AVX loop against the SSE one, bit for bit: odd and even vertex counts, vertices with more, fewer
// or no entries than their neighbour, flags clear, and one bone named twice by a vertex.
TEST(Skinning, AvxLoopGivesTheSseLoopsSumsExactly) {
    if (!HasCpuAVX()) {
        GTEST_SKIP() << "no AVX";
    }
    std::vector<D3DXMATRIX> matrices(3);
    for (size_t b = 0; b < matrices.size(); ++b) {
        const float turn = static_cast<float>(b);
        D3DXMatrixRotationYawPitchRoll(&matrices[b], 0.7f + turn, -0.3f * turn, 1.9f);
        matrices[b]._41 = 1.5f - turn;
        matrices[b]._42 = -2.25f;
        matrices[b]._43 = 0.125f * turn;
        matrices[b]._11 *= 1.3f;
    }
    const std::vector<std::vector<VertexInfluences::Entry>> perVertex = {
        {{0, 0.5f}},
        {{1, 0.25f}, {2, 0.75f}},
        {},
        {{2, 0.3f}, {2, 0.7f}, {0, 0.1f}},
        {{1, 1.0f}},
        {{0, 0.2f}, {1, 0.2f}, {2, 0.2f}, {1, 0.4f}},
        {{2, 0.6f}},
        {},
        {{0, 0.33f}, {1, 0.67f}},
    };
    for (int count = 1; count <= static_cast<int>(perVertex.size()); ++count) {
        VertexInfluences influences;
        influences.Starts.push_back(0);
        std::vector<D3DXVECTOR3> bind;
        std::vector<uint8_t> flags;
        for (int v = 0; v < count; ++v) {
            const std::vector<VertexInfluences::Entry>& entries = perVertex[static_cast<size_t>(v)];
            influences.Entries.insert(influences.Entries.end(), entries.begin(), entries.end());
            influences.Starts.push_back(static_cast<int32_t>(influences.Entries.size()));
            bind.emplace_back(0.37f * static_cast<float>(v) - 1.0f, 1.0f / static_cast<float>(v + 3),
                              -0.11f * static_cast<float>(v * v));
            flags.push_back(v == 4 ? 0 : 1);
        }
        std::vector<D3DXVECTOR3> sse(bind.size(), D3DXVECTOR3(9.0f, 9.0f, 9.0f));
        std::vector<D3DXVECTOR3> avx = sse;
        skinVerticesSse(matrices.data(), influences, {bind.data(), flags.data(), count, sse.data()});
        skinVerticesAvx(matrices.data(), influences, {bind.data(), flags.data(), count, avx.data()});
        EXPECT_EQ(sse, avx) << count << " vertices";
        if (count > 4) {
            EXPECT_EQ(sse[4], D3DXVECTOR3(0.0f, 0.0f, 0.0f)); // flag clear
        }
        if (count > 2) {
            EXPECT_EQ(sse[2], D3DXVECTOR3(0.0f, 0.0f, 0.0f)); // no entries
        }
    }
}

} // namespace
