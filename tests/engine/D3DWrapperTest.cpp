/*
 * Runs D3DWrapper on a null Direct3D 8 back end, so that mode tables, device creation, resets and
 * resource factories are checked without a graphics card. A test sets the adapter's desktop, modes
 * or reset failures, calls create() and, where it needs a device, initDirect3DDevice(), then reads
 * the wrapper's fields and its captured stderr log. The fixture keeps hold of the adapter, which
 * lets a test order a failure after the device exists. The last tests need no wrapper device and
 * cover card flags, colour blending and small helpers.
 */
#include "engine/D3DWrapper.h"
#include "engine/D3DUtil.h"
#include "engine/FatalExit.h"

#include "platform/d3d8/D3D8NullBackend.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

const HWND kWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10));

// A null back end whose resets can be told to fail.
class FlakyBackend : public D3D8NullBackend {
public:
    explicit FlakyBackend(int* failures) : m_failures(failures) {}
    HRESULT reset(D3DPRESENT_PARAMETERS& params, D3D8SwapChain& chain) override {
        // A count of 1 fails one reset and lets a retry through; a count of 2 fails the retry as
        // well.
        if (*m_failures > 0) {
            --*m_failures;
            return D3DERR_NOTAVAILABLE;
        }
        return D3D8NullBackend::reset(params, chain);
    }

private:
    int* m_failures;
};

class TestAdapter : public D3D8BackendFactory {
public:
    D3DDISPLAYMODE desktop{1024, 768, 60, D3DFMT_X8R8G8B8};
    std::vector<D3DDISPLAYMODE> modes;
    int resetFailures = 0;

    void describeAdapter(D3D8AdapterInfo& info) override {
        info = D3D8AdapterInfo{};
        info.desktop = desktop;
        info.modes = modes;
    }
    std::unique_ptr<D3D8Backend> createBackend() override {
        // The back end keeps this address, so the adapter has to outlive the back ends it makes.
        return std::make_unique<FlakyBackend>(&resetFailures);
    }
};

class D3DWrapperTest : public testing::Test {
protected:
    void SetUp() override {
        m_adapter = std::make_shared<TestAdapter>();
        d3d8SetBackendFactory(m_adapter);
        g_bFullScreenDevice = true;
    }
    void TearDown() override {
        // The device goes first, while its factory is still installed. The rest is process-wide
        // state that would otherwise leak into the next test.
        m_wrapper.release();
        d3d8SetBackendFactory(nullptr);
        d3d8AdapterSettings() = D3D8AdapterSettings{};
        g_bFullScreenDevice = false;
    }
    // Keeps the start-up log out of the test output. Google Test allows one stderr capture at a
    // time, so call this before a test starts its own.
    bool create() {
        testing::internal::CaptureStderr();
        bool created = m_wrapper.create();
        testing::internal::GetCapturedStderr();
        return created;
    }
    int entriesOfSize(DWORD width, DWORD height) const {
        int count = 0;
        for (int i = 0; i < m_wrapper.m_nModes; ++i) {
            count += m_wrapper.m_Modes[i].width == width && m_wrapper.m_Modes[i].height == height;
        }
        return count;
    }

    std::shared_ptr<TestAdapter> m_adapter;
    D3DWrapper m_wrapper;
};

} // namespace

TEST_F(D3DWrapperTest, ModeTableListsEachSupportedSizeAndFormatOnce) {
    // Three rates in two formats report 800 x 600 six times, and the table is expected to keep two
    // entries, one for each format.
    for (UINT rate : {60u, 75u, 85u}) {
        for (D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8}) {
            m_adapter->modes.push_back({800, 600, rate, format});
        }
    }
    m_adapter->modes.push_back({640, 480, 60, D3DFMT_X8R8G8B8});
    m_adapter->modes.push_back({1152, 864, 60, D3DFMT_X8R8G8B8});
    m_adapter->modes.push_back({1024, 500, 60, D3DFMT_X8R8G8B8});
    ASSERT_TRUE(create());
    EXPECT_EQ(entriesOfSize(800, 600), 2);
    EXPECT_EQ(entriesOfSize(640, 480), 0);
    EXPECT_EQ(entriesOfSize(1152, 864), 0);
    EXPECT_EQ(entriesOfSize(1024, 500), 0);
    EXPECT_EQ(m_wrapper.m_Modes[0].format, D3DFMT_R5G6B5);
    EXPECT_EQ(m_wrapper.m_Modes[0].behavior, static_cast<DWORD>(D3DCREATE_HARDWARE_VERTEXPROCESSING));
    EXPECT_EQ(m_wrapper.m_Modes[0].depthFormat, D3DFMT_D32);
    EXPECT_EQ(m_wrapper.m_iCurrentMode, m_wrapper.findMode(1024, 768, 32));
}

