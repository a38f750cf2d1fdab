/*
 * Tests a Direct3D 8 implementation from the outside: what the adapter reports, which formats and
 * devices it accepts, and a few helpers for error names, vertex sizes and colours. The adapter
 * tests share one process-wide settings object and one IDirect3D8 object, both looked after by a
 * fixture. A test that needs other capabilities changes the settings first, then recreates the
 * object, and only then queries it or creates a device. Reference counts are part of what is
 * checked, so whatever a test creates has to be released before it ends. The last two tests need
 * no adapter and run without the fixture.
 */
#include "D3D8TestDevice.h"

#include <cstring>
#include <string>

namespace {

// Gives each test a fresh IDirect3D8 object and undoes its changes to the adapter settings, which
// are global and would otherwise carry over into the next test.
class D3D8Adapter : public ::testing::Test {
protected:
    void SetUp() override {
        // The copy is taken before the test body can change anything, so it holds the values that
        // TearDown puts back.
        saved = d3d8AdapterSettings();
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
    }
    // Runs even when an ASSERT ends the test body early, so changed settings are restored in that
    // case too. The expected count of 0 means that nothing else still holds the object; a device
    // left alive would keep a reference and fail the check here.
    void TearDown() override {
        d3d8AdapterSettings() = saved;
        EXPECT_EQ(d3d->Release(), 0u);
    }
    // Call this after changing the settings, so that the following checks run against an object
    // created under the new values. The member is replaced as well, which leaves TearDown
    // releasing the new object and not the old one.
    IDirect3D8* recreate() {
        d3d->Release();
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        return d3d;
    }

    D3D8AdapterSettings saved;
    // Holds the fixture's single reference; tests use it without adding or releasing one of their
    // own.
    IDirect3D8* d3d = nullptr;
};

} // namespace

// The version number has to be the expected one: a mismatch is answered with a null pointer, so
// there is nothing to release here.
TEST_F(D3D8Adapter, WrongSdkVersionGivesNoObject) {
    EXPECT_EQ(Direct3DCreate8(220), nullptr);
}

TEST_F(D3D8Adapter, ModesIncludeTheFourClientSizesInBothDepths) {
    const UINT sizes[][2] = {{800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
    for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
        for (const auto& size : sizes) {
            // Counts matches instead of stopping at the first, because the expected value is
            // exactly 1: a missing mode gives 0 and a mode listed twice gives 2, and both fail.
            int found = 0;
            for (UINT i = 0; i < d3d->GetAdapterModeCount(0); ++i) {
                D3DDISPLAYMODE mode{};
                ASSERT_EQ(d3d->EnumAdapterModes(0, i, &mode), D3D_OK);
                found += mode.Width == size[0] && mode.Height == size[1] && mode.Format == format;
            }
            EXPECT_EQ(found, 1) << size[0] << "x" << size[1] << " format " << format;
        }
    }
    D3DDISPLAYMODE mode{};
    // Valid mode indices run from 0 to count - 1, so the count itself is the first index refused.
    // Adapter 0 is the only one: for adapter 1 enumeration fails and the mode count is 0.
    EXPECT_EQ(d3d->EnumAdapterModes(0, d3d->GetAdapterModeCount(0), &mode), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d->EnumAdapterModes(1, 0, &mode), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d->GetAdapterModeCount(1), 0u);
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 1024u);
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
}

TEST_F(D3D8Adapter, FormatChecksAnswerPerUsage) {
    struct Case {
        DWORD usage;
        D3DRESOURCETYPE type;
        D3DFORMAT format;
        HRESULT expected;
    };
    // The answer depends on usage and format together: A4R4G4B4 and DXT1 are accepted as plain
    // textures (usage 0) but not as render targets, and A8R8G8B8 is accepted for both yet refused
    // as a depth buffer.
    const Case cases[] = {
        {0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3D_OK},
        {0, D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4, D3D_OK},
        {0, D3DRTYPE_TEXTURE, D3DFMT_A1R5G5B5, D3D_OK},
        {0, D3DRTYPE_TEXTURE, D3DFMT_DXT1, D3D_OK},
        {0, D3DRTYPE_TEXTURE, D3DFMT_DXT5, D3D_OK},
        {0, D3DRTYPE_TEXTURE, D3DFMT_L8, D3D_OK},
        {0, D3DRTYPE_TEXTURE, D3DFMT_DXT2, D3DERR_NOTAVAILABLE},
        {0, D3DRTYPE_TEXTURE, D3DFMT_R8G8B8, D3DERR_NOTAVAILABLE},
        {0, D3DRTYPE_TEXTURE, D3DFMT_P8, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3D_OK},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_X1R5G5B5, D3D_OK},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_DXT1, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D32, D3D_OK},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24X8, D3D_OK},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8, D3D_OK},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D16, D3D_OK},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24X4S4, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D15S1, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_A8R8G8B8, D3DERR_NOTAVAILABLE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, c.usage, c.type, c.format),
                  c.expected)
            << "usage " << c.usage << " format " << c.format;
    }
    EXPECT_EQ(
        d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8),
        D3DERR_INVALIDCALL); // not a display format
    // The same query succeeds for the HAL device in the table above, so only the reference device
    // type is being refused.
    EXPECT_EQ(
        d3d->CheckDeviceFormat(0, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8),
        D3DERR_NOTAVAILABLE);
    // The depth match has to agree with the table: D24S8 is available and D15S1 is not, whichever
    // display format it is paired with.
    EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_D24S8),
              D3D_OK);
    EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, D3DFMT_D15S1),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE), D3D_OK);
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, FALSE), D3D_OK);
    // An unsuitable display format gives D3DERR_NOTAVAILABLE here, whereas CheckDeviceFormat
    // answers D3DERR_INVALIDCALL for the same A8R8G8B8.
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, FALSE),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_A4R4G4B4, D3DFMT_A4R4G4B4, FALSE),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(
        d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, FALSE, D3DMULTISAMPLE_4_SAMPLES),
        D3D_OK);
}

