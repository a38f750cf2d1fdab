// Feeds arbitrary bytes, as an animation file, to the animation cache: load from a scratch file,
// acquire the tracks, sample every bone's keys at frames before, on, between and past its keys, and
// release them again.

#include "models/AnimationCache.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const std::string& scratchPath() {
    static const std::string path = [] {
        char pattern[] = "/tmp/vr_fuzz_bns_XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made != nullptr ? made : "/tmp") + "/anim.bns";
    }();
    return path;
}

void sampleAll(KeyTrackSet** tracks, AnimationInfo** infos, int bones) {
    static const int kFrames[] = {-40000, -1, 0, 1, 7, 30, 1000, 40000};
    for (int b = 0; b < bones; ++b) {
        if (infos[b] == nullptr || tracks[b] == nullptr) {
            continue;
        }
        for (int f : kFrames) {
            D3DXVECTOR3 p;
            D3DXQUATERNION q;
            if (tracks[b]->nPositionKeys > 0) {
                sampleBoneTrack(tracks[b], f, &p);
            }
            if (tracks[b]->nRotationKeys > 0) {
                sampleRotationTrack(tracks[b], f, &q);
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(scratchPath().c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    AnimationCache cache;
    AnimationCacheEntry* entry = nullptr;
    if (!cache.FindOrLoad(scratchPath().c_str(), &entry, false)) {
        return 0;
    }
    int first = 0;
    int last = 0;
    entry->getFrameRange(&first, &last);
    if (last < 0 || first != 0) {
        __builtin_trap();
    }
    AnimationTrackRecord record;
    record.pCacheEntry = entry;
    cache.Acquire(&record);
    sampleAll(record.ppKeyTracks, record.ppAnimationInfos, entry->getBoneCount());
    cache.Release(&record);
    // A file may claim nearly INT_MAX frames; step past the last one without overflowing.
    const int past = last <= INT_MAX - 5 ? last + 5 : INT_MAX;
    wrapAnimationFrame(past, first, last, true);
    return 0;
}
