/*
 * Checks how compressed DDS blocks become 32-bit pixels and how large images are cut into 256 x
 * 256 textures. The helpers build blocks whose sixteen pixels share one index, so a single
 * expected value covers a whole decoded image. Decoding goes through LoadFromMemory(),
 * allocateDecompressed() and Decompress(), in that order. The tile tests add a null device and a
 * scratch archive, and follow the same pixels into locked textures, where red and blue have
 * changed places.
 */
#include "engine/DdsImage.h"
#include "EngineTestDevice.h"
#include "engine/DdsTiles.h"
#include "engine/TextureManager.h"

namespace {

// A colour block: two 5:6:5 colours and one index for every pixel.
std::vector<uint8_t> colourBlock(uint16_t c0, uint16_t c1, uint8_t index) {
    // The 2-bit index is repeated for the four pixels of a row: index 2 becomes 10 10 10 10 in
    // binary, 0xAA.
    const uint8_t row = static_cast<uint8_t>(index | (index << 2) | (index << 4) | (index << 6));
    return {static_cast<uint8_t>(c0),
            static_cast<uint8_t>(c0 >> 8),
            static_cast<uint8_t>(c1),
            static_cast<uint8_t>(c1 >> 8),
            row,
            row,
            row,
            row};
}

std::vector<uint8_t> concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// DXT5 alpha: both alphas and one 3-bit index for every pixel.
std::vector<uint8_t> alphaBlock(uint8_t a0, uint8_t a1, uint8_t index) {
    uint64_t bits = 0;
    for (int k = 0; k < 16; ++k) {
        // Sixteen 3-bit indices fill 48 bits with the first pixel lowest, so the sum needs a
        // 64-bit type, and its low six bytes are the ones stored.
        bits |= static_cast<uint64_t>(index) << (3 * k);
    }
    std::vector<uint8_t> out = {a0, a1};
    for (int k = 0; k < 6; ++k) {
        out.push_back(static_cast<uint8_t>(bits >> (8 * k)));
    }
    return out;
}

uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return r | (g << 8) | (b << 16) | (a << 24);
}

// Decodes a one-block 4 x 4 image through DdsImage and returns its 16 pixels.
std::vector<uint32_t> decodeOne(const char* fourCC, const std::vector<uint8_t>& block, uint32_t size = 4) {
    DdsImage image;
    // size has to be a multiple of 4, so that (size / 4) squared blocks cover the image.
    std::vector<uint8_t> file = makeDds(size, size, fourCC, repeatBlock(block, (size / 4) * (size / 4)));
    EXPECT_TRUE(image.LoadFromMemory(file.data(), file.size()));
    image.allocateDecompressed();
    image.Decompress();
    return std::vector<uint32_t>(image.decompressedPixels(), image.decompressedPixels() + size * size);
}

} // namespace

