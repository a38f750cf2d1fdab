// The log-in branch of renderFrame (input step, default state block, tiled background, user-interface
// pass, cooperative-level test, Present) against a minimal loop of device calls drawing the same
// textured quad on the same device: first on the null back end (the frame's own CPU cost), then on
// the GL back end over SDL's offscreen driver. Every frame ends with a one-pixel read-back so that the
// software rasteriser has finished it.

#include "bench/BenchBackend.h"
#include "bench/BenchDevice.h"
#include "engine/ArchiveFile.h"
#include "engine/D3DUtil.h"
#include "engine/D3DWrapper.h"
#include "engine/EngineGlobals.h"
#include "engine/Frame.h"
#include "engine/MainWindow.h"
#include "engine/ViewState.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/D3DXTexture.h"
#include "platform/win/WinTestInput.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Many short rounds taken in turn: on a busy machine the best of each side meets the same quiet moments.
constexpr int kFrames = 50;
constexpr int kRounds = 9;
constexpr UINT kTextureSide = 256;

struct QuadVertex {
    float x, y, z, rhw;
    DWORD color;
    float u, v;
};

std::vector<uint8_t> makeTga(UINT side) {
    std::vector<uint8_t> tga(18, 0);
    tga[2] = 2;
    tga[12] = static_cast<uint8_t>(side);
    tga[13] = static_cast<uint8_t>(side >> 8);
    tga[14] = static_cast<uint8_t>(side);
    tga[15] = static_cast<uint8_t>(side >> 8);
    tga[16] = 32;
    for (UINT i = 0; i < side * side; ++i) {
        tga.insert(tga.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 0x80, 0xFF});
    }
    return tga;
}

// The same picture by hand: clear, the quad with the texture, Present.
void referenceFrame(IDirect3DDevice8* device, IDirect3DTexture8* texture, const QuadVertex (&quad)[4]) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    device->SetTexture(0, texture);
    device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(QuadVertex));
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
}

template <typename Frame> double secondsPerFrame(IDirect3DDevice8* device, Frame frame) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kFrames; ++i) {
        frame();
        waitForFrame(device);
    }
    return std::chrono::duration<double>(Clock::now() - start).count() / kFrames;
}

struct Result {
    double frame = 0.0;
    double reference = 0.0;
};

// Best of kRounds for each, taken in turns so that both see the same machine.
Result measure(const char* backendName) {
    IDirect3DDevice8* device = openBenchDevice("loginbench", backendName);
    if (!device) {
        return Result{};
    }
    Result result{1e9, 1e9};
    const std::vector<uint8_t> tga = makeTga(kTextureSide);
    IDirect3DTexture8* texture = nullptr;
    D3DXCreateTextureFromFileInMemory(device, tga.data(), static_cast<UINT>(tga.size()), &texture);
    DWORD width = 0;
    DWORD height = 0;
    currentModeSize(&width, &height);
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    const QuadVertex quad[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                {w, 0, 0.5f, 1, 0xFFFFFFFF, 4, 0},
                                {0, h, 0.5f, 1, 0xFFFFFFFF, 0, 4},
                                {w, h, 0.5f, 1, 0xFFFFFFFF, 4, 4}};

    renderFrame();
    for (int round = 0; round < kRounds; ++round) {
        result.frame = std::min(result.frame, secondsPerFrame(device, renderFrame));
        result.reference = std::min(result.reference,
                                    secondsPerFrame(device, [&] { referenceFrame(device, texture, quad); }));
    }
    if (!g_pLoginBackTexture) {
        std::fprintf(stderr, "%s: the log-in background was not loaded\n", backendName);
    }
    std::printf("%-5s log-in frame %8.1f us, hand-drawn quad %8.1f us (%dx%d)\n", backendName,
                result.frame * 1e6, result.reference * 1e6, static_cast<int>(width),
                static_cast<int>(height));

    texture->Release();
    g_pLoginBackTexture->Release();
    g_pLoginBackTexture = nullptr;
    closeBenchDevice();
    return result;
}

} // namespace

int main() {
    const fs::path dir = fs::temp_directory_path() / ("vr_login_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "archive.dat").string();
    CArchiveFile archive;
    {
        CArchiveFile writer;
        const std::vector<uint8_t> tga = makeTga(kTextureSide);
        if (!writer.Create(path.c_str(), 0) ||
            writer.Append("util_textures\\login_back", tga.data(), static_cast<uint32_t>(tga.size())) < 0 ||
            !writer.Finish() || archive.Open(path.c_str()) != 1) {
            std::fprintf(stderr, "cannot write the archive\n");
            return 1;
        }
    }
    g_pGameArchive = &archive;
    g_iUIState = 1;
    useNullBenchBackend();
    const Result null = measure("null");
    useGLBenchBackend();
    const Result gl = measure("gl");

    g_pGameArchive = nullptr;
    archive.Close();
    fs::remove_all(dir);
    winShutdown();
    if (null.frame <= 0.0 || gl.frame <= 0.0) {
        return 1;
    }
    std::printf("RATIO login_frame_null_vs_quad %.2f target <= 1.5\n", null.frame / null.reference);
    std::printf("RATIO login_frame_gl_vs_quad %.2f target <= 1.3\n", gl.frame / gl.reference);
    return 0;
}
