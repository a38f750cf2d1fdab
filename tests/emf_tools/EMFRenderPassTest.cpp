/*
 * Checks the draws and device states that the terrain passes send to a back end which records
 * calls instead of drawing. RenderPass tests collect a view, run one pass and inspect the logged
 * draws, each with a snapshot of the state it was made under. StateBlocks tests fill the device
 * with sentinel values, apply one recorded block and read the states back, which shows both what a
 * block sets and what it leaves alone. The view must be collected before a pass runs, because the
 * passes walk the list of visible segments.
 */
#include "emf_tools/EMFRenderSegment.h"
#include "engine/D3DWrapper.h"
#include "engine/FrameTimer.h"
#include "engine/Frustum.h"
#include "platform/d3d8/D3D8NullBackend.h"
#include "tests/emf_tools/EMFRenderTestDevice.h"

#include <gmock/gmock.h>

#include <cstring>

using testing::HasSubstr;

namespace {

// Keeps a scene open around each test, so the passes can draw without opening one themselves.
class RenderPass : public EMFRenderMapTest {
protected:
    void SetUp() override {
        EMFRenderMapTest::SetUp();
        ASSERT_EQ(m_pDevice->BeginScene(), D3D_OK);
    }
    void TearDown() override {
        // This flag is a global that one test turns on. Resetting it here keeps it from reaching
        // later tests, even when an ASSERT ends that test early.
        g_bOld3dfxCard = FALSE;
        m_pDevice->EndScene();
        EMFRenderMapTest::TearDown();
    }

    // Collects the view from (x, z) and runs a pass with the back end's log cleared first.
    std::vector<const D3D8NullCall*> Draws(CEMFRenderMap::Pass pass, float x, float z) {
        // Collecting comes before the log is cleared, so the returned draws belong to the pass
        // alone. The pointers refer to calls in that log, so read one result before calling Draws
        // again.
        m_Map.CollectVisible(frustumAbove(x, z), EMFVec3{x, 0.0f, z});
        Backend().clearLog();
        switch (pass) {
        case CEMFRenderMap::Pass::Opaque:
            Logged([&] { return m_Map.RenderOpaque(); });
            break;
        case CEMFRenderMap::Pass::Alpha:
            Logged([&] { return m_Map.RenderAlpha(); });
            break;
        case CEMFRenderMap::Pass::Liquids:
            Logged([&] { return m_Map.RenderLiquids(); });
            break;
        }
        // A failed device call inside a pass shows up only in the log text, so it is looked for
        // here on behalf of every test that uses Draws.
        EXPECT_THAT(m_Log, testing::Not(HasSubstr("HRESULT failed")));
        return Backend().callsOf(D3D8NullCall::Kind::Draw);
    }

    // Identifies a segment in the draw log: a draw's handle is compared with the buffer of the
    // segment expected to have made it.
    D3D8Handle Buffer(int segment) { return Segment(segment)->m_pVertexBuffer->backendBuffer(); }
};

// Builds one opaque batch with a floor set 5 units inside the 50-unit segment. Segment 2 of a row
// starts at x = 100, so its floor runs from 105 to 145. The floor is two triangles, six vertices,
// which the vertex offsets in the tests count on.
EMFSegmentBuilder floorSegment(int index, int columns, int16_t texture, uint32_t batchFlags = 0) {
    EMFSegmentBuilder builder(index, columns);
    builder.BeginBatch(EMFFaceKind::Opaque, texture, -1, batchFlags);
    const float x0 = builder.OriginX();
    const float z0 = builder.OriginZ();
    builder.Floor(x0 + 5, z0 + 5, x0 + 45, z0 + 45, 0.0f);
    return builder;
}

TEST_F(RenderPass, SegmentsAreDrawnNearestFirst) {
    OpenAll(3, 1, {floorSegment(0, 3, kGreen), floorSegment(1, 3, kGreen), floorSegment(2, 3, kGreen)});
    // The segment centres lie at x = 25, 75 and 125, so from x = 140 they are 115, 65 and 15 units
    // away and the expected order is 2, 1, 0. The order differs from that of the indices, so an
    // unsorted list would fail.
    auto draws = Draws(CEMFRenderMap::Pass::Opaque, 140.0f, 25.0f);
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0]->handle, Buffer(2));
    EXPECT_EQ(draws[1]->handle, Buffer(1));
    EXPECT_EQ(draws[2]->handle, Buffer(0));
    EXPECT_EQ(draws[0]->primitiveCount, 2u);
    EXPECT_EQ(draws[0]->stride, sizeof(EMFVertex));
    EXPECT_EQ(draws[0]->fvf, EMF_VERTEX_FVF);
    EXPECT_THAT(m_Map.VisibleSegments(), testing::ElementsAre(Segment(2), Segment(1), Segment(0)));
    // The stored distance is squared: 140 - 25 = 115, hence 115 * 115. Compare it only with other
    // squared distances.
    EXPECT_FLOAT_EQ(Segment(0)->m_fDistance, 115.0f * 115.0f);
    // Looking up from below the ground: nothing of the map is in view.
    D3DXMATRIX view, projection, combined;
    // The view volume reaches from y = -101 down to y = -150, and the ground at y = 0 lies behind
    // the eye. The viewpoint given to CollectVisible is still close to the segments, so the
    // frustum must be what rejects them.
    const D3DXVECTOR3 eye{75.0f, -100.0f, 25.0f};
    const D3DXVECTOR3 at{75.0f, -200.0f, 25.0f};
    const D3DXVECTOR3 up{0.0f, 0.0f, 1.0f};
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 1.2f, 1.0f, 1.0f, 50.0f);
    D3DXMatrixMultiply(&combined, &view, &projection);
    CFrustum below;
    below.Update(combined);
    m_Map.CollectVisible(below, EMFVec3{75.0f, 0.0f, 25.0f});
    EXPECT_TRUE(m_Map.VisibleSegments().empty());
}

