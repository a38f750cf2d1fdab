// The map display's drawing: a walk across the demo relief that enters a new map cell every frame, each
// frame forcing the world map (256 x 128) and the tactic map (256 x 256, 300 creatures about the walk)
// into their managed A4R4G4B4 textures on the null back end (lock, fill by the pitch, unlock and
// upload), against a plain loop of the same formulas into two arrays in the same run. Both sides'
// texels are compared first (the same draws of the 15-bit generator). Best of the rounds, the two sides
// taken in turn; the ratio is the plain loop's time over ours.

#include "bench/BenchBackend.h"
#include "bench/BenchDevice.h"
#include "engine/ArchiveFile.h"
#include "engine/EngineGlobals.h"
#include "logic/MobClient.h"
#include "logic/PlayerClient.h"
#include "net/PlayerLogic.h"
#include "platform/sys/CrtRand.h"
#include "platform/win/WinTestInput.h"
#include "screens/ComputerModule.h"
#include "screens/WorldMapHud.h"
#include "tests/net/PlayerLogicScene.h"
#include "tools/emfwriter/EMFWorldMap.h"
#include "ui/SlideWindow.h"
#include "ui/UI.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kCreatures = 300;
constexpr int kFrames = 160;
constexpr int kRounds = 5;
// A step a frame longer than a map cell (5.005 units) each way.
constexpr float kStep = 5.1f;
constexpr float kImageSize = 2048.0f;

// The walk's place in a frame: diagonally across the 800 units of the demo map and back.
D3DXVECTOR3 walkAt(int frame) {
    const float along = static_cast<float>(frame % kFrames) * kStep;
    const float t = along < 800.0f ? along : 1600.0f - along;
    return D3DXVECTOR3(t, 40.0f, 800.0f - t);
}

// The plain loop: the same formulas written out into arrays, as a reference of the work.
struct PlainMaps {
    std::vector<uint16_t> world = std::vector<uint16_t>(256 * 128);
    std::vector<uint16_t> tactic = std::vector<uint16_t>(256 * 256);
};

void plainMarker(uint16_t* texels, int rows, int u, int w) {
    for (int row = std::max(w - 2, 0); row <= std::min(w + 3, rows - 1); ++row) {
        for (int column = std::max(u - 2, 0); column <= std::min(u + 3, 255); ++column) {
            const bool hole = column >= u && column <= u + 1 && row >= w && row <= w + 1;
            texels[row * 256 + column] = hole ? 0 : 0xF000;
        }
    }
}

// The image's middle and the marker for a map of half sizes hw, hh at zoom 1.
void plainPlace(float c, float d, float hw, float hh, float* x, float* y, int* u, int* w) {
    *x = std::min(std::max(c, hw), kImageSize - hw);
    *y = std::min(std::max(d, hh), kImageSize - hh);
    *u = *x == c ? static_cast<int>(hw) : static_cast<int>(std::trunc(c - *x + hw));
    *w = *y == d ? static_cast<int>(hh) : static_cast<int>(std::trunc(d - *y + hh));
}

void plainWorld(const uint8_t* image, float c, float d, uint16_t* texels) {
    float x = 0.0f;
    float y = 0.0f;
    int u = 0;
    int w = 0;
    plainPlace(c, d, 128.0f, 64.0f, &x, &y, &u, &w);
    for (int row = 0; row < 128; ++row) {
        const float p = static_cast<float>(row) + y - 64.0f;
        const auto base = static_cast<float>((2048 - static_cast<int>(p)) * 2048);
        for (int column = 0; column < 256; ++column) {
            const float index = base + (static_cast<float>(column) + x - 128.0f);
            int v = 0;
            if (index > -1.0f && index < 4192255.0f) {
                const auto i = static_cast<size_t>(static_cast<int>(index));
                v = std::min(static_cast<int>(0.25f * static_cast<float>(image[i] + image[i + 1] +
                                                                         image[i + 2048] + image[i + 2049])),
                             255);
            } else {
                v = crtRand() % 255;
            }
            texels[row * 256 + column] = static_cast<uint16_t>(((255 - v) & 0xF0) << 8);
        }
    }
    plainMarker(texels, 128, u, w);
}

void plainTactic(const uint8_t* image, float c, float d, const std::vector<Model*>& creatures,
                 uint16_t* texels) {
    float x = 0.0f;
    float y = 0.0f;
    int u = 0;
    int w = 0;
    plainPlace(c, d, 128.0f, 128.0f, &x, &y, &u, &w);
    for (int row = 0; row < 256; ++row) {
        const float p = static_cast<float>(row) + y - 128.0f;
        for (int column = 0; column < 256; ++column) {
            const float n = static_cast<float>(column) + x - 128.0f;
            int value = 0;
            if (n >= 0.0f && n < 2048.0f && p >= 1.0f && p < 2048.0f) {
                value =
                    255 -
                    image[static_cast<size_t>(2048 - static_cast<int>(p)) * 2048 + static_cast<size_t>(n)];
            } else {
                value = crtRand() % 255;
            }
            texels[row * 256 + column] = static_cast<uint16_t>((value & 0xF0) << 8);
        }
    }
    plainMarker(texels, 256, u, w);
    for (const Model* creature : creatures) {
        const float r = std::trunc(creature->m_vPos.z * kWorldMapScale - y + 128.0f);
        const float q = std::trunc(creature->m_vPos.x * kWorldMapScale - x + 128.0f);
        const float g = r * 256.0f + q;
        if (g < 0.0f || g >= 65536.0f) {
            continue;
        }
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= dy; ++dx) {
                const int t = static_cast<int>(g) + 256 * dy + dx;
                if (t >= 0 && t < 65536) {
                    texels[t] = dx == -2 || dx == dy || dy == 2 ? 0 : 0xF000;
                }
            }
        }
    }
}

