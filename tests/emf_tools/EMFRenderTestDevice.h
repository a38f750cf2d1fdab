#pragma once
// A device on the null back end that the terrain library draws and loads with, restoring the adapter
// settings and the library's settings afterwards, and a generated map opened as a render map.

#include "emf_tools/EMFErrors.h"
#include "emf_tools/EMFRenderMap.h"
#include "emf_tools/EMFRenderSegment.h"
#include "emf_tools/EMFSettings.h"
#include "engine/Frustum.h"
#include "platform/d3d8/D3D8NullBackend.h"
#include "platform/d3d8/d3d8.h"
#include "tests/emf_tools/EMFTestMaps.h"
#include "tests/platform/d3d8/TestPresentParams.h"
#include "tools/emfwriter/EMFSegmentBuilder.h"

#include <gtest/gtest.h>

#include <string>

class EMFDeviceTest : public testing::Test {
protected:
    void SetUp() override { CreateDevice(); }
    void TearDown() override {
        ReleaseDevice();
        d3d8AdapterSettings() = m_SavedAdapter;
        g_iEMFTextureDetail = 1;
        g_iEMFMaxTextureWidth = 2048;
        g_iEMFMaxTextureHeight = 2048;
        g_iEMFWaterSize = 128;
        g_dEMFWaterInterval = 0.1;
    }

    // A new device with the adapter settings as they are now; the library draws with it.
    void CreateDevice() {
        ReleaseDevice();
        m_pD3D = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(m_pD3D, nullptr);
        D3DPRESENT_PARAMETERS pp = testPresentParams();
        ASSERT_EQ(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, pp.hDeviceWindow,
                                       D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &m_pDevice),
                  D3D_OK);
        // The tests read what the library drew from the null back end's log.
        if (auto* null = dynamic_cast<D3D8NullBackend*>(&m_pDevice->backend())) {
            null->setLogging(true);
        }
        g_pEMFDevice = m_pDevice;
    }

    void ReleaseDevice() {
        g_pEMFDevice = nullptr;
        if (m_pDevice) {
            EXPECT_EQ(m_pDevice->Release(), 0u) << "a resource was left alive";
            m_pDevice = nullptr;
        }
        if (m_pD3D) {
            m_pD3D->Release();
            m_pD3D = nullptr;
        }
    }

    D3D8AdapterSettings m_SavedAdapter = d3d8AdapterSettings();
    IDirect3D8* m_pD3D = nullptr;
    IDirect3DDevice8* m_pDevice = nullptr;
};

// Textures of the maps built from hand-placed segments.
enum BuiltTexture : int16_t {
    kGreen = 0, // 0xFF30C060
    kGrey = 1,  // 0xFF808080
    kGlass = 2, // 0x80FF2020
    kWater = 3, // water over a 128 x 128 picture
    kWhite = 4, // 0xFFFFFFFF
    kBuiltTextures = 5
};

// A map of columns x rows segments of 50 units: the built segments at their indices, the others empty.
inline EMFMapFiles builtMapFiles(int columns, int rows, const std::vector<EMFSegmentBuilder>& built) {
    EMFMapFiles files;
    files.textureNames = {"test\\green", "test\\grey", "test\\glass", "test\\water", "test\\white"};
    files.header.fExtentX = static_cast<float>(columns * 50);
    files.header.fExtentY = 512.0f;
    files.header.fExtentZ = static_cast<float>(rows * 50);
    files.header.nColumns = columns;
    files.header.nRows = rows;
    files.header.nSegments = static_cast<uint32_t>(columns * rows);
    files.header.nSegmentSize = 50;
    files.header.nTextures = kBuiltTextures;
    for (int n = 0; n < columns * rows; ++n) {
        EMFSegmentBuilder empty(n, columns);
        files.segments.push_back(emfEncodeSegment(empty.Build()));
    }
    for (const EMFSegmentBuilder& segment : built) {
        EMFSegmentSource source = segment.Build();
        files.segments[source.header.nIndex] = emfEncodeSegment(source);
    }
    const uint32_t colours[] = {0xFF30C060, 0xFF808080, 0x80FF2020};
    for (int t = 0; t < 3; ++t) {
        files.textures.emplace_back(files.textureNames[t], emfEncodeTga(4, 4, colours[t]));
    }
    files.textures.emplace_back(files.textureNames[kWater], emfEncodeTga(128, 128, 0xFF2050A0));
    files.textures.emplace_back(files.textureNames[kWhite], emfEncodeTga(4, 4, 0xFFFFFFFF));
    files.liquids.push_back(EMFLiquidRecord{0.01f, 0.02f, 1.0f, 30.0f, 4.0f, 150.0f, 0.4f, kWater, 0});
    files.plasmaImages.push_back(emfEncodeTga(16, 16, 0xFF7F7F7F));
    return files;
}

