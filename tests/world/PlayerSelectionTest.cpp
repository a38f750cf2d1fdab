// The target-selection marker on the null back end with the manual clock: when the ring is rebuilt, how
// it is drawn and how its colour fades.

#include "world/PlayerSelection.h"
#include "engine/D3DWrapper.h"
#include "platform/sys/SysClock.h"
#include "tests/world/GameMapTestDevice.h"

#include <gmock/gmock.h>

namespace {

// Both colours are opaque ARGB, so a fade between them changes only red and green. They are
// separate from kGreen, which colours the ground faces.
constexpr D3DCOLOR kGreenColour = 0xFF00FF00;
constexpr D3DCOLOR kRedColour = 0xFFFF0000;

// A floor at height 1 over x, z 5..45 of segment 0 and nothing elsewhere.
EMFSegmentBuilder floorGround() {
    EMFSegmentBuilder builder(0, 2);
    builder.BeginBatch(EMFFaceKind::Opaque, kGreen);
    // Positions such as (20, 1, 20) stand on this floor. A test that needs ground without faces
    // uses x = 75, outside it.
    builder.Floor(5, 5, 45, 45, 1.0f);
    return builder;
}

// Each test starts with the ground loaded, a texture set, a 1 ms fade to green started and a scene
// open. The clock has not moved yet, so the colour is green only once a test advances it.
class Selection : public GameMapTest {
protected:
    void SetUp() override {
        GameMapTest::SetUp();
        ASSERT_EQ(OpenFiles(builtMapFiles(2, 1, {floorGround()})), EMF_OK) << m_Log;
        LoadAll();
        ASSERT_TRUE(m_Selection.SetDevice(m_pDevice));
        const std::vector<uint8_t> picture = emfEncodeTga(8, 8, 0xFFFFFFFF);
        ASSERT_TRUE(m_Selection.LoadTexture(picture.data(), static_cast<DWORD>(picture.size())));
        m_Selection.Start(kGreenColour, 1);
        ASSERT_EQ(m_pDevice->BeginScene(), D3D_OK);
    }
    void TearDown() override {
        m_pDevice->EndScene();
        // The marker gives back its device objects while the base fixture still holds the device.
        // The card flag is global, so it is reset here or the next test would inherit it.
        m_Selection.Release();
        g_bOld3dfxCard = FALSE;
        GameMapTest::TearDown();
    }

    D3D8NullBackend& Backend() { return static_cast<D3D8NullBackend&>(m_pDevice->backend()); }

    // One update; the marker's draws.
    std::vector<const D3D8NullCall*> Update(const D3DXVECTOR3& p, float extent = 2.0f) {
        // Emptying the log first means the result holds this update's draws alone. The pointers
        // refer to logged calls, so read them before the next Update.
        Backend().clearLog();
        // The box is extent wide in x but only half that in z, so the tests can tell that the
        // ring's size follows the wider side: extent 2 gives a 2 x 1 box and size 2.
        m_Selection.Update(p, p - D3DXVECTOR3(extent / 2, 0, extent / 4),
                           p + D3DXVECTOR3(extent / 2, 2, extent / 4));
        return Backend().callsOf(D3D8NullCall::Kind::Draw);
    }

