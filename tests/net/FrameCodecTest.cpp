/*
 * Checks the byte stuffing that keeps the frame mark out of a frame's contents. Two helpers wrap
 * the codec calls, whose length argument takes the input size in and brings the output size back,
 * so that the tests can compare whole vectors. The tests cover a round trip, the decoding of stray
 * and trailing escapes, and the limit on the output.
 */
#include "net/FrameCodec.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

std::vector<uint8_t> stuffed(const std::vector<uint8_t>& raw) {
    // Room for the worst case, in which every raw byte becomes two.
    std::vector<uint8_t> wire(raw.size() * 2 + 1);
    int length = static_cast<int>(raw.size());
    escapeFrameBytes(wire.data(), raw.data(), &length);
    wire.resize(static_cast<size_t>(length));
    return wire;
}

std::vector<uint8_t> unstuffed(const std::vector<uint8_t>& wire) {
    std::vector<uint8_t> raw(MAX_MESSAGE_SIZE);
    // The codec is told the wire's length, not the room in raw, so it must stop at
    // MAX_MESSAGE_SIZE by itself.
    int length = static_cast<int>(wire.size());
    unescapeFrameBytes(wire.data(), raw.data(), &length);
    raw.resize(static_cast<size_t>(length));
    return raw;
}

} // namespace

TEST(FrameCodec, EveryByteValueSurvivesStuffing) {
    std::vector<uint8_t> raw;
    for (int i = 0; i < 256; ++i) {
        raw.push_back(static_cast<uint8_t>(i));
    }
    std::vector<uint8_t> wire = stuffed(raw);
    // Only 0x37 and 0x39 become two bytes each: 254 + 2 * 2 = 258.
    EXPECT_EQ(wire.size(), 258u);
    for (uint8_t b : wire) {
        EXPECT_NE(b, FRAME_MARK);
    }
    EXPECT_EQ(unstuffed(wire), raw);
}

TEST(FrameCodec, UnstuffingRules) {
    struct Case {
        std::vector<uint8_t> wire;
        std::vector<uint8_t> raw;
    };
    const Case cases[] = {
        {{0x39, 0x00}, {0x37}},
        {{0x39, 0x01}, {0x39}},
        {{0x41, 0x39, 0x05, 0x42}, {0x41, 0x05, 0x42}}, // stray escape dropped
        {{0x41, 0x39}, {0x41, 0x39}},                   // escape as the last byte stands for itself
        {{0x39, 0x39, 0x00}, {0x39, 0x00}},             // stray escape dropped, the next byte as it is
        {{0x39, 0x39, 0x01}, {0x39, 0x01}},             // the same before a 1
        {{0x39, 0x39}, {0x39}},                         // a stray escape before a last escape
        {{}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unstuffed(c.wire), c.raw);
    }
}

TEST(FrameCodec, UnstuffingStopsAtOneSlot) {
    // 0x41 decodes to itself, so without the limit 100 bytes would land past the end of the
    // helper's buffer.
    std::vector<uint8_t> wire(MAX_MESSAGE_SIZE + 100, 0x41);
    EXPECT_EQ(unstuffed(wire).size(), static_cast<size_t>(MAX_MESSAGE_SIZE));
}