TEST(DdsImageTest, DecodesBlocksToHandComputedPixels) {
    struct Case {
        const char* what;
        const char* format;
        std::vector<uint8_t> block;
        uint32_t pixel;
    };
    // The order of the colours picks the mode: red is the larger number, so red then blue gives
    // four colours and blue then red three. Channels widen by shifting, 31 to 248 and green 63 to
    // 252. Index 2 of four colours has red 2 * 248 / 3 = 165, DXT3 alpha 8 becomes 8 * 17 = 136,
    // and index 2 of eight DXT5 alphas is 6 * 255 / 7 = 218, fractions dropped.
    const uint16_t red = 0xF800, blue = 0x001F;
    const Case cases[] = {
        {"DXT1 four colours, index 2", "DXT1", colourBlock(red, blue, 2), rgba(165, 0, 82, 255)},
        {"DXT1 four colours, index 3", "DXT1", colourBlock(red, blue, 3), rgba(82, 0, 165, 255)},
        {"DXT1 four colours, index 0", "DXT1", colourBlock(red, blue, 0), rgba(248, 0, 0, 255)},
        {"DXT1 three colours, index 2", "DXT1", colourBlock(blue, red, 2), rgba(124, 0, 124, 255)},
        {"DXT1 three colours, index 3", "DXT1", colourBlock(blue, red, 3), rgba(0, 255, 255, 0)},
        {"DXT1 green expands without replication", "DXT1", colourBlock(0x07E0, 0, 0), rgba(0, 252, 0, 255)},
        {"DXT3 alpha 15", "DXT3", concat(std::vector<uint8_t>(8, 0xFF), colourBlock(red, blue, 0)),
         rgba(248, 0, 0, 255)},
        {"DXT3 alpha 8", "DXT3", concat(std::vector<uint8_t>(8, 0x88), colourBlock(red, blue, 1)),
         rgba(0, 0, 248, 136)},
        {"DXT3 three colour mode keeps its colour", "DXT3",
         concat(std::vector<uint8_t>(8, 0x11), colourBlock(blue, red, 3)), rgba(0, 255, 255, 17)},
        {"DXT5 eight alphas, index 2", "DXT5", concat(alphaBlock(255, 0, 2), colourBlock(red, blue, 0)),
         rgba(248, 0, 0, 218)},
        {"DXT5 six alphas, index 6", "DXT5", concat(alphaBlock(0, 255, 6), colourBlock(red, blue, 0)),
         rgba(248, 0, 0, 0)},
        {"DXT5 six alphas, index 7", "DXT5", concat(alphaBlock(0, 255, 7), colourBlock(red, blue, 0)),
         rgba(248, 0, 0, 255)},
        {"DXT5 six alphas, index 2", "DXT5", concat(alphaBlock(0, 255, 2), colourBlock(red, blue, 0)),
         rgba(248, 0, 0, 51)},
    };
    for (const Case& c : cases) {
        for (uint32_t pixel : decodeOne(c.format, c.block)) {
            EXPECT_EQ(pixel, c.pixel) << c.what;
        }
    }
}

TEST(DdsImageTest, PixelOrderWithinABlockAndAcrossBlocks) {
    // Row 0 indices 0,1,2,3 left to right; DXT5 alpha indices rising along the first row.
    std::vector<uint8_t> block = concat(alphaBlock(255, 0, 0), colourBlock(0xF800, 0x001F, 0));
    // The 3-bit indices run from the low bits up and cross the byte edge: index 2 has two bits
    // here and its third, 0, at the bottom of the next byte. 198 is 1 100 011 0 in binary, read
    // from the right as that bit, 3, 4 and the low bit of 5.
    block[2] = 0 | (1 << 3) | (2 << 6);
    block[3] = 198; // indices 3, 4 and the low bit of 5
    // Byte 12 is the first row of colour indices, after 8 alpha bytes and 4 colour bytes. 0xE4 is
    // 11 10 01 00, with pixel 0 in the low bits.
    block[12] = 0xE4;
    const std::vector<uint32_t> pixels = decodeOne("DXT5", block);
    EXPECT_EQ(pixels[0], rgba(248, 0, 0, 255));
    EXPECT_EQ(pixels[1], rgba(0, 0, 248, 0));
    EXPECT_EQ(pixels[2], rgba(165, 0, 82, 218));
    EXPECT_EQ(pixels[3], rgba(82, 0, 165, 182));
    EXPECT_EQ(pixels[4], rgba(248, 0, 0, 145)) << "second row, alpha index 4";
}