TEST_F(RenderPass, ASegmentWithoutAlphaFacesIsSkippedWithoutAStreamChange) {
    OpenAll(1, 1, {floorSegment(0, 1, kGreen)});
    IDirect3DVertexBuffer8* sentinel = nullptr;
    // A buffer that belongs to no segment, with room for ten vertices of 44 bytes. If it is still
    // bound after the two passes, they did not touch the stream.
    ASSERT_EQ(m_pDevice->CreateVertexBuffer(440, 0, EMF_VERTEX_FVF, D3DPOOL_MANAGED, &sentinel), D3D_OK);
    m_pDevice->SetStreamSource(0, sentinel, 44);
    EXPECT_TRUE(Draws(CEMFRenderMap::Pass::Alpha, 25.0f, 25.0f).empty());
    EXPECT_TRUE(Draws(CEMFRenderMap::Pass::Liquids, 25.0f, 25.0f).empty());
    IDirect3DVertexBuffer8* stream = nullptr;
    UINT stride = 0;
    ASSERT_EQ(m_pDevice->GetStreamSource(0, &stream, &stride), D3D_OK);
    EXPECT_EQ(stream, sentinel);
    // GetStreamSource adds a reference to the buffer it returns, which has to be given back.
    stream->Release();
    // Proves that the segment was in view, so the two empty passes above come from its lack of
    // matching faces and not from culling.
    EXPECT_EQ(Draws(CEMFRenderMap::Pass::Opaque, 25.0f, 25.0f).size(), 1u);
    m_pDevice->SetStreamSource(0, nullptr, 0);
    sentinel->Release();
}

