/*
 * Builds small layered PSD files in memory, loads them into a PsdImage, switches layers on by name
 * and compares single texels of the Direct3D textures they are flattened into. Loading comes
 * first, then enabling, then rendering: an image that was never loaded refuses to render, and
 * loaded layers start switched off. Damaged input and a missing archive entry are tried as well,
 * to fix what a failed load leaves behind. The last tests need no device and pin lookup results:
 * format names, colour mode names and the image chosen for a race.
 */
#include "engine/PsdImage.h"
#include "EngineTestDevice.h"
#include "tools/images/PsdWriter.h"

namespace {

// The base fixture supplies the device; this one adds a way to fill a texture with a known value
// and to read one texel back, so a test can tell painted pixels from untouched ones.
class PsdImageTest : public EngineDeviceTest {
protected:
    // Returns a single-level texture that the caller must release. For R5G6B5 the low 16 bits of
    // fill are stored as they are, so the caller passes an already packed value.
    IDirect3DTexture8* makeTexture(int width, int height, D3DFORMAT format, uint32_t fill) {
        IDirect3DTexture8* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &texture), D3D_OK);
        D3DLOCKED_RECT locked{};
        texture->LockRect(0, &locked, nullptr, 0);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Pitch counts bytes and may exceed width times pixel size, so the row is found on
                // a byte pointer before the cast to pixels.
                auto* row = static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch;
                if (format == D3DFMT_R5G6B5) {
                    reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(fill);
                } else {
                    reinterpret_cast<uint32_t*>(row)[x] = fill;
                }
            }
        }
        texture->UnlockRect(0);
        return texture;
    }
    // The surface's own format decides how wide a read is. A 16-bit texel comes back as its raw
    // packed value, not expanded to eight bits a channel.
    static uint32_t texel(IDirect3DTexture8* texture, int x, int y) {
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(0, &desc);
        D3DLOCKED_RECT locked{};
        texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
        const auto* row = static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch;
        const uint32_t value = desc.Format == D3DFMT_R5G6B5 ? reinterpret_cast<const uint16_t*>(row)[x]
                                                            : reinterpret_cast<const uint32_t*>(row)[x];
        texture->UnlockRect(0);
        return value;
    }
};

// Each entry gives top, left, bottom, right, name, alpha and colour; a trailing true stores the
// rows with PackBits. The names mix upper and lower case to exercise matching, and the alphas 255,
// 128 and 0 cover opaque, half and invisible layers.
std::vector<PsdTestLayer> slotLayers() {
    return {
        {1, 0, 5, 4, "base", 255, 10, 20, 30},       {1, 0, 3, 2, "slot1_a", 255, 200, 0, 0, true},
        {1, 2, 3, 4, "Slot1_b", 128, 0, 200, 0},     {3, 0, 5, 4, "slot1_c", 0, 255, 255, 255, true},
        {2, 1, 4, 3, "slot2_x", 255, 128, 128, 128},
    };
}

} // namespace

TEST_F(PsdImageTest, LoadsLayersAndSelectsThemByPrefix) {
    for (bool negative : {false, true}) {
        PsdImage image;
        std::vector<uint8_t> file = makePsd(4, 4, slotLayers(), negative);
        ASSERT_EQ(image.LoadFromMemory(file.data(), file.size()), 1);
        EXPECT_EQ(image.layerCount(), 5) << "a negative count loads its absolute value";
        EXPECT_EQ(image.width(), 4);
        EXPECT_EQ(image.height(), 4);
        // GetLayer counts from 1, so 2 is the second entry, and its name is held in capitals
        // whatever the file's case. That layer is 2 x 2, which makes alpha[3] its last pixel.
        EXPECT_EQ(image.GetLayer(2)->name, "SLOT1_A");
        EXPECT_EQ(image.GetLayer(2)->alpha[3], 255);
        EXPECT_EQ(image.GetLayer(2)->red[0], 200) << "PackBits rows";
        EXPECT_EQ(image.CountLayers("slot1"), 3);
        EXPECT_EQ(image.CountLayers("SLOT1"), 3);
        EXPECT_EQ(image.CountLayers("nothing"), 0);
        // The index counts from 0 among the layers matching the prefix, unlike GetLayer: slot1_a
        // is 0, Slot1_b is 1 and slot1_c is 2, which is layer 4 of the file.
        image.EnableLayer("slot1", 2, true);
        EXPECT_TRUE(image.GetLayer(4)->enabled);
        for (int n : {1, 2, 3, 5}) {
            EXPECT_FALSE(image.GetLayer(n)->enabled) << n;
        }
        EXPECT_EQ(image.FindLayerByEnable("slot1", true), image.GetLayer(4));
        image.EnableAllLayers(false);
        image.FindAndEnableLayer("slot2", true);
        EXPECT_TRUE(image.GetLayer(5)->enabled);
    }
}