// Runs in two halves: first with features switched off, then with the saved settings back in
// place, so each capability bit is seen both clear and set.
TEST_F(D3D8Adapter, IdentifierAndCapsFollowTheSettings) {
    d3d8AdapterSettings().vendorId = 0x121A;
    d3d8AdapterSettings().deviceId = 3;
    d3d8AdapterSettings().zBias = false;
    d3d8AdapterSettings().fullScreenGamma = false;
    d3d8AdapterSettings().hardwareTransformAndLight = false;
    recreate();
    D3DADAPTER_IDENTIFIER8 id{};
    ASSERT_EQ(d3d->GetAdapterIdentifier(0, D3DENUM_NO_WHQL_LEVEL, &id), D3D_OK);
    EXPECT_EQ(id.VendorId, 0x121Au);
    EXPECT_EQ(id.DeviceId, 3u);
    EXPECT_GT(std::strlen(id.Description), 0u);
    D3DCAPS8 caps{};
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.RasterCaps & D3DPRASTERCAPS_ZBIAS, 0u);
    EXPECT_EQ(caps.Caps2 & D3DCAPS2_FULLSCREENGAMMA, 0u);
    EXPECT_EQ(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0u);
    EXPECT_EQ(caps.DevCaps & D3DDEVCAPS_PUREDEVICE, 0u);
    // Without hardware transform and lighting only software vertex processing is accepted.
    D3DPRESENT_PARAMETERS pp = testPresentParams();
    IDirect3DDevice8* device = nullptr;
    EXPECT_EQ(
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, testWindow(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
        D3DERR_INVALIDCALL);
    EXPECT_EQ(device, nullptr);
    ASSERT_EQ(
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, testWindow(), D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device),
        D3D_OK);
    // Starts at 0 so that a read that leaves the variable alone can't pass as TRUE. The device was
    // created with software vertex processing, and the render state has to show that from the
    // start.
    DWORD software = 0;
    device->GetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, &software);
    EXPECT_EQ(software, static_cast<DWORD>(TRUE));
    EXPECT_EQ(device->Release(), 0u);

    // Restoring the settings alone isn't enough; the object is recreated so that the caps below
    // come from one made under the restored values. The device was released just before, so it no
    // longer holds the old object.
    d3d8AdapterSettings() = saved;
    recreate();
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_NE(caps.RasterCaps & D3DPRASTERCAPS_ZBIAS, 0u);
    EXPECT_NE(caps.Caps2 & D3DCAPS2_FULLSCREENGAMMA, 0u);
    EXPECT_NE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0u);
    EXPECT_NE(caps.TextureFilterCaps & 1u, 0u); // the bit the start-up reads for linear mip filtering
    EXPECT_EQ(caps.MaxTextureWidth, 2048u);
}

