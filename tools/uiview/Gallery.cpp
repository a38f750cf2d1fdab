#include "tools/uiview/Gallery.h"

#include "engine/ArchiveFile.h"
#include "engine/EngineGlobals.h"
#include "ui/UI.h"

#include <cstring>

namespace {

CArchiveFile g_GalleryArchive;

// The tiled picture: 768 x 512 in 256 x 256 pieces, each piece its own colour with a dark border, so
// that the seams between the tiles show where the pieces meet.
constexpr int kBigWidth = 768;
constexpr int kBigHeight = 512;

uint16_t to565(D3DCOLOR color) {
    return static_cast<uint16_t>(((color >> 8) & 0xF800) | ((color >> 5) & 0x07E0) | ((color >> 3) & 0x001F));
}

D3DCOLOR bigTexel(int x, int y) {
    static const D3DCOLOR pieces[] = {0xFFC05030, 0xFF30A050, 0xFF3060C0, 0xFFC0A030, 0xFF9040B0, 0xFF40B0B0};
    if (x % 256 < 8 || y % 256 < 8) {
        return 0xFF202020;
    }
    const D3DCOLOR base = pieces[(y / 256) * 3 + x / 256];
    return ((x / 32 + y / 32) % 2) ? base : (base & 0xFEFEFEFE) >> 1 | 0xFF000000;
}

void putLE32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// A DXT1 DDS file whose 4 x 4 blocks each take the colour of their top-left texel.
std::vector<uint8_t> encodeBlockDds(int width, int height, D3DCOLOR (*texel)(int, int)) {
    std::vector<uint8_t> out;
    const uint32_t blocks = static_cast<uint32_t>((width / 4) * (height / 4));
    const uint32_t header[] = {
        0x20534444, 124, 0x81007, static_cast<uint32_t>(height), static_cast<uint32_t>(width), blocks * 8};
    for (uint32_t word : header) {
        putLE32(out, word);
    }
    for (int i = 0; i < 13; ++i) {
        putLE32(out, 0); // depth, mip count, reserved
    }
    putLE32(out, 32);
    putLE32(out, 4);
    out.insert(out.end(), {'D', 'X', 'T', '1'});
    for (int i = 0; i < 10; ++i) {
        putLE32(out, 0); // bit count, masks, caps, reserved
    }
    for (int by = 0; by < height / 4; ++by) {
        for (int bx = 0; bx < width / 4; ++bx) {
            const uint16_t color = to565(texel(bx * 4, by * 4));
            out.insert(out.end(),
                       {static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 8),
                        static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 8), 0, 0, 0, 0});
        }
    }
    return out;
}

D3DCOLOR panelTexel(int x, int y) {
    if (x < 3 || y < 3 || x > 124 || y > 124) {
        return 0xFFE0D090;
    }
    return 0xFF304030 + static_cast<D3DCOLOR>((y / 8) << 8);
}

D3DCOLOR insetTexel(int x, int y) {
    return ((x / 16 + y / 16) % 2) ? 0xFF8090C0 : 0xFF405080;
}

D3DCOLOR badgeTexel(int x, int y) {
    const int dx = x - 16;
    const int dy = y - 16;
    return dx * dx + dy * dy < 200 ? 0xFFF0C040 : 0x00000000;
}

// Eight by eight texels of distinct colours: magnified, point filtering keeps hard steps, smooth
// filtering blends them.
D3DCOLOR smallTexel(int x, int y) {
    return 0xFF000000 | static_cast<D3DCOLOR>((x * 36) << 16 | (y * 36) << 8 | ((x + y) % 2) * 200);
}

} // namespace

