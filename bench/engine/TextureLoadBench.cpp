// Texture loading from the game archive (entry inflate, TGA decode, texture creation on the null back
// end) against inflating the same entries alone, the best of 5 rounds of each taken in turn. Ratio =
// inflate time / load time: the share of the load that the inflate takes; the rest is the manager's
// and D3DX's own work.

#include "engine/ArchiveFile.h"
#include "engine/EngineGlobals.h"
#include "engine/TextureManager.h"
#include "platform/d3d8/d3d8.h"
#include "tests/platform/d3d8/TestPresentParams.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kTextures = 48;
constexpr int kSide = 256;
constexpr int kRounds = 5;

std::vector<uint8_t> makeTga(std::mt19937& random) {
    std::vector<uint8_t> out(18, 0);
    out[2] = 2;
    out[12] = kSide & 0xFF;
    out[13] = kSide >> 8;
    out[14] = kSide & 0xFF;
    out[15] = kSide >> 8;
    out[16] = 32;
    // Smooth gradients with some noise: compresses about as well as painted textures.
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            out.push_back(static_cast<uint8_t>(x + (random() & 7)));
            out.push_back(static_cast<uint8_t>(y));
            out.push_back(static_cast<uint8_t>(x ^ y));
            out.push_back(255);
        }
    }
    return out;
}

template <class F> double roundSeconds(F&& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

// The best round of each, the rounds taken in turn so that both meet the same load of the machine.
template <class A, class B> void bestSeconds(A&& first, B&& second, double& firstBest, double& secondBest) {
    firstBest = 1e9;
    secondBest = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        firstBest = std::min(firstBest, roundSeconds(first));
        secondBest = std::min(secondBest, roundSeconds(second));
    }
}

} // namespace

int main() {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vr_bench_textures_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "archive.dat").string();
    std::mt19937 random(7);
    {
        CArchiveFile writer;
        writer.Create(path.c_str(), 0);
        for (int i = 0; i < kTextures; ++i) {
            const std::vector<uint8_t> tga = makeTga(random);
            const std::string name = "Textures\\t" + std::to_string(i) + ".tga";
            writer.Append(name.c_str(), tga.data(), static_cast<uint32_t>(tga.size()));
        }
        writer.Finish();
    }
    CArchiveFile archive;
    archive.Open(path.c_str());
    g_pGameArchive = &archive;

    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp = testPresentParams();
    IDirect3DDevice8* device = nullptr;
    if (!d3d || d3d->CreateDevice(0, D3DDEVTYPE_HAL, pp.hDeviceWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                  &pp, &device) != D3D_OK) {
        std::printf("no device\n");
        return 1;
    }

    int loaded = 0;
    double loadTime = 0.0;
    double inflateTime = 0.0;
    bestSeconds(
        [&] {
            TextureManager manager;
            loaded = 0;
            for (int i = 0; i < kTextures; ++i) {
                const std::string name = "t" + std::to_string(i) + ".tga";
                IDirect3DTexture8* texture = manager.getTexture(name.c_str(), device, -1, 1, D3DFMT_UNKNOWN);
                loaded += texture != nullptr;
                manager.releaseTexture(texture);
            }
            manager.releaseAll();
        },
        [&] {
            for (int i = 0; i < kTextures; ++i) {
                const std::string name = "Textures\\t" + std::to_string(i) + ".tga";
                delete[] archive.LoadByName(name.c_str());
            }
        },
        loadTime, inflateTime);
    g_pGameArchive = nullptr;
    device->Release();
    d3d->Release();
    std::filesystem::remove_all(dir);
    std::printf("%d textures of %d x %d: load %.2f ms, inflate alone %.2f ms\n", loaded, kSide, kSide,
                loadTime * 1e3, inflateTime * 1e3);
    std::printf("RATIO texture_load_vs_inflate %.2f target >= 0.5\n", inflateTime / loadTime);
    return loaded == kTextures ? 0 : 1;
}