TEST_F(D3D8Adapter, RefusedFormatsFailTheirChecksAndTheirCreationPerUsage) {
    // The two lists work separately. A8R8G8B8 is refused only as a plain texture and X8R8G8B8 only
    // as a render target, so a check that mixed up the lists would fail in the table below.
    d3d8AdapterSettings().refusedTextureFormats = {D3DFMT_A8R8G8B8};
    d3d8AdapterSettings().refusedRenderTargetFormats = {D3DFMT_X8R8G8B8, D3DFMT_X1R5G5B5};
    d3d8AdapterSettings().srcBlendCaps = D3DPBLENDCAPS_ONE;
    d3d8AdapterSettings().destBlendCaps = D3DPBLENDCAPS_ZERO | D3DPBLENDCAPS_INVSRCCOLOR;
    recreate();
    struct Case {
        DWORD usage;
        D3DRESOURCETYPE type;
        D3DFORMAT format;
        HRESULT expected;
    };
    // X1R5G5B5 is queried as a surface and X8R8G8B8 as a texture, which shows that the render
    // target list covers both resource types.
    const Case cases[] = {
        {0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3DERR_NOTAVAILABLE},
        {0, D3DRTYPE_TEXTURE, D3DFMT_X8R8G8B8, D3D_OK},
        {0, D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4, D3D_OK},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3D_OK},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_X8R8G8B8, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, D3DFMT_X1R5G5B5, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A1R5G5B5, D3D_OK},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, c.usage, c.type, c.format),
                  c.expected)
            << "usage " << c.usage << " format " << c.format;
    }
    D3DCAPS8 caps{};
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.SrcBlendCaps, D3DPBLENDCAPS_ONE);
    EXPECT_EQ(caps.DestBlendCaps, D3DPBLENDCAPS_ZERO | D3DPBLENDCAPS_INVSRCCOLOR);

    D3DPRESENT_PARAMETERS pp = testPresentParams();
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, testWindow(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
        D3D_OK);
    IDirect3DTexture8* texture = nullptr;
    // Creation has to refuse what the format check refused, but with another code: the check says
    // D3DERR_NOTAVAILABLE, creation says D3DERR_INVALIDCALL. The pointer stays null after the
    // failure.
    EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(
        device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &texture),
        D3DERR_INVALIDCALL);
    IDirect3DSurface8* surface = nullptr;
    EXPECT_EQ(device->CreateRenderTarget(4, 4, D3DFMT_X1R5G5B5, D3DMULTISAMPLE_NONE, FALSE, &surface),
              D3DERR_INVALIDCALL);
    // The same formats in the other usage are still taken.
    ASSERT_EQ(
        device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture),
        D3D_OK);
    // Each texture is released before the pointer is reused and before the device's final count is
    // expected to be 0.
    texture->Release();
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    texture->Release();
    EXPECT_EQ(device->Release(), 0u);
}