void plainFrame(const uint8_t* image, const std::vector<Model*>& creatures, int frame, PlainMaps& maps) {
    const D3DXVECTOR3 at = walkAt(frame);
    plainWorld(image, at.x * kWorldMapScale, at.z * kWorldMapScale, maps.world.data());
    plainTactic(image, at.x * kWorldMapScale, at.z * kWorldMapScale, creatures, maps.tactic.data());
}

void hudFrame(int frame) {
    g_pPlayer->m_vPos = walkAt(frame);
    g_WorldMapHud.drawWorldMap(0.0f, 0.0f, true);
    g_WorldMapHud.drawTacticMap(0.0f, 0.0f, true);
}

// The texture's texels equal the array's.
bool sameTexels(IDirect3DTexture8* texture, const std::vector<uint16_t>& texels, int rows) {
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) {
        return false;
    }
    bool same = true;
    for (int row = 0; row < rows && same; ++row) {
        same = std::memcmp(static_cast<uint8_t*>(locked.pBits) + row * locked.Pitch, &texels[row * 256],
                           512) == 0;
    }
    texture->UnlockRect(0);
    return same;
}

template <typename Draw> double secondsPerFrame(Draw draw) {
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < kFrames; ++frame) {
        draw(frame);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kFrames;
}

// The computer panel alone (a slide window), which the map display's windows join.
CComputerModule* makeComputer(CUI& ui, IDirect3DDevice8* device) {
    auto* panel = new CSlideWindow("ComputerPanel", 500, 390, 300, 210, nullptr, nullptr);
    panel->SetDevice(device);
    panel->SetDepth(0.8f);
    ui.AddWindow(panel);
    auto* computer = new CComputerModule;
    ui.SetModule(UIModuleKind::Computer, computer);
    std::vector<CinWnd*> table(CComputerModule::kSlots, nullptr);
    table[CComputerModule::kPanel] = panel;
    computer->Bind(table.data());
    return computer;
}

std::vector<Model*> makeCreatures(PlayerLogic& logic) {
    std::vector<Model*> creatures;
    crtSrand(11);
    for (int i = 0; i < kCreatures; ++i) {
        auto* creature = new MobClient(&logic);
        creature->m_iId = 100 + i;
        creature->SetType(17);
        creature->m_vPos = D3DXVECTOR3(static_cast<float>(crtRand() % 1000) - 100.0f, 40.0f,
                                       static_cast<float>(crtRand() % 1000) - 100.0f);
        logic.JoinModels(*creature);
        creatures.push_back(creature);
    }
    return creatures;
}

struct Result {
    double ours = 1e9;
    double plain = 1e9;
    bool same = false;
};

Result measure(IDirect3DDevice8* device) {
    Result result;
    PlayerLogicScene scene("world_map_bench");
    scene.Enter();
    scene.game.writeArchive("tiles.dat", emfWorldMapTiles(16, 16));
    CArchiveFile tiles;
    tiles.Open(scene.game.path("tiles.dat").c_str());
    g_pGameArchive = &tiles;
    {
        PlayerLogic logic;
        g_pPlayerLogic = &logic;
        g_pPlayer = logic.Player();
        const std::vector<Model*> creatures = makeCreatures(logic);
        CUI ui(device, nullptr);
        g_pUI = &ui;
        ui.m_iState = kStateGame;
        g_WorldMapHud.Create(makeComputer(ui, device), nullptr);
        g_WorldMapHud.ShowWorldMap(true, false);
        g_WorldMapHud.SetTacticMapOn(true);
        const uint8_t* image = g_WorldMapHud.GetImage();
        PlainMaps maps;
        // Both sides draw the same frame with the same draws of the generator first.
        crtSrand(5);
        hudFrame(37);
        crtSrand(5);
        plainFrame(image, creatures, 37, maps);
        result.same = sameTexels(g_WorldMapHud.GetWorldMapTexture(), maps.world, 128) &&
                      sameTexels(g_WorldMapHud.GetTacticMapTexture(), maps.tactic, 256);
        for (int round = 0; round < kRounds; ++round) {
            result.ours = std::min(result.ours, secondsPerFrame(hudFrame));
            result.plain = std::min(
                result.plain, secondsPerFrame([&](int frame) { plainFrame(image, creatures, frame, maps); }));
        }
        releaseWorldMapHud();
        g_pUI = nullptr;
        g_pPlayer = nullptr;
        g_pPlayerLogic = nullptr;
    }
    g_pGameArchive = nullptr;
    scene.Leave();
    return result;
}

} // namespace

int main() {
    useNullBenchBackend();
    IDirect3DDevice8* device = openBenchDevice("worldmapbench", "null");
    if (device == nullptr) {
        return 1;
    }
    g_pD3DDevice = device;
    const Result result = measure(device);
    g_pD3DDevice = nullptr;
    closeBenchDevice();
    winShutdown();
    if (!result.same) {
        std::printf("the display's texels differ from the plain loop's\n");
        return 1;
    }
    std::printf("null: %d creatures, both maps a frame: ours %8.3f ms, plain loop %8.3f ms\n", kCreatures,
                result.ours * 1e3, result.plain * 1e3);
    std::printf("RATIO world_map_vs_plain_fill %.2f target >= 0.5\n", result.plain / result.ours);
    return 0;
}