TEST_F(RenderPass, FarSegmentsDrawUntexturedAndUnlitOneDrawPerBatch) {
    // Segment 4's centre lies at x = 225; seen from x = 59 it is exactly the detail distance + 66 away.
    EMFSegmentBuilder far = floorSegment(4, 5, kGreen);
    far.BeginBatch(EMFFaceKind::Opaque, kGrey);
    // Lies inside segment 4, which spans x = 200 to 250. The second batch has its own texture, yet
    // the far path must still issue a separate draw for it.
    far.Floor(210, 10, 220, 20, 1.0f);
    OpenAll(5, 1, {far});
    auto draws = Draws(CEMFRenderMap::Pass::Opaque, 59.0f, 25.0f);
    ASSERT_EQ(draws.size(), 2u);
    for (const D3D8NullCall* draw : draws) {
        EXPECT_EQ(draw->handle, Buffer(4));
        EXPECT_EQ(draw->state.renderStates[D3DRS_LIGHTING], FALSE);
        EXPECT_EQ(draw->state.renderStates[D3DRS_COLORVERTEX], FALSE);
        EXPECT_EQ(draw->state.stageStates[0][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_DISABLE));
        EXPECT_EQ(draw->state.stageStates[1][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_DISABLE));
        // A handle of 0 means no texture is bound. The far path has to unbind both stages as well
        // as disable them.
        EXPECT_EQ(draw->state.textures[0].texture, 0u);
        EXPECT_EQ(draw->state.textures[1].texture, 0u);
    }
    EXPECT_EQ(draws[0]->vertexOffset, 0u);
    // The first batch's floor takes six vertices, so the second batch starts at vertex 6 of the
    // same buffer.
    EXPECT_EQ(draws[1]->vertexOffset, 6u * sizeof(EMFVertex));
    // A little nearer, the same segment draws with its textures and the light.
    draws = Draws(CEMFRenderMap::Pass::Opaque, 59.5f, 25.0f);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0]->state.textures[0].texture, MapTexture(kGreen));
    EXPECT_EQ(draws[1]->state.textures[0].texture, MapTexture(kGrey));
    EXPECT_EQ(draws[1]->state.renderStates[D3DRS_LIGHTING], TRUE);
    EXPECT_EQ(draws[1]->state.stageStates[0][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_MODULATE));
    // Lighting follows the map's flag.
    m_Map.m_bLighting = FALSE;
    draws = Draws(CEMFRenderMap::Pass::Opaque, 59.5f, 25.0f);
    EXPECT_EQ(draws[0]->state.renderStates[D3DRS_LIGHTING], FALSE);
}

TEST_F(RenderPass, AddressModesAreSetOnlyWhenTheyChange) {
    EMFSegmentBuilder builder(0, 1);
    // Without the wrap flag a batch clamps. The pass starts out remembering clamp, so batches 0
    // and 1 make no call and keep the block's mirror mode. Batch 2 switches to wrap, and batch 3
    // has to set clamp explicitly to get back.
    const uint32_t flags[] = {0, 0, EMF_BATCH_WRAP_FIRST, 0};
    for (int b = 0; b < 4; ++b) {
        builder.BeginBatch(EMFFaceKind::Opaque, kGreen, -1, flags[b]);
        builder.Floor(5.0f + 10 * b, 5, 10.0f + 10 * b, 10, 0.0f);
    }
    OpenAll(1, 1, {builder});
    // An opaque block whose stage 0 mirrors: only the batches that change the remembered mode show it.
    m_pDevice->DeleteStateBlock(m_Map.m_dwOpaqueBlock);
    m_pDevice->BeginStateBlock();
    m_pDevice->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_MIRROR);
    m_pDevice->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_MIRROR);
    m_pDevice->SetVertexShader(EMF_VERTEX_FVF);
    m_pDevice->EndStateBlock(&m_Map.m_dwOpaqueBlock);
    auto draws = Draws(CEMFRenderMap::Pass::Opaque, 25.0f, 25.0f);
    ASSERT_EQ(draws.size(), 4u);
    const DWORD expected[] = {D3DTADDRESS_MIRROR, D3DTADDRESS_MIRROR, D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP};
    for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(draws[b]->state.stageStates[0][D3DTSS_ADDRESSU], expected[b]) << b;
        EXPECT_EQ(draws[b]->state.stageStates[0][D3DTSS_ADDRESSV], expected[b]) << b;
        // Batches 0 and 1 have identical state but are still drawn separately, each starting six
        // vertices after the one before.
        EXPECT_EQ(draws[b]->vertexOffset, 6u * b * sizeof(EMFVertex)) << b;
    }
}