TEST_F(D3DWrapperTest, DesktopOutsideTheTableLeavesEntryZeroAndSoftwareWithoutTransformAndLight) {
    // The test above shows this size being kept out of the table, so no entry matches the desktop;
    // create() still succeeds and settles on index 0.
    m_adapter->desktop = {1152, 864, 60, D3DFMT_X8R8G8B8};
    d3d8AdapterSettings().hardwareTransformAndLight = false;
    ASSERT_TRUE(create());
    EXPECT_EQ(m_wrapper.m_iCurrentMode, 0);
    EXPECT_EQ(m_wrapper.m_Modes[0].behavior, static_cast<DWORD>(D3DCREATE_SOFTWARE_VERTEXPROCESSING));
}

TEST_F(D3DWrapperTest, FindModeAndModeNumberCountOnlyTheirBitDepth) {
    m_adapter->modes = {
        {800, 600, 60, D3DFMT_R5G6B5}, {800, 600, 60, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_R5G6B5}};
    ASSERT_TRUE(create());
    // findMode() returns a table index from 0, while modeNumber() counts from 1 among the entries
    // of one bit depth. Here 1024 x 768 in 16 bits has index 2 and is the second 16-bit mode; 800
    // x 600 in 32 bits is number 1 because 16-bit entries are not counted.
    ASSERT_EQ(m_wrapper.findMode(1024, 768, 16), 2);
    EXPECT_EQ(m_wrapper.m_Modes[m_wrapper.findMode(1024, 768, 16)].format, D3DFMT_R5G6B5);
    EXPECT_EQ(m_wrapper.findMode(1024, 768, 24), -1);
    EXPECT_EQ(m_wrapper.modeNumber(1024, 768, 16), 2);
    EXPECT_EQ(m_wrapper.modeNumber(800, 600, 32), 1);
    EXPECT_EQ(m_wrapper.modeNumber(640, 480, 32), -1);
    m_wrapper.m_iCurrentMode = 2;
    EXPECT_TRUE(m_wrapper.isCurrentMode(1024, 768, 16));
    EXPECT_FALSE(m_wrapper.isCurrentMode(1024, 768, 32));
}

TEST_F(D3DWrapperTest, DeviceCreationLogsItsBlockAndModeChangesResetIntoTableEntries) {
    ASSERT_TRUE(create());
    testing::internal::CaptureStderr();
    ASSERT_EQ(m_wrapper.initDirect3DDevice(kWindow, 0, FALSE, 1, D3DMULTISAMPLE_NONE, TRUE), 0);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(
        log.find("D3DWrapper::initDirect3DDevice:\n  resolution: 1024x768 @ 60 Hz\n  format: x8r8g8b8\n  "
                 "backbuffers count: 1\n  multisampletype: 0 samples\n  depth format: D32\n  vertex "
                 "processing: hardware\n  lockable backbuffer\n"),
        std::string::npos)
        << log;
    EXPECT_NE(log.find("D3DWrapper::viewport = L/T: 0/0  W/H: 1024/768  ZN/ZF: 0.000/1.000"),
              std::string::npos);
    EXPECT_NE(log.find("D3DCAPS2_CANRENDERWINDOWED: YES\n"), std::string::npos);
    EXPECT_EQ(m_wrapper.m_PresentParams.SwapEffect, D3DSWAPEFFECT_COPY);

    const int current = m_wrapper.m_iCurrentMode;
    // Valid indices run from 0 to m_nModes - 1. The values just outside both ends are refused and
    // the current mode stays as it was.
    EXPECT_EQ(m_wrapper.ChangeCurrentMode(-1), E_INVALIDARG);
    EXPECT_EQ(m_wrapper.ChangeCurrentMode(m_wrapper.m_nModes), E_INVALIDARG);
    EXPECT_EQ(m_wrapper.m_iCurrentMode, current);

    int small = m_wrapper.findMode(800, 600, 16);
    testing::internal::CaptureStderr();
    EXPECT_EQ(m_wrapper.ChangeCurrentMode(small), 0);
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(m_wrapper.m_iCurrentMode, small);
    EXPECT_EQ(m_wrapper.m_DisplayMode.Width, 800u);
    EXPECT_EQ(m_wrapper.viewport.Width, 800u);
    EXPECT_NE(log.find("D3DWrapper::ChangeCurrentMode:\n  resolution: 800x600 @ 60 Hz\n  format: r5g6b5\n"),
              std::string::npos);

    // In full screen this refusal goes back to the caller without a second try. The index has
    // moved to the requested entry all the same, so the return value is what tells failure from
    // success.
    m_adapter->resetFailures = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(m_wrapper.ChangeCurrentMode(current), D3DERR_NOTAVAILABLE);
    log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Reset failed: D3DERR_NOTAVAILABLE\n"), std::string::npos);
    EXPECT_EQ(m_wrapper.m_iCurrentMode, current);
}

