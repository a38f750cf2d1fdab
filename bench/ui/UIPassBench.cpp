// The UI manager's per-frame pass (CUI::DoUI) over a HUD of 300 windows (a tree four levels deep, 12
// textures of 256 x 256, 20 windows fading, smooth and point filtering mixed) against a plain loop on
// the same device that applies the same state block once and draws the same 300 quads with the same
// textures and texture factors in the same order. On the GL back end offscreen (each frame finished
// by a read-back) and on the null back end with its log off (the toolkit's own CPU cost).

#include "bench/BenchBackend.h"
#include "bench/BenchDevice.h"
#include "engine/D3DUtil.h"
#include "engine/D3DWrapper.h"
#include "engine/MainWindow.h"
#include "engine/ViewState.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx8.h"
#include "platform/sys/SysClock.h"
#include "platform/win/WinTestInput.h"
#include "ui/UI.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWindows = 300;
constexpr int kTextures = 12;
constexpr int kFading = 20;
constexpr int kRounds = 5;

// One quad of the reference loop, as the pass drew it.
struct Quad {
    UIVertex vertices[4];
    IDirect3DTexture8* texture;
    D3DCOLOR factor;
};

struct Hud {
    std::vector<IDirect3DTexture8*> textures;
    std::vector<CinWnd*> windows;
};

IDirect3DTexture8* makeTexture(IDirect3DDevice8* device, int seed) {
    IDirect3DTexture8* texture = nullptr;
    device->CreateTexture(256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, 0);
    for (int y = 0; y < 256; ++y) {
        auto* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
        for (int x = 0; x < 256; ++x) {
            row[x] = 0xC0000000 | static_cast<DWORD>((x + seed * 20) << 16 | y << 8 | seed * 20);
        }
    }
    texture->UnlockRect(0);
    return texture;
}

// Four levels: 6 roots with 4 children each, 3 grandchildren each, then great-grandchildren until
// there are 300 windows; depths nearer with each level.
Hud buildHud(CUI& ui, IDirect3DDevice8* device) {
    Hud hud;
    for (int i = 0; i < kTextures; ++i) {
        hud.textures.push_back(makeTexture(device, i));
    }
    const auto make = [&](CinWnd* parent, float x, float y, float size, float depth) {
        const int n = static_cast<int>(hud.windows.size());
        auto* window = new CinWnd("hud", x, y, size, size, parent, nullptr);
        window->SetDevice(device);
        window->SetDepth(depth - 0.0001f * static_cast<float>(n % 7));
        window->SetStateTexture(hud.textures[static_cast<size_t>(n % kTextures)], 0);
        window->SetStateTexCoords(FRect{0, 0, 1, 1}, 0);
        window->SetSmooth(n % 2 == 0);
        if (parent) {
            parent->AddChild(window);
        } else {
            ui.AddWindow(window);
        }
        hud.windows.push_back(window);
        return window;
    };
    std::vector<CinWnd*> level;
    for (int i = 0; i < 6; ++i) {
        level.push_back(make(nullptr, 20.0f + 120.0f * static_cast<float>(i), 20.0f, 110.0f, 0.9f));
    }
    const int fanOut[] = {4, 3, 9};
    for (int depth = 0; depth < 3; ++depth) {
        std::vector<CinWnd*> next;
        for (CinWnd* parent : level) {
            for (int c = 0; c < fanOut[depth] && static_cast<int>(hud.windows.size()) < kWindows; ++c) {
                const float size = 48.0f - 12.0f * static_cast<float>(depth);
                next.push_back(make(parent, 4.0f + 6.0f * static_cast<float>(c),
                                    8.0f + 5.0f * static_cast<float>(c), size,
                                    0.8f - 0.2f * static_cast<float>(depth)));
            }
        }
        level = next;
    }
    const DWORD now = timeGetTime();
    for (int i = 0; i < kFading; ++i) {
        CinWnd* window = hud.windows[static_cast<size_t>(i * 13 + 7)];
        window->Show(false, false, CinWnd::kNow);
        window->Show(true, true, now - 100);
    }
    return hud;
}

// The quads in the order the pass draws them, with each window's texture and texture factor.
std::vector<Quad> recordQuads(CUI& ui) {
    ui.BuildDrawList();
    std::vector<Quad> quads;
    const WindowList& list = ui.GetDrawList();
    for (int i = 0; i < list.Count(); ++i) {
        CinWnd* window = list[i];
        Quad quad{};
        std::copy(window->GetVertices(), window->GetVertices() + 4, quad.vertices);
        FRect coords;
        window->GetStateTexCoords(coords, 0);
        setQuadTexCoords(quad.vertices, coords);
        quad.texture = window->GetStateTexture(0);
        quad.factor = window->IsFading() ? 0x66FFFFFF : 0xFFFFFFFF;
        quads.push_back(quad);
    }
    return quads;
}

void referenceFrame(IDirect3DDevice8* device, DWORD block, const std::vector<Quad>& quads) {
    device->ApplyStateBlock(block);
    device->SetVertexShader(kUIVertexFvf);
    for (const Quad& quad : quads) {
        device->SetRenderState(D3DRS_TEXTUREFACTOR, quad.factor);
        device->SetTexture(0, quad.texture);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.vertices, sizeof(UIVertex));
    }
}

template <typename Frame> double secondsPerFrame(IDirect3DDevice8* device, int frames, Frame frame) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        beginBenchFrame(device);
        frame();
        endBenchFrame(device);
    }
    return std::chrono::duration<double>(Clock::now() - start).count() / frames;
}

struct Result {
    double pass = 0.0;
    double reference = 0.0;
};

Result measure(const char* backendName, int frames) {
    IDirect3DDevice8* device = openBenchDevice("uipassbench", backendName);
    if (!device) {
        return Result{};
    }
    Result result{1e9, 1e9};
    {
        // The fading windows stay halfway through their fade: the clock stands still.
        ManualClock clock;
        CUI ui(device, nullptr);
        g_pUI = &ui;
        Hud hud = buildHud(ui, device);
        const std::vector<Quad> quads = recordQuads(ui);
        const DWORD block = ui.GetUIStateBlock();
        for (int round = 0; round < kRounds; ++round) {
            result.pass = std::min(result.pass, secondsPerFrame(device, frames, [&] { ui.DoUI(); }));
            result.reference =
                std::min(result.reference,
                         secondsPerFrame(device, frames, [&] { referenceFrame(device, block, quads); }));
        }
        std::printf("%-5s UI pass %8.1f us, plain quads %8.1f us (%d windows)\n", backendName,
                    result.pass * 1e6, result.reference * 1e6, static_cast<int>(quads.size()));
        g_pUI = nullptr;
        for (IDirect3DTexture8* texture : hud.textures) {
            texture->Release();
        }
    }
    closeBenchDevice();
    return result;
}

} // namespace

int main() {
    useGLBenchBackend();
    const Result gl = measure("gl", 30);
    useNullBenchBackend();
    const Result null = measure("null", 600);
    winShutdown();
    if (gl.pass <= 0.0 || null.pass <= 0.0) {
        return 1;
    }
    std::printf("RATIO ui_pass_gl_vs_quads %.2f target <= 1.3\n", gl.pass / gl.reference);
    std::printf("RATIO ui_pass_null_vs_quads %.2f target <= 2.5\n", null.pass / null.reference);
    return 0;
}
