/*
 * Checks that one DeflateStream, used for buffer after buffer, gives the same bytes as zlibPack()
 * does for that data alone, including after a call that failed. Sizes go in as the room available
 * and come back as the bytes written.
 */
#include "engine/DeflateStream.h"

#include "ArchiveFixtures.h"

#include <gtest/gtest.h>

namespace {

// Text-like bytes with runs, so that the level matters, made from a seed.
std::vector<uint8_t> deflateSample(size_t size, uint32_t seed) {
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        // In a cycle of 61 bytes, 25 are pseudo-random and 36 repeat the letters k to q, so the
        // data is neither incompressible nor trivial.
        data[i] = static_cast<uint8_t>((i % 61 < 25) ? (seed >> 16) : 'k' + i % 7);
    }
    return data;
}

std::vector<uint8_t> compressWith(DeflateStream& stream, const std::vector<uint8_t>& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<uint8_t> out(size);
    if (!stream.Compress(data.data(), static_cast<uint32_t>(data.size()), out.data(), &size)) {
        return {};
    }
    out.resize(size);
    return out;
}

} // namespace

TEST(DeflateStream, EachBufferOfAReusedStreamMatchesAFreshStream) {
    DeflateStream stream(9);
    // Large after small and small after large: nothing of a buffer carries into the next one.
    for (size_t size : {size_t{1}, size_t{200000}, size_t{0}, size_t{3000}, size_t{70000}, size_t{17}}) {
        const std::vector<uint8_t> data = deflateSample(size, static_cast<uint32_t>(size) + 5);
        EXPECT_EQ(compressWith(stream, data), zlibPack(data)) << size << " bytes";
    }
}

TEST(DeflateStream, AnOutputTooSmallFailsAndTheNextBufferComesOutWhole) {
    DeflateStream stream(9);
    const std::vector<uint8_t> data = deflateSample(50000, 3);
    std::vector<uint8_t> out(64);
    uLongf size = out.size();
    // 64 bytes cannot hold this output, so the call stops partway; the next buffer must show no
    // trace of it.
    EXPECT_FALSE(stream.Compress(data.data(), static_cast<uint32_t>(data.size()), out.data(), &size));
    const std::vector<uint8_t> next = deflateSample(4000, 8);
    EXPECT_EQ(compressWith(stream, next), zlibPack(next));
}
