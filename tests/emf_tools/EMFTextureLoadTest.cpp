/*
 * Loads TGA and DDS pictures from memory into render textures on a test device and checks the
 * size, mip chain, pool, colours and error codes that result. A case fixes the device limit first,
 * since the settings are read from the device, then sets the global detail divisor, then loads.
 * The loading tests share the fixture's log, which holds the stderr text of the latest load. The
 * last test needs no device and checks the header reader that finds a picture's width and height.
 */
#include "tests/emf_tools/EMFRenderTestDevice.h"
#include "tools/emfwriter/EMFPictures.h"

#include <gmock/gmock.h>

using testing::HasSubstr;

namespace {

// The parity of the square's column plus its row picks the colour, so the top left square takes
// the first one. With squares of 2, pixels 0 and 1 of row 0 are first, 2 and 3 second, and row 2
// starts with second.
EMFPicture checkerboard(uint32_t side, uint32_t square, uint32_t first, uint32_t second) {
    EMFPicture picture{side, side, {}};
    for (uint32_t y = 0; y < side; ++y) {
        for (uint32_t x = 0; x < side; ++x) {
            picture.argb.push_back(((x / square + y / square) % 2) ? second : first);
        }
    }
    return picture;
}

// Built on the first call and kept, because the size cases load this million-pixel picture again
// and again.
const std::vector<uint8_t>& bigTga() {
    static const std::vector<uint8_t> bytes =
        emfEncodeTgaPicture(checkerboard(1024, 2, 0xFFFF0000, 0xFF0000FF), 32);
    return bytes;
}

// Squares of 4 pixels line up with the 4 by 4 blocks of DXT1, so each block holds a single colour.
const std::vector<uint8_t>& bigDds() {
    static const std::vector<uint8_t> bytes = emfEncodeDxt1Dds(checkerboard(1024, 4, 0xFF00FF00, 0xFF000000));
    return bytes;
}

class TextureLoad : public EMFDeviceTest {
protected:
    // A device whose largest texture is maxSize, with the library's settings read from its caps.
    void UseDevice(DWORD maxSize) {
        // The limit must be in the adapter settings before the device is made; the temporary map
        // then copies it into the library's globals.
        d3d8AdapterSettings().maxTextureSize = maxSize;
        CreateDevice();
        CEMFRenderMap caps;
        caps.InitDeviceObjects();
    }

    // Each call replaces m_Log, so a test has to look at the text before it loads again.
    int Load(CEMFRenderTexture& texture, const std::vector<uint8_t>& bytes) {
        testing::internal::CaptureStderr();
        int code = texture.LoadFromMemory(bytes.data(), bytes.size(), nullptr);
        m_Log = testing::internal::GetCapturedStderr();
        return code;
    }

    std::string m_Log;
};

struct SizeCase {
    bool dds;
    int divisor;
    DWORD maxSize;
    UINT side;
};

TEST_F(TextureLoad, SizesFollowTheDivisorAndTheDevice) {
    // The expected side is the smaller of 1024 / divisor and the device limit. Divisor 2 on a 256
    // device gives 512, cut to 256; the divisor is not applied a second time after the cut.
    const SizeCase cases[] = {
        {false, 1, 2048, 1024}, {false, 2, 2048, 512}, {false, 4, 2048, 256}, {false, 1, 512, 512},
        {false, 1, 256, 256},   {false, 2, 256, 256},  {true, 1, 2048, 1024}, {true, 2, 2048, 512},
        {true, 4, 2048, 256},   {true, 1, 512, 512},   {true, 4, 256, 256},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.dds ? "DDS" : "TGA") << " divisor " << c.divisor << " device " << c.maxSize);
        UseDevice(c.maxSize);
        EXPECT_EQ(g_iEMFMaxTextureWidth, static_cast<int>(c.maxSize));
        g_iEMFTextureDetail = c.divisor;
        CEMFRenderTexture texture;
        ASSERT_EQ(Load(texture, c.dds ? bigDds() : bigTga()), EMF_OK) << m_Log;
        ASSERT_TRUE(texture.IsLoaded());
        UINT levels = texture.m_pTexture->GetLevelCount();
        // A full chain runs down to a side of 1: 256 is halved 8 times, which makes 9 levels, and
        // 1024 makes 11.
        UINT expectedLevels = 1;
        for (UINT side = c.side; side > 1; side /= 2) {
            ++expectedLevels;
        }
        EXPECT_EQ(levels, expectedLevels);
        for (UINT level = 0; level < levels; ++level) {
            D3DSURFACE_DESC desc{};
            ASSERT_EQ(texture.m_pTexture->GetLevelDesc(level, &desc), D3D_OK);
            // The level count check above does not end the test, so a longer chain would still
            // reach this line; max keeps the expected side at 1 there.
            EXPECT_EQ(desc.Width, std::max(c.side >> level, 1u)) << level;
            EXPECT_EQ(desc.Height, std::max(c.side >> level, 1u)) << level;
            EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
        }
        // Released while its device is still the current one, because the next case creates
        // another.
        texture.Release(nullptr);
        EXPECT_FALSE(texture.IsLoaded());
    }
}

