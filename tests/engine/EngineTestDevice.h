#pragma once
// A Direct3D device on the null back end, a game archive built in a scratch directory, and small
// image writers for the texture, image and font tests.

#include "TestFiles.h"
#include "engine/ArchiveFile.h"
#include "engine/EngineGlobals.h"
#include "platform/d3d8/D3D8NullBackend.h"
#include "platform/d3d8/d3d8.h"
#include "tests/platform/d3d8/TestPresentParams.h"
#include "tools/images/DdsWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline void putLE16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// A TGA of the given image type: 32-bit pixels (bytes B, G, R, A) of one colour.
inline std::vector<uint8_t> makeTga(int width, int height, uint32_t argb, uint8_t type = 2,
                                    uint8_t bits = 32) {
    std::vector<uint8_t> out(18, 0);
    out[2] = type;
    out[12] = static_cast<uint8_t>(width);
    out[13] = static_cast<uint8_t>(width >> 8);
    out[14] = static_cast<uint8_t>(height);
    out[15] = static_cast<uint8_t>(height >> 8);
    out[16] = bits;
    for (int i = 0; i < width * height; ++i) {
        for (int b = 0; b < bits / 8; ++b) {
            out.push_back(static_cast<uint8_t>(argb >> (8 * b)));
        }
    }
    return out;
}

// blocks copies of one 8- or 16-byte block.
inline std::vector<uint8_t> repeatBlock(const std::vector<uint8_t>& block, size_t blocks) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < blocks; ++i) {
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

class EngineDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { createDevice(2048); }
    void TearDown() override {
        releaseDevice();
        d3d8AdapterSettings() = m_savedSettings;
        closeArchive();
    }

    void createDevice(DWORD maxTextureSize, D3DFORMAT format = D3DFMT_X8R8G8B8) {
        releaseDevice();
        d3d8AdapterSettings().maxTextureSize = maxTextureSize;
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        D3DPRESENT_PARAMETERS pp = testPresentParams(800, 600, format);
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, pp.hDeviceWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                    &pp, &device),
                  D3D_OK);
        // The tests read what the device drew from the null back end's log.
        if (auto* null = dynamic_cast<D3D8NullBackend*>(&device->backend())) {
            null->setLogging(true);
        }
        g_pD3DDevice = device;
    }

    void releaseDevice() {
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

    // Writes an archive with the entries and makes it the game archive.
    void useArchive(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
        closeArchive();
        const std::string path = scratch.path("archive.dat");
        {
            CArchiveFile writer;
            ASSERT_TRUE(writer.Create(path.c_str(), 0));
            for (const auto& [name, data] : entries) {
                ASSERT_GE(writer.Append(name.c_str(), data.data(), static_cast<uint32_t>(data.size())), 0);
            }
            ASSERT_TRUE(writer.Finish());
        }
        archive = new CArchiveFile;
        ASSERT_EQ(archive->Open(path.c_str()), static_cast<int>(entries.size()));
        g_pGameArchive = archive;
    }

    void closeArchive() {
        g_pGameArchive = nullptr;
        delete archive;
        archive = nullptr;
    }

    ScratchDir scratch{"engine_dev"};
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    CArchiveFile* archive = nullptr;
    D3D8AdapterSettings m_savedSettings = d3d8AdapterSettings();
};

// The texture's reference count, left unchanged.
inline ULONG refCount(IDirect3DTexture8* texture) {
    texture->AddRef();
    return texture->Release();
}
