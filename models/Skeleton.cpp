#include "models/Skeleton.h"

#include "platform/sys/SysPath.h"

#include <algorithm>

Skeleton::Skeleton() {
    m_iKind = kNodeSkeleton;
    D3DXMatrixIdentity(&m_mSpare);
}

Skeleton::~Skeleton() {
    Skeleton::Release();
}

void Skeleton::Release() {
    BoneNode::Release();
    m_pBones.reset();
    m_iBoneCount = 0;
    m_WeaponBones.clear();
    m_EffectBones.clear();
    m_pWeaponBoneI = nullptr;
    m_pWeaponBoneII = nullptr;
    m_pTwoHandedBone = nullptr;
    m_bLoaded = 0;
}

BoneNode* Skeleton::getBone(int index) const {
    return index >= 0 && index < m_iBoneCount ? &m_pBones[static_cast<size_t>(index)] : nullptr;
}

int Skeleton::FindBone(const char* name) const {
    for (int i = 0; i < m_iBoneCount; ++i) {
        if (sysCompareNoCase(m_pBones[static_cast<size_t>(i)].getName(), name) == 0) {
            return i;
        }
    }
    return -1;
}

void Skeleton::setBoneTracks(KeyTrackSet* const* tracks) {
    for (int i = 0; i < m_iBoneCount; ++i) {
        m_pBones[static_cast<size_t>(i)].m_pKeyTracks = tracks != nullptr ? tracks[i] : nullptr;
    }
}

void Skeleton::getBoneTracks(KeyTrackSet** tracks) const {
    for (int i = 0; i < m_iBoneCount; ++i) {
        tracks[i] = m_pBones[static_cast<size_t>(i)].m_pKeyTracks;
    }
}

void Skeleton::setBoneInfos(AnimationInfo* const* infos) {
    for (int i = 0; i < m_iBoneCount; ++i) {
        m_pBones[static_cast<size_t>(i)].m_pAnimationInfo = infos != nullptr ? infos[i] : nullptr;
    }
}

void Skeleton::getBoneInfos(AnimationInfo** infos) const {
    for (int i = 0; i < m_iBoneCount; ++i) {
        infos[i] = m_pBones[static_cast<size_t>(i)].m_pAnimationInfo;
    }
}

void Skeleton::setBlendTracks(KeyTrackSet* const* tracks, int32_t parameter) {
    for (int i = 0; i < m_iBoneCount; ++i) {
        if (tracks != nullptr) {
            m_pBones[static_cast<size_t>(i)].setBlendTracks(tracks[i], parameter);
        } else {
            m_pBones[static_cast<size_t>(i)].setBlendTracks(nullptr, 0);
        }
    }
}

void Skeleton::setAllTrackModes(bool positionOn, float positionWeight, bool rotationOn,
                                float rotationWeight) {
    for (int i = 0; i < m_iBoneCount; ++i) {
        setBoneTrackModes(i, positionOn, positionWeight, rotationOn, rotationWeight);
    }
}

void Skeleton::setBoneTrackModes(int index, bool positionOn, float positionWeight, bool rotationOn,
                                 float rotationWeight) {
    if (BoneNode* bone = getBone(index)) {
        bone->setPositionBlend(positionOn, positionWeight);
        bone->setRotationBlend(rotationOn, rotationWeight);
    }
}

void Skeleton::setBoneBlendTracks(int index, KeyTrackSet* tracks, int32_t parameter) {
    if (BoneNode* bone = getBone(index)) {
        bone->setBlendTracks(tracks, parameter);
    }
}

void Skeleton::copyTrackModes(const Skeleton& other) {
    const int count = std::min(m_iBoneCount, other.m_iBoneCount);
    for (int i = 0; i < count; ++i) {
        const BoneNode& from = other.m_pBones[static_cast<size_t>(i)];
        setBoneTrackModes(i, from.m_bPositionBlend != 0, from.m_fPositionBlendWeight,
                          from.m_bRotationBlend != 0, from.m_fRotationBlendWeight);
    }
}

bool Skeleton::copyBindWorldMatrices(const Skeleton& other) {
    if (other.m_iBoneCount != m_iBoneCount) {
        return false;
    }
    for (int i = 0; i < m_iBoneCount; ++i) {
        m_pBones[static_cast<size_t>(i)].m_mBindWorld = other.m_pBones[static_cast<size_t>(i)].m_mBindWorld;
    }
    return true;
}

void Skeleton::Pose(int frame) {
    m_vBoxMin = D3DXVECTOR3(10000.0f, 10000.0f, 10000.0f);
    m_vBoxMax = D3DXVECTOR3(-10000.0f, -10000.0f, -10000.0f);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    for (BoneNode* root : m_Children) {
        root->poseRecursive(&identity, frame, m_iBlendFrame);
    }
    for (int i = 0; i < m_iBoneCount; ++i) {
        const D3DXVECTOR3 p = m_pBones[static_cast<size_t>(i)].getWorldPosition();
        D3DXVec3Minimize(&m_vBoxMin, &m_vBoxMin, &p);
        D3DXVec3Maximize(&m_vBoxMax, &m_vBoxMax, &p);
    }
}

void Skeleton::getBounds(D3DXVECTOR3* minimum, D3DXVECTOR3* maximum) const {
    *minimum = m_vBoxMin;
    *maximum = m_vBoxMax;
}