TEST_F(RenderPass, CloudsModulateTheGroundWhereABatchHasNoSecondTexture) {
    EMFSegmentBuilder builder(0, 1);
    builder.SetUVSets(2);
    // The three batches cover the cases for stage 1: an opaque batch without a second texture, an
    // opaque batch with one, and an alpha batch with one. Only the first is open to the clouds
    // under normal conditions.
    builder.BeginBatch(EMFFaceKind::Opaque, kGreen, -1, EMF_BATCH_ALPHA_FIRST);
    builder.Floor(5, 5, 10, 10, 0.0f);
    builder.BeginBatch(EMFFaceKind::Opaque, kGreen, kGrey, EMF_BATCH_WRAP_SECOND | EMF_BATCH_ALPHA_SECOND);
    builder.Floor(15, 5, 20, 10, 0.0f);
    builder.BeginBatch(EMFFaceKind::Alpha, kGlass, kGrey);
    builder.Floor(25, 5, 30, 10, 1.0f, 0);
    OpenAll(1, 1, {builder});
    IDirect3DTexture8* cloud = nullptr;
    ASSERT_EQ(m_pDevice->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cloud), D3D_OK);

    auto draws = Draws(CEMFRenderMap::Pass::Opaque, 25.0f, 25.0f);
    ASSERT_EQ(draws.size(), 2u);
    // The alpha flag of a batch makes the stage use the texture's alpha as its colour. The second
    // batch has the flag for stage 1 only, so its stage 0 reads the plain texture colour.
    EXPECT_EQ(draws[0]->state.stageStates[0][D3DTSS_COLORARG1], D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE);
    EXPECT_EQ(draws[0]->state.stageStates[1][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_DISABLE));
    EXPECT_EQ(draws[0]->state.textures[1].texture, 0u);
    EXPECT_EQ(draws[1]->state.stageStates[0][D3DTSS_COLORARG1], D3DTA_TEXTURE);
    EXPECT_EQ(draws[1]->state.stageStates[1][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_MODULATE));
    EXPECT_EQ(draws[1]->state.stageStates[1][D3DTSS_COLORARG1], D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE);
    EXPECT_EQ(draws[1]->state.stageStates[1][D3DTSS_ADDRESSU], static_cast<DWORD>(D3DTADDRESS_WRAP));
    EXPECT_EQ(draws[1]->state.textures[1].texture, MapTexture(kGrey));

    m_Map.m_pCloudTexture = cloud;
    draws = Draws(CEMFRenderMap::Pass::Opaque, 25.0f, 25.0f);
    EXPECT_EQ(draws[0]->state.stageStates[1][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_MODULATE));
    // The complement turns a cloud texel into the light that gets through: a texel of 0xFF
    // multiplies the ground by 0, and a texel of 0x00 leaves it unchanged.
    EXPECT_EQ(draws[0]->state.stageStates[1][D3DTSS_COLORARG1], D3DTA_TEXTURE | D3DTA_COMPLEMENT);
    EXPECT_EQ(draws[0]->state.stageStates[1][D3DTSS_ADDRESSU], static_cast<DWORD>(D3DTADDRESS_WRAP));
    EXPECT_EQ(draws[0]->state.textures[1].texture, TextureHandle(cloud));
    // The batch's own second texture takes precedence over the clouds, since both would need stage
    // 1.
    EXPECT_EQ(draws[1]->state.textures[1].texture, MapTexture(kGrey));

    // The adapter quirk: the opaque pass draws no second textures, the alpha pass still does.
    g_bOld3dfxCard = TRUE;
    draws = Draws(CEMFRenderMap::Pass::Opaque, 25.0f, 25.0f);
    // With its second texture suppressed, the batch is treated like one that never had any, so the
    // clouds take over stage 1.
    EXPECT_EQ(draws[1]->state.textures[1].texture, TextureHandle(cloud));
    draws = Draws(CEMFRenderMap::Pass::Alpha, 25.0f, 25.0f);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->state.textures[1].texture, MapTexture(kGrey));
    EXPECT_EQ(draws[0]->state.textures[0].texture, MapTexture(kGlass));
    EXPECT_EQ(draws[0]->state.renderStates[D3DRS_ALPHABLENDENABLE], TRUE);
    // The alpha floor follows the two opaque floors in the same buffer: 2 * 6 = 12 vertices.
    EXPECT_EQ(draws[0]->vertexOffset, 12u * sizeof(EMFVertex));
    m_Map.m_pCloudTexture = nullptr;
    // The map and the device both let go of the cloud texture before the test drops its own
    // reference.
    m_pDevice->SetTexture(1, nullptr);
    cloud->Release();
}

