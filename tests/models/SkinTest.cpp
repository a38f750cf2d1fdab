#include "ModelFixtures.h"
#include "models/CpuCaps.h"
#include "models/MeshSkin.h"
#include "models/SkinKernels.h"

#include <gtest/gtest.h>

#include <cmath>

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
    skin.InfluenceLists.resize(2);
    skin.InfluenceLists[0].Entries = {{0, 0.5f}, {3, 1.0f}};
    skin.InfluenceLists[1].Entries = {{0, 0.5f}};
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
    skin.InfluenceLists.resize(4); // lists 2 and 3 have no bone
    skin.InfluenceLists[0].Entries = {{3, 1.0f}, {-3, 1.0f}, {0, 1.0f}};
    skin.InfluenceLists[3].Entries = {{0, 1.0f}};
    std::vector<D3DXVECTOR3> plain, fast;
    skinBoth(skin, skeleton, plain, fast);
    EXPECT_NEAR(plain[0].y, 1.0f, 1e-5f);
    EXPECT_EQ(plain[0], fast[0]);
    skin.SkinnedPositions[0] = D3DXVECTOR3(9, 9, 9);
    skin.Skin(nullptr);
    skin.Skin3DNow(nullptr);
    EXPECT_EQ(skin.SkinnedPositions[0], D3DXVECTOR3(9, 9, 9));
}

TEST(Skinning, FastPathMatchesPlainOverAnAnimatedChain) {
    Skeleton skeleton;
    ASSERT_TRUE(loadSkeleton(skeleton, makeBnsChain(8, 40, 3)));
    MeshSkin skin;
    skin.Resize(64);
    skin.InfluenceLists.resize(8);
    for (int v = 0; v < 64; ++v) {
        skin.BindPositions[static_cast<size_t>(v)] =
            D3DXVECTOR3(0.1f * static_cast<float>(v), 0.3f * static_cast<float>(v % 5),
                        -0.2f * static_cast<float>(v % 3));
        skin.SkinnedFlags[static_cast<size_t>(v)] = 1;
        skin.InfluenceLists[static_cast<size_t>(v % 8)].Entries.push_back({3 * v, 0.75f});
        skin.InfluenceLists[static_cast<size_t>((v + 3) % 8)].Entries.push_back({3 * v, 0.25f});
    }
    for (bool avx : {false, true}) {
        if (avx && !HasCpuAVX()) {
            continue;
        }
        g_bUseAVX = avx;
        for (int frame : {0, 7, 20, 39}) {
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
                        << avx << " " << frame << " " << v;
                }
            }
        }
    }
    g_bUseSSE = false;
    g_bUseAVX = false;
}

// The AVX loop against the SSE one, bit for bit: odd and even counts, skipped influences between
// pairs, and pairs that name one vertex twice.
TEST(Skinning, AvxLoopGivesTheSseLoopsSumsExactly) {
    if (!HasCpuAVX()) {
        GTEST_SKIP() << "no AVX";
    }
    D3DXMATRIX m;
    D3DXMatrixRotationYawPitchRoll(&m, 0.7f, -0.3f, 1.9f);
    m._41 = 1.5f;
    m._42 = -2.25f;
    m._43 = 0.125f;
    m._11 *= 1.3f;
    std::vector<D3DXVECTOR3> bind;
    std::vector<uint8_t> flags;
    for (int v = 0; v < 9; ++v) {
        bind.emplace_back(0.37f * static_cast<float>(v) - 1.0f, 1.0f / static_cast<float>(v + 3),
                          -0.11f * static_cast<float>(v * v));
        flags.push_back(v == 4 ? 0 : 1);
    }
    const std::vector<std::vector<SkinInfluence>> lists = {
        {},
        {{0, 0.5f}},
        {{0, 0.5f}, {3, 0.25f}},
        {{0, 0.5f}, {3, 0.25f}, {6, 0.125f}},
        {{6, 0.3f}, {6, 0.7f}, {6, 0.1f}},
        {{12, 1.0f}, {0, 0.2f}, {-3, 1.0f}, {27, 1.0f}, {3, 0.9f}, {24, 0.6f}, {9, 0.33f}},
        {{24, 0.5f}, {21, 0.5f}, {18, 0.5f}, {15, 0.5f}, {12, 0.5f}, {9, 0.5f}, {6, 0.5f}, {3, 0.5f}},
    };
    for (size_t l = 0; l < lists.size(); ++l) {
        std::vector<D3DXVECTOR3> sse(bind.size(), D3DXVECTOR3(0.5f, -0.25f, 2.0f));
        std::vector<D3DXVECTOR3> avx = sse;
        skinInfluencesSse(m, lists[l].data(), lists[l].size(), {bind.data(), flags.data(), 9, sse.data()});
        skinInfluencesAvx(m, lists[l].data(), lists[l].size(), {bind.data(), flags.data(), 9, avx.data()});
        EXPECT_EQ(sse, avx) << "list " << l;
    }
}

} // namespace
