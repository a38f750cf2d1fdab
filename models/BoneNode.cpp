/*
 * Poses a tree of nodes for a frame and looks after each node's tracks, box and links.
 * poseRecursive samples a node's own tracks or takes its bind pose, blends the result toward the
 * blend tracks, builds the world matrix and hands it to the children, so a parent is finished
 * before its subtree. The prefetch methods only warm the cache and change no pose. useFastMath
 * picks between 3DNow and D3DX routines, so a change to one path needs its match in the other.
 */
#include "models/BoneNode.h"

#include "models/CpuCaps.h"
#include "models/Math3DNow.h"

#include <algorithm>

namespace {

// Cache hint for the lines of [data, data + bytes), at most eight of them: long tracks are searched
// from the end, so their last lines are asked for.
void prefetchBytes(const void* data, size_t bytes) {
    constexpr size_t kLine = 64;
    constexpr size_t kMostBytes = 8 * kLine;
    const char* begin = static_cast<const char*>(data);
    const char* end = begin + bytes;
    // The start is at most 512 bytes before the end: a track of 2000 bytes is asked for from byte
    // 1488.
    for (const char* p = bytes > kMostBytes ? end - kMostBytes : begin; p < end; p += kLine) {
        __builtin_prefetch(p);
    }
    // Steps of 64 from an unaligned start can miss the last line: 100 bytes starting 60 into a
    // line touch three lines, but the loop reaches two. The callers pass at least one key, so end
    // - 1 lies inside the data.
    __builtin_prefetch(end - 1);
}

void prefetchKeys(const KeyTrackSet* tracks) {
    if (tracks == nullptr) {
        return;
    }
    if (tracks->nPositionKeys > 0) {
        prefetchBytes(tracks->pPositionKeys.get(),
                      sizeof(PositionKey) * static_cast<size_t>(tracks->nPositionKeys));
    }
    if (tracks->nRotationKeys > 0) {
        prefetchBytes(tracks->pRotationKeys.get(),
                      sizeof(RotationKey) * static_cast<size_t>(tracks->nRotationKeys));
    }
}

} // namespace

BoneNode::BoneNode() {
    // The matrices have no initialiser in the class, so they get their starting value here.
    for (D3DXMATRIX* m : {&m_mSavedParent, &m_mOffset, &m_mRotationOffset, &m_mBindWorld, &m_mPart, &m_mWorld,
                          &m_mRotationWorld}) {
        D3DXMatrixIdentity(m);
    }
}

BoneNode::~BoneNode() {
    BoneNode::Release();
}

int BoneNode::GetFrameCount() const {
    return m_pAnimationInfo != nullptr ? m_pAnimationInfo->nFrameCount : 0;
}

void BoneNode::Release() {
    // Deleting null does nothing, so a second Release changes nothing. The children are only
    // unlinked, not deleted.
    delete m_pKeyTracks;
    m_pKeyTracks = nullptr;
    delete m_pAnimationInfo;
    m_pAnimationInfo = nullptr;
    m_Children.clear();
    m_Children.shrink_to_fit();
    m_pBlendTracks = nullptr;
    m_pParent = nullptr;
    m_szName[0] = 0;
    m_szParentName[0] = 0;
}

BoneNode* BoneNode::getChild(int index) const {
    return index >= 0 && index < getChildCount() ? m_Children[static_cast<size_t>(index)] : nullptr;
}

void BoneNode::setBlendTracks(KeyTrackSet* tracks, int32_t parameter) {
    m_pBlendTracks = tracks;
    m_iBlendParameter = parameter;
}

void BoneNode::setPositionBlend(bool on, float weight) {
    m_bPositionBlend = on ? 1 : 0;
    m_fPositionBlendWeight = weight;
}

void BoneNode::setRotationBlend(bool on, float weight) {
    m_bRotationBlend = on ? 1 : 0;
    m_fRotationBlendWeight = weight;
}

void BoneNode::setBox(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum) {
    m_vBoxMin = minimum;
    m_vBoxMax = maximum;
}

void BoneNode::getCentringMatrix(D3DXMATRIX* out) const {
    const D3DXVECTOR3 centre = (m_vBoxMin + m_vBoxMax) / 2.0f;
    D3DXMatrixTranslation(out, -centre.x, -centre.y, -centre.z);
}

void BoneNode::getFitScaleMatrix(float size, D3DXMATRIX* out) const {
    const D3DXVECTOR3 extent = m_vBoxMax - m_vBoxMin;
    // A zero or negative extent is skipped, so there is no division by it. A box still at its
    // initial values has extents of -200000, which leaves the scale at 0.
    float scale = 0.0f;
    for (float e : {extent.x, extent.y, extent.z}) {
        if (e > 0.0f) {
            scale = std::max(scale, size / e);
        }
    }
    D3DXMatrixScaling(out, scale, scale, scale);
}

