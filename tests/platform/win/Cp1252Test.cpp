/*
 * Checks the conversion between UTF-8 and Windows-1252 in both directions, for whole strings and
 * for single characters. Towards Unicode, a byte without a meaning becomes U+FFFD. Towards the
 * code page, a character without a byte gives -1 when asked for alone and is left out of a string.
 */
#include "platform/win/Cp1252.h"

#include <gtest/gtest.h>

namespace {

struct TextCase {
    const char* name;
    std::string cp1252;
    std::string utf8;
};

TEST(Cp1252, TextConvertsBothWays) {
    const TextCase cases[] = {
        {"plain", "Velkari 12", "Velkari 12"},
        {"latin-1 half", "\xE5\xFF\xA0", "\xC3\xA5\xC3\xBF\xC2\xA0"},
        {"code page's own", "\x80\x92\x9F", "\xE2\x82\xAC\xE2\x80\x99\xC5\xB8"},
        {"empty", "", ""},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(utf8FromCp1252(c.cp1252), c.utf8) << c.name;
        EXPECT_EQ(cp1252FromUtf8(c.utf8), c.cp1252) << c.name;
    }
}

TEST(Cp1252, UndefinedBytesBecomeReplacementCharacters) {
    for (unsigned char byte : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        EXPECT_EQ(unicodeOfCp1252(byte), U'\xFFFD') << int(byte);
        // U+FFFD is EF BF BD in UTF-8, so a single undefined byte grows to three.
        EXPECT_EQ(utf8FromCp1252(std::string(1, static_cast<char>(byte))), "\xEF\xBF\xBD") << int(byte);
        // The control character of the same number has no place in the code page.
        EXPECT_EQ(cp1252OfUnicode(byte), -1) << int(byte);
    }
}

TEST(Cp1252, CharactersOutsideTheCodePageAndBrokenUtf8AreDropped) {
    // The literal is split because a hex escape takes in every hex digit after it: "\x81b" would
    // be read as the one number 0x81B.
    EXPECT_EQ(cp1252FromUtf8("a\xC2\x81"
                             "b"),
              "ab"); // U+0081
    EXPECT_EQ(cp1252FromUtf8("a\xE2\x98\x83"
                             "b"),
              "ab"); // U+2603
    EXPECT_EQ(cp1252FromUtf8("a\xEF\xBF\xBD"
                             "b"),
              "ab"); // U+FFFD
    EXPECT_EQ(cp1252FromUtf8("a\xC0\xAF"
                             "b"),
              "ab"); // overlong
    EXPECT_EQ(cp1252FromUtf8("a\xED\xA0\x80"
                             "b"),
              "ab");                             // surrogate
    EXPECT_EQ(cp1252FromUtf8("a\xE2\x82"), "a"); // cut short
    EXPECT_EQ(cp1252OfUnicode(0x20AC), 0x80);
    EXPECT_EQ(cp1252OfUnicode(0x0100), -1);
}

} // namespace