TEST(DdsImageTest, EdgesOddFormatsAndRefusedHeaders) {
    // 6 x 6: only the top-left block is decoded.
    DdsImage six;
    std::vector<uint8_t> file = makeDds(6, 6, "DXT1", colourBlock(0xFFFF, 0, 0));
    ASSERT_TRUE(six.LoadFromMemory(file.data(), file.size()));
    six.allocateDecompressed();
    six.Decompress();
    EXPECT_EQ(six.decompressedPixels()[0], rgba(248, 252, 248, 255));
    EXPECT_EQ(six.decompressedPixels()[3 * 6 + 3], rgba(248, 252, 248, 255));
    // Pixels (4, 0) and (0, 4) lie just outside the whole block and stay 0.
    EXPECT_EQ(six.decompressedPixels()[4], 0u);
    EXPECT_EQ(six.decompressedPixels()[4 * 6], 0u);

    // Both formats load, but Decompress() leaves their pixels at 0 although the blocks describe
    // opaque white.
    for (const char* format : {"DXT2", "DXT4"}) {
        for (uint32_t pixel : decodeOne(format, concat(alphaBlock(255, 255, 0), colourBlock(0xFFFF, 0, 0)))) {
            EXPECT_EQ(pixel, 0u) << format;
        }
    }

    DdsImage image;
    std::vector<uint8_t> argb = makeDds(4, 4, nullptr, std::vector<uint8_t>(64, 0x7F));
    EXPECT_FALSE(image.LoadFromMemory(argb.data(), argb.size()));
    // A refused load still sets the format name, so a caller can report what it was given.
    EXPECT_STREQ(image.formatName(), "ARGB-8888");
    EXPECT_EQ(image.formatCode(), 0);
    std::vector<uint8_t> other = makeDds(4, 4, "ATI2", std::vector<uint8_t>(16, 0));
    EXPECT_FALSE(image.LoadFromMemory(other.data(), other.size()));
    EXPECT_STREQ(image.formatName(), "Format Unknown");

    std::vector<uint8_t> pastData = makeDds(8, 8, "DXT1", std::vector<uint8_t>(32, 0));
    setLE32(pastData, 4 + 16, 64); // linear size beyond the file
    EXPECT_FALSE(image.LoadFromMemory(pastData.data(), pastData.size()));
    // 8 x 8 in DXT1 takes four blocks of 8 bytes, 32 together, and half of that is given.
    std::vector<uint8_t> tooSmall = makeDds(8, 8, "DXT1", std::vector<uint8_t>(16, 0));
    EXPECT_FALSE(image.LoadFromMemory(tooSmall.data(), tooSmall.size())) << "fewer bytes than blocks";
    std::vector<uint8_t> noLinear = makeDds(8, 8, "DXT5", std::vector<uint8_t>(64, 0), false);
    ASSERT_TRUE(image.LoadFromMemory(noLinear.data(), noLinear.size())) << "rows of pitch bytes, none read";
    image.allocateDecompressed();
    image.Decompress();
    EXPECT_EQ(image.decompressedPixels()[63], 0u);
    std::vector<uint8_t> huge = makeDds(100000, 4, "DXT1", std::vector<uint8_t>(16, 0));
    EXPECT_FALSE(image.LoadFromMemory(huge.data(), huge.size()));
    // The magic and the header take 128 bytes, so 127 is one short of a complete header.
    for (size_t cut : {size_t{0}, size_t{3}, size_t{60}, size_t{127}}) {
        EXPECT_FALSE(image.LoadFromMemory(file.data(), cut)) << cut;
    }
    const uint8_t magic[] = {'D', 'D', 'S', '!'};
    EXPECT_FALSE(image.LoadFromMemory(magic, sizeof(magic)));
}

class DdsTilesTest : public EngineDeviceTest {};

