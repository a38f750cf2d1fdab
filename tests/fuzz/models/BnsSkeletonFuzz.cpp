// Feeds arbitrary bytes to the bns skeleton reader; a skeleton that loads is posed (its own tracks,
// then blending toward itself), walked from its roots and searched.

#include "engine/MemFile.h"
#include "models/Skeleton.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Counts a node and all its descendants by recursion, passing each child a depth one greater than
// its parent's. The caller starts at depth 0 with the skeleton itself as the node, so its root
// bones stand at depth 1, hence the one level allowed above kMaxDepth. A loop among the children
// would also end in the trap.
int walk(const BoneNode* node, int depth) {
    if (depth > Skeleton::kMaxDepth + 1) {
        __builtin_trap();
    }
    int count = 1;
    for (int i = 0; i < node->getChildCount(); ++i) {
        count += walk(node->getChild(i), depth + 1);
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    auto* buffer = new uint8_t[size + 1];
    std::memcpy(buffer, data, size);
    CMemFile file;
    file.Attach(buffer, static_cast<int>(size), true);
    Skeleton skeleton;
    if (!skeleton.LoadFromMemFile(file, "fuzz")) {
        return 0;
    }
    // The last input byte, read as signed, picks a frame from -4736 to 4699, so negative frames
    // are posed too: 0xFF gives -37, then blend frame -18 and second pose -36.
    const int frame = size > 0 ? static_cast<int8_t>(data[size - 1]) * 37 : 0;
    skeleton.Pose(frame);
    std::vector<KeyTrackSet*> tracks(static_cast<size_t>(skeleton.GetBoneCount()));
    skeleton.getBoneTracks(tracks.data());
    skeleton.setBlendTracks(tracks.data(), 1);
    skeleton.setAllTrackModes(true, 0.5f, true, 0.5f);
    skeleton.setBlendFrame(frame / 2);
    skeleton.Pose(frame + 1);
    walk(&skeleton, 0);
    D3DXVECTOR3 minimum, maximum;
    skeleton.getBounds(&minimum, &maximum);
    // With no bones the index below would be -1.
    if (skeleton.GetBoneCount() > 0) {
        skeleton.FindBone(skeleton.getBone(skeleton.GetBoneCount() - 1)->getName());
    }
    return 0;
}