// Divisor 4 turns 1024 into 256. A 4 by 4 average over squares of 2 pixels would mix 8 red and 8
// blue pixels, so blending shows as a third colour. How many texels are red and how many blue does
// not matter.
TEST_F(TextureLoad, ADividedTextureIsPointSampled) {
    g_iEMFTextureDetail = 4;
    CEMFRenderTexture texture;
    ASSERT_EQ(Load(texture, bigTga()), EMF_OK) << m_Log;
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture.m_pTexture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    int red = 0;
    int blue = 0;
    for (int y = 0; y < 256; ++y) {
        // Rows are Pitch bytes apart, which may be more than 256 * 4.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) +
                                                            static_cast<ptrdiff_t>(y) * locked.Pitch);
        for (int x = 0; x < 256; ++x) {
            red += row[x] == 0xFFFF0000u;
            blue += row[x] == 0xFF0000FFu;
        }
    }
    texture.m_pTexture->UnlockRect(0);
    // Every texel is one of the two colours, never a blend of them.
    EXPECT_EQ(red + blue, 256 * 256);
    texture.Release(nullptr);
}

TEST_F(TextureLoad, ASixteenBitTgaLoadsAtItsOwnSize) {
    g_iEMFTextureDetail = 2;
    // An 18-byte TGA header: type 2 is uncompressed true colour, bytes 12 and 14 are the low bytes
    // of width and height, and byte 16 is the bits per pixel. The pixels follow at two bytes each.
    std::vector<uint8_t> tga(18, 0);
    tga[2] = 2;
    tga[12] = 64;
    tga[14] = 32;
    tga[16] = 16;
    tga.resize(18 + 64 * 32 * 2, 0x42);
    CEMFRenderTexture texture;
    ASSERT_EQ(Load(texture, tga), EMF_OK) << m_Log;
    EXPECT_THAT(m_Log, HasSubstr("unsupported texture format in DetectTextureSize !\n"));
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture.m_pTexture->GetLevelDesc(0, &desc), D3D_OK);
    // The divisor of 2 has no effect here: the size reader refuses 16 bits and logs it, yet the
    // load goes on with the picture's own size.
    EXPECT_EQ(desc.Width, 64u);
    EXPECT_EQ(desc.Height, 32u);
    texture.Release(nullptr);
}

TEST_F(TextureLoad, NotAnImageLeavesTheTextureUnloaded) {
    CEMFRenderTexture texture;
    std::vector<uint8_t> junk(200, 0x33);
    EXPECT_EQ(Load(texture, junk), EMFERR_EXT_TEXTURE_NOT_LOADED);
    EXPECT_THAT(m_Log, HasSubstr("failed to load texture from file in memory !\n"));
    EXPECT_FALSE(texture.IsLoaded());
    // The same object loads after the failure, so a failed load must leave it reusable. A second
    // load without a release is refused.
    std::vector<uint8_t> tga = emfEncodeTga(4, 4, 0xFF112233);
    ASSERT_EQ(Load(texture, tga), EMF_OK);
    EXPECT_EQ(Load(texture, tga), EMFERR_VALUE_OUT_OF_RANGE);
    // Released first, so that the next two codes come from the kind and not from a texture already
    // loaded.
    texture.Release(nullptr);
    texture.m_iKind = 7;
    EXPECT_EQ(Load(texture, tga), EMFERR_EXT_INVALID_TEXTURE_FORMAT);
    texture.m_iKind = CEMFRenderTexture::KIND_WATER;
    EXPECT_EQ(Load(texture, tga), EMFERR_NULL_PARAMATER);
}

TEST(DetectTextureSize, ReadsTheSizeFieldsOfDdsAndTga) {
    struct Case {
        std::vector<uint8_t> bytes;
        int code;
        int width;
        int height;
    };
    std::vector<uint8_t> dds = emfEncodeDxt1Dds(EMFPicture{8, 4, std::vector<uint32_t>(32, 0xFF808080)});
    std::vector<uint8_t> tga24(20, 0);
    // The size is little-endian: 0x34 + 0x02 * 256 = 52 + 512 = 564.
    tga24[12] = 0x34;
    tga24[13] = 0x02; // 564
    tga24[14] = 7;
    tga24[16] = 24;
    std::vector<uint8_t> tga32 = emfEncodeTga(3, 5, 0xFF000000);
    std::vector<uint8_t> tga16 = tga32;
    tga16[16] = 16;
    // The DDS width fills bytes 16 to 19, so 19 bytes cut off its last byte.
    std::vector<uint8_t> shortDds(dds.begin(), dds.begin() + 19);
    const Case cases[] = {
        {dds, EMF_OK, 8, 4},
        {tga24, EMF_OK, 564, 7},
        {tga32, EMF_OK, 3, 5},
        {tga16, EMFERR_EXT_INVALID_TEXTURE_FORMAT, 0, 0},
        {shortDds, EMFERR_EXT_INVALID_TEXTURE_FORMAT, 0, 0},
        {{}, EMFERR_EXT_INVALID_TEXTURE_FORMAT, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        // Starting at -1 shows that a refused header sets both sizes to 0 instead of leaving them
        // alone.
        int width = -1;
        int height = -1;
        testing::internal::CaptureStderr();
        EXPECT_EQ(emfDetectTextureSize(c.bytes.data(), c.bytes.size(), width, height), c.code);
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(log.empty(), c.code == EMF_OK) << log;
    }
}

} // namespace
