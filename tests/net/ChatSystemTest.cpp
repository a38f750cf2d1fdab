// The chat codec: coding and expanding lines, the word counter, the completion and the suggest file.

#include "net/ChatSystem.h"
#include "tests/net/ChatTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using chattest::decode;
using chattest::encode;
using Bytes = std::vector<uint8_t>;

std::multiset<std::string> countedWords(const ChatSystem& chat) {
    std::multiset<std::string> words;
    for (const ChatTypedWord* word : chat.TypedWords()) {
        for (int i = 0; i < word->count; ++i) {
            words.insert(word->szWord);
        }
    }
    return words;
}

struct CodecCase {
    std::string text;
    Bytes coded;
    std::string decoded;
    std::multiset<std::string> counted;
};

TEST(ChatCodec, LinesCodeAndExpandAsTheTableSays) {
    const CodecCase cases[] = {
        {"", {0xFF, 0xFF}, "", {}},
        {"A B", {33, 0, 34, 0xFF, 0xFF}, "A B", {}},
        // One basic word: one byte; it comes back with the space every word brings.
        {"HELLO", {65, 0xFF, 0xFF}, " HELLO", {"HELLO"}},
        {"GO HOME", {39, 47, 64, 0xFF, 0xFF}, "GO HOME", {"HOME"}},
        {" HOME", {64, 0xFF, 0xFF}, " HOME", {"HOME"}},
        {"GO  HOME", {39, 47, 0, 64, 0xFF, 0xFF}, "GO  HOME", {"HOME"}},
        // 17 capitals: letter by letter, neither looked up nor counted.
        {"ABCDEFGHIJKLMNOPQ",
         {33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 0xFF, 0xFF},
         "ABCDEFGHIJKLMNOPQ",
         {}},
        // The first five letters are a word; the rest is a new run, counted again.
        {"STONEAXE", {0xC0, 6, 0xC0, 0, 0xFF, 0xFF}, " STONE AXE", {"STONEAXE", "AXE"}},
        // A word code ending in a zero byte is not a space: the next word keeps it.
        {"AXEHOME", {0xC0, 0, 64, 0xFF, 0xFF}, " AXE HOME", {"AXEHOME", "HOME"}},
        // No word in the run: three letters as characters, the rest scanned again.
        {"XYZZY", {56, 57, 58, 58, 57, 0xFF, 0xFF}, "XYZZY", {"XYZZY"}},
        {"A|B|", {33, 63, 34, 63, 0xFF, 0xFF}, "A|B|", {}},
        {"|HOME", {63, 64, 0xFF, 0xFF}, "| HOME", {"HOME"}},
        {"1+1=2? @[^]", {17, 11, 17, 29, 18, 31, 0, 32, 59, 62, 61, 0xFF, 0xFF}, "1+1=2? @[^]", {}},
        // Lower case, tabs and bytes above "^" are dropped.
        {"a\tB_c~\xE5{`", {34, 0xFF, 0xFF}, "B", {}},
        // The first slot of a bucket: FIRE has code 3, the emptied slot before it code 2.
        {"FIRE", {0xC0, 3, 0xFF, 0xFF}, " FIRE", {"FIRE"}},
        {"MISUNDERSTANDING", {0xC0, 28, 0xFF, 0xFF}, " MISUNDERSTANDING", {"MISUNDERSTANDING"}},
        // Three-byte extra codes.
        {"BEAR", {0xFF, 0, 2, 0xFF, 0xFF}, " BEAR", {"BEAR"}},
        {"SEE A SPOTTEDHYENAPACK",
         {51, 37, 37, 0, 33, 0xFF, 0, 26, 0xFF, 0xFF},
         "SEE A SPOTTEDHYENAPACK",
         {"SEE", "SPOTTEDHYENAPACK"}},
    };
    for (const CodecCase& c : cases) {
        auto fresh = chattest::makeChat(chattest::smallDictionaries());
        EXPECT_EQ(encode(*fresh, c.text), c.coded) << c.text;
        EXPECT_EQ(fresh->CodedLength(), static_cast<int>(c.coded.size())) << c.text;
        EXPECT_EQ(countedWords(*fresh), c.counted) << c.text;
        EXPECT_EQ(decode(*fresh, c.coded), c.decoded) << c.text;
    }
}

struct DecodeCase {
    const char* name;
    Bytes coded;
    std::string decoded;
};

TEST(ChatCodec, DecodingStopsAtTheEndOfTheBytesAndNamesNoMissingWord) {
    const DecodeCase cases[] = {
        {"no end mark", {33, 34}, "AB"},
        {"after the end mark", {33, 0xFF, 0xFF, 34}, "A"},
        {"cut extended code", {33, 0xC0}, "A"},
        {"cut extra code", {33, 0xFF, 0}, "A"},
        {"a lone 255", {0xFF}, ""},
        {"empty basic slot", {64 + 3, 33}, " A"},
        {"emptied slot of a bucket", {0xC0, 2}, " "},
        {"code past the last bucket", {0xC0, 30, 33}, " A"},
        {"extra code far past the end", {0xFF, 0x10, 0}, " "},
        {"extended code of 63 x 256 - 1", {0xFE, 0xFF}, " "},
        // One pass: a character, a "|", a basic word, an extended word, an extra word.
        {"one pass of each", {33, 63, 64, 0xC0, 0, 0xFF, 0, 0, 34}, "A| HOME AXE ANTB"},
    };
    auto chat = chattest::makeChat(chattest::smallDictionaries());
    for (const DecodeCase& c : cases) {
        EXPECT_EQ(decode(*chat, c.coded), c.decoded) << c.name;
    }
}

TEST(ChatCodec, DecodingEndsAfterSixHundredCharactersAndFinishesItsPass) {
    auto chat = chattest::makeChat(chattest::smallDictionaries());
    EXPECT_EQ(decode(*chat, Bytes(700, 33)), std::string(600, 'A'));
    // The pass that starts at 599 characters still adds its character, "|" and three words.
    const Bytes lastPass = {34, 63, 65, 0xC0, 28, 0xFF, 0, 26, 33, 33};
    Bytes coded(599 + lastPass.size(), 33);
    std::copy(lastPass.begin(), lastPass.end(), coded.begin() + 599);
    const std::string expected = std::string(599, 'A') + "B| HELLO MISUNDERSTANDING SPOTTEDHYENAPACK";
    EXPECT_EQ(decode(*chat, coded), expected);
    EXPECT_EQ(decode(*chat, Bytes(ChatSystem::kCodedSize, 64 + 1)).size(), 600u);
}

TEST(ChatCodec, DecodeLengthIsClampedToTheBuffer) {
    auto chat = chattest::makeChat(chattest::smallDictionaries());
    std::memset(chat->CodedMessage(), 33, ChatSystem::kCodedSize);
    chat->Decode(-5);
    EXPECT_STREQ(chat->DecodedText(), "");
    chat->Decode(1 << 30);
    EXPECT_EQ(std::string(chat->DecodedText()), std::string(600, 'A'));
}

TEST(ChatCodec, AnUnterminatedPlainTextIsReadToTheEndOfItsBuffer) {
    auto chat = chattest::makeChat(chattest::smallDictionaries());
    std::memset(chat->PlainText(), '1', ChatSystem::kPlainTextSize);
    chat->Encode();
    EXPECT_EQ(chat->CodedLength(), ChatSystem::kPlainTextSize + 2);
}

} // namespace
