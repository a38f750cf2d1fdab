// The shops drawn on the GL back end (Mesa, offscreen, an 8 x 8 back buffer): a wall of a shop where the
// camera looks, lit by its vertex colour through the board texture's alpha and culled from behind; and a
// hologram picture whose texels of alpha 0 and 1 fail the alpha test and leave the background (and its
// depth) as it was.

#include "EMFShops/EMFShops.h"
#include "engine/ArchiveFile.h"
#include "engine/D3DWrapper.h"
#include "engine/Frustum.h"
#include "engine/NearShopList.h"
#include "tests/emf_tools/EMFRenderTestDevice.h"
#include "tests/platform/d3d8gl/D3D8GLTestDevice.h"
#include "tools/shopwriter/HoloWriter.h"
#include "tools/shopwriter/ShopWriter.h"
#include "world/TriMesh.h"

#include <cstring>

namespace {

constexpr D3DCOLOR kBackground = 0xFF000000;
constexpr D3DCOLOR kWood = 0xFFB08850;

// A shop at (10, 0, 10) without geometry, its sphere's centre at height y.
ShopSource shopAt(float sphereY) {
    ShopSource shop;
    shop.position[0] = 10.0f;
    shop.position[2] = 10.0f;
    shop.sphereCentre[0] = 10.0f;
    shop.sphereCentre[1] = sphereY;
    shop.sphereCentre[2] = 10.0f;
    shop.sphereRadius = 3.0f;
    return shop;
}

// A wall of 4 x 4 units facing south (-z) at z = 10, from x = 8 to 12 and y = -2 to 2, its corners
// counter-clockwise seen from the front as the shops file holds them; u runs west to east.
ShopSource wallShop() {
    ShopSource shop = shopAt(0.0f);
    ShopMeshSource& m = shop.mesh;
    m.positions = {8, -2, 10, 12, -2, 10, 12, 2, 10, 8, 2, 10};
    m.texCoords = {0, 1, 1, 1, 1, 0, 0, 0};
    m.normals = {0, 0, -1};
    m.colours = {kWood};
    m.faces = {0, 1, 2, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 2, 3, 0, 2, 3, 0, 0, 0, 0, 0, 0};
    return shop;
}

// A shop without geometry whose hologram stands at (10, 5, 10) (its sphere's centre).
ShopSource hologramShop() {
    ShopSource shop = shopAt(5.0f);
    shop.flags = kShopHologramFlag;
    return shop;
}

int structureWithHologram12(const D3DXVECTOR3&, int32_t& hologram) {
    hologram = 12;
    return kShopHologramFound;
}

class ShopsGL : public D3D8GLFixture {
protected:
    void SetUp() override {
        D3D8GLFixture::SetUp();
        g_D3DWrapper.m_pD3D = d3d;
        g_D3DWrapper.m_pDevice = device;
        device->GetDisplayMode(&g_D3DWrapper.m_DisplayMode);
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        // Linear fog far beyond the scene: the shops' fog leaves their colours.
        device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
        device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
        SetFloat(D3DRS_FOGSTART, 1000.0f);
        SetFloat(D3DRS_FOGEND, 2000.0f);
        resetShopHoverCounter();
    }

    void TearDown() override {
        shops.Free();
        archive.Close();
        g_D3DWrapper.m_pD3D = nullptr;
        g_D3DWrapper.m_pDevice = nullptr;
        D3D8GLFixture::TearDown();
    }

    void SetFloat(D3DRENDERSTATETYPE state, float value) {
        DWORD bits;
        std::memcpy(&bits, &value, 4);
        device->SetRenderState(state, bits);
    }

    // The shops file of these shops on a map of one cell, its vertex buffer and state blocks.
    void Load(const std::vector<ShopSource>& sources) {
        const std::string path = dir.file("kgb.shop");
        ASSERT_TRUE(writeShopsFile(path, sources));
        ASSERT_TRUE(shops.LoadFile(path.c_str(), 150.0f, 150.0f));
        ASSERT_TRUE(shops.CreateVertexBuffer(device));
        shops.CollectNear(10.0f, 10.0f, 50.0f, near);
    }