TEST_F(RenderPass, TheLiquidsPassScrollsTheWaterTexture) {
    EMFSegmentBuilder builder(0, 1);
    builder.BeginBatch(EMFFaceKind::Liquid, kWater);
    builder.Floor(5, 5, 45, 45, 2.0f, 0x20000000u | EMF_FACE_SOLID);
    OpenAll(1, 1, {builder});
    CEMFRenderTexture* water = m_Map.RenderTexture(kWater);
    // With two texture coordinates, the third row of the matrix is added to u and v, so _31 shifts
    // u and _32 shifts v. Nonzero values tell the scroll matrix apart from an identity.
    water->m_matScroll._31 = 0.25f;
    water->m_matScroll._32 = -0.5f;
    auto draws = Draws(CEMFRenderMap::Pass::Liquids, 25.0f, 25.0f);
    ASSERT_EQ(draws.size(), 1u);
    // The visibility pass scrolled it once more before the draw.
    const D3DMATRIX& transform = draws[0]->state.transforms[D3DTS_TEXTURE0];
    // Compared with the matrix as it stands after the pass, not with 0.25 and -0.5, because
    // collecting the view has moved it on.
    EXPECT_EQ(std::memcmp(&transform, &water->m_matScroll, sizeof(D3DMATRIX)), 0);
    EXPECT_NE(transform._31, 0.0f);
    EXPECT_EQ(draws[0]->state.stageStates[0][D3DTSS_TEXTURETRANSFORMFLAGS],
              static_cast<DWORD>(D3DTTFF_COUNT2));
    EXPECT_EQ(draws[0]->state.stageStates[0][D3DTSS_ALPHAOP], static_cast<DWORD>(D3DTOP_MODULATE));
    EXPECT_EQ(draws[0]->state.stageStates[1][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_DISABLE));
    EXPECT_EQ(draws[0]->state.textures[0].texture, TextureHandle(water->m_pTexture));
    EXPECT_EQ(draws[0]->state.renderStates[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_NONE));
    // The save block gave the caller's states back.
    DWORD flags = 7;
    m_pDevice->GetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, &flags);
    EXPECT_EQ(flags, 0u);
}

// Two segments share one water texture, and each would scroll it when it becomes visible. The mark
// on the texture limits this to one step until ClearTextureMarks is called, so the water's speed
// does not depend on how many segments show it.
TEST_F(RenderPass, WaterUpdatesOnceAFrameUntilTheMarksAreCleared) {
    EMFSegmentBuilder first(0, 2);
    first.BeginBatch(EMFFaceKind::Liquid, kWater);
    first.Floor(5, 5, 45, 45, 2.0f, 0x20000000u | EMF_FACE_SOLID);
    EMFSegmentBuilder second(1, 2);
    second.BeginBatch(EMFFaceKind::Liquid, kWater);
    second.Floor(55, 5, 95, 45, 2.0f, 0x20000000u | EMF_FACE_SOLID);
    OpenAll(2, 1, {first, second});
    for (int n = 0; n < 2; ++n) {
        Segment(n)->m_iAge = 4;
    }
    CEMFRenderTexture* water = m_Map.RenderTexture(kWater);
    const float speed = m_Files.liquids[0].fScrollU;
    const float before = water->m_matScroll._31;
    m_Map.CollectVisible(frustumAbove(50.0f, 25.0f), EMFVec3{50.0f, 0.0f, 25.0f});
    // Measured as a difference, so the check does not depend on where the scroll starts.
    const float once = water->m_matScroll._31 - before;
    // One step is the frame factor times the liquid's scroll speed. Had both segments moved the
    // water, the difference would be twice that.
    EXPECT_NEAR(once, static_cast<float>(g_FrameTimer.GetFrameFactor()) * speed, 1e-6f);
    EXPECT_TRUE(water->m_dwFlags & CEMFRenderTexture::FLAG_WATER_UPDATED);
    m_Map.CollectVisible(frustumAbove(50.0f, 25.0f), EMFVec3{50.0f, 0.0f, 25.0f});
    EXPECT_FLOAT_EQ(water->m_matScroll._31 - before, once) << "two segments, a second frame: still once";
    m_Map.ClearTextureMarks();
    EXPECT_FALSE(water->m_dwFlags & CEMFRenderTexture::FLAG_WATER_UPDATED);
    m_Map.CollectVisible(frustumAbove(50.0f, 25.0f), EMFVec3{50.0f, 0.0f, 25.0f});
    // With the mark gone, the next collection adds a second step of the same size; the tolerance
    // allows for float rounding in the sum.
    EXPECT_NEAR(water->m_matScroll._31 - before, 2 * once, 1e-6f);
}

