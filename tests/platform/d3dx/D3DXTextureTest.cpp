/*
 * Tests texture creation and loading through a Direct3D 8 device, then two helpers that need no
 * device: the vertex size of an FVF code and the matrix stack. The loading tests build an image
 * file from a small picture or from raw blocks, pass it to a D3DX loader, and lock the resulting
 * levels to compare pixels or bytes with the source. The fixture gives every texture test a fresh
 * device and checks at teardown that no texture still holds it. Adapter settings are shared global
 * state, so they are restored after each test.
 */
#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx8.h"
#include "tests/platform/d3d8/TestPresentParams.h"
#include "tests/platform/d3dx/ImageWriters.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

using testimg::Bytes;
using testimg::Picture;

namespace {

// A test owns the textures it creates and must release them before it ends and before it calls
// useMaxTextureSize(). Both paths go through release(), which expects the device's reference count
// to reach zero.
class D3DXTextureTest : public testing::Test {
protected:
    void SetUp() override { createDevice(); }
    // The device goes first and the settings after it, so no device of this test is alive when the
    // old limits return. This also runs when SetUp() failed, which is why release() accepts null
    // pointers.
    void TearDown() override {
        release();
        d3d8AdapterSettings() = m_savedSettings;
    }

    // The ASSERT macros only leave this function, but gtest skips the test body when they fail
    // during SetUp(). The members then stay null or partly set, and release() copes with either.
    void createDevice() {
        m_d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(m_d3d, nullptr);
        D3DPRESENT_PARAMETERS pp = testPresentParams();
        ASSERT_EQ(m_d3d->CreateDevice(0, D3DDEVTYPE_HAL, pp.hDeviceWindow,
                                      D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &m_device),
                  D3D_OK);
    }

    void release() {
        if (m_device) {
            // A texture keeps a reference to its device, so a count above zero here exposes a
            // leaked texture. The pointer is cleared afterwards so that a second release() does
            // nothing.
            EXPECT_EQ(m_device->Release(), 0u) << "a texture was not released";
            m_device = nullptr;
        }
        if (m_d3d) {
            m_d3d->Release();
            m_d3d = nullptr;
        }
    }

    // Recreates the device with a smaller largest texture.
    void useMaxTextureSize(DWORD size) {
        // The old device has to go before createDevice() overwrites m_device, or its reference
        // would be lost. The new limit is stored in between so that it is in place when the next
        // device is made.
        release();
        d3d8AdapterSettings().maxTextureSize = size;
        createDevice();
    }

    // The level's pixels as 32-bit ARGB.
    static D3DXArgbImage levelPixels(IDirect3DTexture8* texture, UINT level) {
        // The level's own description supplies the format and size, so this works for
        // block-compressed levels and for each level of a chain. Formats without alpha come back
        // with alpha 0xFF, which the expected values must allow for.
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(level, &desc);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        D3DXArgbImage out;
        // The pitch is passed on because a locked row can be longer than its pixels. The unpacked
        // image is a separate copy, so it remains usable after the unlock below.
        EXPECT_TRUE(d3dxUnpack(desc.Format, static_cast<const uint8_t*>(locked.pBits),
                               static_cast<UINT>(locked.Pitch), desc.Width, desc.Height, out));
        texture->UnlockRect(level);
        return out;
    }

    // Returns the level as stored, without decoding, and leaves out any padding between rows. For
    // DXT formats a row is a row of 4 x 4 blocks: a 16 x 8 DXT1 level gives 2 rows of 4 blocks of
    // 8 bytes, 64 bytes in all.
    static Bytes levelBytes(IDirect3DTexture8* texture, UINT level) {
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(level, &desc);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        Bytes out;
        const auto* bits = static_cast<const uint8_t*>(locked.pBits);
        for (UINT y = 0; y < d3dxRowCount(desc.Format, desc.Height); ++y) {
            const uint8_t* row = bits + static_cast<size_t>(y) * static_cast<size_t>(locked.Pitch);
            out.insert(out.end(), row, row + d3dxRowBytes(desc.Format, desc.Width));
        }
        texture->UnlockRect(level);
        return out;
    }

    // Level 0 is the default because its size and format are what the tests usually compare.
    static D3DSURFACE_DESC desc(IDirect3DTexture8* texture, UINT level = 0) {
        D3DSURFACE_DESC d{};
        texture->GetLevelDesc(level, &d);
        return d;
    }

