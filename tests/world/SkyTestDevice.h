#pragma once
// The device wrapper on a null-back-end device (or, for the pixel tests, a GL device on Mesa's software
// rasteriser) and the map's textures archive written by the project's sky writer.

#include "engine/ArchiveFile.h"
#include "engine/D3DUtil.h"
#include "engine/D3DWrapper.h"
#include "engine/EngineGlobals.h"
#include "platform/d3d8/D3D8NullBackend.h"
#include "platform/d3dx/d3dx8.h"
#include "tests/engine/TestFiles.h"
#include "tests/platform/d3d8/TestPresentParams.h"
#include "tests/platform/d3d8gl/D3D8GLTestDevice.h"
#include "tools/skywriter/SkyWriter.h"

#include <SDL2/SDL_error.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using ArchiveEntries = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

class SkyDeviceTest : public ::testing::Test {
protected:
    void TearDown() override {
        closeDevice();
        archive.reset();
        d3d8AdapterSettings() = savedSettings;
        d3d8SetBackendFactory(nullptr);
        g_bOld3dfxCard = FALSE;
    }

    // A full-screen device of the null back end in the display format.
    void openNull(D3DFORMAT displayFormat = D3DFMT_X8R8G8B8) {
        closeDevice();
        D3DPRESENT_PARAMETERS pp = testPresentParams(800, 600, displayFormat);
        open(pp, testWindow());
    }

    // A windowed GL device of width x height on the hidden test window.
    void openGL(UINT width, UINT height) {
        closeDevice();
        ASSERT_NE(glTestWindow(), nullptr) << SDL_GetError();
        useGLBackend();
        D3DPRESENT_PARAMETERS pp = glTestPresentParameters(width, height, D3DFMT_A8R8G8B8);
        open(pp, glTestHandle());
    }

    void open(D3DPRESENT_PARAMETERS& pp, HWND window) {
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        ASSERT_EQ(
            d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
            D3D_OK);
        g_D3DWrapper.m_pD3D = d3d;
        g_D3DWrapper.m_pDevice = device;
        g_pD3DDevice = device;
        // The tests read what the sky drew from the null back end's log.
        if (auto* null = dynamic_cast<D3D8NullBackend*>(&device->backend())) {
            null->setLogging(true);
        }
        device->GetDisplayMode(&g_D3DWrapper.m_DisplayMode);
        device->GetViewport(&g_D3DWrapper.viewport);
        g_D3DWrapper.m_matView = g_matIdentity;
        g_D3DWrapper.m_matProj = g_matIdentity;
    }

    // Draws count only inside a scene, as in the frame.
    void beginScene() {
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        inScene = true;
    }

    void closeDevice() {
        if (inScene) {
            device->EndScene();
            inScene = false;
        }
        g_D3DWrapper.m_pDevice = nullptr;
        g_D3DWrapper.m_pD3D = nullptr;
        g_pD3DDevice = nullptr;
        if (device) {
            EXPECT_EQ(device->Release(), 0u) << "a resource was left alive";
            device = nullptr;
        }
        if (d3d) {
            d3d->Release();
            d3d = nullptr;
        }
    }

    // The map's textures archive with these entries (by default the sky writer's).
    CArchiveFile* writeArchive(const ArchiveEntries& entries = skyArchiveEntries()) {
        archive.reset();
        const std::string path = scratch.path("kgb.gt");
        {
            CArchiveFile writer;
            EXPECT_TRUE(writer.Create(path.c_str(), 0));
            for (const auto& [name, data] : entries) {
                EXPECT_GE(writer.Append(name.c_str(), data.data(), static_cast<uint32_t>(data.size())), 0);
            }
            EXPECT_TRUE(writer.Finish());
        }
        archive = std::make_unique<CArchiveFile>();
        EXPECT_EQ(archive->Open(path.c_str()), static_cast<int>(entries.size()));
        return archive.get();
    }

    // The writer's entries without the named one, or with its bytes replaced.
    static ArchiveEntries entriesWith(const std::string& name, const std::vector<uint8_t>* bytes) {
        ArchiveEntries entries;
        for (auto& entry : skyArchiveEntries()) {
            if (entry.first != name) {
                entries.push_back(std::move(entry));
            } else if (bytes) {
                entries.emplace_back(name, *bytes);
            }
        }
        return entries;
    }

    ScratchDir scratch{"world_sky"};
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    bool inScene = false;
    std::unique_ptr<CArchiveFile> archive;
    D3D8AdapterSettings savedSettings = d3d8AdapterSettings();
};

// Runs f with the debug output captured and returns what it wrote.
template <typename F> std::string capturedLog(F&& f) {
    ::testing::internal::CaptureStderr();
    f();
    return ::testing::internal::GetCapturedStderr();
}