TEST_F(RenderPass, AnUnloadedSegmentLeavesTheVisibleList) {
    OpenAll(2, 1, {floorSegment(0, 2, kGreen), floorSegment(1, 2, kGreen)});
    m_Map.CollectVisible(frustumAbove(50.0f, 25.0f), EMFVec3{50.0f, 0.0f, 25.0f});
    ASSERT_EQ(m_Map.VisibleSegments().size(), 2u);
    CEMFSegment* gone = m_Map.m_SegmentTable[0];
    // The list filled by CollectVisible holds plain segment pointers, so unloading has to remove
    // the entry at once instead of waiting for the next collection.
    ASSERT_EQ(m_Map.UnloadSegment(gone), EMF_OK);
    EXPECT_THAT(m_Map.VisibleSegments(), testing::ElementsAre(Segment(1)));
    m_Map.ClearTextureMarks();
    // Draws collects the view again, so this also shows that a collection copes with the empty
    // place in the segment table.
    EXPECT_EQ(Draws(CEMFRenderMap::Pass::Opaque, 50.0f, 25.0f).size(), 1u);
}

TEST_F(RenderPass, RestreamUnloadsWhatLeftTheSquareAndLoadsTheTextures) {
    m_Files = builtMapFiles(8, 1, {floorSegment(0, 8, kGreen), floorSegment(7, 8, kGrey)});
    ASSERT_EQ(Open(), EMF_OK) << m_Log;
    // Eight segments of 50 units make a map 400 units long. x = 25 lies in segment 0 and x = 375
    // in segment 7, far enough apart that neither square contains the other's segment.
    ASSERT_EQ(Logged([&] { return m_Map.Restream(EMFVec3{25.0f, 0.0f, 25.0f}); }), EMF_OK) << m_Log;
    EXPECT_NE(m_Map.m_SegmentTable[0], nullptr);
    EXPECT_EQ(m_Map.m_SegmentTable[7], nullptr);
    EXPECT_TRUE(m_Map.RenderTexture(kGreen)->IsLoaded());
    ASSERT_EQ(Logged([&] { return m_Map.Restream(EMFVec3{375.0f, 0.0f, 25.0f}); }), EMF_OK) << m_Log;
    EXPECT_EQ(m_Map.m_SegmentTable[0], nullptr) << "outside the new square: unloaded at once";
    EXPECT_NE(m_Map.m_SegmentTable[7], nullptr);
    // Green was used by segment 0 alone, so its texture goes when that segment is unloaded.
    EXPECT_FALSE(m_Map.RenderTexture(kGreen)->IsLoaded());
    EXPECT_TRUE(m_Map.RenderTexture(kGrey)->IsLoaded());
    // An empty queue means that Restream loaded the textures before it returned and left none for
    // later frames.
    EXPECT_TRUE(m_Map.TextureQueue().empty());
}

// One device state and the value each of the five blocks records for it. `stage` selects between a
// texture stage state and a render state, and stageIndex matters only for the former. The columns
// must stay in the order of the token array in EachBlockHoldsExactlyItsTable.
struct StateRow {
    bool stage;
    DWORD stageIndex;
    DWORD state;
    DWORD values[5]; // save, sorted, opaque, alpha, liquids; kKeep where the block leaves it
};

// kKeep is a mark in the table and is not written to the device. kSentinel is written, and must
// differ from every real value in the table, or a state that a block forgot to set could pass as
// set.
constexpr DWORD kKeep = 0xFEEDu;
constexpr DWORD kSentinel = 0x55u;

