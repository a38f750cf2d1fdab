/*
 * Checks the mapping between Windows-1252 bytes and Unicode in both directions against a table
 * written out here. Bytes outside 0x80 to 0x9F map to their own number.
 */
#include "platform/sys/Windows1252.h"

#include <gtest/gtest.h>

namespace {

// The code page's characters for 0x80 to 0x9F; 0 where the code page has none.
constexpr uint32_t kExpected[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

TEST(Windows1252, EveryByteMapsAndComesBack) {
    for (int byte = 0; byte < 256; ++byte) {
        uint32_t expected = byte;
        // Byte 0x80 reads entry 0 and expects 0x20AC. Byte 0x81 finds 0 there and keeps expecting
        // 0x81, so undefined bytes survive the round trip too.
        if (byte >= 0x80 && byte < 0xA0 && kExpected[byte - 0x80] != 0) {
            expected = kExpected[byte - 0x80];
        }
        EXPECT_EQ(windows1252ToUnicode(static_cast<uint8_t>(byte)), expected) << byte;
        uint8_t back = 0;
        ASSERT_TRUE(unicodeToWindows1252(expected, &back)) << byte;
        EXPECT_EQ(back, byte);
    }
}

TEST(Windows1252, SampleCharacters) {
    EXPECT_EQ(windows1252ToUnicode(0x92), 0x2019u);
    EXPECT_EQ(windows1252ToUnicode(0x91), 0x2018u);
    EXPECT_EQ(windows1252ToUnicode(0x80), 0x20ACu);
    EXPECT_EQ(windows1252ToUnicode(0xE5), 0xE5u);
    uint8_t byte = 0;
    // A character the code page lacks is reported as a failure, not replaced by a similar byte.
    EXPECT_FALSE(unicodeToWindows1252(0x0100, &byte));
    EXPECT_FALSE(unicodeToWindows1252(0x2603, &byte));
}

// The conversion maps these five bytes to themselves, so windows1252Defines is what tells them
// from real characters.
TEST(Windows1252, OnlyFiveBytesAreUndefined) {
    for (int byte = 0; byte < 256; ++byte) {
        bool undefined = byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
        EXPECT_EQ(windows1252Defines(static_cast<uint8_t>(byte)), !undefined) << byte;
    }
}

} // namespace