TEST_F(PsdImageTest, FlattensEnabledLayersWithCoverageAndTint) {
    PsdImage image;
    std::vector<uint8_t> file = makePsd(4, 4, slotLayers());
    ASSERT_EQ(image.LoadFromMemory(file.data(), file.size()), 1);
    // Grey 0x64 matches none of the expected results, so a pixel the base failed to cover would
    // show.
    IDirect3DTexture8* texture = makeTexture(4, 4, D3DFMT_X8R8G8B8, 0xFF646464);
    image.EnableLayer("base", 0, true);
    image.EnableLayer("slot1", 0, true);
    image.EnableLayer("slot1", 1, true);
    image.EnableLayer("slot1", 2, true);
    EXPECT_EQ(image.RenderLayers(nullptr, texture), 1);
    // Layers paint one row above their place in the file; the base covers rows 0 to 3.
    EXPECT_EQ(texel(texture, 0, 0), 0x00C80000u) << "opaque slot1_a over the base";
    // Alpha 128 weighs the layer by 128/255 and the base by 127/255, rounded down: green is (200 *
    // 128 + 20 * 127) / 255 = 110, or 0x6E, while red falls from 10 to 4 and blue from 30 to 14.
    // The top byte of a painted texel is written as 0.
    EXPECT_EQ(texel(texture, 3, 1), 0x00046E0Eu) << "half of slot1_b over the base";
    EXPECT_EQ(texel(texture, 1, 3), 0x000A141Eu) << "transparent slot1_c leaves the base";
    texture->Release();

    // Tints: 64 maps 128 to 77, 200 maps 128 to 171; a tint of 0 turns the channel black.
    image.EnableAllLayers(false);
    // After the one-row shift slot2_x covers rows 1 and 2, columns 1 and 2, so (1, 1) and (2, 2)
    // are painted and (0, 0) is not.
    image.EnableLayer("slot2", 0, true);
    image.SetLayerColor("SLOT2", 0x0040C800);
    IDirect3DTexture8* tinted = makeTexture(4, 4, D3DFMT_A8R8G8B8, 0xFFFFFFFF);
    EXPECT_EQ(image.RenderLayers(nullptr, tinted), 1);
    EXPECT_EQ(texel(tinted, 1, 1), 0x004DAB00u);
    EXPECT_EQ(texel(tinted, 0, 0), 0xFFFFFFFFu) << "no coverage keeps the texture";
    image.ClearLayerColor("slot2");
    // Rendering again over the tinted result works because the layer is opaque and replaces what
    // lies beneath it.
    EXPECT_EQ(image.RenderLayers(nullptr, tinted), 1);
    EXPECT_EQ(texel(tinted, 2, 2), 0x00808080u);
    tinted->Release();

    IDirect3DTexture8* small = makeTexture(4, 4, D3DFMT_R5G6B5, 0xFFFF);
    EXPECT_EQ(image.RenderLayers(nullptr, small), 1);
    // Grey 128 packs to 0x8000 | 0x0400 | 0x0010 = 0x8410.
    EXPECT_EQ(texel(small, 1, 1), static_cast<uint32_t>((0x80 << 8) | (0x80 << 3) | (0x80 >> 3)));
    small->Release();
}