    ManualClock m_Clock;
    PlayerSelection m_Selection;
};

TEST_F(Selection, TheRingIsRebuiltAfterFiveUnitsAndNotAfterThree) {
    auto draws = Update({20, 1, 20});
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(m_Selection.ringCenter, D3DXVECTOR3(20, 1, 20));
    EXPECT_FLOAT_EQ(m_Selection.size, 2.0f);
    const int triangles = m_Selection.triangleCount;
    EXPECT_EQ(triangles, 2);
    EXPECT_EQ(draws[0]->primitiveCount, 2u);
    EXPECT_EQ(draws[0]->stride, sizeof(EMFRaisedVertex));
    EXPECT_EQ(draws[0]->handle, m_Selection.vertexBuffer->backendBuffer());
    EXPECT_EQ(draws[0]->state.textures[0].texture, m_Selection.texture->backendTexture());

    // Three units on: the same ring, its texture moved under the creature.
    draws = Update({23, 1, 20});
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(m_Selection.ringCenter, D3DXVECTOR3(20, 1, 20));
    // The distance is measured from the last rebuild, not from the previous frame. That is why x =
    // 25 rebuilds below: it is 5 from 20, though only 2 from 23.
    EXPECT_EQ(m_Selection.lastPosition, D3DXVECTOR3(20, 1, 20));
    const D3DMATRIX& matrix = draws[0]->state.transforms[D3DTS_TEXTURE0];
    // Direct3D takes the shift of two-component coordinates from the matrix's third row. Here it
    // is (20 - 23) / 2 = -1.5; a point at x = 23 has u = (23 - 20) / 2 + 0.5 = 2, and 2 - 1.5 =
    // 0.5 is the texture's middle again.
    EXPECT_FLOAT_EQ(matrix._31, (20.0f - 23.0f) / 2.0f);
    EXPECT_FLOAT_EQ(matrix._32, 0.0f);
    EXPECT_EQ(draws[0]->state.stageStates[0][D3DTSS_TEXTURETRANSFORMFLAGS],
              static_cast<DWORD>(D3DTTFF_COUNT2));

    // Five units from the last rebuild: rebuilt around the creature.
    draws = Update({25, 1, 20});
    EXPECT_EQ(m_Selection.ringCenter, D3DXVECTOR3(25, 1, 20));
    EXPECT_FLOAT_EQ(draws[0]->state.transforms[D3DTS_TEXTURE0]._31, 0.0f);
    // The texture matrix is the identity again after the draw.
    D3DMATRIX after{};
    m_pDevice->GetTransform(D3DTS_TEXTURE0, &after);
    EXPECT_FLOAT_EQ(after._31, 0.0f);
}

TEST_F(Selection, TheRingsVerticesCentreTheTextureOnTheCreature) {
    Update({20, 1, 20}, 4.0f);
    BYTE* data = nullptr;
    ASSERT_EQ(m_Selection.vertexBuffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    const auto* vertices = reinterpret_cast<const EMFRaisedVertex*>(data);
    // Two triangles without indices make six vertices.
    for (int v = 0; v < 6; ++v) {
        // With size 4 the texture covers x 18..22: x = 18 gives u = 0, x = 20 gives 0.5 and x = 22
        // gives 1.
        EXPECT_FLOAT_EQ(vertices[v].u, (vertices[v].x - 20.0f) / 4.0f + 0.5f);
        EXPECT_FLOAT_EQ(vertices[v].v, (vertices[v].z - 20.0f) / 4.0f + 0.5f);
        EXPECT_EQ(vertices[v].colour, 0x80808080u);
    }
    m_Selection.vertexBuffer->Unlock();
}

TEST_F(Selection, OldCardsRebuildEveryFrameWithoutATextureMatrix) {
    g_bOld3dfxCard = TRUE;
    // The blocks are recorded again after the flag changes, because SetUp recorded them with the
    // flag off.
    m_Selection.CreateStateBlocks();
    Update({20, 1, 20});
    // One unit would normally keep the ring. Here it is rebuilt around x = 21, so the texture
    // needs no shift.
    auto draws = Update({21, 1, 20});
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(m_Selection.ringCenter, D3DXVECTOR3(21, 1, 20));
    EXPECT_EQ(draws[0]->state.stageStates[0][D3DTSS_TEXTURETRANSFORMFLAGS],
              static_cast<DWORD>(D3DTTFF_DISABLE));
    EXPECT_FLOAT_EQ(draws[0]->state.transforms[D3DTS_TEXTURE0]._31, 0.0f);
}

TEST_F(Selection, ANegativeCoordinateShowsNothing) {
    EXPECT_TRUE(Update({-1, 1, 20}).empty());
    EXPECT_EQ(m_Selection.triangleCount, 0);
    Update({20, 1, 20});
    // The height counts as a coordinate too. Nothing is drawn, yet the ring built before stays in
    // place.
    EXPECT_TRUE(Update({20, -0.5f, 20}).empty());
    EXPECT_EQ(m_Selection.ringCenter, D3DXVECTOR3(20, 1, 20));
}

TEST_F(Selection, GroundWithoutFacesKeepsThePreviousRing) {
    Update({20, 1, 20});
    const IDirect3DVertexBuffer8* buffer = m_Selection.vertexBuffer;
    // The second segment holds no faces.
    const auto draws = Update({75, 1, 25});
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(m_Selection.vertexBuffer, buffer);
    EXPECT_EQ(m_Selection.triangleCount, 2);
    EXPECT_EQ(m_Selection.ringCenter, D3DXVECTOR3(20, 1, 20));
    EXPECT_EQ(m_Selection.lastPosition, D3DXVECTOR3(75, 1, 25));
    // Without a game map nothing is rebuilt either.
    g_pGameMap = nullptr;
    Backend().clearLog();
    m_Selection.Update({30, 1, 30}, {29, 1, 29}, {31, 2, 31});
    EXPECT_EQ(m_Selection.ringCenter, D3DXVECTOR3(20, 1, 20));
    EXPECT_EQ(Backend().callsOf(D3D8NullCall::Kind::Draw).size(), 1u);
}

TEST_F(Selection, BoundsOfNoExtentKeepThePreviousRing) {
    Update({20, 1, 20}, 2.0f);
    // A size of 0 could not serve as the divisor of the texture coordinates, so the old centre and
    // size stay in use: the shift is (20 - 30) / 2 = -5.
    const auto draws = Update({30, 1, 30}, 0.0f);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(m_Selection.ringCenter, D3DXVECTOR3(20, 1, 20));
    EXPECT_FLOAT_EQ(m_Selection.size, 2.0f);
    EXPECT_FLOAT_EQ(draws[0]->state.transforms[D3DTS_TEXTURE0]._31, (20.0f - 30.0f) / 2.0f);
}

TEST_F(Selection, TheDrawKeepsItsStatesAndGivesTheCallersBack) {
    // The caller's value is the opposite of the one the marker draws with, so the last check can
    // tell that it was restored.
    m_pDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    // The first fade of 1 ms has reached green.
    m_Clock.advance(1);
    const auto draws = Update({20, 1, 20});
    ASSERT_EQ(draws.size(), 1u);
    const D3D8DrawState& state = draws[0]->state;
    EXPECT_EQ(state.renderStates[D3DRS_ALPHABLENDENABLE], 1u);
    EXPECT_EQ(state.renderStates[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(state.renderStates[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    EXPECT_EQ(state.renderStates[D3DRS_ZWRITEENABLE], 0u);
    EXPECT_EQ(state.renderStates[D3DRS_ZBIAS], 3u);
    EXPECT_EQ(state.renderStates[D3DRS_LIGHTING], 0u);
    EXPECT_EQ(state.renderStates[D3DRS_TEXTUREFACTOR], kGreenColour);
    EXPECT_EQ(state.stageStates[0][D3DTSS_COLORARG2], static_cast<DWORD>(D3DTA_TFACTOR));
    EXPECT_EQ(state.stageStates[0][D3DTSS_ADDRESSU], static_cast<DWORD>(D3DTADDRESS_CLAMP));
    EXPECT_EQ(state.stageStates[1][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_DISABLE));
    EXPECT_EQ(state.fvf, EMF_RAISED_FVF);
    DWORD zwrite = 0;
    m_pDevice->GetRenderState(D3DRS_ZWRITEENABLE, &zwrite);
    EXPECT_EQ(zwrite, 1u);
}

TEST_F(Selection, AFadeMovesEachChannelOverItsTime) {
    // Five milliseconds overrun the 1 ms fade, and the colour stops at its target.
    m_Clock.advance(5);
    EXPECT_EQ(m_Selection.Advance(), kGreenColour);
    m_Selection.Start(kRedColour, 1000);
    EXPECT_EQ(m_Selection.fromColor, kGreenColour);
    m_Clock.advance(500);
    // Halfway, red has risen from 0 to 127.5 and green has fallen from 255 to 127.5; both are cut
    // to 0x7F. Alpha is 0xFF at both ends and stays so.
    EXPECT_EQ(m_Selection.Advance(), 0xFF7F7F00u);
    m_Clock.advance(499);
    // At 999 of 1000 ms the target must not be reached yet.
    EXPECT_NE(m_Selection.Advance(), kRedColour);
    m_Clock.advance(1);
    EXPECT_EQ(m_Selection.Advance(), kRedColour);
    // A new fade starts from the colour reached.
    m_Selection.Start(kGreenColour, 1000);
    m_Clock.advance(250);
    const D3DCOLOR reached = m_Selection.Advance();
    m_Selection.Start(0xFF0000FF, 1000);
    EXPECT_EQ(m_Selection.fromColor, reached);
    EXPECT_EQ(m_Selection.toColor, 0xFF0000FFu);
    // The draw takes the colour of the moment as its texture factor.
    m_Clock.advance(1000);
    // No Advance call comes before this, so Update itself must move the fade on.
    const auto draws = Update({20, 1, 20});
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->state.renderStates[D3DRS_TEXTUREFACTOR], 0xFF0000FFu);
}

TEST_F(Selection, ANewFadeRebuildsTheRingAtTheNextUpdate) {
    Update({20, 1, 20});
    Update({22, 1, 20});
    EXPECT_EQ(m_Selection.ringCenter, D3DXVECTOR3(20, 1, 20));
    m_Selection.Start(kRedColour, 1);
    // Start clears lastPosition to the origin, which is about 29.7 units from (22, 1, 20), so the
    // next update rebuilds although the creature moved only 2 units.
    EXPECT_EQ(m_Selection.lastPosition, D3DXVECTOR3(0, 0, 0));
    Update({22, 1, 20});
    EXPECT_EQ(m_Selection.ringCenter, D3DXVECTOR3(22, 1, 20));
}

TEST_F(Selection, TheTextureNeedsADeviceAndReleaseGivesEverythingBack) {
    PlayerSelection other;
    const std::vector<uint8_t> picture = emfEncodeTga(4, 4, 0xFFFFFFFF);
    EXPECT_FALSE(other.LoadTexture(picture.data(), static_cast<DWORD>(picture.size())));
    const uint8_t junk[8] = {1, 2, 3};
    // A picture that fails to load still costs the marker its earlier texture, and a later good
    // picture can be loaded as usual.
    EXPECT_FALSE(m_Selection.LoadTexture(junk, sizeof(junk)));
    EXPECT_EQ(m_Selection.texture, nullptr);
    ASSERT_TRUE(m_Selection.LoadTexture(picture.data(), static_cast<DWORD>(picture.size())));
    D3DSURFACE_DESC desc{};
    m_Selection.texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 4u);
    EXPECT_EQ(m_Selection.texture->GetLevelCount(), 1u);
    Update({20, 1, 20});
    // Release zeroes the handle, so it is copied first. Applying the copy afterwards must fail,
    // which shows that the device's block was deleted and not just forgotten.
    const DWORD block = m_Selection.applyBlock;
    m_Selection.Release();
    EXPECT_EQ(m_Selection.vertexBuffer, nullptr);
    EXPECT_EQ(m_Selection.texture, nullptr);
    EXPECT_EQ(m_Selection.applyBlock | m_Selection.saveBlock, 0u);
    EXPECT_EQ(m_pDevice->ApplyStateBlock(block), D3DERR_INVALIDCALL);
}

TEST_F(Selection, DeviceLossRecordsTheBlocksAgain) {
    m_pDevice->EndScene();
    // Direct3D 8 wants state blocks deleted before Reset, so they go first and are recorded again
    // only once Reset has succeeded.
    m_Selection.ReleaseStateBlocks();
    m_pDevice->emulateDeviceLoss();
    m_pDevice->emulateFocusRegained();
    D3DPRESENT_PARAMETERS pp = testPresentParams();
    ASSERT_EQ(m_pDevice->Reset(&pp), D3D_OK);
    m_Selection.CreateStateBlocks();
    // The scene that SetUp opened was ended before the reset. Update draws inside a scene and
    // TearDown ends one, so a new one is begun.
    ASSERT_EQ(m_pDevice->BeginScene(), D3D_OK);
    EXPECT_NE(m_Selection.applyBlock, 0u);
    EXPECT_EQ(Update({20, 1, 20}).size(), 1u);
}

} // namespace
