// The depth-sorted faces on the null back end: gathering, the back-to-front merge over textures, the
// runs in the sort buffer and their draws.

#include "emf_tools/EMFRenderSegment.h"
#include "tests/emf_tools/EMFRenderTestDevice.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <map>

using testing::HasSubstr;

namespace {

// Where a sorted face lies: its batch's texture and the corner nearest the origin of a small triangle.
struct Pane {
    int16_t texture;
    float x;
    float z;
};

// Segment 0 of a 1 x 1 map with one sorted batch per pane (a face each), in the order given.
EMFSegmentBuilder panes(const std::vector<Pane>& faces) {
    EMFSegmentBuilder builder(0, 1);
    for (const Pane& pane : faces) {
        builder.BeginBatch(EMFFaceKind::Sorted, pane.texture);
        builder.AddTriangle({pane.x, 1.0f, pane.z}, {pane.x, 1.0f, pane.z + 0.5f},
                            {pane.x + 0.5f, 1.0f, pane.z});
    }
    return builder;
}

class SortFaces : public EMFRenderMapTest {
protected:
    void SetUp() override {
        EMFRenderMapTest::SetUp();
        ASSERT_EQ(m_pDevice->BeginScene(), D3D_OK);
    }
    void TearDown() override {
        m_pDevice->EndScene();
        EMFRenderMapTest::TearDown();
    }

    // The visible segments seen from the eye, then the sorted faces drawn with the log cleared first.
    std::vector<const D3D8NullCall*> Render(const EMFVec3& eye, int expectedCode = EMF_OK) {
        m_Map.CollectVisible(frustumAbove(25.0f, 25.0f), eye);
        Backend().clearLog();
        EXPECT_EQ(Logged([&] { return m_Map.RenderSortFaces(eye); }), expectedCode);
        return Backend().callsOf(D3D8NullCall::Kind::Draw);
    }

    // The first corner's x of each face in the sort buffer, in buffer order.
    std::vector<float> BufferedX(int faces) {
        BYTE* data = nullptr;
        EXPECT_EQ(m_Map.m_pSortBuffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
        std::vector<float> xs;
        for (int f = 0; f < faces; ++f) {
            EMFVertex corner;
            std::memcpy(&corner, data + f * 3 * sizeof(EMFVertex), sizeof(corner));
            xs.push_back(corner.x);
        }
        m_Map.m_pSortBuffer->Unlock();
        return xs;
    }
};

TEST_F(SortFaces, TwoTexturesDrawAsTwoRunsFarthestFirst) {
    OpenAll(1, 1, {panes({{kGlass, 10.0f, 25.0f}, {kGreen, 20.0f, 25.0f}})});
    const auto draws = Render({0.0f, 1.0f, 25.0f});
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0]->state.textures[0].texture, MapTexture(kGreen));
    EXPECT_EQ(draws[0]->vertexOffset, 0u);
    EXPECT_EQ(draws[0]->primitiveCount, 1u);
    EXPECT_EQ(draws[1]->state.textures[0].texture, MapTexture(kGlass));
    EXPECT_EQ(draws[1]->vertexOffset, 3 * sizeof(EMFVertex));
    EXPECT_EQ(draws[1]->primitiveCount, 1u);
    for (const D3D8NullCall* draw : draws) {
        EXPECT_EQ(draw->handle, m_Map.m_pSortBuffer->backendBuffer());
        EXPECT_EQ(draw->stride, sizeof(EMFVertex));
        EXPECT_EQ(draw->state.renderStates[D3DRS_ALPHABLENDENABLE], 1u);
        EXPECT_EQ(draw->state.renderStates[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_NONE));
        EXPECT_EQ(draw->state.stageStates[1][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_DISABLE));
    }
    EXPECT_THAT(BufferedX(2), testing::Pointwise(testing::FloatNear(0.01f), {20.0f, 10.0f}));
    // The distances are squared, from the face centres to the eye.
    const EMFSortedFace& near = Segment(0)->m_SortedFaces[0];
    EXPECT_NEAR(near.fDistance,
                (near.vCentre.x * near.vCentre.x) + (near.vCentre.z - 25.0f) * (near.vCentre.z - 25.0f),
                1e-3f);
    // The save block gave the caller's states back.
    DWORD blend = 7;
    m_pDevice->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
    EXPECT_EQ(blend, 0u);
}

TEST_F(SortFaces, OneTextureDrawsAsOneRunBackToFront) {
    OpenAll(1, 1, {panes({{kGlass, 5.0f, 25.0f}, {kGlass, 15.0f, 25.0f}, {kGlass, 10.0f, 25.0f}})});
    const auto draws = Render({0.0f, 1.0f, 25.0f});
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->primitiveCount, 3u);
    EXPECT_THAT(BufferedX(3), testing::Pointwise(testing::FloatNear(0.01f), {15.0f, 10.0f, 5.0f}));
}

TEST_F(SortFaces, EqualDistancesTakeTheBucketFirstInUse) {
    // Two panes at one place, 15 units from the eye: the bucket gathered first draws first.
    for (const int16_t first : {kGlass, kGreen}) {
        const int16_t second = first == kGlass ? kGreen : kGlass;
        SCOPED_TRACE(first);
        m_Map.Close();
        OpenAll(1, 1, {panes({{first, 15.0f, 25.0f}, {second, 15.0f, 25.0f}, {first, 5.0f, 25.0f}})});
        const auto draws = Render({0.0f, 1.0f, 25.0f});
        ASSERT_EQ(draws.size(), 3u);
        EXPECT_EQ(draws[0]->state.textures[0].texture, MapTexture(first));
        EXPECT_EQ(draws[1]->state.textures[0].texture, MapTexture(second));
        EXPECT_EQ(draws[2]->state.textures[0].texture, MapTexture(first));
    }
}

