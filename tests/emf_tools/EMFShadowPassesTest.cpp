// The terrain's shadow and blob passes on the null back end: their state blocks and their draws.

#include "emf_tools/EMFShadowPasses.h"
#include "emf_tools/EMFRenderSegment.h"
#include "tests/emf_tools/EMFRenderTestDevice.h"

#include <gmock/gmock.h>

using testing::HasSubstr;

namespace {

// Marks a table entry whose state the block must leave alone; it is never set on the device.
constexpr DWORD kShadowKeep = 0xFEEDu;
// Written to the listed states before a block is applied. It differs from the values in the table,
// so a state that still reads 0x55 was not touched.
constexpr DWORD kShadowSentinel = 0x55u;

// One device state with the value that each kind of block gives it. For render states the stage
// index is not used.
struct BlockRow {
    bool stage;
    DWORD stageIndex;
    DWORD state;
    DWORD shadow;
    DWORD blob;
};

// The shadow block multiplies the frame by one minus the source colour, so a source of 0.25 leaves
// 0.75 of it. The blob block blends by alpha instead, taken from the texture times the texture
// factor. Rows marked as kept in both columns check that the blocks do not reach further than
// needed.
const BlockRow kBlocks[] = {
    {true, 0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP},
    {true, 0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP},
    {true, 0, D3DTSS_MINFILTER, D3DTEXF_LINEAR, D3DTEXF_LINEAR},
    {true, 0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR, D3DTEXF_LINEAR},
    {true, 0, D3DTSS_MIPFILTER, D3DTEXF_NONE, D3DTEXF_NONE},
    {true, 0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2, D3DTTFF_COUNT2},
    {true, 0, D3DTSS_COLOROP, D3DTOP_MODULATE, D3DTOP_MODULATE},
    {true, 0, D3DTSS_COLORARG1, D3DTA_TEXTURE, D3DTA_TEXTURE},
    {true, 0, D3DTSS_COLORARG2, D3DTA_CURRENT, D3DTA_CURRENT},
    {true, 0, D3DTSS_ALPHAOP, D3DTOP_DISABLE, D3DTOP_MODULATE},
    {true, 0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE, D3DTA_TEXTURE},
    {true, 0, D3DTSS_ALPHAARG2, D3DTA_CURRENT, D3DTA_TFACTOR},
    {true, 1, D3DTSS_COLOROP, D3DTOP_DISABLE, D3DTOP_DISABLE},
    {true, 1, D3DTSS_COLORARG1, D3DTA_TEXTURE, kShadowKeep},
    {true, 1, D3DTSS_COLORARG2, D3DTA_CURRENT, kShadowKeep},
    {true, 1, D3DTSS_ALPHAOP, D3DTOP_DISABLE, kShadowKeep},
    {true, 1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE, kShadowKeep},
    {true, 1, D3DTSS_ALPHAARG2, D3DTA_CURRENT, kShadowKeep},
    {true, 1, D3DTSS_ADDRESSU, kShadowKeep, kShadowKeep},
    {false, 0, D3DRS_ALPHABLENDENABLE, 1, 1},
    {false, 0, D3DRS_SRCBLEND, D3DBLEND_ZERO, D3DBLEND_SRCALPHA},
    {false, 0, D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR, D3DBLEND_INVSRCALPHA},
    {false, 0, D3DRS_ZENABLE, kShadowKeep, 1},
    {false, 0, D3DRS_ZFUNC, D3DCMP_LESSEQUAL, kShadowKeep},
    {false, 0, D3DRS_ZWRITEENABLE, 0, 0},
    {false, 0, D3DRS_COLORVERTEX, 1, 0},
    {false, 0, D3DRS_LIGHTING, 0, 0},
    {false, 0, D3DRS_FOGENABLE, 0, 0},
    {false, 0, D3DRS_FILLMODE, kShadowKeep, D3DFILL_SOLID},
    {false, 0, D3DRS_ZBIAS, 10, 3},
    {false, 0, D3DRS_AMBIENT, 0, kShadowKeep},
    {false, 0, D3DRS_TEXTUREFACTOR, 0xFFFFFFFF, 0},
    {false, 0, D3DRS_CULLMODE, kShadowKeep, kShadowKeep},
};

class ShadowPasses : public EMFDeviceTest {
protected:
    void SetUp() override {
        EMFDeviceTest::SetUp();
        m_pTexture = Texture();
    }
    void TearDown() override {
        // Blocks and resources go before the base class releases the device, as it expects the
        // device's reference count to drop to zero.
        releaseShadowStateBlocks(m_pDevice);
        for (IDirect3DResource8* resource : m_Resources) {
            resource->Release();
        }
        EMFDeviceTest::TearDown();
    }

    void SetSentinels() {
        for (const BlockRow& row : kBlocks) {
            setDeviceState(m_pDevice, row.stage, row.stageIndex, row.state, kShadowSentinel);
        }
        // Another vertex format and a bound second texture, so that the block's own format and its
        // clearing of stage 1 can be seen.
        m_pDevice->SetVertexShader(D3DFVF_XYZ);
        m_pDevice->SetTexture(1, m_pTexture);
    }