void BoneNode::blendPositionKey(int g) {
    if (m_bPositionBlend == 0 || m_pBlendTracks == nullptr || m_pBlendTracks->nPositionKeys <= 0) {
        return;
    }
    D3DXVECTOR3 target;
    sampleBoneTrack(m_pBlendTracks, g, &target);
    if (useFastMath()) {
        D3DXVECTOR3 step;
        Vec3Sub3DNow(&step, &target, &m_vPosition);
        Vec3Scale3DNow(&step, &step, m_fPositionBlendWeight);
        Vec3Add3DNow(&m_vPosition, &m_vPosition, &step);
        return;
    }
    // Weight 0 keeps the sampled position and weight 1 takes the target: going from 2 toward 10 at
    // 0.25 gives 4.
    m_vPosition = m_vPosition + (target - m_vPosition) * m_fPositionBlendWeight;
}

void BoneNode::blendRotationKey(int g) {
    if (m_bRotationBlend == 0 || m_pBlendTracks == nullptr || m_pBlendTracks->nRotationKeys <= 0) {
        return;
    }
    D3DXQUATERNION target;
    sampleRotationTrack(m_pBlendTracks, g, &target);
    if (useFastMath()) {
        QuatSlerpShorter3DNow(&m_qRotation, &m_qRotation, &target, m_fRotationBlendWeight);
        return;
    }
    D3DXQuaternionSlerp(&m_qRotation, &m_qRotation, &target, m_fRotationBlendWeight);
}

void BoneNode::prefetchPoseNode() const {
    for (const void* p : {static_cast<const void*>(m_pAnimationInfo), static_cast<const void*>(m_pKeyTracks),
                          static_cast<const void*>(m_pBlendTracks)}) {
        if (p != nullptr) {
            __builtin_prefetch(p);
        }
    }
    // Written by the walk: the saved parent, the sampled position and rotation, the world matrix.
    __builtin_prefetch(&m_mSavedParent, 1);
    __builtin_prefetch(&m_vPosition, 1);
    __builtin_prefetch(&m_qRotation, 1);
    __builtin_prefetch(&m_mWorld, 1);
    // The matrix holds 64 bytes and may straddle two cache lines, so its last row, 48 bytes in, is
    // asked for as well.
    __builtin_prefetch(&m_mWorld._41, 1);
}

void BoneNode::prefetchPoseKeys() const {
    // Only the tracks the walk reads: the blend tracks are not owned and may be stale while unused.
    if (GetFrameCount() != 0) {
        prefetchKeys(m_pKeyTracks);
    }
    if (m_bPositionBlend != 0 || m_bRotationBlend != 0) {
        prefetchKeys(m_pBlendTracks);
    }
}

void BoneNode::poseRecursive(const D3DXMATRIX* parentWorld, int f, int g) {
    m_mSavedParent = *parentWorld;
    // A bone without an animation (or whose tracks were taken away) holds its bind pose.
    KeyTrackSet* tracks = GetFrameCount() != 0 ? m_pKeyTracks : nullptr;
    if (tracks != nullptr && tracks->nPositionKeys > 0) {
        sampleBoneTrack(tracks, f, &m_vPosition);
    } else {
        m_vPosition = m_vBindPosition;
    }
    if (tracks != nullptr && tracks->nRotationKeys > 0) {
        sampleRotationTrack(tracks, f, &m_qRotation);
    } else {
        m_qRotation = m_qBindRotation;
    }
    // Blending works in place on the position and rotation just set, so it has to follow them. As
    // both are rewritten on each call, blends do not pile up from frame to frame.
    blendPositionKey(g);
    blendRotationKey(g);

    D3DXMATRIX local;
    if (useFastMath()) {
        Mat4RotationTranslation3DNow(&local, &m_qRotation, &m_vPosition);
        // The parent comes first here and second in the D3DX call, which computes local times
        // parent; keep each order as it is.
        Mat4Multiply3DNow(&m_mWorld, &m_mSavedParent, &local);
    } else {
        // The scale is fixed at 1, so m_vScale plays no part in the pose.
        D3DXMatrixAffineTransformation(&local, 1.0f, nullptr, &m_qRotation, &m_vPosition);
        D3DXMatrixMultiply(&m_mWorld, &local, &m_mSavedParent);
    }
    for (BoneNode* child : m_Children) {
        child->poseRecursive(&m_mWorld, f, g);
    }
}
