// The nibble Huffman coder: refused inputs, a root leaf, code bits that run out, a walk that never ends,
// a child that does not exist, and round trips of the encoder over every kind of nibble data.

#include "world/Huffman.h"
#include "platform/sys/CrtRand.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// The 39 tree bytes of the given nodes (the others zero), ten bits each, most significant first.
std::vector<uint8_t> treeBytes(const std::vector<std::pair<int, int>>& nodes) {
    std::vector<uint8_t> bytes(CHuffman::kTreeBytes, 0);
    int bit = 0;
    for (const auto& [a, b] : nodes) {
        const int fields = a << 5 | b;
        for (int i = 9; i >= 0; --i, ++bit) {
            if ((fields >> i & 1) != 0) {
                bytes[static_cast<size_t>(bit / 8)] |= static_cast<uint8_t>(0x80 >> (bit % 8));
            }
        }
    }
    return bytes;
}

std::vector<uint8_t> withCodeBits(std::vector<uint8_t> tree, const std::vector<uint8_t>& bits) {
    tree.insert(tree.end(), bits.begin(), bits.end());
    return tree;
}

} // namespace

TEST(Huffman, MissingOrShortArgumentsFailAtOnce) {
    const std::vector<uint8_t> block = withCodeBits(treeBytes({{31, 5}}), {0});
    uint8_t out[4] = {};
    EXPECT_EQ(CHuffman::DecompressBlock(block.data(), 39, out, 4), 0);
    EXPECT_EQ(CHuffman::DecompressBlock(nullptr, 40, out, 4), 0);
    EXPECT_EQ(CHuffman::DecompressBlock(block.data(), 40, nullptr, 4), 0);
    EXPECT_EQ(CHuffman::DecompressBlock(block.data(), 40, out, 0), 0);
}

TEST(Huffman, ARootLeafFillsTheOutputWithoutReadingCodeBits) {
    const std::vector<uint8_t> block = withCodeBits(treeBytes({{31, 5}}), {0});
    std::vector<uint8_t> out(100, 0);
    EXPECT_EQ(CHuffman::DecompressBlock(block.data(), 40, out.data(), 100), 1);
    EXPECT_EQ(out, std::vector<uint8_t>(100, 0x55));
}

TEST(Huffman, CodeBitsThatRunOutFailTheBlock) {
    // Root: bit 0 to leaf 1 (symbol 3), bit 1 to leaf 2 (symbol 12); one code byte holds 8 symbols.
    const std::vector<uint8_t> tree = treeBytes({{1, 2}, {31, 3}, {31, 12}});
    const std::vector<uint8_t> block = withCodeBits(tree, {0x5A});
    uint8_t out[4] = {};
    EXPECT_EQ(CHuffman::DecompressBlock(block.data(), 40, out, 4), 1);
    EXPECT_EQ(out[0], 0x3C);
    EXPECT_EQ(out[1], 0x3C);
    EXPECT_EQ(out[2], 0xC3);
    EXPECT_EQ(out[3], 0xC3);
    uint8_t more[5] = {};
    EXPECT_EQ(CHuffman::DecompressBlock(block.data(), 40, more, 5), 0);
}

TEST(Huffman, AWalkStillInsideAfterThirtyOneStepsGivesFifteen) {
    // The root's children are both the root.
    const std::vector<uint8_t> block = withCodeBits(treeBytes({{0, 0}}), std::vector<uint8_t>(8, 0));
    uint8_t out[1] = {};
    EXPECT_EQ(CHuffman::DecompressBlock(block.data(), static_cast<int>(block.size()), out, 1), 1);
    EXPECT_EQ(out[0], 0xFF);
    // Two walks of 31 bits need 62 bits: seven bytes are too few.
    EXPECT_EQ(CHuffman::DecompressBlock(block.data(), 39 + 7, out, 1), 0);
}

TEST(Huffman, AChildBeyondTheNodesFailsTheBlock) {
    const std::vector<uint8_t> block = withCodeBits(treeBytes({{1, 31}, {31, 4}}), {0});
    uint8_t out[2] = {};
    EXPECT_EQ(CHuffman::DecompressBlock(block.data(), 40, out, 2), 0);
}

TEST(Huffman, EncodedNibblesOfEveryDistributionDecodeAgain) {
    crtSrand(7);
    struct Case {
        const char* what;
        int size;
        int symbols; // values drawn from 0 to symbols - 1, skewed toward 0 when skew is set
        bool skew;
    };
    const Case cases[] = {{"one symbol", 3750, 1, false},   {"two symbols", 3750, 2, false},
                          {"all sixteen", 3750, 16, false}, {"skewed", 3750, 16, true},
                          {"one byte", 1, 16, false},       {"small", 17, 5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> data(static_cast<size_t>(c.size));
        for (uint8_t& byte : data) {
            int nibbles[2];
            for (int& n : nibbles) {
                const int r = crtRand() % c.symbols;
                n = c.skew ? r * r / c.symbols : r;
            }
            byte = static_cast<uint8_t>(nibbles[0] << 4 | nibbles[1]);
        }
        if (c.symbols == 1) {
            std::fill(data.begin(), data.end(), 0x77);
        }
        const std::vector<uint8_t> block = CHuffman::CompressNibbles(data.data(), c.size);
        ASSERT_GE(block.size(), 40u);
        std::vector<uint8_t> out(data.size(), 0);
        ASSERT_EQ(CHuffman::DecompressBlock(block.data(), static_cast<int>(block.size()), out.data(), c.size),
                  1);
        EXPECT_EQ(out, data);
    }
}

TEST(Huffman, TheNibbleCursorReadsAndWritesHighNibbleFirst) {
    uint8_t bytes[2] = {};
    NibbleCursor out(bytes, 2);
    for (int n : {1, 2, 3, 4, 5}) {
        out.Write(n);
    }
    EXPECT_EQ(bytes[0], 0x12);
    EXPECT_EQ(bytes[1], 0x34);
    NibbleCursor in(static_cast<const uint8_t*>(bytes), 2);
    std::vector<int> read;
    for (int i = 0; i < 5; ++i) {
        read.push_back(in.Read());
    }
    EXPECT_EQ(read, (std::vector<int>{1, 2, 3, 4, 0}));
}
