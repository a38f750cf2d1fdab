/*
 * Reads packed animation keys from a memory file into a KeyTrackSet and samples them at whole
 * frames. The readers check the remaining size first, fill a new array and hand it to the set only
 * when it is complete. Sampling finds the key at or before the frame, decodes it and its successor
 * and blends the two, using the SSE helpers when useFastMath allows. Keys stay packed in memory
 * and are decoded at each sample.
 */
#include "models/KeyTrackSet.h"

#include "engine/Log.h"
#include "engine/MemFile.h"
#include "models/CpuCaps.h"
#include "models/Math3DNow.h"

namespace {

// A stored 0x8400 has the sign bit and magnitude 1024, which decodes to -1.0.
constexpr float kPositionUnits = 1024.0f;
// Here 0x0800, magnitude 2048, decodes to 1.0.
constexpr float kRotationUnits = 2048.0f;

bool readInt16(CMemFile& file, int16_t& value) {
    uint16_t raw = 0;
    if (!file.ReadUInt16(raw)) {
        return false;
    }
    value = static_cast<int16_t>(raw);
    return true;
}

// True when count records of the given size are left in the file.
bool recordsLeft(CMemFile& file, int count, int size, const char* kind) {
    // The product is taken in 64 bits, so that a huge count cannot wrap round and pass the test.
    if (static_cast<int64_t>(count) * size <= file.GetRemaining()) {
        return true;
    }
    logDebug("Key track: %d %s keys need %d bytes, only %d left\n", count, kind, count * size,
             file.GetRemaining());
    return false;
}

// The last key whose frame is not after f, or -1 when every key lies after it.
template <class Key> int findKey(const Key* keys, int count, int f) {
    // Scans back from the end. With keys at frames 0, 10 and 20, f = 15 gives 1, f = 20 gives 2
    // and f = -1 gives -1; of several keys on one frame the last wins.
    int i = count - 1;
    while (i >= 0 && keys[i].nFrame > f) {
        --i;
    }
    return i;
}

float interpolationFactor(int f, int frame0, int frame1) {
    // Callers pass the frames on both sides of f, with frame1 > f >= frame0, so the divisor is
    // above zero and the result lies in 0 to below 1. For f = 15 between 10 and 20 it is 0.5.
    return static_cast<float>(f - frame0) / static_cast<float>(frame1 - frame0);
}

} // namespace

D3DXVECTOR3 decodePositionKey(const PositionKey& key) {
    return D3DXVECTOR3(decodeSignMagnitude(key.anValue[0], kPositionUnits),
                       decodeSignMagnitude(key.anValue[1], kPositionUnits),
                       decodeSignMagnitude(key.anValue[2], kPositionUnits));
}

D3DXQUATERNION decodeRotationKey(const RotationKey& key) {
    return D3DXQUATERNION(decodeSignMagnitude(key.anValue[0], kRotationUnits),
                          decodeSignMagnitude(key.anValue[1], kRotationUnits),
                          decodeSignMagnitude(key.anValue[2], kRotationUnits),
                          decodeSignMagnitude(key.anValue[3], kRotationUnits));
}

bool readPositionKeys(CMemFile& file, int count, KeyTrackSet& tracks) {
    if (count <= 0) {
        return true;
    }
    if (!recordsLeft(file, count, PositionKey::kSize, "position")) {
        return false;
    }
    auto keys = std::make_unique<PositionKey[]>(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The read results can be ignored, because recordsLeft has already established that all
        // the bytes are there.
        readInt16(file, keys[i].nFrame);
        for (uint16_t& value : keys[i].anValue) {
            file.ReadUInt16(value);
        }
    }
    tracks.pPositionKeys = std::move(keys);
    tracks.nPositionKeys = count;
    return true;
}