// A row reads across the blocks: the z bias is 0 for save, sorted and opaque, and 1 for alpha and
// liquids. Rows made up entirely of kKeep guard states that no block may touch.
// DeviceLossReleasesAndRecordsThemAgain picks the z bias by its index 8, so a row inserted above
// it means changing that index.
const StateRow kBlockTable[] = {
    {false, 0, D3DRS_ZENABLE, {1, 1, 1, 1, 1}},
    {false, 0, D3DRS_ZWRITEENABLE, {1, 1, 1, 1, 1}},
    {false, 0, D3DRS_ZFUNC, {2, 2, 2, 2, kKeep}},
    {false, 0, D3DRS_ALPHATESTENABLE, {0, 0, 0, 0, 0}},
    {false, 0, D3DRS_SRCBLEND, {5, 5, 5, 5, 5}},
    {false, 0, D3DRS_DESTBLEND, {6, 6, 6, 6, 6}},
    {false, 0, D3DRS_ALPHABLENDENABLE, {0, 1, 0, 1, 1}},
    {false, 0, D3DRS_FOGENABLE, {1, 1, 1, 1, 1}},
    {false, 0, D3DRS_ZBIAS, {0, 0, 0, 1, 1}},
    {false, 0, D3DRS_RANGEFOGENABLE, {1, 1, 1, 1, 1}},
    {false, 0, D3DRS_LIGHTING, {1, 1, 1, 1, 1}},
    {false, 0, D3DRS_COLORVERTEX, {1, 1, 1, 1, 1}},
    {false, 0, D3DRS_CULLMODE, {3, 1, 3, 3, 1}},
    {false, 0, D3DRS_TEXTUREFACTOR, {0, kKeep, kKeep, 0, kKeep}},
    {false, 0, D3DRS_FILLMODE, {kKeep, kKeep, kKeep, kKeep, kKeep}},
    {false, 0, D3DRS_FOGCOLOR, {kKeep, kKeep, kKeep, kKeep, kKeep}},
    {true, 0, D3DTSS_COLOROP, {4, 4, 4, 4, 4}},
    {true, 0, D3DTSS_COLORARG1, {2, 2, 2, 2, 2}},
    {true, 0, D3DTSS_COLORARG2, {1, 1, 1, 1, 1}},
    {true, 0, D3DTSS_ALPHAOP, {2, 2, 2, 2, 2}},
    {true, 0, D3DTSS_ALPHAARG1, {2, 2, 2, 2, 2}},
    {true, 0, D3DTSS_ALPHAARG2, {1, 1, 1, 1, 1}},
    {true, 0, D3DTSS_ADDRESSU, {3, 1, 3, 3, 1}},
    {true, 0, D3DTSS_ADDRESSV, {3, 1, 3, 3, 1}},
    {true, 0, D3DTSS_MINFILTER, {2, 2, 2, 2, 2}},
    {true, 0, D3DTSS_MAGFILTER, {2, 2, 2, 2, 2}},
    {true, 0, D3DTSS_MIPFILTER, {2, 2, 2, 2, 2}},
    {true, 0, D3DTSS_TEXTURETRANSFORMFLAGS, {0, 0, 0, 0, 2}},
    {true, 0, D3DTSS_TEXCOORDINDEX, {kKeep, kKeep, kKeep, kKeep, kKeep}},
    {true, 1, D3DTSS_COLOROP, {1, 4, 4, 1, 4}},
    {true, 1, D3DTSS_COLORARG1, {2, 0x12, 2, 2, 2}},
    {true, 1, D3DTSS_COLORARG2, {1, 1, 1, 1, 1}},
    {true, 1, D3DTSS_ALPHAOP, {1, 1, 1, 1, 4}},
    {true, 1, D3DTSS_ALPHAARG1, {2, 2, 2, 2, 2}},
    {true, 1, D3DTSS_ALPHAARG2, {1, 1, 1, 1, 1}},
    {true, 1, D3DTSS_ADDRESSU, {3, 1, 1, 1, 1}},
    {true, 1, D3DTSS_ADDRESSV, {3, 1, 1, 1, 1}},
    {true, 1, D3DTSS_MINFILTER, {2, 2, 2, 2, 2}},
    {true, 1, D3DTSS_MAGFILTER, {2, 2, 2, 2, 2}},
    {true, 1, D3DTSS_MIPFILTER, {2, 2, 2, 2, 2}},
    {true, 1, D3DTSS_TEXTURETRANSFORMFLAGS, {0, 0, 0, 0, 0}},
    {true, 2, D3DTSS_COLOROP, {kKeep, kKeep, kKeep, kKeep, kKeep}},
};

class StateBlocks : public EMFDeviceTest {
protected:
    // Gives every state in the table a value that no block records, so whatever differs after a
    // block is applied was set by that block. The vertex format and the texture matrix are not in
    // the table and get their own odd values here.
    void SetSentinels() {
        for (const StateRow& row : kBlockTable) {
            setDeviceState(m_pDevice, row.stage, row.stageIndex, row.state, kSentinel);
        }
        m_pDevice->SetVertexShader(D3DFVF_XYZ);
        D3DMATRIX sentinel{};
        sentinel._11 = 5.0f;
        m_pDevice->SetTransform(D3DTS_TEXTURE0, &sentinel);
    }

    DWORD Read(const StateRow& row) {
        return readDeviceState(m_pDevice, row.stage, row.stageIndex, row.state);
    }
};

