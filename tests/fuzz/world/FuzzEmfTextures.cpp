// Arbitrary bytes as what the terrain's texture cache reads from its archives, on the null back end.
// The first byte chooses the reader: 0 a map texture entry (size detection and the texture load),
// 1 a water background (procedural water over it), 2 the liquids "config" entry. Every outcome must be
// a clean result code.

#include "emf_tools/EMFRenderMap.h"
#include "emf_tools/EMFSettings.h"
#include "engine/ArchiveFile.h"
#include "platform/d3d8/d3d8.h"
#include "tests/platform/d3d8/TestPresentParams.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace {

constexpr int kTextures = 4;

// A render map with four textures and a liquids archive of four plasma entries, never opened.
CEMFRenderMap& fuzzMap() {
    static CEMFRenderMap* map = [] {
        auto* shell = new CEMFRenderMap;
        shell->m_Header.nTextures = kTextures;
        for (int t = 0; t < kTextures; ++t) {
            shell->m_Textures.push_back(shell->CreateTexture());
        }
        const std::string path = (std::filesystem::temp_directory_path() / "fuzz_emf_textures.gl").string();
        CArchiveFile writer;
        const uint8_t byte = 0;
        if (writer.Create(path.c_str(), 0)) {
            for (const char* name : {"config", "plasma0", "plasma1", "plasma2", "plasma3"}) {
                writer.Append(name, &byte, 1);
            }
            writer.Finish();
        }
        shell->m_LiquidsArchive.Open(path.c_str());
        return shell;
    }();
    return *map;
}

void loadMapTexture(const uint8_t* data, size_t size) {
    int width = 0;
    int height = 0;
    emfDetectTextureSize(data, size, width, height);
    CEMFRenderTexture texture;
    texture.LoadFromMemory(data, size, nullptr);
    texture.Release(nullptr);
}

void loadWater(const uint8_t* data, size_t size) {
    EMFLiquidRecord record{0.01f, 0.01f, 1.0f, 30.0f, 4.0f, 150.0f, 0.4f, 0, 0};
    CEMFRenderTexture texture;
    texture.MakeWater(record, sharedNullDevice());
    if (texture.LoadFromMemory(data, size, nullptr) == 0) {
        texture.UpdateWater();
    }
    texture.Release(nullptr);
}

void readLiquidsConfig(const uint8_t* data, size_t size) {
    CEMFRenderMap& map = fuzzMap();
    map.ReadLiquidsConfig(data, size);
    map.OnClose(); // frees the water objects for the next input
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_pEMFDevice = sharedNullDevice();
    g_iEMFWaterSize = 16;
    if (size == 0) {
        return 0;
    }
    switch (data[0] % 3) {
    case 0:
        loadMapTexture(data + 1, size - 1);
        break;
    case 1:
        loadWater(data + 1, size - 1);
        break;
    default:
        readLiquidsConfig(data + 1, size - 1);
        break;
    }
    return 0;
}