bool readRotationKeys(CMemFile& file, int count, KeyTrackSet& tracks) {
    if (count <= 0) {
        return true;
    }
    if (!recordsLeft(file, count, RotationKey::kSize, "rotation")) {
        return false;
    }
    auto keys = std::make_unique<RotationKey[]>(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        readInt16(file, keys[i].nFrame);
        for (uint16_t& value : keys[i].anValue) {
            file.ReadUInt16(value);
        }
    }
    // Handed over only after the loop, so a failed size check leaves the set's earlier rotation
    // keys in place.
    tracks.pRotationKeys = std::move(keys);
    tracks.nRotationKeys = count;
    return true;
}

bool readThirdKeys(CMemFile& file, int count, KeyTrackSet& tracks) {
    if (count <= 0) {
        return true;
    }
    // Measured with the file size of 5, not the size in memory, since the pad byte is not stored
    // in the file.
    if (!recordsLeft(file, count, ThirdKey::kFileSize, "third")) {
        return false;
    }
    auto keys = std::make_unique<ThirdKey[]>(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        readInt16(file, keys[i].nFrame);
        for (uint8_t& value : keys[i].abValue) {
            file.ReadUInt8(value);
        }
    }
    tracks.pThirdKeys = std::move(keys);
    tracks.nThirdKeys = count;
    return true;
}

bool readBnsTracks(CMemFile& file, KeyTrackSet& tracks) {
    int16_t header[4] = {};
    for (int16_t& field : header) {
        if (!readInt16(file, field)) {
            logDebug("Key track: the track header is cut short\n");
            return false;
        }
    }
    const int16_t flags = header[0];
    // A count matters only when its flag bit is set: flags 0x0088 read positions and then
    // rotations, in that file order. If the rotations fail, the position keys already read stay in
    // the set although the result is false.
    if ((flags & kTrackHasPositions) != 0 && !readPositionKeys(file, header[1], tracks)) {
        return false;
    }
    return (flags & kTrackHasRotations) == 0 || readRotationKeys(file, header[2], tracks);
}

void sampleBoneTrack(KeyTrackSet* tracks, int f, D3DXVECTOR3* out) {
    const PositionKey* keys = tracks->pPositionKeys.get();
    const int n = tracks->nPositionKeys;
    const int i = findKey(keys, n, f);
    // The cursor records the key found, and becomes -1 for a frame before the first key.
    tracks->iPositionCursor = i;
    // No key follows to blend with here, so a single key is decoded; index -1 is replaced by 0.
    if (i < 0 || i == n - 1) {
        *out = decodePositionKey(keys[i < 0 ? 0 : i]);
        return;
    }
    const D3DXVECTOR3 a = decodePositionKey(keys[i]);
    const D3DXVECTOR3 b = decodePositionKey(keys[i + 1]);
    const float t = interpolationFactor(f, keys[i].nFrame, keys[i + 1].nFrame);
    if (useFastMath()) {
        D3DXVECTOR3 step;
        // The same a + (b - a) * t as the plain path below, done in three steps.
        Vec3Sub3DNow(&step, &b, &a);
        Vec3Scale3DNow(&step, &step, t);
        Vec3Add3DNow(out, &a, &step);
        return;
    }
    *out = a + (b - a) * t;
}

void sampleRotationTrack(KeyTrackSet* tracks, int f, D3DXQUATERNION* out) {
    const RotationKey* keys = tracks->pRotationKeys.get();
    const int n = tracks->nRotationKeys;
    const int i = findKey(keys, n, f);
    tracks->iRotationCursor = i;
    if (i < 0 || i == n - 1) {
        *out = decodeRotationKey(keys[i < 0 ? 0 : i]);
        return;
    }
    const D3DXQUATERNION a = decodeRotationKey(keys[i]);
    const D3DXQUATERNION b = decodeRotationKey(keys[i + 1]);
    const float t = interpolationFactor(f, keys[i].nFrame, keys[i + 1].nFrame);
    if (useFastMath()) {
        // This path negates b when the two quaternions point apart, so the blend takes the shorter
        // arc.
        QuatSlerpShorter3DNow(out, &a, &b, t);
        return;
    }
    D3DXQuaternionSlerp(out, &a, &b, t);
}