    // The camera at (x, y, z +- 100) looking along the z axis at (x, y, z), orthographic over width x
    // height units. Pixel centres lie at whole screen coordinates, as Direct3D places them: the tests
    // look half a pixel off their quads' middles so that the centres fall inside the edges.
    void View(float x, float y, float z, bool fromSouth, float width, float height) {
        D3DXMATRIX view;
        D3DXMATRIX projection;
        D3DXMATRIX combined;
        const D3DXVECTOR3 eye{x, y, fromSouth ? z - 100.0f : z + 100.0f};
        const D3DXVECTOR3 at{x, y, z};
        const D3DXVECTOR3 up{0.0f, 1.0f, 0.0f};
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixOrthoLH(&projection, width, height, 1.0f, 500.0f);
        device->SetTransform(D3DTS_VIEW, &view);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        D3DXMatrixMultiply(&combined, &view, &projection);
        frustum.Update(combined);
    }

    void Render(IDirect3DTexture8* board, ShopHologramQuery query) {
        clear(kBackground);
        testing::internal::CaptureStderr();
        shops.RenderShops(near, frustum, board, query);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }

    MapScratchDir dir;
    CEMFShops shops;
    CArchiveFile archive;
    NearShopList near;
    CFrustum frustum;
};

TEST_F(ShopsGL, TheWallLiesWhereTheCameraLooksLitThroughTheBoardAlpha) {
    Load({wallShop()});
    // The board: opaque on its western half, transparent on its eastern half; its colours play no part.
    std::vector<D3DCOLOR> board(64);
    for (size_t i = 0; i < board.size(); ++i) {
        board[i] = i % 8 < 4 ? 0xFF00FF00 : 0x0000FF00;
    }
    IDirect3DTexture8* boardTexture = texture(8, 8, board);
    // One unit a pixel, the pixel centres at x = 6.5 + column and y = 3.5 - row: the wall covers
    // columns 2 to 5 of rows 2 to 5, the board's halves two columns each.
    View(10.5f, -0.5f, 10.0f, true, 8.0f, 8.0f);
    Render(boardTexture, nullptr);
    const std::vector<D3DCOLOR> pixels = readBack();
    for (UINT y = 0; y < kSize; ++y) {
        for (UINT x = 0; x < kSize; ++x) {
            const bool wall = y >= 2 && y <= 5 && x >= 2 && x <= 5;
            const D3DCOLOR expected = wall && x <= 3 ? kWood : kBackground;
            EXPECT_TRUE(colorNear(pixels[y * kSize + x] | 0xFF000000, expected, 3)) << x << ", " << y;
        }
    }
    // From behind (the north) the wall is culled.
    View(10.5f, -0.5f, 10.0f, false, 8.0f, 8.0f);
    Render(boardTexture, nullptr);
    for (D3DCOLOR pixel : readBack()) {
        EXPECT_TRUE(colorNear(pixel | 0xFF000000, kBackground, 0));
    }
}

// The wall in the scene's light: light 0's ambient and diffuse colours added (each channel at most
// full) tint its colour. The demo's noon (grey ambient, white diffuse light) leaves the wood as it is;
// its dusk reddens it and its midnight (a dim blue ambient and moonlight) darkens it as it darkens the
// ground; light 0 switched off leaves it as it is. The caller's texture factor comes back.
TEST_F(ShopsGL, TheWallTakesTheSceneLightNoonAsItIsMidnightDark) {
    Load({wallShop()});
    IDirect3DTexture8* opaqueBoard = texture(8, 8, std::vector<D3DCOLOR>(64, 0xFF00FF00));
    View(10.5f, -0.5f, 10.0f, true, 8.0f, 8.0f);
    const auto channel = [](D3DCOLOR colour, int shift) {
        return static_cast<int>((colour >> shift) & 0xFF);
    };
    const auto value = [&](D3DCOLOR colour) {
        return D3DCOLORVALUE{channel(colour, 16) / 255.0f, channel(colour, 8) / 255.0f,
                             channel(colour, 0) / 255.0f, 1.0f};
    };
    const struct {
        const char* hour;
        D3DCOLOR ambient;
        D3DCOLOR diffuse;
        bool enabled;
        D3DCOLOR factor;
    } cases[] = {
        {"noon", 0xFF686868, 0xFFFFFFFF, true, 0xFFFFFFFF},
        {"dusk", 0xFF483028, 0xFFD07050, true, 0xFFFFA078},
        {"midnight", 0xFF141C3A, 0xFF38446C, true, 0xFF4C60A6},
        {"no light", 0xFF141C3A, 0xFF38446C, false, 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hour);
        D3DLIGHT8 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Direction = {0.0f, -1.0f, 0.0f};
        light.Ambient = value(c.ambient);
        light.Diffuse = value(c.diffuse);
        ASSERT_EQ(device->SetLight(0, &light), D3D_OK);
        ASSERT_EQ(device->LightEnable(0, c.enabled), D3D_OK);
        EXPECT_EQ(CEMFShops::SceneLight(device), c.factor) << std::hex << CEMFShops::SceneLight(device);
        device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x80402010);
        Render(opaqueBoard, nullptr);
        D3DCOLOR wall = 0xFF000000;
        for (int shift : {16, 8, 0}) {
            wall |= static_cast<D3DCOLOR>(channel(kWood, shift) * channel(c.factor, shift) / 255) << shift;
        }
        const D3DCOLOR shown = readBack()[3 * kSize + 3] | 0xFF000000;
        EXPECT_TRUE(colorNear(shown, wall, 3)) << std::hex << shown << " " << wall;
        DWORD factor = 0;
        device->GetRenderState(D3DRS_TEXTUREFACTOR, &factor);
        EXPECT_EQ(factor, 0x80402010u);
    }
}