TEST_F(D3D8Adapter, CreateDeviceRefusesBadParameters) {
    IDirect3DDevice8* device = nullptr;
    D3DPRESENT_PARAMETERS pp = testPresentParams(1000, 700);
    EXPECT_EQ(
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, testWindow(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
        D3DERR_INVALIDCALL); // not a listed mode
    // The parameters are reset between cases so that each call has a single reason to be refused.
    pp = testPresentParams();
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, testWindow(),
                                D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                &pp, &device),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, testWindow(),
                                D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, &pp, &device),
              D3DERR_INVALIDCALL); // the adapter has no pure device
    // A colour format can't serve as the depth buffer.
    pp.AutoDepthStencilFormat = D3DFMT_X8R8G8B8;
    EXPECT_EQ(
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, testWindow(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
        D3DERR_INVALIDCALL);
    pp = testPresentParams();
    // Both window handles have to be null for this case: the one in the parameters and the focus
    // window passed to CreateDevice.
    pp.hDeviceWindow = nullptr;
    EXPECT_EQ(
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
        D3DERR_INVALIDCALL);
    EXPECT_EQ(device, nullptr);
    // The client's own request: full screen, multisampling with a flip chain and a lockable back buffer.
    pp = testPresentParams();
    pp.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
    pp.SwapEffect = D3DSWAPEFFECT_FLIP;
    ASSERT_EQ(
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, testWindow(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
        D3D_OK);
    IDirect3D8* owner = nullptr;
    ASSERT_EQ(device->GetDirect3D(&owner), D3D_OK);
    EXPECT_EQ(owner, d3d);
    // Three references exist before this call: the fixture's, the device's and the one GetDirect3D
    // added. Releasing the last of these leaves 2.
    EXPECT_EQ(owner->Release(), 2u);
    EXPECT_EQ(device->Release(), 0u);
}

TEST_F(D3D8Adapter, WindowedDevicesTakeTheWindowsSize) {
    // Width and height stay 0 and the format is unknown, which leaves CreateDevice to choose them.
    // It writes its choice back into pp, where the checks below read it.
    D3DPRESENT_PARAMETERS pp{};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.BackBufferFormat = D3DFMT_UNKNOWN;
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, testWindow(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
        D3D_OK);
    EXPECT_EQ(pp.BackBufferWidth, 800u);
    EXPECT_EQ(pp.BackBufferFormat, D3DFMT_X8R8G8B8);
    D3DDISPLAYMODE mode{};
    device->GetDisplayMode(&mode);
    EXPECT_EQ(mode.Width, 1024u); // windowed: the desktop's mode
    EXPECT_FALSE(device->isFullScreen());
    EXPECT_EQ(device->Release(), 0u);
}

TEST(D3D8Errors, EveryResultHasItsName) {
    struct Case {
        HRESULT result;
        const char* name;
    };
    // The final entry is a code without a name and must give the text "Unknown", not a null
    // pointer. Its cast is needed because 0x80001234 doesn't fit a signed 32-bit HRESULT and would
    // be a narrowing error in the braces.
    const Case cases[] = {
        {D3D_OK, "D3D_OK"},
        {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
        {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
        {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET"},
        {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
        {D3DERR_NOTFOUND, "D3DERR_NOTFOUND"},
        {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
        {D3DERR_UNSUPPORTEDCOLOROPERATION, "D3DERR_UNSUPPORTEDCOLOROPERATION"},
        {D3DERR_UNSUPPORTEDALPHAARG, "D3DERR_UNSUPPORTEDALPHAARG"},
        {D3DERR_UNSUPPORTEDTEXTUREFILTER, "D3DERR_UNSUPPORTEDTEXTUREFILTER"},
        {D3DXERR_INVALIDDATA, "D3DXERR_INVALIDDATA"},
        {E_INVALIDARG, "E_INVALIDARG"},
        {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
        {E_FAIL, "E_FAIL"},
        {static_cast<HRESULT>(0x80001234), "Unknown"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(DXGetErrorString8(c.result), c.name);
    }
    // The codes are failures in the facility of the game's logs.
    EXPECT_TRUE(FAILED(D3DERR_INVALIDCALL));
    // The upper half is the failure bit 0x8000 plus facility 0x876. Casting to unsigned first
    // keeps the shift from copying the sign bit into the result.
    EXPECT_EQ(static_cast<DWORD>(D3DERR_INVALIDCALL) >> 16, 0x8876u);
}

TEST(D3D8Formats, SizesOfVertexFormatsAndColours) {
    // 0x252 is position (12), normal (12), diffuse (4) and two 2-float texture coordinate sets
    // (16), 44 bytes in all. Dropping the normal and one set gives 0x142 with 24, and dropping the
    // other set gives 0x042 with 16.
    EXPECT_EQ(d3d8FvfVertexSize(0x252), 44u);
    EXPECT_EQ(d3d8FvfVertexSize(0x142), 24u);
    EXPECT_EQ(d3d8FvfVertexSize(0x042), 16u);
    EXPECT_EQ(d3d8FvfVertexSize(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1), 28u);
    EXPECT_EQ(d3d8FvfVertexSize(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1), 36u);
    // A three-float coordinate set takes 12 bytes instead of 8, so 12 + 12 = 24.
    EXPECT_EQ(d3d8FvfVertexSize(D3DFVF_XYZ | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0)), 24u);
    // Two blend weights add 8 bytes to the 12 of the position, and the specular colour 4 more.
    EXPECT_EQ(d3d8FvfVertexSize(D3DFVF_XYZB2 | D3DFVF_SPECULAR), 24u);
    // A format without a position has no valid vertex, so its size is 0 and not the 4 bytes of the
    // colour.
    EXPECT_EQ(d3d8FvfVertexSize(D3DFVF_DIFFUSE), 0u);
    // The compressed formats are four-character codes with the first letter in the lowest byte:
    // 0x44 'D', 0x58 'X', 0x54 'T', 0x31 '1'.
    EXPECT_EQ(D3DFMT_DXT1, 0x31545844u);
    EXPECT_EQ(D3DFMT_DXT5, 0x35545844u);
    EXPECT_EQ(D3DCOLOR_ARGB(0xFF, 0x6F, 0, 0), 0xFF6F0000u);
    EXPECT_EQ(D3DCOLOR_XRGB(1, 2, 3), 0xFF010203u);
    // Components are scaled by 255 and truncated, so 0.5 becomes 127 (0x7F). Alpha 2.0 has to be
    // limited to 0xFF; merely masking 510 to a byte would give 0xFE.
    EXPECT_EQ(D3DCOLOR_COLORVALUE(1.0f, 0.5f, 0.0f, 2.0f), 0xFFFF7F00u);
    // The longer side decides: 256 halves down to 1 in 9 levels, while the side of 16 reaches 1
    // earlier and stays there.
    EXPECT_EQ(d3d8FullMipCount(256, 16), 9u);
    // DXT1 stores whole 4x4 blocks of 8 bytes, so even a single pixel takes one full block.
    EXPECT_EQ(d3d8LevelSize(D3DFMT_DXT1, 1, 1), 8u);
    // The second argument counts primitives. A fan needs two vertices more than it has triangles,
    // and a line strip one more than it has lines.
    EXPECT_EQ(d3d8VertexCount(D3DPT_TRIANGLEFAN, 4), 6u);
    EXPECT_EQ(d3d8VertexCount(D3DPT_LINESTRIP, 1), 2u);
}