// The target entry is R5G6B5 and the desktop X8R8G8B8. In a window, a refused reset is tried again
// with the desktop's format while the requested size is kept.
TEST_F(D3DWrapperTest, WindowedResetFallsBackToTheDesktopFormat) {
    ASSERT_TRUE(create());
    testing::internal::CaptureStderr();
    ASSERT_EQ(m_wrapper.initDirect3DDevice(kWindow, 0, TRUE, 1, D3DMULTISAMPLE_NONE, FALSE), 0);
    int target = m_wrapper.findMode(800, 600, 16);
    m_adapter->resetFailures = 1;
    EXPECT_EQ(m_wrapper.ChangeCurrentMode(target), 0);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Windowe mode, trying to change backbuffer format\n"), std::string::npos);
    EXPECT_NE(log.find("  depth format: other\n"), std::string::npos);
    EXPECT_EQ(m_wrapper.m_PresentParams.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(m_wrapper.m_PresentParams.BackBufferWidth, 800u);
    EXPECT_EQ(m_wrapper.m_iCurrentMode, target);

    // Two failures use up the first try and the retry, so the error comes back to the caller.
    m_adapter->resetFailures = 2;
    testing::internal::CaptureStderr();
    EXPECT_EQ(m_wrapper.ChangeCurrentMode(target), D3DERR_NOTAVAILABLE);
    log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Reset failed, exiting.......\n"), std::string::npos);
}

namespace {

std::string g_shutdownMarker;

// Leaves a file as proof of the call, because it runs in the child process of the exit test, whose
// memory the parent cannot see.
void writeShutdownMarker() {
    if (FILE* file = std::fopen(g_shutdownMarker.c_str(), "w")) {
        std::fputs("config saved", file);
        std::fclose(file);
    }
}

} // namespace

TEST_F(D3DWrapperTest, RefusedFullScreenResetRunsTheShutdownBeforeEndingWithMinusOne) {
    ASSERT_TRUE(create());
    testing::internal::CaptureStderr();
    ASSERT_EQ(m_wrapper.initDirect3DDevice(kWindow, 0, FALSE, 1, D3DMULTISAMPLE_NONE, TRUE), 0);
    testing::internal::GetCapturedStderr();
    // The texture lies in the default pool, and Direct3D 8 refuses a reset while such a resource
    // is alive. Holding it makes the mode change below fail without resetFailures.
    IDirect3DTexture8* held = m_wrapper.createTexture(64, 64, 1, D3DFMT_UNKNOWN);
    ASSERT_NE(held, nullptr);
    g_shutdownMarker = testing::TempDir() + "vr_d3dwrapper_shutdown_" + std::to_string(getpid());
    std::remove(g_shutdownMarker.c_str());
    setOrderlyShutdown(writeShutdownMarker);
    // An exit status keeps its low eight bits, so -1 arrives as 255.
    EXPECT_EXIT(m_wrapper.ChangeCurrentMode(0), testing::ExitedWithCode(255), "Exiting...");
    // The child ended, not this process, so the callback and the held texture still exist here and
    // have to be undone.
    setOrderlyShutdown(nullptr);
    FILE* marker = std::fopen(g_shutdownMarker.c_str(), "r");
    EXPECT_NE(marker, nullptr);
    if (marker) {
        std::fclose(marker);
    }
    std::remove(g_shutdownMarker.c_str());
    held->Release();
}

TEST_F(D3DWrapperTest, FactoriesAndFormatChecks) {
    ASSERT_TRUE(create());
    EXPECT_EQ(m_wrapper.createVertexBuffer(4, 0, D3DFVF_XYZ, D3DPOOL_MANAGED), nullptr);
    testing::internal::CaptureStderr();
    ASSERT_EQ(m_wrapper.initDirect3DDevice(kWindow, 0, FALSE, 1, D3DMULTISAMPLE_NONE, TRUE), 0);
    testing::internal::GetCapturedStderr();
    IDirect3DVertexBuffer8* buffer =
        m_wrapper.createVertexBuffer(4, 0, D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPOOL_MANAGED);
    ASSERT_NE(buffer, nullptr);
    D3DVERTEXBUFFER_DESC desc{};
    buffer->GetDesc(&desc);
    // The caller gives a vertex count and the size follows from the vertex format: 12 bytes of
    // position and 4 of colour make 16, so four vertices take 64.
    EXPECT_EQ(desc.Size, 4u * 16u);
    buffer->Release();
    // At 12 bytes a vertex this is 0x300000000 bytes, which cut to 32 bits would be 0. The request
    // has to fail instead of giving an empty buffer.
    EXPECT_EQ(m_wrapper.createVertexBuffer(0x40000000, 0, D3DFVF_XYZ, D3DPOOL_MANAGED), nullptr);
    IDirect3DTexture8* texture = m_wrapper.createTexture(32, 32, 1, D3DFMT_UNKNOWN);
    ASSERT_NE(texture, nullptr);
    D3DSURFACE_DESC level{};
    texture->GetLevelDesc(0, &level);
    EXPECT_EQ(level.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(level.Pool, D3DPOOL_DEFAULT);
    texture->Release();
    EXPECT_TRUE(m_wrapper.checkTextureFormat(D3DFMT_DXT1));
    EXPECT_EQ(m_wrapper.chooseTextureFormat(D3DFMT_X8R8G8B8), D3DFMT_A8R8G8B8);
    EXPECT_EQ(m_wrapper.chooseDepthFormatFor(D3DFMT_X8R8G8B8), D3DFMT_D32);
}

TEST(D3DWrapperQuirks, CardFlagsFromVendorAndDevice) {
    struct Case {
        DWORD vendor, device;
        BOOL old3dfx, kyro;
    };
    // The rows sit on both sides of the limits: devices 3 and 5 of vendor 0x121A set the first
    // flag and 6 does not. FALSE rows follow TRUE ones, so a flag left over from the card before
    // would show.
    for (const Case& c :
         {Case{0x121A, 3, TRUE, FALSE}, Case{0x121A, 5, TRUE, FALSE}, Case{0x121A, 6, FALSE, FALSE},
          Case{0x104A, 16, FALSE, TRUE}, Case{0x104A, 17, FALSE, FALSE}, Case{0x10DE, 1, FALSE, FALSE}}) {
        d3d8AdapterSettings().vendorId = c.vendor;
        d3d8AdapterSettings().deviceId = c.device;
        IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
        D3DWrapper::checkAdapterQuirks(d3d);
        d3d->Release();
        EXPECT_EQ(g_bOld3dfxCard, c.old3dfx) << c.vendor << " " << c.device;
        EXPECT_EQ(g_bKyroCard, c.kyro) << c.vendor << " " << c.device;
        EXPECT_EQ(g_dwAdapterVendorId, c.vendor);
    }
    d3d8AdapterSettings() = D3D8AdapterSettings{};
}

TEST(D3DUtil, LerpColorTable) {
    struct Case {
        D3DCOLOR a, b;
        float t;
        D3DCOLOR expected;
    };
    // t is the weight of the first colour: 1 returns a and 0 returns b. Channels, alpha included,
    // are cut down and not rounded: 255 * 0.5 = 127.5 gives 0x7F and 255 * 0.25 = 63.75 gives
    // 0x3F.
    for (const Case& c :
         {Case{0xFF0000FF, 0x00000000, 0.5f, 0x7F00007F}, Case{0x12345678, 0x12345678, 0.3f, 0x12345678},
          Case{0xFF102030, 0x00405060, 1.0f, 0xFF102030}, Case{0xFF102030, 0x00405060, 0.0f, 0x00405060},
          Case{0xFFFFFFFF, 0x00000000, 0.25f, 0x3F3F3F3F}}) {
        EXPECT_EQ(lerpColor(c.a, c.b, c.t), c.expected) << std::hex << c.a << " " << c.b << " " << c.t;
    }
}

TEST(D3DUtil, ColorValueLightAndFormatNames) {
    D3DCOLORVALUE value{};
    argbToColorValue(value, 0x80FF0033);
    EXPECT_FLOAT_EQ(value.a, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(value.r, 1.0f);
    EXPECT_FLOAT_EQ(value.g, 0.0f);
    EXPECT_FLOAT_EQ(value.b, 0.2f);
    // The structure starts uninitialised, so the zero ambient colour checked below has to be
    // written by initDirectionalLight().
    D3DLIGHT8 light;
    initDirectionalLight(light);
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_FLOAT_EQ(light.Direction.z, -1.0f);
    EXPECT_FLOAT_EQ(light.Range, D3DLIGHT_RANGE_MAX);
    EXPECT_FLOAT_EQ(light.Attenuation1, 1.0f);
    EXPECT_FLOAT_EQ(light.Ambient.r, 0.0f);
    EXPECT_STREQ(d3dFormatName(D3DFMT_D24S8), "D24S8");
    EXPECT_STREQ(d3dFormatName(D3DFMT_DXT5), "DXT5");
    EXPECT_STREQ(d3dFormatName(static_cast<D3DFORMAT>(12345)), "???");
    EXPECT_EQ(g_matIdentity._11, 1.0f);
    EXPECT_EQ(g_matIdentity._12, 0.0f);
    EXPECT_EQ(g_D3DWrapper.m_matView._44, 1.0f);
}