    // Fixes the arguments these tests do not vary: usage 0, no image info and no palette. The
    // colour key comes last here so that it can be left out; 0 turns keying off. The HRESULT is
    // returned unchecked, so failing calls can be tested too.
    HRESULT fromMemory(const Bytes& file, UINT width, UINT height, UINT levels, D3DFORMAT format,
                       D3DPOOL pool, DWORD filter, DWORD mipFilter, IDirect3DTexture8** texture,
                       D3DCOLOR colorKey = 0) {
        return D3DXCreateTextureFromFileInMemoryEx(m_device, file.data(), static_cast<UINT>(file.size()),
                                                   width, height, levels, 0, format, pool, filter, mipFilter,
                                                   colorKey, nullptr, nullptr, texture);
    }

    IDirect3D8* m_d3d = nullptr;
    IDirect3DDevice8* m_device = nullptr;
    // Copied while gtest constructs the fixture, before SetUp() and before a test can change the
    // limits. It must stay a value, not a reference, or TearDown() would assign the changed
    // settings to themselves.
    D3D8AdapterSettings m_savedSettings = d3d8AdapterSettings();
};

} // namespace

TEST_F(D3DXTextureTest, CreateTextureSizesLevelsAndFormats) {
    struct Case {
        UINT width, height, levels;
        D3DFORMAT format;
        D3DPOOL pool;
        DWORD usage;
        UINT wantWidth, wantHeight, wantLevels;
        D3DFORMAT wantFormat;
    };
    // Zero and D3DX_DEFAULT both select 256 for a size and the full chain for the levels. Too many
    // levels are cut to what the size allows: 100 x 60 halves through 50, 25, 12, 6 and 3 to 1, so
    // 50 requested levels become 7. Width 4096 is reduced to 2048 while height 16 stays, so each
    // side is limited separately. X4R4G4B4 yields X8R8G8B8, so callers must read the format back.
    const Case cases[] = {
        {0, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, 0, 256, 256, 9, D3DFMT_A8R8G8B8},
        {D3DX_DEFAULT, 64, D3DX_DEFAULT, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, 0, 256, 64, 9, D3DFMT_A4R4G4B4},
        {64, 32, 1, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0, 64, 32, 1, D3DFMT_A8R8G8B8},
        {100, 60, 50, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, 0, 100, 60, 7, D3DFMT_R5G6B5},
        {4096, 16, 1, D3DFMT_DXT5, D3DPOOL_MANAGED, 0, 2048, 16, 1, D3DFMT_DXT5},
        {128, 128, 1, D3DFMT_X4R4G4B4, D3DPOOL_MANAGED, 0, 128, 128, 1, D3DFMT_X8R8G8B8},
        {128, 64, 1, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, 128, 64, 1, D3DFMT_A8R8G8B8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " format " << c.format);
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(
            D3DXCreateTexture(m_device, c.width, c.height, c.levels, c.usage, c.format, c.pool, &texture),
            D3D_OK);
        ASSERT_NE(texture, nullptr);
        const D3DSURFACE_DESC d = desc(texture);
        EXPECT_EQ(d.Width, c.wantWidth);
        EXPECT_EQ(d.Height, c.wantHeight);
        EXPECT_EQ(d.Format, c.wantFormat);
        EXPECT_EQ(d.Pool, c.pool);
        EXPECT_EQ(texture->GetLevelCount(), c.wantLevels);
        // Zero shows that the caller held the only reference.
        EXPECT_EQ(texture->Release(), 0u);
    }
    // A missing device and a missing output pointer are both refused as invalid calls, not as bad
    // data.
    IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(1);
    EXPECT_EQ(D3DXCreateTexture(nullptr, 8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXCreateTexture(m_device, 8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, nullptr),
              D3DERR_INVALIDCALL);
}

TEST_F(D3DXTextureTest, PlainLoadKeepsTheImagesOwnSizeWithAFullChain) {
    const Picture p = testimg::pattern(7, 5);
    const Bytes file = testimg::tga(p, 32, true, false);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(
        D3DXCreateTextureFromFileInMemory(m_device, file.data(), static_cast<UINT>(file.size()), &texture),
        D3D_OK);
    const D3DSURFACE_DESC d = desc(texture);
    EXPECT_EQ(d.Width, 7u);
    EXPECT_EQ(d.Height, 5u);
    EXPECT_EQ(d.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(d.Pool, D3DPOOL_MANAGED);
    // 7 x 5 halves with rounding down to 3 x 2 and then 1 x 1, which makes three levels.
    ASSERT_EQ(texture->GetLevelCount(), 3u);
    EXPECT_EQ(levelPixels(texture, 0).pixels, p.pixels);
    // Level 1 (3 x 2) is the box-filtered picture: its first pixel averages the 7/3 x 5/2 footprint
    // (red 0, 16 and a third of 32).
    const D3DXArgbImage level1 = levelPixels(texture, 1);
    ASSERT_EQ(level1.width, 3u);
    ASSERT_EQ(level1.height, 2u);
    // The weighted red is (0 + 16 + 32/3) / (7/3), about 11.4. The tolerance of 1 leaves room for
    // rounding.
    EXPECT_NEAR(static_cast<int>((level1.at(0, 0) >> 16) & 0xFF), 11, 1);
    EXPECT_EQ(desc(texture, 2).Width, 1u);
    EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(D3DXTextureTest, DdsLevelsAreCopiedCompressed) {
    for (D3DFORMAT format : {D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5}) {
        SCOPED_TRACE(format);
        const UINT blockBytes = format == D3DFMT_DXT1 ? 8 : 16;
        // 16 x 8 with all five levels: 8 + 2 + 1 + 1 + 1 blocks.
        Bytes data;
        // The longest data is 13 x 16 = 208 bytes, and stepping by 13 modulo 256 repeats only
        // after 256 steps, so all bytes differ. A block taken from the wrong offset would
        // therefore show up, as would decoding and encoding again.
        for (UINT i = 0; i < 13 * blockBytes; ++i) {
            data.push_back(static_cast<uint8_t>(i * 13 + 5));
        }
        const Bytes file = testimg::dds(16, 8, 5, testimg::ddsFourCC(format), data);
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(fromMemory(file, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                             D3DX_FILTER_POINT, D3DX_FILTER_POINT, &texture),
                  D3D_OK);
        EXPECT_EQ(desc(texture).Format, format);
        ASSERT_EQ(texture->GetLevelCount(), 5u);
        // The first and the last level together check both ends of the offset calculation: level 0
        // is 4 x 2 blocks, and the 1 x 1 level still takes one whole block.
        EXPECT_EQ(levelBytes(texture, 0), Bytes(data.begin(), data.begin() + 8 * blockBytes));
        EXPECT_EQ(levelBytes(texture, 4), Bytes(data.end() - blockBytes, data.end()));
        EXPECT_EQ(texture->Release(), 0u);
    }
}

TEST_F(D3DXTextureTest, MissingDdsLevelsAreFilteredDownAndReencoded) {
    // A 8 x 8 DXT5 picture of one flat colour and alpha in one level; the texture gets four.
    uint32_t flat[16];
    // Pure red is exact in 5-6-5 and alpha 0x80 can be stored as a DXT5 end value. Averaging equal
    // pixels changes nothing, so the smaller levels can be compared exactly despite the lossy
    // format.
    std::fill(std::begin(flat), std::end(flat), 0x80FF0000u);
    uint8_t block[16];
    d3dxEncodeDxtBlock(D3DFMT_DXT5, flat, block);
    Bytes data;
    // 8 x 8 pixels are four blocks, all the same here.
    for (int i = 0; i < 4; ++i) {
        data.insert(data.end(), block, block + 16);
    }
    const Bytes file = testimg::dds(8, 8, 1, testimg::ddsFourCC(D3DFMT_DXT5), data);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(fromMemory(file, 0, 0, D3DX_DEFAULT, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                         D3DX_DEFAULT, &texture),
              D3D_OK);
    ASSERT_EQ(texture->GetLevelCount(), 4u);
    EXPECT_EQ(desc(texture, 3).Format, D3DFMT_DXT5);
    for (UINT level = 1; level < 4; ++level) {
        const D3DXArgbImage pixels = levelPixels(texture, level);
        EXPECT_EQ(pixels.at(0, 0), 0x80FF0000u) << level;
    }
    EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(D3DXTextureTest, ExplicitSizesWithEachFilter) {
    const Picture p = testimg::pattern(4, 4);
    const Bytes file = testimg::tga(p, 32, false, true);
    IDirect3DTexture8* texture = nullptr;
    // NONE: no scaling; the overlap is copied and the rest is transparent black (the water background).
    ASSERT_EQ(fromMemory(file, 8, 8, 1, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, D3DX_FILTER_NONE,
                         D3DX_FILTER_NONE, &texture),
              D3D_OK);
    D3DXArgbImage pixels = levelPixels(texture, 0);
    // The file's alpha is lost in X8R8G8B8 and reads back as 0xFF, so the expected pixel needs it
    // set.
    EXPECT_EQ(pixels.at(3, 3), p.at(3, 3) | 0xFF000000u);
    EXPECT_EQ(pixels.at(4, 0), 0xFF000000u); // black; X8R8G8B8 has no alpha to keep
    EXPECT_EQ(pixels.at(7, 7), 0xFF000000u);
    texture->Release();
    // POINT doubles every pixel.
    ASSERT_EQ(fromMemory(file, 8, 8, 1, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_POINT,
                         D3DX_FILTER_POINT, &texture),
              D3D_OK);
    pixels = levelPixels(texture, 0);
    // Halving the target position gives the source pixel: (7, 6) comes from (3, 3) and (2, 1) from
    // (1, 0).
    EXPECT_EQ(pixels.at(7, 6), p.at(3, 3));
    EXPECT_EQ(pixels.at(2, 1), p.at(1, 0));
    texture->Release();
    // LINEAR with mirrored edges halves by averaging 2 x 2.
    ASSERT_EQ(fromMemory(file, 2, 2, 1, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                         D3DX_FILTER_LINEAR | D3DX_FILTER_MIRROR, D3DX_FILTER_LINEAR | D3DX_FILTER_MIRROR,
                         &texture),
              D3D_OK);
    pixels = levelPixels(texture, 0);
    // Target column 0 is centred at 0.5 x 2 - 0.5 = 0.5 in the source, midway between columns 0
    // and 1. Both neighbours weigh the same and no edge is reached, so mirroring does not alter
    // these values.
    EXPECT_EQ((pixels.at(0, 0) >> 16) & 0xFF, 8u); // red 0 and 16 averaged
    EXPECT_EQ((pixels.at(1, 1) >> 8) & 0xFF, 40u); // green 32 and 48 averaged
    EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(D3DXTextureTest, ConvertsToTheCallersFormat) {
    const Picture p = testimg::pattern(4, 2);
    const Bytes file = testimg::bmp(p, 24, false);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(fromMemory(file, D3DX_DEFAULT, D3DX_DEFAULT, 1, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED,
                         D3DX_FILTER_POINT, D3DX_FILTER_POINT, &texture),
              D3D_OK);
    EXPECT_EQ(desc(texture).Format, D3DFMT_A4R4G4B4);
    const D3DXArgbImage pixels = levelPixels(texture, 0);
    // Each channel keeps one hex digit, which is doubled on reading: 48 (0x30) becomes 0x33, 16
    // (0x10) becomes 0x11 and 4 becomes 0. The 24-bit file has no alpha, so the pixel is opaque.
    EXPECT_EQ(pixels.at(3, 1), 0xFF331100u); // r 48, g 16, b 4 to four bits each
    EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(D3DXTextureTest, ColourKeyMakesMatchingPixelsTransparent) {
    Picture p{2, 1, {0xFFFF00FFu, 0xFF00FF00u}};
    const Bytes file = testimg::tga(p, 24, false, true);
    IDirect3DTexture8* texture = nullptr;
    // The key is compared with alpha included. A 24-bit file loads with alpha 0xFF, so the key
    // needs 0xFF there as well. A match clears the whole pixel, colour too, not just its alpha.
    ASSERT_EQ(fromMemory(file, 0, 0, 1, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE,
                         &texture, 0xFFFF00FFu),
              D3D_OK);
    const D3DXArgbImage pixels = levelPixels(texture, 0);
    EXPECT_EQ(pixels.at(0, 0), 0u);
    EXPECT_EQ(pixels.at(1, 0), 0xFF00FF00u);
    EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(D3DXTextureTest, LargerThanTheDeviceAllowsIsScaledDown) {
    useMaxTextureSize(256);
    Picture p{512, 300, {}};
    for (uint32_t y = 0; y < 300; ++y) {
        for (uint32_t x = 0; x < 512; ++x) {
            // The colour changes at column 256, exactly where a 256-pixel crop would end. A
            // cropped picture would be red throughout, so the blue pixel at (255, 255) proves that
            // the full width was scaled.
            p.pixels.push_back(x < 256 ? 0xFFFF0000u : 0xFF0000FFu);
        }
    }
    const Bytes file = testimg::tga(p, 32, true, false);
    IDirect3DTexture8* texture = nullptr;
    // Size from the file, no filter (the circle shadow's arguments): still the whole picture.
    ASSERT_EQ(fromMemory(file, D3DX_DEFAULT, D3DX_DEFAULT, 1, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                         D3DX_FILTER_NONE, D3DX_FILTER_NONE, &texture),
              D3D_OK);
    EXPECT_EQ(desc(texture).Width, 256u);
    EXPECT_EQ(desc(texture).Height, 256u);
    const D3DXArgbImage pixels = levelPixels(texture, 0);
    EXPECT_EQ(pixels.at(0, 0), 0xFFFF0000u);
    EXPECT_EQ(pixels.at(255, 255), 0xFF0000FFu);
    EXPECT_EQ(texture->Release(), 0u);
    ASSERT_EQ(D3DXCreateTexture(m_device, 1024, 1024, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
              D3D_OK);
    EXPECT_EQ(desc(texture).Width, 256u);
    // The chain is counted from the reduced size: 256 gives 9 levels, where 1024 would have given
    // 11.
    EXPECT_EQ(texture->GetLevelCount(), 9u);
    EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(D3DXTextureTest, JpegAndBadData) {
    const Bytes jpeg = testimg::jpeg(testimg::pattern(16, 8), false, 90);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(
        D3DXCreateTextureFromFileInMemory(m_device, jpeg.data(), static_cast<UINT>(jpeg.size()), &texture),
        D3D_OK);
    EXPECT_EQ(desc(texture).Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(desc(texture).Width, 16u);
    EXPECT_EQ(texture->GetLevelCount(), 5u);
    EXPECT_EQ(texture->Release(), 0u);

    D3DXIMAGE_INFO info{};
    // A non-null marker makes the null check below meaningful: a failed load has to clear the
    // output pointer.
    texture = reinterpret_cast<IDirect3DTexture8*>(1);
    // Half of the file still starts like a JPEG, so this covers an image that breaks off, unlike
    // the junk bytes below, which are no image from the start.
    EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(m_device, jpeg.data(), static_cast<UINT>(jpeg.size() / 2),
                                                  0, 0, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 0, &info, nullptr, &texture),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(texture, nullptr);
    const Bytes junk(100, 0x42);
    EXPECT_EQ(D3DXCreateTextureFromFileInMemory(m_device, junk.data(), 100, &texture), D3DXERR_INVALIDDATA);
    // An empty buffer and an unacceptable filter count as wrong arguments, so they give
    // D3DERR_INVALIDCALL. D3DXERR_INVALIDDATA is kept for content that cannot be read.
    EXPECT_EQ(D3DXCreateTextureFromFileInMemory(m_device, junk.data(), 0, &texture), D3DERR_INVALIDCALL);
    EXPECT_EQ(fromMemory(jpeg, 0, 0, 1, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, 77, D3DX_DEFAULT, &texture),
              D3DERR_INVALIDCALL);

    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(m_device, jpeg.data(), static_cast<UINT>(jpeg.size()), 0, 0,
                                                  1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 0, &info, nullptr, &texture),
              D3D_OK);
    // The info describes the image in the file, here 16 x 8 as JPEG.
    EXPECT_EQ(info.Width, 16u);
    EXPECT_EQ(info.Height, 8u);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_JPG);
    EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(D3DXTextureTest, FileVariantFindsTheFileLikeTheGame) {
    const Picture p = testimg::pattern(4, 4);
    const Bytes file = testimg::bmp(p, 32, true);
    FILE* f = std::fopen("d3dx_loose_texture.bmp", "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(file.data(), 1, file.size(), f);
    // Closing flushes the data to disk, so the loader below sees the complete file.
    std::fclose(f);
    IDirect3DTexture8* texture = nullptr;
    // The name differs from the one on disk only in letter case, so the lookup has to ignore case
    // even where the file system does not.
    ASSERT_EQ(D3DXCreateTextureFromFileExA(m_device, "D3DX_Loose_Texture.BMP", D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                           0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_LINEAR,
                                           D3DX_FILTER_LINEAR, 0, nullptr, nullptr, &texture),
              D3D_OK);
    EXPECT_EQ(desc(texture).Width, 4u);
    EXPECT_EQ(texture->GetLevelCount(), 3u);
    EXPECT_EQ(texture->Release(), 0u);
    std::remove("d3dx_loose_texture.bmp");
    EXPECT_EQ(D3DXCreateTextureFromFile(m_device, "no\\such\\file.tga", &texture), D3DXERR_CANNOTLOADFILE);
    // Release() above left the old address in the variable, so null here shows that the failed
    // load cleared it.
    EXPECT_EQ(texture, nullptr);
}

TEST(D3DXFvf, VertexSizes) {
    // Sizes are sums of the parts. XYZB2 is 12 bytes of position plus two 4-byte weights, and with
    // a normal (12), point size (4) and specular colour (4) that makes 40. A texture coordinate
    // set takes 8 bytes unless a TEXCOORDSIZE flag changes it, so TEX2 with three floats in set 1
    // is 12 + 8 + 12 = 32. A code without a position gives 0.
    const std::pair<DWORD, UINT> cases[] = {
        {0x252, 44},
        {0x142, 24},
        {0x152, 36},
        {0x144, 28},
        {0x242, 32},
        {D3DFVF_XYZ | D3DFVF_DIFFUSE, 16},
        {D3DFVF_XYZ | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE3(1), 32},
        {D3DFVF_XYZB2 | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_SPECULAR, 40},
        {D3DFVF_XYZB1, 16},
        {D3DFVF_XYZB5 | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE1(0), 36},
        {D3DFVF_NORMAL, 0},
    };
    for (const auto& [fvf, size] : cases) {
        EXPECT_EQ(D3DXGetFVFVertexSize(fvf), size) << std::hex << fvf;
    }
}

TEST(D3DXMatrixStack, PushPopAndTheTwoMultiplicationOrders) {
    ID3DXMatrixStack* stack = nullptr;
    ASSERT_EQ(D3DXCreateMatrixStack(0, &stack), D3D_OK);
    EXPECT_TRUE(D3DXMatrixIsIdentity(stack->GetTop()));
    // The last remaining entry cannot be popped, so GetTop() keeps a matrix to return.
    EXPECT_EQ(stack->Pop(), D3DERR_INVALIDCALL);
    stack->Translate(1, 0, 0);
    stack->RotateYawPitchRoll(D3DX_PI / 2, 0, 0); // after the translation
    D3DXVECTOR3 origin(0, 0, 0), out;
    D3DXVec3TransformCoord(&out, &origin, stack->GetTop());
    // The origin moves to (1, 0, 0), and the quarter turn about y then takes it to (0, 0, -1). In
    // the opposite order it would end at (1, 0, 0) with z 0.
    EXPECT_NEAR(out.z, -1, 1e-5f);
    EXPECT_EQ(stack->Push(), D3D_OK);
    // Push() duplicated the top, so this overwrites only the copy and leaves the matrix below for
    // the later Pop().
    stack->LoadIdentity();
    stack->Scale(2, 2, 2);
    stack->TranslateLocal(1, 0, 0); // before the scaling
    D3DXVec3TransformCoord(&out, &origin, stack->GetTop());
    // Moved by 1 first and then doubled gives 2; a plain Translate() after the scaling would give
    // 1.
    EXPECT_NEAR(out.x, 2, 1e-5f);
    EXPECT_EQ(stack->Pop(), D3D_OK);
    D3DXVec3TransformCoord(&out, &origin, stack->GetTop());
    // The same result as before Push() shows that the saved matrix was not touched.
    EXPECT_NEAR(out.z, -1, 1e-5f);
    EXPECT_EQ(stack->AddRef(), 2u);
    EXPECT_EQ(stack->Release(), 1u);
    EXPECT_EQ(stack->Release(), 0u);
}