TEST_F(PsdImageTest, PaintingClipsAtEveryEdgeAndHonoursThePitch) {
    // A layer hanging out on all four sides of a 4 x 4 image, painted into a larger texture: only the
    // image's own 4 x 4 pixels change, each row at the lock's pitch.
    PsdImage image;
    std::vector<uint8_t> file = makePsd(4, 4, {{-2, -2, 8, 8, "big", 255, 1, 2, 3}});
    ASSERT_EQ(image.LoadFromMemory(file.data(), file.size()), 1);
    image.EnableAllLayers(true);
    IDirect3DTexture8* texture = makeTexture(8, 8, D3DFMT_X8R8G8B8, 0xFFFFFFFF);
    EXPECT_EQ(image.RenderLayers(nullptr, texture), 1);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The texture's rows are twice as long as the image's. Stepping by the image's width
            // instead of the pitch would put later rows in the wrong place and fail here.
            EXPECT_EQ(texel(texture, x, y), x < 4 && y < 4 ? 0x00010203u : 0xFFFFFFFFu) << x << "," << y;
        }
    }
    texture->Release();

    PsdImage never;
    IDirect3DTexture8* untouched = makeTexture(2, 2, D3DFMT_X8R8G8B8, 7);
    EXPECT_EQ(never.RenderLayers(nullptr, untouched), 0);
    untouched->Release();
}

TEST_F(PsdImageTest, DamagedFilesAreRefused) {
    const std::vector<uint8_t> good = makePsd(4, 4, slotLayers());
    // The cuts run from inside the 26-byte PSD header to a file lacking just its last byte. A
    // refused load must leave no layers behind.
    for (size_t cut : {size_t{10}, size_t{40}, size_t{80}, good.size() - 1}) {
        PsdImage image;
        EXPECT_EQ(image.LoadFromMemory(good.data(), cut), 0) << cut;
        EXPECT_EQ(image.layerCount(), 0);
    }
    PsdImage image;
    // Top 3 lies below bottom 1, which would give the layer a negative height.
    std::vector<uint8_t> inverted = makePsd(4, 4, {{3, 0, 1, 4, "upside", 255, 0, 0, 0}});
    EXPECT_EQ(image.LoadFromMemory(inverted.data(), inverted.size()), 0);
    std::vector<uint8_t> huge = makePsd(4, 4, {{0, 0, 1, 2, "wide", 255, 0, 0, 0}});
    huge[60] = 0x7F; // right edge far beyond any data
    EXPECT_EQ(image.LoadFromMemory(huge.data(), huge.size()), 0);
    useArchive({{"race.psd", good}});
    // The same object refused two files just before, so this also shows that a failed load does
    // not stop a later one.
    EXPECT_EQ(image.LoadFromArchive("race.psd"), 1);
    EXPECT_EQ(image.LoadFromArchive("missing.psd"), 0);
    EXPECT_EQ(image.layerCount(), 5) << "a missing entry leaves the image as it was";
}

TEST(FormatNameTest, NamesAndMisses) {
    EXPECT_STREQ(FormatName(0), "D3DFMT_UNKNOWN");
    EXPECT_STREQ(FormatName(23), "D3DFMT_R5G6B5");
    EXPECT_STREQ(FormatName(102), "D3DFMT_INDEX32");
    // A value without a name yields a readable text rather than a null pointer.
    EXPECT_STREQ(FormatName(0xFFFFFFFF), "(not found)");
    EXPECT_STREQ(FormatName(827611204), "(not found)");
    EXPECT_STREQ(psdColorModeName(3), "RGB");
    EXPECT_STREQ(psdColorModeName(8), "doutone");
    EXPECT_STREQ(psdColorModeName(5), "unknown");
}

// The image a race's skin is painted from, and the one the creation screens count variants in.
TEST(RaceImageTest, TheSkinAndTheCreationScreensTakeTheirRacesImages) {
    // Races 2, 15 and -1 are the cases where the two lookups differ: the skin comes from image B
    // while the creation screens use image A.
    const struct {
        int32_t race;
        const PsdImage* skin;
        const PsdImage* creation;
    } cases[] = {{0, &g_RaceImageA, &g_RaceImageA},  {1, &g_RaceImageB, &g_RaceImageB},
                 {2, &g_RaceImageB, &g_RaceImageA},  {3, &g_RaceImageC, &g_RaceImageC},
                 {15, &g_RaceImageB, &g_RaceImageA}, {-1, &g_RaceImageB, &g_RaceImageA}};
    for (const auto& c : cases) {
        // Addresses are compared, so both functions must return references to the shared global
        // images, not copies.
        EXPECT_EQ(&raceImageFor(c.race), c.skin) << c.race;
        EXPECT_EQ(&creationRaceImageFor(c.race), c.creation) << c.race;
    }
}