// A map of 2 x 2 segments of flat ground at the height: the first 100 x 100 units.
inline EMFMapFiles flatMapFiles(float height) {
    std::vector<EMFSegmentBuilder> built;
    for (int n = 0; n < 4; ++n) {
        EMFSegmentBuilder floor(n, 2);
        const float x = static_cast<float>(n % 2) * 50.0f;
        const float z = static_cast<float>(n / 2) * 50.0f;
        floor.Floor(x, z, x + 50.0f, z + 50.0f, height);
        built.push_back(floor);
    }
    return builtMapFiles(2, 2, built);
}

// A camera high above (x, z) looking straight down: everything of a small map is in view.
inline CFrustum frustumAbove(float x, float z) {
    D3DXMATRIX view, projection, combined;
    const D3DXVECTOR3 eye{x, 2000.0f, z};
    const D3DXVECTOR3 at{x, 0.0f, z};
    const D3DXVECTOR3 up{0.0f, 0.0f, 1.0f};
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 1.2f, 1.0f, 1.0f, 5000.0f);
    D3DXMatrixMultiply(&combined, &view, &projection);
    CFrustum frustum;
    frustum.Update(combined);
    return frustum;
}

// A render state (stage false) or a texture-stage state of a state-block table: set and read back.
inline void setDeviceState(IDirect3DDevice8* device, bool stage, DWORD stageIndex, DWORD state, DWORD value) {
    if (stage) {
        device->SetTextureStageState(stageIndex, static_cast<D3DTEXTURESTAGESTATETYPE>(state), value);
    } else {
        device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), value);
    }
}

inline DWORD readDeviceState(IDirect3DDevice8* device, bool stage, DWORD stageIndex, DWORD state) {
    DWORD value = 0;
    if (stage) {
        device->GetTextureStageState(stageIndex, static_cast<D3DTEXTURESTAGESTATETYPE>(state), &value);
    } else {
        device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(state), &value);
    }
    return value;
}

// A render map whose sort buffer lock can be made to fail.
class TestRenderMap : public CEMFRenderMap {
public:
    bool failSortLock = false;

protected:
    HRESULT LockSortBuffer(UINT bytes, BYTE** data) override {
        return failSortLock ? D3DERR_INVALIDCALL : CEMFRenderMap::LockSortBuffer(bytes, data);
    }
};

// The generated map (four textures, the fourth water over plasma image 0) opened as a render map.
class EMFRenderMapTest : public EMFDeviceTest {
protected:
    void TearDown() override {
        m_Map.Close();
        EMFDeviceTest::TearDown();
    }

    // Writes the files (m_Files, filled with the generated map when empty) and opens them.
    int Open() {
        if (m_Files.segments.empty()) {
            m_Files = emfGenerateMap(2, 2, 2);
        }
        EXPECT_TRUE(emfWriteMap(m_Base, m_Files));
        testing::internal::CaptureStderr();
        int code = m_Map.Open(m_Base.c_str());
        m_Log = testing::internal::GetCapturedStderr();
        return code;
    }

    // A built map (builtMapFiles) written and opened.
    int OpenBuilt(int columns, int rows, const std::vector<EMFSegmentBuilder>& built) {
        m_Files = builtMapFiles(columns, rows, built);
        return Open();
    }

    // Runs the call with the debugger output captured into m_Log.
    template <typename Call> auto Logged(Call call) {
        testing::internal::CaptureStderr();
        auto result = call();
        m_Log = testing::internal::GetCapturedStderr();
        return result;
    }

    // Opens the built map with every segment loaded and every texture in memory.
    void OpenAll(int columns, int rows, const std::vector<EMFSegmentBuilder>& built) {
        ASSERT_EQ(OpenBuilt(columns, rows, built), EMF_OK) << m_Log;
        for (int n = 0; n < columns * rows; ++n) {
            ASSERT_NE(Logged([&] { return m_Map.LoadSegment(n); }), nullptr) << m_Log;
        }
        Logged([&] { return m_Map.LoadAllCachedTextures(); });
    }

    CEMFRenderSegment* Segment(int index) {
        return static_cast<CEMFRenderSegment*>(m_Map.m_SegmentTable[index]);
    }

    D3D8NullBackend& Backend() { return static_cast<D3D8NullBackend&>(m_pDevice->backend()); }
    D3D8Handle TextureHandle(IDirect3DTexture8* texture) { return texture ? texture->backendTexture() : 0; }
    D3D8Handle MapTexture(int index) { return TextureHandle(m_Map.RenderTexture(index)->m_pTexture); }

    MapScratchDir m_Dir;
    std::string m_Base = m_Dir.file("kgb.gm");
    EMFMapFiles m_Files;
    TestRenderMap m_Map;
    std::string m_Log;
};
