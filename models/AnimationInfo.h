#pragma once
// The animation record of bns files (99 bytes) and the copy of it that every bone owns. The client reads
// only the first int16, the frame count and the frame rate; the name and the tail are kept as stored.

#include <cstdint>

struct AnimationInfo {
    static constexpr int kRecordSize = 99;
    static constexpr int kNameSize = 65;
    static constexpr int kTailSize = 24;

    int16_t nFirst = 0;
    char szName[kNameSize] = {};
    int32_t nFrameCount = 0;
    int32_t nFramesPerSecond = 0;
    uint8_t abTail[kTailSize] = {};

    // Decodes the 99-byte little-endian record.
    void Decode(const uint8_t* record);
};