IDirect3DTexture8* Gallery::picture(IDirect3DDevice8* device, UINT width, UINT height,
                                    D3DCOLOR (*texel)(int, int)) {
    IDirect3DTexture8* texture = nullptr;
    if (FAILED(device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture))) {
        return nullptr;
    }
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, 0);
    for (UINT y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<D3DCOLOR*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
        for (UINT x = 0; x < width; ++x) {
            row[x] = texel(static_cast<int>(x), static_cast<int>(y));
        }
    }
    texture->UnlockRect(0);
    m_Pictures.push_back(texture);
    return texture;
}

CinWnd* Gallery::window(CUI& ui, CinWnd* parent, const char* name, float x, float y, float width,
                        float height, float depth) {
    auto* created = new CinWnd(name, x, y, width, height, parent, nullptr);
    created->SetDevice(m_pDevice);
    created->SetDepth(depth);
    created->SetStateTexCoords(FRect{0, 0, 1, 1}, 0);
    if (parent) {
        parent->AddChild(created);
    } else {
        ui.AddWindow(created);
    }
    return created;
}

bool Gallery::build(CUI& ui, IDirect3DDevice8* device, const std::string& archivePath) {
    m_pDevice = device;
    const std::vector<uint8_t> big = encodeBlockDds(kBigWidth, kBigHeight, bigTexel);
    CArchiveFile writer;
    if (!writer.Create(archivePath.c_str(), 0) ||
        writer.Append("Textures\\gallery_big.dds", big.data(), static_cast<uint32_t>(big.size())) < 0 ||
        !writer.Finish() || g_GalleryArchive.Open(archivePath.c_str()) != 1) {
        return false;
    }
    g_pGameArchive = &g_GalleryArchive;

    // A textured panel with nested children.
    CinWnd* panel = window(ui, nullptr, "panel", 20, 20, 256, 200, 0.9f);
    panel->SetStateTexture(picture(device, 128, 128, panelTexel), 0);
    CinWnd* inset = window(ui, panel, "inset", 16, 40, 128, 96, 0.8f);
    inset->SetStateTexture(picture(device, 64, 64, insetTexel), 0);
    CinWnd* badge = window(ui, inset, "badge", 80, 48, 32, 32, 0.7f);
    badge->SetStateTexture(picture(device, 32, 32, badgeTexel), 0);
    window(ui, panel, "plain", 160, 40, 80, 40, 0.8f)->SetColor(0xFFB04040);

    // Fades in and out on Space, a 250 ms fade.
    m_pFading = window(ui, nullptr, "fading", 300, 20, 200, 120, 0.9f);
    m_pFading->SetStateTexture(picture(device, 64, 64, insetTexel), 0);

    // The same small picture magnified 16 times: point filtering, then smooth.
    IDirect3DTexture8* small = picture(device, 8, 8, smallTexel);
    window(ui, nullptr, "point", 540, 20, 112, 112, 0.9f)->SetStateTexture(small, 0);
    CinWnd* smooth = window(ui, nullptr, "smooth", 664, 20, 112, 112, 0.9f);
    smooth->SetStateTexture(small, 0);
    smooth->SetSmooth(true);

    // 600 pixels of a 768 x 512 picture: in 256-pixel tiles on a device limited to 256.
    CinWnd* wide = window(ui, nullptr, "wide", 100, 260, 600, 300, 0.9f);
    wide->SetTextureSize(kBigWidth, kBigHeight, 0);
    wide->SetPixelTexCoords(FRect{0, 0, 600, 300}, 0);
    wide->SetStateTexCoords(FRect{0, 0, 600.0f / kBigWidth, 300.0f / kBigHeight}, 0);
    wide->LoadStateTexture("gallery_big.dds", 0);
    return true;
}

void Gallery::toggleFade() {
    if (m_pFading) {
        m_pFading->Show(!m_pFading->IsVisible(), true, CinWnd::kNow);
    }
}

void Gallery::release() {
    for (IDirect3DTexture8* texture : m_Pictures) {
        texture->Release();
    }
    m_Pictures.clear();
    g_pGameArchive = nullptr;
    g_GalleryArchive.Close();
}