    DWORD Read(const BlockRow& row) {
        return readDeviceState(m_pDevice, row.stage, row.stageIndex, row.state);
    }

    // Applies the block over the sentinels and compares each state with the table column for its
    // kind. The assertions end this helper only, not the calling test.
    void ExpectBlock(DWORD token, bool blob) {
        ASSERT_NE(token, 0u);
        SetSentinels();
        ASSERT_EQ(m_pDevice->ApplyStateBlock(token), D3D_OK);
        for (const BlockRow& row : kBlocks) {
            const DWORD value = blob ? row.blob : row.shadow;
            EXPECT_EQ(Read(row), value == kShadowKeep ? kShadowSentinel : value)
                << (row.stage ? "stage state " : "render state ") << row.state << " of stage "
                << row.stageIndex;
        }
        DWORD shader = 0;
        m_pDevice->GetVertexShader(&shader);
        EXPECT_EQ(shader, EMF_RAISED_FVF);
        // Starts out non-null, so that a GetTexture that wrote nothing would not pass for an empty
        // stage.
        IDirect3DBaseTexture8* second = m_pTexture;
        m_pDevice->GetTexture(1, &second);
        EXPECT_EQ(second, nullptr);
        // GetTexture hands out a counted reference, which would otherwise keep the texture alive
        // at teardown.
        if (second) {
            second->Release();
        }
    }

    IDirect3DTexture8* Texture() {
        IDirect3DTexture8* texture = nullptr;
        EXPECT_EQ(m_pDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
        // The list owns the reference and releases it in TearDown; callers only borrow the
        // pointer.
        m_Resources.push_back(texture);
        return texture;
    }

    IDirect3DVertexBuffer8* Buffer() {
        IDirect3DVertexBuffer8* buffer = nullptr;
        // Six vertices are enough for the two separate triangles that the tests draw.
        EXPECT_EQ(m_pDevice->CreateVertexBuffer(6 * sizeof(EMFRaisedVertex), 0, EMF_RAISED_FVF,
                                                D3DPOOL_MANAGED, &buffer),
                  D3D_OK);
        m_Resources.push_back(buffer);
        return buffer;
    }

    D3D8NullBackend& Backend() { return static_cast<D3D8NullBackend&>(m_pDevice->backend()); }

    IDirect3DTexture8* m_pTexture = nullptr;
    std::vector<IDirect3DResource8*> m_Resources;
};

TEST_F(ShadowPasses, TheFourBlocksHoldTheirTables) {
    testing::internal::CaptureStderr();
    createShadowStateBlocks(m_pDevice);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, HasSubstr("SHADOW STATE BLOCKS CREATED: " + std::to_string(g_dwShadowSaveBlock) + ", " +
                               std::to_string(g_dwShadowApplyBlock) + "\n"));
    EXPECT_NE(g_dwShadowSaveBlock, g_dwShadowApplyBlock);
    // Save and apply blocks must cover the same states, or something a pass changes would not come
    // back afterwards.
    ExpectBlock(g_dwShadowApplyBlock, false);
    ExpectBlock(g_dwShadowSaveBlock, false);
    ExpectBlock(g_dwBlobApplyBlock, true);
    ExpectBlock(g_dwBlobSaveBlock, true);
    // Copied first, because releasing sets the globals to 0 and the old tokens are still needed to
    // show that the device has dropped them.
    const DWORD tokens[] = {g_dwShadowApplyBlock, g_dwShadowSaveBlock, g_dwBlobApplyBlock, g_dwBlobSaveBlock};
    releaseShadowStateBlocks(m_pDevice);
    for (DWORD token : tokens) {
        EXPECT_EQ(m_pDevice->ApplyStateBlock(token), D3DERR_INVALIDCALL) << "released";
    }
    EXPECT_EQ(g_dwShadowApplyBlock | g_dwShadowSaveBlock | g_dwBlobApplyBlock | g_dwBlobSaveBlock, 0u);
    // Releasing again with tokens of 0 has to be harmless; TearDown does it once more.
    releaseShadowStateBlocks(m_pDevice);
}

TEST_F(ShadowPasses, DeviceLossReleasesAndRecordsThemAgain) {
    createShadowStateBlocks(m_pDevice);
    m_pDevice->emulateDeviceLoss();
    // The blocks are given up while the device is lost, before Reset, and recorded again after it.
    // The managed texture survives the reset, so it can still be bound in the check.
    releaseShadowStateBlocks(m_pDevice);
    m_pDevice->emulateFocusRegained();
    D3DPRESENT_PARAMETERS pp = testPresentParams();
    ASSERT_EQ(m_pDevice->Reset(&pp), D3D_OK);
    createShadowStateBlocks(m_pDevice);
    ExpectBlock(g_dwBlobApplyBlock, true);
}

TEST_F(ShadowPasses, AFailedBeginIsLoggedAndLeavesNoBlock) {
    ASSERT_EQ(m_pDevice->BeginStateBlock(), D3D_OK); // every begin of the passes then fails
    testing::internal::CaptureStderr();
    createShadowStateBlocks(m_pDevice);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, HasSubstr("Failed to begin state block recording !\n"));
    DWORD ignored = 0;
    // Closes the recording that the test itself opened and deletes its block, so that none is left
    // on the device.
    m_pDevice->EndStateBlock(&ignored);
    m_pDevice->DeleteStateBlock(ignored);
    EXPECT_EQ(g_dwShadowApplyBlock | g_dwBlobApplyBlock, 0u);
}

