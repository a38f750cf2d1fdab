#pragma once
// Key tracks of one bone or mesh part: position keys and rotation keys packed into 16-bit
// sign-magnitude values (positions in 1/1024, quaternion components in 1/2048), ordered by rising
// frame, and a third key kind that only mesh files carry. Sampling turns a whole frame into values.

#include "platform/d3dx/D3DXMath.h"

#include <cstdint>
#include <memory>

class CMemFile;

// Flag bits of the track header: which key kinds follow.
constexpr int16_t kTrackHasPositions = 0x0008;
constexpr int16_t kTrackHasRotations = 0x0080;
constexpr int16_t kTrackHasThirdKeys = 0x0800;

struct PositionKey {
    static constexpr int kSize = 8;
    int16_t nFrame = 0;
    uint16_t anValue[3] = {};
};

struct RotationKey {
    static constexpr int kSize = 10;
    int16_t nFrame = 0;
    uint16_t anValue[4] = {}; // x, y, z, w
};

// Five bytes in a file, six in memory; the three bytes start at 1, 1, 1.
struct ThirdKey {
    static constexpr int kFileSize = 5;
    int16_t nFrame = 0;
    uint8_t abValue[3] = {1, 1, 1};
    uint8_t bPad = 0;
};

struct KeyTrackSet {
    int32_t iPositionCursor = 0;
    int32_t iRotationCursor = 0;
    int32_t iThirdCursor = 0;
    int32_t nPositionKeys = 0;
    std::unique_ptr<PositionKey[]> pPositionKeys;
    int32_t nRotationKeys = 0;
    std::unique_ptr<RotationKey[]> pRotationKeys;
    int32_t nThirdKeys = 0;
    std::unique_ptr<ThirdKey[]> pThirdKeys;
};

// Sign-magnitude: bit 15 the sign, bits 0 to 14 the magnitude; negative zero is zero.
inline float decodeSignMagnitude(uint16_t value, float unitsPerOne) {
    const float magnitude = static_cast<float>(value & 0x7FFF) / unitsPerOne;
    return (value & 0x8000) != 0 && magnitude != 0.0f ? -magnitude : magnitude;
}
D3DXVECTOR3 decodePositionKey(const PositionKey& key);
D3DXQUATERNION decodeRotationKey(const RotationKey& key);

// Key readers for the bns track layout and for mesh files. A count of 0 or less reads nothing and
// leaves the kind empty; a count whose keys run past the end of the file fails (nothing read).
bool readPositionKeys(CMemFile& file, int count, KeyTrackSet& tracks);
bool readRotationKeys(CMemFile& file, int count, KeyTrackSet& tracks);
bool readThirdKeys(CMemFile& file, int count, KeyTrackSet& tracks);
// The 8-byte track header (flags, position count, rotation count, third count) and the position and
// rotation keys its flags announce. Third keys are never read from this layout.
bool readBnsTracks(CMemFile& file, KeyTrackSet& tracks);

// The position and rotation of a track at frame f; only for tracks that hold keys of the kind. A frame
// before the first key gives the first key; at or after the last key, the last key as stored.
void sampleBoneTrack(KeyTrackSet* tracks, int f, D3DXVECTOR3* out);
void sampleRotationTrack(KeyTrackSet* tracks, int f, D3DXQUATERNION* out);
