/*
 * Checks how packed key tracks decode, sample and load. Two helpers encode float keys into a
 * KeyTrackSet, which the sampling tests query at frames on, between and outside the keys. The
 * reader tests instead feed raw bytes through a CMemFile and look at the counts that come back.
 * g_bUseSSE is global, so a test that sets it has to put it back.
 */
#include "engine/MemFile.h"
#include "models/CpuCaps.h"
#include "models/KeyTrackSet.h"
#include "tools/bns/BnsWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Stores each value in x and its negative in y, so one table of cases covers both signs. z is left
// unwritten, and the sampling test expects it to come out as exactly 0.
KeyTrackSet positionTrack(const std::vector<std::pair<int16_t, float>>& keys) {
    KeyTrackSet set;
    set.nPositionKeys = static_cast<int32_t>(keys.size());
    set.pPositionKeys = std::make_unique<PositionKey[]>(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        set.pPositionKeys[i].nFrame = keys[i].first;
        set.pPositionKeys[i].anValue[0] = encodeBnsValue(keys[i].second, 1024.0f);
        set.pPositionKeys[i].anValue[1] = encodeBnsValue(-keys[i].second, 1024.0f);
    }
    return set;
}

KeyTrackSet rotationTrack(const std::vector<std::pair<int16_t, D3DXQUATERNION>>& keys) {
    KeyTrackSet set;
    set.nRotationKeys = static_cast<int32_t>(keys.size());
    set.pRotationKeys = std::make_unique<RotationKey[]>(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        set.pRotationKeys[i].nFrame = keys[i].first;
        const D3DXQUATERNION& q = keys[i].second;
        const float values[4] = {q.x, q.y, q.z, q.w};
        for (int c = 0; c < 4; ++c) {
            set.pRotationKeys[i].anValue[c] = encodeBnsValue(values[c], 2048.0f);
        }
    }
    return set;
}

// A unit quaternion holds half the angle: aboutZ(1.2f) has z = sin 0.6 and w = cos 0.6.
D3DXQUATERNION aboutZ(float angle) {
    return D3DXQUATERNION(0.0f, 0.0f, std::sin(angle / 2), std::cos(angle / 2));
}

TEST(KeyTracks, SignMagnitudeDecoding) {
    // The top bit is the sign and the other 15 bits the magnitude: 0x8400 is minus 0x400, so -1024
    // / 1024 = -1. Read as two's complement it would be -31744 before scaling.
    EXPECT_FLOAT_EQ(decodeSignMagnitude(0x8400, 1024.0f), -1.0f);
    EXPECT_FLOAT_EQ(decodeSignMagnitude(0x8400, 2048.0f), -0.5f);
    EXPECT_FLOAT_EQ(decodeSignMagnitude(0x0400, 1024.0f), 1.0f);
    EXPECT_FALSE(std::signbit(decodeSignMagnitude(0x8000, 1024.0f))); // negative zero is zero
    EXPECT_FLOAT_EQ(decodeSignMagnitude(0x7FFF, 1024.0f), 32767.0f / 1024.0f);
}

struct PositionCase {
    std::vector<std::pair<int16_t, float>> keys;
    int frame;
    float want;
};

TEST(KeyTracks, PositionSamplingAtBetweenBeforeAndPastKeys) {
    // Between keys the value is linear: frame 8 between keys (3, 0) and (10, 7) gives 7 * (8 - 3)
    // / (10 - 3) = 5. Frames before the first key or after the last hold that key's value.
    const PositionCase cases[] = {
        {{{0, 0.0f}, {10, 1.0f}}, 5, 0.5f},
        {{{0, 0.0f}, {10, 1.0f}}, 10, 1.0f},
        {{{0, 0.0f}, {10, 1.0f}}, 50, 1.0f},
        {{{0, 0.0f}, {3, 0.0f}, {10, 7.0f}}, 8, 5.0f},
        {{{4, 2.5f}}, 4, 2.5f},
        {{{4, 2.5f}}, 400, 2.5f},
        {{{4, 2.5f}}, 0, 2.5f},
        {{{5, 1.0f}, {9, 3.0f}}, -3, 1.0f},
        {{{0, -1.0f}, {4, 1.0f}}, 1, -0.5f},
        {{{0, 0.0f}, {1, 1.0f}, {2, 3.0f}}, 1, 1.0f},
    };
    for (bool fast : {false, true}) {
        g_bUseSSE = fast;
        for (const PositionCase& c : cases) {
            KeyTrackSet set = positionTrack(c.keys);
            D3DXVECTOR3 out;
            sampleBoneTrack(&set, c.frame, &out);
            EXPECT_NEAR(out.x, c.want, 1e-3f) << "frame " << c.frame << " fast " << fast;
            EXPECT_NEAR(out.y, -c.want, 1e-3f);
            EXPECT_EQ(out.z, 0.0f);
        }
    }
    // The flag outlives this test, so later tests would otherwise run with it still on.
    g_bUseSSE = false;
}