TEST_F(ShadowPasses, TheShadowPassDrawsTheFacesWithinItsBlocks) {
    createShadowStateBlocks(m_pDevice);
    IDirect3DVertexBuffer8* buffer = Buffer();
    ASSERT_EQ(m_pDevice->BeginScene(), D3D_OK);
    // A bias of 7 differs from the block's 10: the draw must show 10 and the device 7 again
    // afterwards, which proves both applying and restoring.
    m_pDevice->SetRenderState(D3DRS_ZBIAS, 7);
    Backend().clearLog();
    EXPECT_EQ(renderShadowTexture(m_pDevice, m_pTexture, buffer, 2, -1), D3D_OK);
    const auto draws = Backend().callsOf(D3D8NullCall::Kind::Draw);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->primitiveCount, 2u);
    EXPECT_EQ(draws[0]->stride, sizeof(EMFRaisedVertex));
    EXPECT_EQ(draws[0]->handle, buffer->backendBuffer());
    EXPECT_EQ(draws[0]->state.textures[0].texture, m_pTexture->backendTexture());
    EXPECT_EQ(draws[0]->state.renderStates[D3DRS_ZBIAS], 10u);
    DWORD bias = 0;
    m_pDevice->GetRenderState(D3DRS_ZBIAS, &bias);
    EXPECT_EQ(bias, 7u) << "the caller's state comes back";
    // Nothing without a device, texture or buffer, or with a negative count.
    Backend().clearLog();
    // Each call spoils one argument and keeps the others valid, so every check is tested by
    // itself.
    renderShadowTexture(nullptr, m_pTexture, buffer, 2, -1);
    renderShadowTexture(m_pDevice, nullptr, buffer, 2, -1);
    renderShadowTexture(m_pDevice, m_pTexture, nullptr, 2, -1);
    renderShadowTexture(m_pDevice, m_pTexture, buffer, -1, -1);
    EXPECT_TRUE(Backend().callsOf(D3D8NullCall::Kind::Draw).empty());
    m_pDevice->EndScene();
}

TEST_F(ShadowPasses, TheBlobPassScalesItsCoordinatesAndTakesTheFactor) {
    createShadowStateBlocks(m_pDevice);
    IDirect3DVertexBuffer8* buffer = Buffer();
    ASSERT_EQ(m_pDevice->BeginScene(), D3D_OK);
    // The caller's world matrix moves by 3 along x, yet the draw must show 0 in _41: the pass does
    // not use the caller's matrix.
    D3DXMATRIX moved;
    D3DXMatrixTranslation(&moved, 3.0f, 0.0f, 0.0f);
    m_pDevice->SetTransform(D3DTS_WORLD, &moved);
    Backend().clearLog();
    EXPECT_EQ(renderBlobTexture(m_pDevice, m_pTexture, buffer, 2, 4.0f, 0x80000000), D3D_OK);
    const auto draws = Backend().callsOf(D3D8NullCall::Kind::Draw);
    ASSERT_EQ(draws.size(), 1u);
    const D3DMATRIX& texture = draws[0]->state.transforms[D3DTS_TEXTURE0];
    // A size of 4 gives a scale of 1/4 and an offset of 0.5, so coordinates from -2 to 2 land on 0
    // to 1. With two coordinates the offset sits in the third row of the matrix.
    EXPECT_FLOAT_EQ(texture._11, 0.25f);
    EXPECT_FLOAT_EQ(texture._22, 0.25f);
    EXPECT_FLOAT_EQ(texture._31, 0.5f);
    EXPECT_FLOAT_EQ(texture._32, 0.5f);
    EXPECT_FLOAT_EQ(texture._33, 1.0f);
    EXPECT_FLOAT_EQ(draws[0]->state.transforms[D3DTS_WORLD]._41, 0.0f);
    // The factor passed in replaces the 0 recorded in the block.
    EXPECT_EQ(draws[0]->state.renderStates[D3DRS_TEXTUREFACTOR], 0x80000000u);
    D3DMATRIX after{};
    m_pDevice->GetTransform(D3DTS_TEXTURE0, &after);
    // The texture matrix is back to identity, so later draws do not inherit the scale.
    EXPECT_FLOAT_EQ(after._11, 1.0f);
    EXPECT_FLOAT_EQ(after._31, 0.0f);
    Backend().clearLog();
    // No faces means no draw, and likewise no texture.
    renderBlobTexture(m_pDevice, m_pTexture, buffer, 0, 4.0f, 0);
    renderBlobTexture(m_pDevice, nullptr, buffer, 2, 4.0f, 0);
    EXPECT_TRUE(Backend().callsOf(D3D8NullCall::Kind::Draw).empty());
    m_pDevice->EndScene();
}

} // namespace