TEST_F(ShopsGL, HologramTexelsOfAlphaZeroAndOneLeaveTheBackground) {
    Load({hologramShop()});
    // The hologram resources, with picture 1 (hologram 12) replaced by columns of alpha 255, 0, 1 and 2.
    const std::string path = dir.file("archive.dat");
    ASSERT_TRUE(writeHoloArchive(path));
    ASSERT_GE(archive.Open(path.c_str()), 0);
    testing::internal::CaptureStderr();
    const bool loaded = shops.LoadHoloObjects(&archive, readHoloMesh2, readHoloMesh1);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(loaded) << log;
    // Two texels a column: a pixel's centre falls between two texels of the same column.
    const D3DCOLOR columns[4] = {0xFFFFFFFF, 0x00FFFFFF, 0x01FFFFFF, 0x02FFFFFF};
    std::vector<D3DCOLOR> picture(64);
    for (size_t i = 0; i < picture.size(); ++i) {
        picture[i] = columns[i % 8 / 2];
    }
    shops.holoPictures[1]->Release();
    shops.holoPictures[1] = createTexelTexture(device, 8, 8, picture);
    ASSERT_NE(shops.holoPictures[1], nullptr);
    // The hover counter at 0: the hologram's quad (2 x 4 units) stands at (10, 5, 11). Two pixels a unit:
    // it covers pixels 2 to 5 of every row, one column of the picture a pixel, each centre between two
    // texels of its column.
    View(10.125f, 4.875f, 11.0f, true, 4.0f, 4.0f);
    Render(nullptr, structureWithHologram12);
    ASSERT_EQ(shops.shops[0].Mark(), kHologramShown);
    std::vector<D3DCOLOR> pixels = readBack();
    // West to east as the camera sees it: which texel column falls on pixel 2 depends on the mesh's
    // orientation; the opaque column lies at one end.
    const bool mirrored = colorNear(pixels[4 * kSize + 5] | 0xFF000000, 0xFFFFFFFF, 3);
    const auto at = [mirrored](int column) { return mirrored ? 5 - column : 2 + column; };
    for (UINT y = 0; y < kSize; ++y) {
        SCOPED_TRACE(y);
        EXPECT_TRUE(colorNear(pixels[y * kSize + at(0)] | 0xFF000000, 0xFFFFFFFF, 3)) << "alpha 255";
        for (int column = 1; column < 4; ++column) {
            EXPECT_TRUE(colorNear(pixels[y * kSize + at(column)] | 0xFF000000, kBackground, 3)) << column;
        }
        EXPECT_TRUE(colorNear(pixels[y * kSize] | 0xFF000000, kBackground, 0));
    }
    // A red quad behind the hologram, drawn with the depth test: only where a texel passed the alpha test
    // (alpha 255 and 2) did the hologram write its depth and hide it.
    device->SetTexture(0, nullptr);
    stage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE,
          D3DTA_CURRENT);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    fullQuad(0xFFFF0000, 0.99f);
    pixels = readBack();
    for (UINT y = 0; y < kSize; ++y) {
        SCOPED_TRACE(y);
        EXPECT_TRUE(colorNear(pixels[y * kSize + at(0)] | 0xFF000000, 0xFFFFFFFF, 3));
        EXPECT_TRUE(colorNear(pixels[y * kSize + at(1)] | 0xFF000000, 0xFFFF0000, 3)) << "alpha 0";
        EXPECT_TRUE(colorNear(pixels[y * kSize + at(2)] | 0xFF000000, 0xFFFF0000, 3)) << "alpha 1";
        EXPECT_TRUE(colorNear(pixels[y * kSize + at(3)] | 0xFF000000, kBackground, 3)) << "alpha 2";
    }
}

} // namespace