TEST_F(DdsTilesTest, TilePackingPutsEachChannelInItsPlace) {
    struct Case {
        D3DFORMAT format;
        uint32_t expected;
    };
    // Decoded red 0xF0, green 0x80, blue 0x10, alpha 0xC0.
    const uint32_t pixel = rgba(0xF0, 0x80, 0x10, 0xC0);
    // The decoded pixel has red in its lowest byte and these formats have blue there. The narrow
    // ones drop low bits: for 5:6:5, 0xF0 >> 3 = 0x1E, 0x80 >> 2 = 0x20 and 0x10 >> 3 = 0x02.
    const Case cases[] = {{D3DFMT_A8R8G8B8, 0xC0F08010u},
                          {D3DFMT_R5G6B5, (0x1Eu << 11) | (0x20u << 5) | 0x02u},
                          {D3DFMT_A4R4G4B4, 0xCF81u}};
    std::vector<uint32_t> pixels(512 * 256, pixel);
    for (const Case& c : cases) {
        IDirect3DTexture8* tile = nullptr;
        ASSERT_EQ(device->CreateTexture(256, 256, 1, 0, c.format, D3DPOOL_MANAGED, &tile), D3D_OK);
        // The source is two tiles wide. The tile in column 1 of row 0 starts at pixel 256, and
        // source rows are 512 pixels apart.
        copyDdsTile(tile, pixels.data(), c.format, 1, 0, 512);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(tile->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        const auto* last = static_cast<const uint8_t*>(locked.pBits) + 255 * locked.Pitch;
        const uint32_t value = c.format == D3DFMT_A8R8G8B8 ? reinterpret_cast<const uint32_t*>(last)[255]
                                                           : reinterpret_cast<const uint16_t*>(last)[255];
        EXPECT_EQ(value, c.expected) << c.format;
        tile->UnlockRect(0);
        tile->Release();
    }
}

TEST_F(DdsTilesTest, LargeImagesAreCutIntoTilesRowByRow) {
    // 512 x 512: top-left quarter red, top-right blue, bottom half green.
    std::vector<uint8_t> blocks;
    for (int by = 0; by < 128; ++by) {
        for (int bx = 0; bx < 128; ++bx) {
            // Block 64 starts at pixel 256, which is the tile edge, so a tile holds a single
            // colour.
            const uint16_t colour = by >= 64 ? 0x07E0 : (bx < 64 ? 0xF800 : 0x001F);
            std::vector<uint8_t> b = colourBlock(colour, 0, 0);
            blocks.insert(blocks.end(), b.begin(), b.end());
        }
    }
    useArchive({{"Textures\\big.dds", makeDds(512, 512, "DXT1", blocks)},
                {"Textures\\small.dds", makeDds(256, 256, "DXT1", std::vector<uint8_t>(64 * 64 * 8, 0))},
                {"Textures\\wide.dds", makeDds(520, 300, "DXT1", std::vector<uint8_t>(130 * 75 * 8, 0))}});
    createDevice(256);
    TextureManager manager;
    // The vector starts with a stale entry, which has to be replaced and not added to: four tiles,
    // not five.
    std::vector<IDirect3DTexture8*> tiles = {nullptr};
    ASSERT_EQ(manager.loadDdsTexture("ui\\big.dds", tiles), 4);
    ASSERT_EQ(tiles.size(), 4u);
    const uint32_t expected[4] = {0xFFF80000u, 0xFF0000F8u, 0xFF00FC00u, 0xFF00FC00u};
    for (int i = 0; i < 4; ++i) {
        D3DSURFACE_DESC desc{};
        tiles[i]->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Width, 256u);
        EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(tiles[i]->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        EXPECT_EQ(static_cast<const uint32_t*>(locked.pBits)[100], expected[i]) << "tile " << i;
        tiles[i]->UnlockRect(0);
        EXPECT_EQ(refCount(tiles[i]), 1u) << "tiles stay owned by the entry";
    }
    std::vector<IDirect3DTexture8*> again;
    // The directory part of the name does not count, so this finds the entry made above and
    // returns the same textures.
    EXPECT_EQ(manager.loadDdsTexture("big.dds", again), 4);
    EXPECT_EQ(again, tiles);

    // An image no larger than one tile gives no tiles, and what the vector held before is cleared.
    EXPECT_EQ(manager.loadDdsTexture("small.dds", tiles), 0);
    EXPECT_TRUE(tiles.empty());
    EXPECT_EQ(manager.loadDdsTexture("small.dds", tiles), 0);
    EXPECT_EQ(manager.loadDdsTexture("missing.dds", tiles), 0);
    EXPECT_EQ(manager.tileEntryCount(), 3) << "failed names stay remembered";

    std::vector<IDirect3DTexture8*> direct;
    // The result 1 means success and is not a tile count. These textures belong to the caller;
    // without the releases below the fixture would find the device still referenced.
    EXPECT_EQ(LoadDDS("x\\wide.dds", direct), 1);
    EXPECT_EQ(direct.size(), 2u) << "only whole tiles: 520 / 256 by 300 / 256";
    for (IDirect3DTexture8* t : direct) {
        t->Release();
    }
    std::vector<IDirect3DTexture8*> none;
    EXPECT_EQ(LoadDDS("missing.dds", none), -2);
}