TEST_F(StateBlocks, EachBlockHoldsExactlyItsTable) {
    CEMFRenderMap map;
    ASSERT_EQ(map.InitDeviceObjects(), EMF_OK);
    // Copies of the tokens, kept because ReleaseDeviceObjects sets the map's fields to 0 and the
    // old values are tried again afterwards.
    const DWORD tokens[] = {map.m_dwSaveBlock, map.m_dwSortedBlock, map.m_dwOpaqueBlock, map.m_dwAlphaBlock,
                            map.m_dwLiquidsBlock};
    for (int block = 0; block < 5; ++block) {
        SCOPED_TRACE(testing::Message() << "block " << block);
        ASSERT_NE(tokens[block], 0u);
        // Repeated for each block; otherwise a value left by the previous block could hide a state
        // that this one fails to set.
        SetSentinels();
        ASSERT_EQ(m_pDevice->ApplyStateBlock(tokens[block]), D3D_OK);
        for (const StateRow& row : kBlockTable) {
            const DWORD expected = row.values[block] == kKeep ? kSentinel : row.values[block];
            EXPECT_EQ(Read(row), expected) << (row.stage ? "stage state " : "render state ") << row.state
                                           << " of stage " << row.stageIndex;
        }
        DWORD shader = 0;
        m_pDevice->GetVertexShader(&shader);
        EXPECT_EQ(shader, EMF_VERTEX_FVF);
        D3DMATRIX transform{};
        m_pDevice->GetTransform(D3DTS_TEXTURE0, &transform);
        // Block 4, the liquids block, is the only one that resets the texture matrix. The other
        // four leave the 5 from SetSentinels in place.
        EXPECT_EQ(transform._11, block == 4 ? 1.0f : 5.0f);
    }
    map.ReleaseDeviceObjects();
    for (DWORD token : tokens) {
        EXPECT_EQ(m_pDevice->ApplyStateBlock(token), D3DERR_INVALIDCALL) << "released";
    }
    // The OR is 0 only if all five fields were cleared.
    EXPECT_EQ(map.m_dwSaveBlock | map.m_dwSortedBlock | map.m_dwOpaqueBlock | map.m_dwAlphaBlock |
                  map.m_dwLiquidsBlock,
              0u);
}

TEST_F(StateBlocks, DeviceLossReleasesAndRecordsThemAgain) {
    CEMFRenderMap map;
    ASSERT_EQ(map.InitDeviceObjects(), EMF_OK);
    m_pDevice->emulateDeviceLoss();
    // The blocks are released while the device is lost and before Reset, and recorded again only
    // after Reset has succeeded. Direct3D 8 expects state blocks to be gone before a reset.
    map.ReleaseDeviceObjects();
    m_pDevice->emulateFocusRegained();
    D3DPRESENT_PARAMETERS pp = testPresentParams();
    ASSERT_EQ(m_pDevice->Reset(&pp), D3D_OK);
    ASSERT_EQ(map.InitDeviceObjects(), EMF_OK);
    SetSentinels();
    ASSERT_EQ(m_pDevice->ApplyStateBlock(map.m_dwAlphaBlock), D3D_OK);
    // Alpha records 1 here where the sentinel is 0x55, so the value shows that the new block was
    // really recorded and applied.
    EXPECT_EQ(Read(kBlockTable[8]), 1u) << "z bias of the alpha block";
    map.ReleaseDeviceObjects();
}

TEST_F(StateBlocks, AFailedBeginIsLoggedAndTheOthersAreStillRecorded) {
    // A device records one block at a time, so leaving this recording open makes the map's next
    // begin fail. The map's matching end then closes it, which is why no end error is logged and
    // the later blocks can begin normally.
    ASSERT_EQ(m_pDevice->BeginStateBlock(), D3D_OK); // the first begin of the map then fails
    CEMFRenderMap map;
    testing::internal::CaptureStderr();
    map.InitDeviceObjects();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, HasSubstr("Message: IRSB: BSB\n"));
    EXPECT_THAT(log, testing::Not(HasSubstr("IRSB: ESB")));
    // The save block is missing from this list because it is the one whose begin failed.
    for (DWORD token : {map.m_dwSortedBlock, map.m_dwOpaqueBlock, map.m_dwAlphaBlock, map.m_dwLiquidsBlock}) {
        EXPECT_EQ(m_pDevice->ApplyStateBlock(token), D3D_OK);
    }
    map.ReleaseDeviceObjects();
}

} // namespace