TEST(KeyTracks, RotationSamplingSlerpsAgainstReference) {
    KeyTrackSet set = rotationTrack({{0, aboutZ(0.0f)}, {10, aboutZ(1.2f)}, {20, aboutZ(1.2f)}});
    for (int f = 0; f <= 10; ++f) {
        D3DXQUATERNION q;
        sampleRotationTrack(&set, f, &q);
        // Slerp about a fixed axis is linear in the angle, so frame 5 of 10 must be the rotation
        // by 0.6.
        const D3DXQUATERNION want = aboutZ(1.2f * static_cast<float>(f) / 10.0f);
        EXPECT_NEAR(q.z, want.z, 2e-3f) << f;
        EXPECT_NEAR(q.w, want.w, 2e-3f) << f;
        // A frame that falls exactly on a key belongs to the segment starting there, so the cursor
        // moves to 1 at frame 10 and not before.
        EXPECT_EQ(set.iRotationCursor, f == 10 ? 1 : 0);
    }
    D3DXQUATERNION past;
    sampleRotationTrack(&set, 99, &past);
    EXPECT_EQ(past, decodeRotationKey(set.pRotationKeys[2])); // the last key as stored
    D3DXQUATERNION before;
    // Sampling backwards after frame 99 must find the first key again, whatever the cursor was
    // left at.
    sampleRotationTrack(&set, -5, &before);
    EXPECT_EQ(before, decodeRotationKey(set.pRotationKeys[0]));
}

TEST(KeyTracks, ReaderTakesFlaggedKindsAndRefusesShortData) {
    BnsNode node;
    node.positionKeys = {{0, 1, 2, 3}, {4, -1, -2, -3}};
    node.rotationKeys = {{0, 0, 0, 0, 1}};
    BnsFile bns;
    bns.nodes.push_back(node);
    const std::vector<uint8_t> bytes = encodeBnsFile(bns);
    // The tracks start after the header and the node record.
    const size_t at = 12 + 306;
    std::vector<uint8_t> tracks(bytes.begin() + at, bytes.end());
    // Only the full length may succeed. One byte less cuts the last key, 9 leaves one byte after
    // the 8-byte header, and 7 cuts the header itself.
    for (size_t cut : {tracks.size(), tracks.size() - 1, size_t{9}, size_t{7}}) {
        auto* buffer = new uint8_t[cut + 1];
        std::copy(tracks.begin(), tracks.begin() + static_cast<long>(cut), buffer);
        CMemFile file;
        file.Attach(buffer, static_cast<int>(cut), true);
        KeyTrackSet set;
        EXPECT_EQ(readBnsTracks(file, set), cut == tracks.size()) << cut;
        if (cut == tracks.size()) {
            EXPECT_EQ(set.nPositionKeys, 2);
            EXPECT_EQ(set.nRotationKeys, 1);
            EXPECT_EQ(set.nThirdKeys, 0);
            const D3DXVECTOR3 p = decodePositionKey(set.pPositionKeys[1]);
            EXPECT_FLOAT_EQ(p.z, -3.0f);
        }
    }
}

TEST(KeyTracks, UnflaggedOrNonPositiveCountsReadNothing) {
    // Flags 0x0080 only, position count 5 (ignored), rotation count -2 (empty).
    uint8_t header[8] = {0x80, 0x00, 5, 0, 0xFE, 0xFF, 0, 0};
    auto* buffer = new uint8_t[8];
    std::copy(header, header + 8, buffer);
    CMemFile file;
    file.Attach(buffer, 8, true);
    KeyTrackSet set;
    // Eight bytes are enough only if no key is read: honouring the count of 5, or taking -2 as
    // 65534, would run past the end.
    EXPECT_TRUE(readBnsTracks(file, set));
    EXPECT_EQ(set.nPositionKeys, 0);
    EXPECT_EQ(set.nRotationKeys, 0);
}

} // namespace
