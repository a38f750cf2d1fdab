// The chat text box at its fullest: 510 x 550 pixels, 500 lines of mixed styles and lengths, every
// frame laid out again (as after a new line or a scroll; an unchanged box keeps its tiles) with the
// visible lines' glyphs written into the tiles. Against the same frame without any glyph: the same
// tiles locked, cleared, unlocked and drawn.
// On the GL back end offscreen, each frame finished by a read-back.

#include "bench/BenchBackend.h"
#include "bench/BenchDevice.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx8.h"
#include "platform/sys/CrtRand.h"
#include "platform/win/WinTestInput.h"
#include "ui/TextBoxScrollBar.h"
#include "ui/UI.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLines = 500;
constexpr int kRounds = 5;
constexpr int kFrames = 30;

const char* const kWords[] = {"the",    "wolf",    "attacks", "you",    "for",     "12",
                              "damage", "Velkari", "shouts:", "anyone", "selling", "armour",
                              "near",   "the",     "kiosk?",  "party",  "joined",  "ok"};

void fillChat(CTextBoxScrollBar& box) {
    for (int style = 0; style < 14; ++style) {
        TextBoxStyle entry{};
        box.GetStyle(style, &entry);
        entry.color = 0xFF000000 | static_cast<D3DCOLOR>(0x3F3F3F + style * 0x0B1D07);
        box.SetStyle(style, &entry);
    }
    crtSrand(7);
    for (int i = 0; i < kLines; ++i) {
        std::string text;
        const int words = 1 + crtRand() % 24;
        for (int w = 0; w < words; ++w) {
            text += kWords[crtRand() % static_cast<int>(std::size(kWords))];
            text += ' ';
        }
        box.AddText("Name: ", crtRand() % 14, 0);
        box.AddText((text + "\n").c_str(), crtRand() % 14, 0);
    }
}

// The tiles that hold text, locked, cleared and unlocked as a layout does it, without a glyph.
void refillTiles(const TextTileGrid& tiles) {
    for (int row = 0; row < TextTileGrid::kRows; ++row) {
        for (int column = 0; column < TextTileGrid::kColumns; ++column) {
            IDirect3DTexture8* tile = tiles.Texture(column, row);
            D3DLOCKED_RECT locked{};
            if (!tile || !tiles.HasText(column, row) ||
                FAILED(tile->LockRect(0, &locked, nullptr, D3DLOCK_NOSYSLOCK))) {
                continue;
            }
            for (int y = 0; y < TextTileGrid::kTileSize; ++y) {
                std::memset(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, 0,
                            TextTileGrid::kTileSize * 2);
            }
            tile->UnlockRect(0);
        }
    }
}

template <typename Frame> double secondsPerFrame(IDirect3DDevice8* device, Frame frame) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kFrames; ++i) {
        beginBenchFrame(device);
        frame();
        endBenchFrame(device);
    }
    return std::chrono::duration<double>(Clock::now() - start).count() / kFrames;
}

} // namespace

int main() {
    useGLBenchBackend();
    IDirect3DDevice8* device = openBenchDevice("chattextbench", "gl");
    if (!device) {
        return 1;
    }
    double text = 1e9;
    double refill = 1e9;
    {
        CUI ui(device, nullptr);
        g_pUI = &ui;
        const FRect rect{10, 30, 520, 580};
        auto* box = new CTextBoxScrollBar("TextArea", &rect, device, nullptr, nullptr);
        box->SetDepth(0.5f);
        ui.AddWindow(box);
        fillChat(*box);
        for (int round = 0; round < kRounds; ++round) {
            box->SetInteractive(true);
            text = std::min(text, secondsPerFrame(device, [&] {
                                box->Layout();
                                ui.DoUI();
                            }));
            box->SetInteractive(false);
            refill = std::min(refill, secondsPerFrame(device, [&] {
                                  refillTiles(box->GetTiles());
                                  ui.DoUI();
                              }));
        }
        std::printf("chat text %8.1f us, tile refill %8.1f us (%d lines, %d x %d)\n", text * 1e6,
                    refill * 1e6, kLines, 510, 550);
        g_pUI = nullptr;
    }
    closeBenchDevice();
    winShutdown();
    std::printf("RATIO chat_text_vs_tile_refill %.2f target <= 2.0\n", text / refill);
    return 0;
}