TEST_F(SortFaces, ATextureIndexOutOfRangeIsSkipped) {
    OpenAll(1, 1, {panes({{kGlass, 10.0f, 25.0f}, {kGreen, 20.0f, 25.0f}})});
    Segment(0)->m_SortedFaces[1].nTexture = kBuiltTextures;
    Segment(0)->m_SortedFaces[0].nTexture = -1;
    EXPECT_TRUE(Render({0.0f, 1.0f, 25.0f}).empty());
    Segment(0)->m_SortedFaces[0].nTexture = kGlass;
    const auto draws = Render({0.0f, 1.0f, 25.0f});
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->primitiveCount, 1u);
}

TEST_F(SortFaces, BeyondTheBufferTheNearestDrawAndTheOverflowIsLoggedOnce) {
    EMFSegmentBuilder builder(0, 1);
    builder.BeginBatch(EMFFaceKind::Sorted, kGlass);
    // 5000 panes along x from 0.5 to 45.5, nearer the eye at x = 0 the smaller the index.
    for (int f = 0; f < 5000; ++f) {
        const float x = 0.5f + 0.009f * static_cast<float>(f);
        const float z = 5.0f + static_cast<float>(f % 40);
        builder.AddTriangle({x, 1.0f, z}, {x, 1.0f, z + 0.2f}, {x + 0.2f, 1.0f, z});
    }
    OpenAll(1, 1, {builder});
    const auto draws = Render({-100.0f, 1.0f, 25.0f});
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->primitiveCount, static_cast<UINT>(CEMFRenderMap::kMaxSortFaces));
    EXPECT_THAT(m_Log, HasSubstr("5000 depth-sorted faces in view, only the nearest 4096 are drawn"));
    // The buffer holds exactly the 4096 nearest faces, farthest first.
    const CEMFRenderSegment& segment = *Segment(0);
    std::map<std::pair<float, float>, float> distanceOf;
    std::vector<float> distances;
    for (const EMFSortedFace& face : segment.m_SortedFaces) {
        const EMFVertex& corner = segment.m_SortedVertices[static_cast<size_t>(face.iFirstVertex)];
        distanceOf[{corner.x, corner.z}] = face.fDistance;
        distances.push_back(face.fDistance);
    }
    std::sort(distances.begin(), distances.end());
    BYTE* data = nullptr;
    ASSERT_EQ(m_Map.m_pSortBuffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    float previous = distances.back();
    for (int f = 0; f < CEMFRenderMap::kMaxSortFaces; ++f) {
        EMFVertex corner;
        std::memcpy(&corner, data + f * 3 * sizeof(EMFVertex), sizeof(corner));
        const auto found = distanceOf.find({corner.x, corner.z});
        ASSERT_NE(found, distanceOf.end()) << f;
        EXPECT_LE(found->second, distances[CEMFRenderMap::kMaxSortFaces - 1]) << f;
        EXPECT_LE(found->second, previous) << f;
        previous = found->second;
        distanceOf.erase(found);
    }
    m_Map.m_pSortBuffer->Unlock();
    // The next frame draws the same without a second line.
    Render({-100.0f, 1.0f, 25.0f});
    EXPECT_EQ(m_Log, "");
}

TEST_F(SortFaces, AFailedLockDrawsNothing) {
    OpenAll(1, 1, {panes({{kGlass, 10.0f, 25.0f}})});
    m_Map.failSortLock = true;
    EXPECT_TRUE(Render({0.0f, 1.0f, 25.0f}, EMFERR_EXT_CANNOT_LOCK_RESOURCE).empty());
    m_Map.failSortLock = false;
    EXPECT_EQ(Render({0.0f, 1.0f, 25.0f}).size(), 1u);
}

TEST_F(SortFaces, TheBufferLivesFromOpenToClose) {
    OpenAll(1, 1, {panes({{kGlass, 10.0f, 25.0f}})});
    ASSERT_NE(m_Map.m_pSortBuffer, nullptr);
    D3DVERTEXBUFFER_DESC desc{};
    m_Map.m_pSortBuffer->GetDesc(&desc);
    EXPECT_EQ(desc.Size, 540672u);
    EXPECT_EQ(desc.FVF, EMF_VERTEX_FVF);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(desc.Usage, static_cast<DWORD>(D3DUSAGE_WRITEONLY));
    m_Map.Close();
    EXPECT_EQ(m_Map.m_pSortBuffer, nullptr);
    EXPECT_EQ(m_Map.RenderSortFaces({0.0f, 0.0f, 0.0f}), EMF_OK);
}

TEST_F(SortFaces, NothingInViewDrawsNothing) {
    OpenAll(1, 1, {panes({{kGlass, 10.0f, 25.0f}})});
    Backend().clearLog();
    EXPECT_EQ(m_Map.RenderSortFaces({0.0f, 1.0f, 25.0f}), EMF_OK);
    EXPECT_TRUE(Backend().calls().empty());
}

} // namespace
